// Preloaded into the game in the AddressSanitizer build's tests that draw:
// Mesa's DRI driver stays loaded to the end. Unloaded, the memory its
// compiled shaders allocated is reported at exit with frames of no library,
// which no suppression can name; kept, that memory is still reachable from
// the driver, a leak in it has the driver's name, and the game's own leaks
// are reported as ever.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (handle != nullptr && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
        map->l_name != nullptr && std::strstr(map->l_name, "_dri.so") != nullptr) {
        return 0;
    }
    return real(handle);
}
