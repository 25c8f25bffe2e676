/*
 * Drives real components, an editor and its processor for tests, with synthetic input and an
 * animation clock that moves on request. Mouse calls turn a component's local point into window
 * coordinates, find or make a window through peerFor, and mostly meet in send, which remembers the
 * held buttons, the last position and a growing event time for the next call. Painting goes to an
 * image and needs no window. Teardown closes windows first, then the editor, then the processor,
 * and resets the global modifiers and the changed settings. It all belongs on the message thread,
 * since delivery and waiting use its loop.
 */
#include "GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/foundation/AnimationTimer.h"

#include <dlfcn.h>

#include <cmath>
#include <memory>

namespace rumblix::test
{
namespace
{
// The animation clock while a fixture lives: moved only by tick().
double manualClockMs = 0.0;

// Rounds down to whole milliseconds while manualClockMs keeps the fraction, so small steps add up:
// three advances of 0.4 ms from 1000000 read as 1000000, 1000000 and 1000001.
juce::int64 manualClock() noexcept
{
    return (juce::int64) std::floor (manualClockMs);
}

// The pointer of the X server is kept in a corner, away from the fixture's windows,
// so that no real pointer event mixes with the ones the tests send.
const juce::Point<int> parkedPointer { 1919, 1079 };
} // namespace

// With no window manager, X reports harmless errors for window properties, and
// Xlib's default handler would end the process. The test run installs a handler that
// ignores them before any test (an error may arrive late, while a later test runs
// the message loop); fixtures make sure of it again.
void GuiFixture::ignoreXErrors()
{
    // A static local is initialised once per process, so the later calls from each fixture cost
    // nothing and do not install the handler again.
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        // Xlib is looked up at run time, so this code needs no link to it; without the library
        // nothing is changed. The handle is not closed, which keeps the library loaded for the
        // handler's sake.
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            {
                // Xlib ignores the value an error handler returns; returning at all is what keeps
                // the process alive.
                setHandler ([] (void*, void*) { return 0; });
                return true;
            }
        return false;
    }();
    juce::ignoreUnused (installed);
}

// Exists so that the handler can be installed from the constructor's initialiser list, before the
// body touches the desktop. It has no destructor to undo this, as the handler stays for the whole
// process.
class GuiFixture::TolerantXErrors
{
public:
    TolerantXErrors() { ignoreXErrors(); }
};

GuiFixture::GuiFixture() : xErrors (std::make_unique<TolerantXErrors>())
{
    // Every fixture starts from the same clock value, so no test depends on how far an earlier one
    // moved it.
    manualClockMs = 1.0e6;
    guihelpers::AnimationTimer::setClock (&manualClock);
    // Event times start at the real time but then move only by the fixed steps added for each
    // event, so a slow machine cannot turn a double-click into two single ones.
    eventTime = juce::Time::currentTimeMillis();

    if (hasDisplay())
        juce::Desktop::setMousePosition (parkedPointer);
}

// The test framework has normally run TearDown already, so this second call must find nothing left
// to do. It still cleans up when a derived class overrides TearDown without calling this one. The
// clock is handed back last, so an editor being destroyed still sees the manual one.
GuiFixture::~GuiFixture()
{
    TearDown();
    guihelpers::AnimationTimer::setClock (nullptr);
}

void GuiFixture::TearDown()
{
    // The modifiers are global to JUCE: a shift left over from the last event would otherwise
    // reach the next test.
    juce::ModifierKeys::currentModifiers = {};

    // The entries are safe pointers, so a component that was a local of the test body is null by
    // now and is skipped.
    for (auto& c : addedToDesktop)
        if (c != nullptr && c->isOnDesktop())
            c->removeFromDesktop();
    addedToDesktop.clear();
    // A raw pointer to a window that the loop may just have destroyed; null makes the next press
    // send a move first.
    lastPeer = nullptr;

    // The editor refers to its processor, so it has to go first.
    deleteEditor();

    if (processorInstance != nullptr)
    {
        // The settings file outlives the processor: later tests see the usual values.
        auto& settings = processorInstance->getSettingsManager().state;
        // Written while the processor still exists, since the settings are reached through it.
        settings.setProperty (SettingsIDs::disableOpenGL, previousDisableOpenGL, nullptr);
        settings.setProperty (SettingsIDs::interfaceZoom, previousZoom, nullptr);
        processorInstance.reset();
    }
}

