/*
 * Shows the state of the audio recorder as a button and turns clicks into requests to it. A click
 * does not set the button's state; that happens in handleMessage, which stores the state, help
 * text and failure reason and then lets stateChanged pick the icon and label. State 0 is idle, 1
 * armed and 2 recording. One timer drives both the hover fade and the armed pulse, and paintButton
 * applies the fade. A finished take is handed to the strip, which the button does not own and
 * which must be alive whenever a message arrives.
 */
#include "RecordButton.h"

#include "BinaryData.h"
#include "engine/processor/AudioRecorder.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/DraggableWaveFile.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

namespace
{
constexpr int hoverIntervalMs = 20;
constexpr int blinkIntervalMs = 25;

/** The record icon (white disc, black outline, red dot) with its three colours replaced. */
std::unique_ptr<juce::Drawable> recordIcon (juce::uint32 outline, juce::uint32 dot, juce::uint32 disc)
{
    auto icon = juce::Drawable::createFromImageData (BinaryData::record_icon_svg,
                                                     (size_t) BinaryData::record_icon_svgSize);
    if (icon != nullptr)
    {
        icon->replaceColour (juce::Colour (0xff000000), juce::Colour (outline));
        // Each replacement works on the result of the one before, so an outline given in this
        // source red is recoloured here too. The recording icon passes the same red for outline
        // and dot, so it comes out right.
        icon->replaceColour (juce::Colour (0xffe63226), juce::Colour (dot));
        icon->replaceColour (juce::Colour (0xffffffff), juce::Colour (disc));
        icon->setInterceptsMouseClicks (false, false);
    }
    return icon;
}
} // namespace

RecordButton::RecordButton (RumblixAudioProcessorEditor& owner, DraggableWaveFile& stripToFill)
    : juce::Button ("Record"), editor (owner), strip (&stripToFill)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    background = std::make_unique<FadingBGComponent>();
    addAndMakeVisible (*background);

    // The last argument tints the disc: alpha 0x00 makes it invisible, 0x33 gives a fifth of full
    // opacity.
    idleIcon = recordIcon (0xff525660, 0xffe63226, 0x00000000);
    armedIcon = recordIcon (0xfffcc400, 0xfffcc400, 0x33fcc400);
    recordingIcon = recordIcon (0xffe63226, 0xffe63226, 0x33e63226);
    for (auto* icon : { idleIcon.get(), armedIcon.get(), recordingIcon.get() })
        if (icon != nullptr)
            addAndMakeVisible (*icon);

    statusLabel = std::make_unique<juce::Label> ("State");
    statusLabel->setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (14.0f));
    statusLabel->setColour (juce::Label::textColourId, ThemePalette::textPrimary);
    statusLabel->setJustificationType (juce::Justification::centredLeft);
    statusLabel->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*statusLabel);

    // Comes last because it uses the label without a null check and chooses which of the icons
    // stays visible.
    stateChanged (false);
}

RecordButton::~RecordButton()
{
    stopTimer();
}

AudioRecorder& RecordButton::getRecorder() const noexcept
{
    return editor.getProcessor().getAudioRecorder();
}

void RecordButton::clicked()
{
    auto& recorder = getRecorder();

    // Cancelling a take drops it (message 11), then arming again waits for the next note.
    if (state == 2)
        recorder.abortTake();

    // From idle this arms the recorder, while armed it disarms it.
    recorder.toggleArmed();
}

void RecordButton::handleMessage (const orv::Message& message)
{
    // Hidden for every message; only a finished recording shows the strip again.
    strip->setVisible (false);

    switch (message.id)
    {
        case MessageId::recorderArmed:
            strip->fileName.clear();
            state = 1;
            helpText = armedHelp;
            break;

        case MessageId::recorderDisarmed:
            strip->fileName.clear();
            state = 0;
            helpText = idleHelp;
            break;

        case MessageId::recordingStarted:
            strip->fileName.clear();
            state = 2;
            helpText = recordingHelp;
            break;

        case MessageId::recordingFinished:
        {
            const auto path = message.values[0].toString();
            // File expects an absolute path, so anything else becomes an empty File, which fails
            // the check below and ends as "file not found".
            const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
            if (path.isNotEmpty() && file.existsAsFile())
            {
                strip->filePath = file.getFullPathName();
                strip->fileName = file.getFileName();
            }
            else
            {
                strip->fileName = "file not found";
            }
            state = 0;
            helpText = finishedHelp;
            strip->setVisible (true);
            break;
        }

        default:
            break;
    }

    // A take or an arming that failed leaves the recorder disarmed (message 11 with the
    // reason): the button says "Failed" until the next message, the window says why, and
    // the next click arms again.
    failure = message.values[1].toString();
    // Replaces the help text chosen in the switch. The reason is read anew from each message, so
    // one without a reason clears an earlier failure, and it must be set before stateChanged,
    // which picks the idle label by it.
    if (failure.isNotEmpty())
        helpText = "Recording failed: " + failure + ". Click to try again.";

    background->state = state;
    stateChanged (false);
    strip->repaint();
    // Passing true counts the child components as well, so the tip is refreshed when the pointer
    // is over the background that covers the button.
    if (isMouseOver (true))
        showHelpTip();

    // Comes after the button has been updated, so it already shows the failure when the alert is
    // raised.
    if (failure.isNotEmpty() && showAlert != nullptr)
        showAlert ("Oops!", "The note could not be recorded: " + failure + ".");
}

