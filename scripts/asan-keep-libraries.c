/* Preloaded into the programs of the AddressSanitizer stage of the test run
 * (scripts/test.sh). LeakSanitizer reports at exit, and a leak's stack can be
 * matched by a suppression only while the library that made it is still
 * mapped: Mesa unloads its driver when Qt closes the display, and the leak of
 * that driver's start would otherwise show as frames of no module. So a
 * library from outside this build is never unloaded: its dlclose does
 * nothing.
 *
 * The build's own libraries (everything under FACETDESK_OWN_LIBRARIES, the
 * build folder, and every *.qvllib) are still unloaded for real, as they are
 * outside the sanitizer: an object, proxy or event of a plug-in that outlives
 * the library holding its code is exactly the fault this stage looks for, and
 * keeping the library mapped would hide it. Their leaks are mended, never
 * suppressed by their library's name.
 *
 * The library is told by the path the loader keeps for the handle; nothing is
 * loaded here, as a dlclose may come from a destructor at exit, when a load
 * would start again the libraries already finished. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>

static int ends_with(const char* text, const char* tail)
{
    size_t n = strlen(text), m = strlen(tail);
    return n >= m && strcmp(text + n - m, tail) == 0;
}

static int is_own(const char* path)
{
    const char* own = getenv("FACETDESK_OWN_LIBRARIES");
    if (ends_with(path, ".qvllib"))
        return 1;
    if (own && *own) {
        size_t n = strlen(own);
        if (strncmp(path, own, n) == 0 && (path[n] == '/' || own[n - 1] == '/'))
            return 1;
    }
    return 0;
}

int dlclose(void* handle)
{
    static int (*real_dlclose)(void*);
    struct link_map* map = NULL;
    if (!real_dlclose)
        real_dlclose = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
    /* A handle the loader does not know is the real dlclose's to refuse. */
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || is_own(map->l_name))
        return real_dlclose(handle);
    return 0;
}
