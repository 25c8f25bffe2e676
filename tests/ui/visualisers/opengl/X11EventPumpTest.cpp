#include "ui/visualisers/opengl/X11EventPump.h"

#include <gtest/gtest.h>

// Xlib's types and the window system's X layer, as in the file under test; after the
// test framework, whose names Xlib's macros (None, Bool) would replace.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

#include <cstdlib>

namespace
{
using OpenGLUtil::X11EventPump;

struct ClickCounter : juce::Component
{
    void mouseDown (const juce::MouseEvent& event) override
    {
        ++downs;
        where = event.getPosition();
    }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }

    int downs = 0, ups = 0;
    juce::Point<int> where;
};

// A click left in the X client's queue, as the render thread's X calls leave input
// events there: no byte arrives on the socket for it, so only the pump delivers it.
TEST (X11EventPump, HandsAClickWaitingInTheClientQueueToTheWindowUnderIt)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    auto* x11 = juce::X11Symbols::getInstance();
    using PutBack = int (*) (::Display*, XEvent*);
    auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    auto putBack = library != nullptr ? reinterpret_cast<PutBack> (dlsym (library, "XPutBackEvent")) : nullptr;
    ASSERT_NE (putBack, nullptr);

    // No window manager under Xvfb: X reports harmless errors for window properties.
    const auto previous = x11->xSetErrorHandler ([] (::Display*, XErrorEvent*) { return 0; });

    ClickCounter counter;
    counter.setBounds (40, 40, 200, 120);
    counter.addToDesktop (0);
    counter.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* peer = counter.getPeer();
    ASSERT_NE (display, nullptr);
    ASSERT_NE (peer, nullptr);

    // What showing the window left in the client queue (an XSync reads every event that
    // has arrived into it) goes first; then nothing is waiting.
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        x11->xSync (display, False);
    }
    for (int i = 0; i < 100 && X11EventPump::pumpQueuedEvents(); ++i)
    {
    }
    EXPECT_FALSE (X11EventPump::pumpQueuedEvents()) << "nothing is waiting";
    EXPECT_EQ (counter.downs, 0);

    const auto makeButtonEvent = [&] (int type)
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = (::Window) peer->getNativeHandle();
        event.xbutton.x = 30;
        event.xbutton.y = 20;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        return event;
    };

    {
        // Put back at the head of the queue, so the release goes in first.
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto release = makeButtonEvent (ButtonRelease);
        auto press = makeButtonEvent (ButtonPress);
        putBack (display, &release);
        putBack (display, &press);
    }

    EXPECT_TRUE (X11EventPump::pumpQueuedEvents());
    EXPECT_EQ (counter.downs, 1);
    EXPECT_EQ (counter.ups, 1);
    EXPECT_EQ (counter.where, juce::Point<int> (30, 20));
    EXPECT_FALSE (X11EventPump::pumpQueuedEvents()) << "the queue was emptied";

    counter.removeFromDesktop();
    x11->xSetErrorHandler (previous);
}
} // namespace