//==============================================================================
RumblixAudioProcessor& GuiFixture::processor()
{
    // Made once and then reused. The earlier settings are read before the override is written;
    // where a setting was absent, its fallback (false or 0.9) is what TearDown writes back.
    if (processorInstance == nullptr)
    {
        processorInstance = std::make_unique<RumblixAudioProcessor>();
        auto& settings = processorInstance->getSettingsManager().state;
        previousDisableOpenGL = settings.getProperty (SettingsIDs::disableOpenGL, false);
        previousZoom = settings.getProperty (SettingsIDs::interfaceZoom, 0.9);
        settings.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    }
    return *processorInstance;
}

// The zoom counts only for the call that makes the editor: after editor (1.0f), editor (2.0f)
// returns the same editor unchanged. Call deleteEditor in between to get another size.
juce::AudioProcessorEditor& GuiFixture::editor (float zoom)
{
    if (editorInstance == nullptr)
    {
        // Stored before the editor is created, as it is used at creation. Calling processor() here
        // also makes sure that OpenGL is disabled by then.
        processor().getSettingsManager().state.setProperty (SettingsIDs::interfaceZoom, (double) zoom, nullptr);
        editorInstance.reset (processor().createEditorIfNeeded());
    }
    return *editorInstance;
}

void GuiFixture::deleteEditor()
{
    if (editorInstance != nullptr && editorInstance->isOnDesktop())
        editorInstance->removeFromDesktop();
    editorInstance.reset();
}

//==============================================================================
juce::Image GuiFixture::render (juce::Component& component, float scale)
{
    // The scale multiplies the image size: a component 300 wide at scale 2 gives an image 600
    // wide. The true clips the picture to the component's bounds.
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::Image GuiFixture::snapshot (juce::Component& component, const juce::String& name, float scale)
{
    const auto image = render (component, scale);
    writeSnapshot (image, name);
    return image;
}

void GuiFixture::writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = snapshotFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // A juce::FileOutputStream opens an existing file at its end, so without this the new picture
    // would be appended to the old one and readers would still find the old one first.
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // The stream is checked before anything is encoded. A failure is recorded without stopping the
    // test.
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        ADD_FAILURE() << "cannot write the snapshot " << file.getFullPathName();
}

juce::File GuiFixture::snapshotFolder()
{
    // Beside the test executable, in the build folder.
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("snapshots");
}

// Adds up the three channel differences and compares strictly: (200, 100, 50) against (210, 90,
// 60) gives 30 and counts at the default 40, while a sum of exactly 40 does not. A tolerance of 0
// counts nothing.
int GuiFixture::countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                    + std::abs (p.getBlue() - colour.getBlue())
                < tolerance)
                ++count;
        }
    return count;
}

// Brightness is that of the HSB model, the largest channel from 0 to 1, so hue alone does not
// show: pure red on white has 1.0 on both sides and is not counted, while black on white differs
// by 1.0.
int GuiFixture::countPixelsUnlike (const juce::Image& image, juce::Colour background, float brightnessDifference)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (std::abs (image.getPixelAt (x, y).getBrightness() - background.getBrightness()) > brightnessDifference)
                ++count;
    return count;
}

//==============================================================================
bool GuiFixture::hasDisplay()
{
    // The variable alone may name a server without a usable screen, so a primary display is
    // required too. Testing the variable first avoids asking the desktop when it is unset.
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
           && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Searches depth first, each child before its own children, and does not test the root itself. A
// matching label attached to something other than a text editor does not end the search.
juce::TextEditor* GuiFixture::fileField (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == "file:")
            if (auto* field = dynamic_cast<juce::TextEditor*> (label->getAttachedComponent()))
                return field;
        if (auto* found = fileField (*child))
            return found;
    }
    return nullptr;
}

// The same depth-first order as fileField, again without the root; the text must match exactly,
// including case.
juce::Button* GuiFixture::buttonNamed (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = buttonNamed (*child, text))
            return found;
    }
    return nullptr;
}

