// The standard input, output and error of the process, made sure of before it opens anything.
#pragma once

// A program started with one of descriptors 0, 1 and 2 closed (`game >&- 2>&-`, as some
// launchers start it) would get that number for the next file it opens: the save folder's lock
// or a save's temporary file would then take the debug lines meant for the standard error. Each
// closed one is opened here on /dev/null (reading for 0, writing for 1 and 2), or, where even
// that cannot be opened, on a pipe whose reading end is closed (writes fail with EPIPE). Ones
// that are open are left as they are. False when a descriptor stays closed. Call it before
// anything is opened.
bool OpenStandardDescriptors();
