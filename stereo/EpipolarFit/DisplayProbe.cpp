/*
 * Connects to the X server and disconnects at once; an unset or empty DISPLAY counts as failure
 * without trying.
 */
#include "DisplayProbe.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace EpipolarFit {

bool DisplayOpens()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

}  // namespace EpipolarFit