// Events enter through the window of the top-level component, so a nested component shares its
// parent's. An existing window is used as it is; only a missing one needs the display check.
// Returns null after recording a failure, and callers must then stop.
juce::ComponentPeer* GuiFixture::peerFor (juce::Component& c)
{
    auto* top = c.getTopLevelComponent();
    if (auto* peer = top->getPeer())
        return peer;

    if (! hasDisplay())
    {
        ADD_FAILURE() << "mouse events need an X display: run the tests under xvfb-run";
        return nullptr;
    }

    // A borderless window where the component already is (standalone components sit
    // at the screen's top-left corner).
    top->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    // A new component is invisible until told otherwise, and a hidden one would not be found under
    // the pointer.
    top->setVisible (true);
    // Only windows made here are recorded, so TearDown leaves alone those a test opened itself.
    addedToDesktop.emplace_back (top);
    return top->getPeer();
}

// A child at x = 100 in its window turns its local point (10, 20) into (110, 20). This relies on
// the window having no border, so that its content and the top-level component share an origin.
juce::Point<float> GuiFixture::peerPosition (juce::Component& c, std::optional<juce::Point<float>> at)
{
    const auto local = at.value_or (c.getLocalBounds().toFloat().getCentre());
    auto* top = c.getTopLevelComponent();
    return top->getLocalPoint (&c, local);
}

juce::int64 GuiFixture::nextEventTime (bool partOfDoubleClick)
{
    // A press that is not part of a double-click comes well after the previous one, so
    // it never counts as a second click.
    eventTime += partOfDoubleClick ? 10 : 1000;
    return eventTime;
}

void GuiFixture::send (juce::Component& c, juce::Point<float> peerPos, Mods keyboardMods, Mods buttons)
{
    auto* peer = peerFor (c);
    if (peer == nullptr)
        return;

    // Events carry the keyboard modifiers from the global state, as JUCE reads them.
    const auto mods = keyboardMods.withoutMouseButtons().withFlags (buttons.getRawFlags());
    juce::ModifierKeys::currentModifiers = mods;
    // Only going from no button to some button is a press; a drag keeps the button down and takes
    // the short 5 ms step instead.
    const bool newPress = buttons.isAnyMouseButtonDown() && ! heldButtons.isAnyMouseButtonDown();
    const auto time = newPress ? nextEventTime (pressIsSecondClick) : (eventTime += 5);

    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peerPos, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    // Updated after delivery, because the test for a new press above compares against the state
    // before this event.
    heldButtons = buttons.withOnlyMouseButtons();
    lastPeer = peer;
    lastPeerPosition = peerPos;
}

void GuiFixture::hover (juce::Component& c, std::optional<juce::Point<float>> at, Mods mods)
{
    // No buttons are passed, so hovering while one is held also releases it.
    send (c, peerPosition (c, at), mods, {});
}

void GuiFixture::exit (juce::Component& c)
{
    // A point outside the window: the pointer leaves every component of it.
    send (c, { -100.0f, -100.0f }, {}, {});
}

void GuiFixture::press (juce::Component& c, std::optional<juce::Point<float>> at, Mods mods, Mods button)
{
    const auto position = peerPosition (c, at);
    // Skipped when the pointer already rests there with no button down, so the second press of a
    // double-click follows the first release directly. When a button is still held, this move
    // releases it first.
    if (lastPeer != peerFor (c) || lastPeerPosition != position || heldButtons.isAnyMouseButtonDown())
        send (c, position, mods, {}); // the pointer arrives before it presses
    send (c, position, mods, button);
}

void GuiFixture::drag (juce::Component& c, juce::Point<float> to, Mods mods, Mods button)
{
    // A held button wins over the argument. With none held, the given button goes down at the
    // destination, which counts as a press there.
    send (c, peerPosition (c, to), mods, heldButtons.isAnyMouseButtonDown() ? heldButtons : button);
}

void GuiFixture::release (juce::Component& c, std::optional<juce::Point<float>> at, Mods mods)
{
    // Without a point the button comes up where the pointer last was, not at the centre, so press,
    // drag and release end where the drag ended.
    send (c, at.has_value() || lastPeer == nullptr ? peerPosition (c, at) : lastPeerPosition, mods, {});
}

