// A small X11 helper for the standalone app's session test: finds a top-level window
// by title, grabs its area from the root window and judges whether it shows anything,
// and asks it to close the way a window manager's close button does.
//
//   rumblix_x11_probe prepare <seconds>     creates the atoms a window manager would have
//                                           and keeps them (stays connected) that long
//   rumblix_x11_probe find <title> [pid]    prints the id of that process's window; exit 1 when absent
//   rumblix_x11_probe shot <id> <out.ppm>   writes the window's area; exit 2 when blank
//   rumblix_x11_probe close <id>            sends WM_DELETE_WINDOW
//   rumblix_x11_probe click <id> <x> <y>    a left click at that point of the window (XTest)
//   rumblix_x11_probe same <a.ppm> <b.ppm> <x> <y> <w> <h>
//                                           prints the percentage of equal pixels of two
//                                           shots of one size in that area
//   rumblix_x11_probe colours <in.ppm> <x> <y> <w> <h>
//                                           prints the number of distinct colours in that
//                                           area of a shot (clipped to it)
//   rumblix_x11_probe near <in.ppm> <x> <y> <w> <h> <rrggbb> <tolerance>
//                                           prints how many pixels of that area are within
//                                           the tolerance of the colour in red, green and blue
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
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

struct Shot
{
    int width = 0, height = 0;
    std::vector<unsigned long> pixels; // 0xRRGGBB, row by row
};

bool readShot (const char* path, Shot& shot)
{
    FILE* in = std::fopen (path, "rb");
    if (in == nullptr)
        return false;

    int maxValue = 0;
    bool ok = std::fscanf (in, "P6 %d %d %d", &shot.width, &shot.height, &maxValue) == 3 && std::fgetc (in) != EOF
           && shot.width > 0 && shot.height > 0 && maxValue == 255;
    // One read for the whole raster: the scripts poll shots, so this runs often.
    const size_t count = ok ? (size_t) shot.width * (size_t) shot.height : 0;
    std::vector<unsigned char> rgb (count * 3);
    ok = ok && std::fread (rgb.data(), 1, rgb.size(), in) == rgb.size();
    shot.pixels.resize (ok ? count : 0);
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = ((unsigned long) rgb[3 * i] << 16) | ((unsigned long) rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
    std::fclose (in);
    return ok;
}

bool inside (int px, int py, int x, int y, int w, int h)
{
    return px >= x && px < x + w && py >= y && py < y + h;
}

int countColours (const char* path, int x, int y, int w, int h)
{
    Shot shot;
    if (!readShot (path, shot))
        return 1;

    std::map<unsigned long, long> colours;
    for (int py = 0; py < shot.height; ++py)
        for (int px = 0; px < shot.width; ++px)
            if (inside (px, py, x, y, w, h))
                ++colours[shot.pixels[(size_t) py * (size_t) shot.width + (size_t) px]];
    std::printf ("%zu\n", colours.size());
    return 0;
}

int countNear (const char* path, int x, int y, int w, int h, unsigned long colour, int tolerance)
{
    Shot shot;
    if (!readShot (path, shot))
        return 1;

    const auto channel = [] (unsigned long pixel, int shift) { return (int) ((pixel >> shift) & 0xff); };
    long count = 0;
    for (int py = 0; py < shot.height; ++py)
        for (int px = 0; px < shot.width; ++px)
        {
            if (!inside (px, py, x, y, w, h))
                continue;
            const unsigned long pixel = shot.pixels[(size_t) py * (size_t) shot.width + (size_t) px];
            bool close = true;
            for (int shift : { 16, 8, 0 })
                close = close && std::abs (channel (pixel, shift) - channel (colour, shift)) <= tolerance;
            count += close ? 1 : 0;
        }
    std::printf ("%ld\n", count);
    return 0;
}

int samePercentage (const char* pathA, const char* pathB, int x, int y, int w, int h)
{
    Shot a, b;
    if (!readShot (pathA, a) || !readShot (pathB, b) || a.width != b.width || a.height != b.height)
        return 1;

    long same = 0, all = 0;
    for (int py = 0; py < a.height; ++py)
        for (int px = 0; px < a.width; ++px)
            if (inside (px, py, x, y, w, h))
            {
                const auto i = (size_t) py * (size_t) a.width + (size_t) px;
                same += a.pixels[i] == b.pixels[i] ? 1 : 0;
                ++all;
            }
    std::printf ("%d\n", all > 0 ? (int) (same * 100 / all) : 0);
    return all > 0 ? 0 : 1;
}

int click (Display* display, Window window, int x, int y)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
        return 1;

    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates (display, window, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (display, DefaultScreen (display), rootX, rootY, CurrentTime);
    XSync (display, False);
    ::usleep (100000);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XSync (display, False);
    ::usleep (50000);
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
        std::fprintf (stderr, "usage: %s prepare <seconds> | find <title> | shot <id> <out.ppm> | close <id> | click <id> <x> <y> | same <a.ppm> <b.ppm> <x> <y> <w> <h> | colours <in.ppm> <x> <y> <w> <h> | near <in.ppm> <x> <y> <w> <h> <rrggbb> <tolerance>\n", argv[0]);
        return 64;
    }

    if (std::string (argv[1]) == "colours")
        return argc >= 7 ? countColours (argv[2], std::atoi (argv[3]), std::atoi (argv[4]), std::atoi (argv[5]),
                                         std::atoi (argv[6]))
                         : 64;

    if (std::string (argv[1]) == "near")
        return argc >= 9 ? countNear (argv[2], std::atoi (argv[3]), std::atoi (argv[4]), std::atoi (argv[5]),
                                      std::atoi (argv[6]), std::strtoul (argv[7], nullptr, 16), std::atoi (argv[8]))
                         : 64;

    if (std::string (argv[1]) == "same")
        return argc >= 8 ? samePercentage (argv[2], argv[3], std::atoi (argv[4]), std::atoi (argv[5]),
                                           std::atoi (argv[6]), std::atoi (argv[7]))
                         : 64;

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
