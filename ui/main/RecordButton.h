#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/browser/PackAlerts.h"
#include "ui/foundation/AnimatedValue.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/main/FadingBGComponent.h"
#include "ui/main/InViewWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioRecorder;
class DraggableWaveFile;
class RumblixAudioProcessorEditor;

/** The top bar's record button. A click arms or disarms the processor's recorder, or,
    while a take runs, cancels it (the take is dropped and the recorder armed again).
    The button never sets its state itself: it follows the recorder's posted messages
    10 armed, 11 disarmed, 12 recording started and 13 recording finished, the last of
    which hands the file to the drag strip and shows the strip over the button.

    States: 0 idle ("Sample"), 1 armed ("Waiting...", pulsing icon), 2 recording
    ("Recording...", "Cancel" while hovered). A take or an arming that failed (message
    11 with a reason in value [1]: the recorder disarmed itself) shows idle with
    "Failed" until the next recorder message, the reason in the help text and in an
    alert window, as other failed saves do; the next click arms again. Hover fades a pill and the label in over
    0.16 s; the armed icon pulses on a 25 ms animation timer while the button is in view.
    Pixels; message thread only.
*/
class RecordButton : public juce::Button, public orv::MessageListener, public guihelpers::AnimationTimer
{
public:
    static constexpr const char* idleHelp = "Record a sample of the note you play, which you can drag out of Rumbla.";
    static constexpr const char* armedHelp = "Play any midi note and recording with start.";
    static constexpr const char* recordingHelp =
        "Recording in progress, when the note finishes your audio file will appear here.";
    static constexpr const char* finishedHelp =
        "Drag and drop this file to your desktop, DAW channel or another plug-in.";
    static constexpr const char* failedText = "Failed";

    RecordButton (RumblixAudioProcessorEditor& editor, DraggableWaveFile& strip);
    ~RecordButton() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void clicked() override;

    void handleMessage (const orv::Message& message) override;
    void animationUpdate (double elapsedSeconds) override;

    /** Shows the state's icon and label text ("Cancel" for a hovered take). */
    void stateChanged (bool isHovered);

    AudioRecorder& getRecorder() const noexcept;

    int state = 0;
    juce::String failure; // why the last take failed; empty when it did not
    /** Shows the alert of a failed take (tests record it instead). */
    PackAlerts::Shower showAlert = PackAlerts::showAlertWindow;
    juce::String helpText { idleHelp };
    RumblixAudioProcessorEditor& editor;
    juce::Colour armedColour { 0xfffcc400 }, armedColourTranslucent { 0x33fcc400 };
    juce::Colour idleColour { 0xffe63226 }, idleColourTranslucent { 0x33e63226 };
    DraggableWaveFile* strip = nullptr;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::Drawable> idleIcon, recordingIcon, armedIcon;
    std::unique_ptr<FadingBGComponent> background;
    AnimatedValue hover { 0.0f, false, 0, 0.16f };
    float blink = 0.0f;
    float blinkStep = 0.03f;
    bool hovered = false;

private:
    void showHelpTip();
    void hideHelpTip();
    /** Starts the pulse again when the armed button comes back into view. */
    void inViewChanged();

    InViewWatcher inViewWatcher { *this, [this] { inViewChanged(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecordButton)
};