void RecordButton::stateChanged (bool isHovered)
{
    for (auto* icon : { idleIcon.get(), armedIcon.get(), recordingIcon.get() })
        if (icon != nullptr)
            icon->setVisible (false);
    statusLabel->setAlpha (1.0f);

    auto show = [] (juce::Drawable* icon)
    {
        if (icon != nullptr)
            icon->setVisible (true);
    };

    if (state == 1)
    {
        show (armedIcon.get());
        statusLabel->setText ("Waiting...", juce::dontSendNotification);
        // The pulse starts at 0.7 and, with the step made positive, brightens first. A hover
        // change while armed passes through here as well and restarts it.
        blink = 0.7f;
        blinkStep = std::abs (blinkStep);
        restartAnimation (blinkIntervalMs);
        background->colour = armedColour.withAlpha (1.0f);
    }
    else if (state == 2)
    {
        // The background colour is left alone here, since paintButton makes the background fully
        // transparent while recording.
        show (recordingIcon.get());
        statusLabel->setText (isHovered ? "Cancel" : "Recording...", juce::dontSendNotification);
    }
    else
    {
        show (idleIcon.get());
        statusLabel->setText (failure.isEmpty() ? "Sample" : failedText, juce::dontSendNotification);
        background->colour = idleColour.withAlpha (1.0f);
    }
    repaint();
}

void RecordButton::showHelpTip()
{
    editor.getMainWindow().showHelpTip (helpText);
}

void RecordButton::hideHelpTip()
{
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}

void RecordButton::mouseEnter (const juce::MouseEvent& e)
{
    hover.value = 0.0f;
    hover.forward = true;
    // While armed, stateChanged below restarts the timer at the blink interval. The pulse moves
    // one step per tick, so its speed depends on that interval, whereas the fade goes by elapsed
    // time.
    restartAnimation (hoverIntervalMs);
    showHelpTip();
    hovered = true;
    stateChanged (true);
    juce::Button::mouseEnter (e);
}

void RecordButton::mouseExit (const juce::MouseEvent& e)
{
    hover.value = 1.0f;
    hover.forward = false;
    restartAnimation (hoverIntervalMs);
    hideHelpTip();
    hovered = false;
    stateChanged (false);
    juce::Button::mouseExit (e);
}

void RecordButton::animationUpdate (double elapsedSeconds)
{
    hover.advance (elapsedSeconds);

    // Only the armed icon pulses; nothing moves out of view.
    if ((hover.hasArrived() && state != 1) || ! InViewWatcher::isInView (*this))
        stopTimer();

    // The step turns round at either limit before it is added, so the value heads back towards the
    // range on the same tick that finds it at or past the limit.
    if (blink >= 1.0f || blink <= 0.2f)
        blinkStep = -blinkStep;
    blink += blinkStep;
    if (armedIcon != nullptr)
        armedIcon->setAlpha (juce::jlimit (0.0f, 1.0f, blink));
    repaint();
}

void RecordButton::inViewChanged()
{
    // Resumes the pulse that animationUpdate stopped when the button went out of view. The other
    // states need no timer at rest, and a running one is not restarted.
    if (state == 1 && ! isTimerRunning() && InViewWatcher::isInView (*this))
        restartAnimation (blinkIntervalMs);
}

void RecordButton::resized()
{
    const int h = getHeight();
    // The icons below take x 6 to 30, so the label starts 2 pixels after them. At a height of 40
    // their 24-pixel box starts at y 8.
    statusLabel->setBounds (32, 0, 80, h);
    for (auto* icon : { idleIcon.get(), armedIcon.get(), recordingIcon.get() })
        if (icon != nullptr)
            icon->setTransformToFit (juce::Rectangle<float> (6.0f, (float) (h / 2 - 12), 24.0f, 24.0f),
                                     juce::RectanglePlacement::centred);
    background->setBounds (getLocalBounds());
}

void RecordButton::paintButton (juce::Graphics&, bool, bool)
{
    statusLabel->setColour (juce::Label::textColourId, ThemePalette::outline.interpolatedWith (ThemePalette::textPrimary,
                                                                                               hover.value));
    // The background follows the hover fade except during a take, when it stays invisible even
    // under the pointer.
    background->setAlpha (state == 2 ? 0.0f : hover.value);
}
