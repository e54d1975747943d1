// Under the leak checker (CI's sanitizer run), the system's GL driver, X and font libraries keep
// allocations for the life of the process on purpose; they are not ours to free. The GL libraries
// are loaded at run time and unloaded again when SDL shuts down, which would leave their leaks
// without a module name to match; so they are loaded here once and kept.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\n"
           "leak:libGLX\n"
           "leak:libGL.so\n"
           "leak:libEGL\n"
           "leak:libgallium\n"
           "leak:_dri.so\n"
           "leak:libLLVM\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libdbus\n"
           "leak:libfontconfig\n"
           "leak:libSDL2\n"
           "leak:libglapi\n"
           "leak:libepoxy\n";
}

namespace {
const bool kGlLibrariesKept = [] {
    for (const char* lib : {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0",
                            "libglapi.so.0", "swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();
} // namespace