void GuiFixture::click (juce::Component& c, std::optional<juce::Point<float>> at, Mods mods, Mods button)
{
    press (c, at, mods, button);
    release (c, at.has_value() ? at : std::optional<juce::Point<float>> (c.getLocalBounds().toFloat().getCentre()), mods);
}

void GuiFixture::doubleClick (juce::Component& c, std::optional<juce::Point<float>> at, Mods mods)
{
    click (c, at, mods);
    // Only the next press reads this flag. With the first press at time t, its release comes at t
    // + 5 and the second press at t + 15, far inside JUCE's double-click limit; the usual 1000 ms
    // step would be outside it.
    pressIsSecondClick = true;
    click (c, at, mods);
    pressIsSecondClick = false;
}

void GuiFixture::wheel (juce::Component& c, float deltaY, std::optional<juce::Point<float>> at, Mods mods, float deltaX)
{
    auto* peer = peerFor (c);
    if (peer == nullptr)
        return;

    // The wheel call takes no modifiers, so handlers get them from this global state; held buttons
    // are merged in to keep a drag alive.
    juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons().withFlags (heldButtons.getRawFlags());
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    const auto position = peerPosition (c, at);
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, eventTime += 5, details);
    lastPeer = peer;
    lastPeerPosition = position;
}

void GuiFixture::dropFiles (juce::Component& c, const juce::StringArray& files, std::optional<juce::Point<float>> at)
{
    auto* peer = peerFor (c);
    if (peer == nullptr)
        return;

    juce::ComponentPeer::DragInfo info;
    info.files = files;
    // Drag positions are whole pixels, so a centre such as 50.5 is rounded.
    info.position = peerPosition (c, at).roundToInt();
    peer->handleDragMove (info);
    peer->handleDragDrop (info);

    // The peer posts the drop: a message posted after it arrives after it.
    auto delivered = std::make_shared<bool> (false);
    // The flag is shared rather than a local reference, because after a timeout this message may
    // still be queued when the function has returned.
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    EXPECT_TRUE (pumpUntil ([delivered] { return *delivered; })) << "the drop was not delivered";
}

juce::MouseEvent GuiFixture::eventFor (juce::Component& c, std::optional<juce::Point<float>> at, Mods mods, int clicks)
{
    const auto position = at.value_or (c.getLocalBounds().toFloat().getCentre());
    const auto now = juce::Time::getCurrentTime();
    // The position serves as both current and mouse-down point, so the offset from the drag start
    // is zero; the final false says that the mouse has not moved since the press.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, clicks, false };
}

bool GuiFixture::key (juce::Component& c, const juce::KeyPress& keyPress)
{
    juce::ModifierKeys::currentModifiers = keyPress.getModifiers().withFlags (heldButtons.getRawFlags());
    // Calls keyPressed directly, so no focus or window is needed, and key listeners are not asked.
    for (auto* target = &c; target != nullptr; target = target->getParentComponent())
        if (target->keyPressed (keyPress))
            return true;
    return false;
}

//==============================================================================
void GuiFixture::tick (double seconds)
{
    // The clock moves first, so the timers measure the new time when they run.
    advanceClock (seconds);
    guihelpers::AnimationTimer::tickRunningTimers();
}

void GuiFixture::advanceClock (double seconds)
{
    manualClockMs += seconds * 1000.0;
}

juce::int64 GuiFixture::clockMs() noexcept
{
    return manualClock();
}

void GuiFixture::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool GuiFixture::pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    // Uses real time, since the animation clock stands still here and would never reach a
    // deadline.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        // The deadline is checked between slices of 10 ms, so a wait can overrun it slightly. The
        // condition is tested before the first slice, so one that already holds returns at once
        // without running the loop.
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        pump (10);
    }
    return true;
}
void GuiFixture::postMacroMessage (int id, const juce::var& value)
{
    auto* message = new orv::Message (id);
    message->values[0] = value;
    processor().getMacroManager().sendMessage (message, orv::MessageBroadcaster::posted);
    // The message is posted, not handled on the spot, so the loop must run before the test looks
    // at its effect.
    pump (30);
}
} // namespace rumblix::test
