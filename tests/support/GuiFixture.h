#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class RumblixAudioProcessor;

namespace rumblix::test
{
/** The fixture every GUI test derives from (TEST_F (MyTest, ...) with
    `class MyTest : public rumblix::test::GuiFixture {}`), on the message thread.

    - processor(): the real processor, made on first use in the test run's temporary
      data folder, with "disableOpenGL" set so that editors paint in software;
      editor(): its editor (a RumblixAudioProcessorEditor), made on first use at the
      given zoom (base size at 1.0). Both settings get their earlier values back when
      the fixture ends.
    - snapshot (component, name): paints the component into an image, writes it to
      <build>/tests/snapshots/<name>.png and returns it; writeSnapshot writes any image
      (a gallery of states). These and the pixel counters are static and public.
    - Mouse and keys: hover, exit, press, drag, release, click, doubleClick, wheel and
      key deliver real events through a window's peer, so enter/exit, mouse listeners,
      drags and click counts behave as for a user; dropFiles drops files from outside
      the application the same way. Positions are in the target's own
      coordinates (its centre by default); modifiers are keyboard modifiers (shift,
      ctrl, alt, command). The target's top-level component is put on the desktop when
      it has no window yet (needs an X display: run under xvfb-run); from the first
      fixture on, X errors of a screen without window manager are ignored for the rest
      of the process. eventFor makes an event for calling a handler directly.
    - tick (seconds): advances the animation clock, which the fixture owns, and runs
      every running guihelpers::AnimationTimer once, so animations move by exactly that
      time. advanceClock moves the clock alone; fireTimer calls a timer's callback
      directly. Outside a fixture the clock is the monotonic system clock again.
    - pump (ms) and pumpUntil (condition, timeout): a bounded message loop.
*/
class GuiFixture : public ::testing::Test
{
public:
    GuiFixture();
    ~GuiFixture() override;

protected:
    void TearDown() override;

    // The processor and its editor ------------------------------------------------
    RumblixAudioProcessor& processor();
    /** The processor's editor; the zoom is used when the editor is made. */
    juce::AudioProcessorEditor& editor (float zoom = 1.0f);
    /** Deletes the editor (the processor stays). */
    void deleteEditor();

public:
    // Pictures (the static ones serve plain TESTs too) ------------------------------
    /** The component painted into an image at the given scale, also written as
        <snapshot folder>/<name>.png. */
    juce::Image snapshot (juce::Component& component, const juce::String& name, float scale = 1.0f);
    /** Writes any image as <snapshot folder>/<name>.png (a gallery of states, say). */
    static void writeSnapshot (const juce::Image& image, const juce::String& name);
    /** Paints without writing a file. */
    static juce::Image render (juce::Component& component, float scale = 1.0f);
    static juce::File snapshotFolder();
    /** Pixels whose red, green and blue together differ from the colour by less than
        the tolerance (alpha ignored). */
    static int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 40);
    /** Pixels whose brightness differs from the background's by more than the given
        amount: text and drawing on a plain background. */
    static int countPixelsUnlike (const juce::Image& image, juce::Colour background, float brightnessDifference = 0.25f);

protected:
    // Mouse and keys ----------------------------------------------------------------
    using Mods = juce::ModifierKeys;
    /** Moves the pointer over the component (entering it, and leaving any other). */
    void hover (juce::Component& c, std::optional<juce::Point<float>> at = {}, Mods mods = {});
    /** Moves the pointer out of every window of the fixture. */
    void exit (juce::Component& c);
    void press (juce::Component& c, std::optional<juce::Point<float>> at = {}, Mods mods = {},
                Mods button = Mods::leftButtonModifier);
    /** Moves with the button held to a point in the component's coordinates. */
    void drag (juce::Component& c, juce::Point<float> to, Mods mods = {}, Mods button = Mods::leftButtonModifier);
    void release (juce::Component& c, std::optional<juce::Point<float>> at = {}, Mods mods = {});
    /** press then release at one point. */
    void click (juce::Component& c, std::optional<juce::Point<float>> at = {}, Mods mods = {},
                Mods button = Mods::leftButtonModifier);
    /** Two clicks in quick succession (the second press and release have a click
        count of 2). */
    void doubleClick (juce::Component& c, std::optional<juce::Point<float>> at = {}, Mods mods = {});
    /** A wheel movement over the component (deltaY > 0 is away from the user). */
    void wheel (juce::Component& c, float deltaY, std::optional<juce::Point<float>> at = {}, Mods mods = {},
                float deltaX = 0.0f);
    /** A mouse event on the component, for calling one of its handlers directly (no
        display needed; mouse listeners and enter/exit tracking are bypassed). */
    static juce::MouseEvent eventFor (juce::Component& c, std::optional<juce::Point<float>> at = {}, Mods mods = {},
                                      int clicks = 1);
    /** Offers the key to the component, then to its parents until one takes it, as
        JUCE does for the focused component; returns whether one took it. */
    bool key (juce::Component& c, const juce::KeyPress& keyPress);
    /** Drags files from outside the application over a point of the component and
        drops them there as the window system does: through the window's peer, which
        finds the file drag-and-drop target under the point (entering it) and delivers
        the drop from the message loop. Returns once the drop has been delivered. */
    void dropFiles (juce::Component& c, const juce::StringArray& files, std::optional<juce::Point<float>> at = {});

