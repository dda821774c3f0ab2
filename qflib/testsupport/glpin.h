// Mesa's driver libraries allocate a few configuration strings that they never free, and they
// are unloaded at exit (or when a window system's video quits), so LeakSanitizer cannot even name
// them. Tests that make a real GL context link testsupport_gl: PinGlDriverLibraries() before the
// context is made, or PinLoadedLibraries() once it exists, keeps the libraries loaded and named.
// testsupport_gl also carries the matching LeakSanitizer suppressions (as in lsan_gl.supp) and
// the sanitizer option those programs need, so nothing has to be set in the environment.
#pragma once

void PinGlDriverLibraries();
// Every library loaded so far stays loaded for the whole run.
void PinLoadedLibraries();
