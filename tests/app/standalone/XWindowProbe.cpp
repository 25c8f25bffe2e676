// A small X11 helper for the standalone app's session test: finds a top-level window
// by title, grabs its area from the root window and judges whether it shows anything,
// clicks into it as a user would (XTest), and asks it to close the way a window
// manager's close button does.
//
//   rumblix_x11_probe prepare <seconds>     creates the atoms a window manager would have
//                                           and keeps them (stays connected) that long
//   rumblix_x11_probe find <title> [pid]    prints the id of that process's window; exit 1 when absent
//   rumblix_x11_probe shot <id> <out.ppm>   writes the window's area; exit 2 when blank
//   rumblix_x11_probe click <id> <x> <y>    moves the pointer to (x, y) in the window and
//                                           clicks the left button there
//   rumblix_x11_probe close <id>            sends WM_DELETE_WINDOW
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
bool hasTitle (Display* display, Window window, const char* title)
{
    // WM_NAME in whichever encoding the window used (JUCE writes UTF-8); an ASCII title
    // compares byte for byte.
    XTextProperty name {};
    if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
        return false;
    const bool match = name.nitems == std::strlen (title)
                    && std::memcmp (name.value, title, name.nitems) == 0;
    XFree (name.value);
    return match;
}

bool belongsTo (Display* display, Window window, long pid)
{
    if (pid <= 0)
        return true;

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    bool match = false;
    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
            == Success
        && data != nullptr && count == 1 && format == 32)
        match = (long) *reinterpret_cast<unsigned long*> (data) == pid;
    if (data != nullptr)
        XFree (data);
    return match;
}

Window findWindow (Display* display, Window parent, const char* title, long pid)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;

    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;
        if (hasTitle (display, children[i], title) && belongsTo (display, children[i], pid)
            && XGetWindowAttributes (display, children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
            found = children[i];
        else
            found = findWindow (display, children[i], title, pid);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

int shot (Display* display, Window window, const char* path)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return 1;

    const Window root = DefaultRootWindow (display);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child);

    // The root window holds what is on screen, whichever drawing path the window used.
    const int screenW = DisplayWidth (display, DefaultScreen (display));
    const int screenH = DisplayHeight (display, DefaultScreen (display));
    const int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
    const int w = (x + attributes.width > screenW ? screenW : x + attributes.width) - left;
    const int h = (y + attributes.height > screenH ? screenH : y + attributes.height) - top;
    if (w <= 0 || h <= 0)
        return 2;

    XImage* image = XGetImage (display, root, left, top, (unsigned) w, (unsigned) h, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 1;

    std::map<unsigned long, long> histogram;
    FILE* out = std::fopen (path, "wb");
    if (out != nullptr)
        std::fprintf (out, "P6\n%d %d\n255\n", w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
        {
            const unsigned long pixel = XGetPixel (image, px, py);
            ++histogram[pixel];
            const unsigned char rgb[3] = { (unsigned char) ((pixel & image->red_mask) >> 16),
                                           (unsigned char) ((pixel & image->green_mask) >> 8),
                                           (unsigned char) (pixel & image->blue_mask) };
            if (out != nullptr)
                std::fwrite (rgb, 1, 3, out);
        }
    if (out != nullptr)
        std::fclose (out);
    XDestroyImage (image);

    long dominant = 0;
    for (const auto& entry : histogram)
        dominant = entry.second > dominant ? entry.second : dominant;
    const double dominantShare = (double) dominant / ((double) w * h);
    std::printf ("%dx%d at %d,%d: %zu colours, the commonest covers %.1f%%\n", w, h, left, top, histogram.size(),
                 dominantShare * 100.0);
    return histogram.size() >= 8 && dominantShare < 0.98 ? 0 : 2;
}

int click (Display* display, Window window, int x, int y)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) == 0)
    {
        std::fprintf (stderr, "the X server has no XTest extension\n");
        return 1;
    }

    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);

    // Arrive, pause, press, pause, release: the app sees an enter and a move before
    // the button, as it would from a hand on a mouse.
    XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
    XSync (display, False);
    ::usleep (100 * 1000);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    ::usleep (50 * 1000);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XSync (display, False);
    return 0;
}

int close (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
    return sent != 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s prepare <seconds> | find <title> | shot <id> <out.ppm> | click <id> <x> <y> | close <id>\n", argv[0]);
        return 64;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "cannot open the X display\n");
        return 1;
    }

    const std::string command = argv[1];
    int result = 64;
    if (command == "prepare")
    {
        // A bare X server has no WM_PROTOCOLS atoms until a window manager makes them,
        // and JUCE only looks them up: without them its windows ignore a close request.
        for (const char* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
            XInternAtom (display, atom, False);
        XSync (display, False);
        // An X server resets, and forgets its atoms, when its last client leaves.
        std::printf ("ready\n");
        std::fflush (stdout);
        ::sleep ((unsigned) std::atoi (argv[2]));
        result = 0;
    }
    else if (command == "find")
    {
        const long pid = argc >= 4 ? std::atol (argv[3]) : 0;
        const Window window = findWindow (display, DefaultRootWindow (display), argv[2], pid);
        if (window != 0)
            std::printf ("%lu\n", (unsigned long) window);
        result = window != 0 ? 0 : 1;
    }
    else if (command == "shot" && argc >= 4)
        result = shot (display, (Window) std::strtoul (argv[2], nullptr, 10), argv[3]);
    else if (command == "click" && argc >= 5)
        result = click (display, (Window) std::strtoul (argv[2], nullptr, 10), std::atoi (argv[3]), std::atoi (argv[4]));
    else if (command == "close")
        result = close (display, (Window) std::strtoul (argv[2], nullptr, 10));

    XCloseDisplay (display);
    return result;
}