    // Time --------------------------------------------------------------------------
    /** Advances the animation clock by the seconds and runs every running animation
        timer once. */
    void tick (double seconds);
    /** Advances the animation clock only (time passing inside an update, say). */
    static void advanceClock (double seconds);
    /** The animation clock's time in milliseconds. */
    static juce::int64 clockMs() noexcept;
    /** Calls the timer's callback directly. */
    static void fireTimer (juce::Timer& timer) { timer.timerCallback(); }
    /** Runs the message loop for the given time. */
    static void pump (int milliseconds = 20);
    /** Runs the message loop until the condition holds or the timeout passes; returns
        the condition's last value. */
    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** Posts a message with the given first value to the macro manager's broadcaster,
        as the macro GUI does (hover 28/29, drag 32/33), and lets it arrive. */
    void postMacroMessage (int id, const juce::var& value = {});

    /** True when windows can be put on a screen (an X display is open). */
    static bool hasDisplay();

    // Finding parts of JUCE's own dialogs ---------------------------------------------
    /** The text field a label reading "file:" is attached to (a file dialog's), anywhere
        inside the component; null when there is none. */
    static juce::TextEditor* fileField (juce::Component& root);
    /** The first button with this text anywhere inside the component, or null. */
    static juce::Button* buttonNamed (juce::Component& root, const juce::String& text);

public:
    /** Ignores the harmless X errors of a screen without window manager for the rest
        of the process (the test run calls it first thing). */
    static void ignoreXErrors();

protected:

private:
    juce::ComponentPeer* peerFor (juce::Component& c);
    juce::Point<float> peerPosition (juce::Component& c, std::optional<juce::Point<float>> at);
    void send (juce::Component& c, juce::Point<float> peerPos, Mods keyboardMods, Mods buttons);
    juce::int64 nextEventTime (bool partOfDoubleClick = false);

    class TolerantXErrors;
    std::unique_ptr<TolerantXErrors> xErrors;
    std::unique_ptr<RumblixAudioProcessor> processorInstance;
    std::unique_ptr<juce::AudioProcessorEditor> editorInstance;
    juce::var previousDisableOpenGL, previousZoom;
    std::vector<juce::Component::SafePointer<juce::Component>> addedToDesktop;
    juce::Component::SafePointer<juce::Component> lastTarget;
    juce::ComponentPeer* lastPeer = nullptr;
    juce::Point<float> lastPeerPosition;
    Mods heldButtons;
    juce::int64 eventTime = 0;
    bool pressIsSecondClick = false;
};
} // namespace rumblix::test
