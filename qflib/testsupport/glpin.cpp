#include "glpin.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

void PinGlDriverLibraries()
{
    static const char* const kLibraries[] = {
        "libEGL_mesa.so.0",
        "libGLX_mesa.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/dri/swrast_dri.so",
    };
    for (const char* name : kLibraries)
    {
        // Deliberately never closed: RTLD_NODELETE keeps the library for the whole run.
        dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
}

namespace
{

int CollectLibrary(struct dl_phdr_info* info, size_t, void* data)
{
    const char* name = info->dlpi_name;
    if (name && name[0] == '/')
        static_cast<std::vector<std::string>*>(data)->push_back(name);
    return 0;
}

}  // namespace

// The GL driver keeps allocations for the life of the process, and unloading it leaves the leak
// checker with unnamed modules and stale thread-local blocks.
void PinLoadedLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(CollectLibrary, &names);
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The sanitizer's tracking of the thread-local blocks of libraries loaded at run time (through
// __tls_get_addr) misreads the blocks the C library allocates for the GL driver's libraries and,
// depending on how memory is laid out, stops the leak check with a fault of its own. Off, the
// blocks are still scanned: they stay reachable from each thread's own records.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// LeakSanitizer's built-in suppressions for every program that links this file (the same list
// as lsan_gl.supp), so no environment variable is needed.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libLLVM\n"
           "leak:libglapi.so\n"
           // SDL's X11 video opens one D-Bus connection for the whole process.
           "leak:libdbus-1.so\n";
}
