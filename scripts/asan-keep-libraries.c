/* Preloaded into the programs of the AddressSanitizer stage of the test run
 * (scripts/test.sh). LeakSanitizer reports at exit, and a leak's stack can be
 * matched by a suppression only while the library that made it is still
 * mapped: Mesa unloads its driver when Qt closes the display, and the leak of
 * that driver's start would otherwise show as frames of no module. So no
 * library from outside this build is ever unloaded: before each dlclose every
 * such library that is loaded is marked RTLD_NODELETE.
 *
 * The build's own libraries (everything under FACETDESK_OWN_LIBRARIES, the
 * build folder, and every *.qvllib) are still unloaded for real, as they are
 * outside the sanitizer: an object, proxy or event of a plug-in that outlives
 * the library holding its code is exactly the fault this stage looks for, and
 * keeping the library mapped would hide it. Their leaks are mended, never
 * suppressed, so they need no mapped library at exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>

struct names {
    char** items;
    size_t count;
    size_t capacity;
};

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

static int collect(struct dl_phdr_info* info, size_t size, void* data)
{
    struct names* list = data;
    (void)size;
    if (!info->dlpi_name || !*info->dlpi_name || is_own(info->dlpi_name))
        return 0;
    if (list->count == list->capacity) {
        size_t capacity = list->capacity ? 2 * list->capacity : 64;
        char** items = realloc(list->items, capacity * sizeof *items);
        if (!items)
            return 1;
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count] = strdup(info->dlpi_name);
    if (list->items[list->count])
        ++list->count;
    return 0;
}

/* dlopen may not be called while dl_iterate_phdr holds the loader's lock,
 * so the names are gathered first and pinned after. */
static void pin_outside_libraries(void)
{
    struct names list = {0, 0, 0};
    size_t i;
    dl_iterate_phdr(collect, &list);
    for (i = 0; i < list.count; ++i) {
        /* RTLD_NOLOAD loads nothing new; the reference it takes is never
         * given back, which is the point. */
        dlopen(list.items[i], RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        free(list.items[i]);
    }
    free(list.items);
}

int dlclose(void* handle)
{
    static int (*real_dlclose)(void*);
    if (!real_dlclose)
        real_dlclose = (int (*)(void*))dlsym(RTLD_NEXT, "dlclose");
    pin_outside_libraries();
    return real_dlclose(handle);
}
