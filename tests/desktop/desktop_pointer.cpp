/*
 * Asks an X server for its cursor image and tells whether it is wholly transparent.
 */
#include "desktop_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace bf::test {

bool pointerShowsNothing(const std::string& display)
{
    Display* server = XOpenDisplay(display.c_str());
    if (server == nullptr)
        return false;
    // Without an image the answer stays false.
    bool nothing = false;
    if (XFixesCursorImage* image = XFixesGetCursorImage(server)) {
        nothing = true;
        // Alpha is bits 24 to 31.
        for (int i = 0; i < image->width * image->height; ++i)
            nothing = nothing && (image->pixels[i] >> 24) == 0;
        XFree(image);
    }
    XCloseDisplay(server);
    return nothing;
}

}  // namespace bf::test
