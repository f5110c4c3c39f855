// Preloaded into the windowed runs of the sanitizer build. When SDL shuts its video down, the
// X display is closed and Mesa unloads its GL driver (the *_dri.so library). The few blocks the
// driver keeps for the whole life of the process are then pointed to only from its unmapped
// data, so LeakSanitizer, which runs after that, reports them as leaks, and with the driver's
// code gone it cannot even name the library they came from. Leaving the driver mapped keeps
// those blocks reachable as they were before the shutdown; everything else is checked as before.
//
// Every process of a run gets it (the X server, xdotool, the shell), so it is plain C with no
// sanitizer and nothing but the C library behind it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <string.h>

int dlclose(void* handle) {
    struct link_map* library = NULL;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &library) == 0 && library != NULL &&
        strstr(library->l_name, "_dri.so") != NULL)
        return 0; // the driver stays until the process ends, as a library linked at start does
    int (*next)(void*) = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
    return next(handle);
}
