/*
 * Lays out the sample controls, ties them to their parameters and redraws them from what the
 * sampler holds. Messages from the synth, preset and sample managers are filtered, moved to the
 * message thread if needed, and end in refreshFromSampler, which copies the sample under its lock
 * and passes the copy to the views. A choice in the chooser takes another path: comboBoxChanged
 * compares uuids and resets the parameters when the sample differs. The loop parameter also fades
 * the cross-fade slider in and out. Construction order matters, since later children and callbacks
 * use the overlay and the waveform.
 */
#include "SampleEditor.h"

#include "BinaryData.h"
#include "engine/parameters/RangeHelpers.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
// Nobody sends it yet; the sample views refresh on it.
constexpr int refreshViewsMessage = 9;
constexpr int fadeMs = 160;

constexpr const char* loopHelp = "Toggles sample looping mode";
constexpr const char* keyFollowHelp = "Toggles keyboard tracking. If toggled on, the sample is repitched to follow the notes "
                                      "played. If toggled off, the sample pitch is fixed.";
constexpr const char* crossFadeHelp = "Controls the amount of cross fade used at the beginning and end of the loop to smooth "
                                      "out the loop and remove any clicks";
constexpr const char* attackHelp = "Controls the amount of time it takes for the sample level to fade in";
constexpr const char* decayHelp = "Controls the amount of time it takes for the sample level to fade out";
constexpr const char* pitchHelp = "Tunes the sample in cents";
constexpr const char* cutHelp = "Controls the amount of low and high frequencies that are removed from the sample";
constexpr const char* impactHelp = "Maximizes the sample to create a harder hitting sound";
constexpr const char* triggerDelayHelp = "Delays the sample start. Use this for the \"Delayed 808\" technique";

// Takes a normalised value from 0 to 1, not real units. A null parameter is skipped, so one
// missing parameter does not stop the rest of a reset.
void setNormalised (juce::RangedAudioParameter* p, float value)
{
    if (p != nullptr)
        p->setValueNotifyingHost (value);
}
} // namespace

SampleEditor::SampleEditor (RumblixAudioProcessorEditor& editorToUse)
    : editor (editorToUse), loopButton (editorToUse, ""), keyFollowButton (editorToUse, "")
{
    auto& processor = editor.getProcessor();
    auto& params = processor.getParamManager();

    // Registered before the cross-fade slider exists: the first delivery (the current
    // value) does nothing, the slider's visibility is set without animation below.
    loopOnParam = params.getParameter (loopOnId);
    if (loopOnParam != nullptr)
        listenToParam (loopOnParam);

    // The waveform comes before the overlay, which is given a pointer to it, and the overlay is
    // added second so that it lies on top.
    waveformView = std::make_unique<WaveformView> (editor);
    addAndMakeVisible (*waveformView);
    overlay = std::make_unique<SampleEditorOverlay> (editor, startId, endId, attackId, decayId, loopOnId, loopStartId, loopEndId,
                                                     crossFadeId, reverseId, waveformView.get());
    overlay->onEditMenu = [this] (const juce::MouseEvent& e) { showEditMenu (e); };
    addAndMakeVisible (*overlay);
    // The start-up preset was applied before this editor existed: keep the markers in
    // order from now on, not only after the next preset load.
    if (loopOnParam != nullptr)
        loopOnParam->addListener (overlay->loopOnListener.get());

    sampleSelector = std::make_unique<SampleComboBox> (editor, "Sample Selector");
    sampleSelector->onChoiceHandled = [this] { comboBoxChanged (sampleSelector.get()); };
    addAndMakeVisible (*sampleSelector);

    setupToggle (loopButton, BinaryData::sampler_loop_icon_svg, BinaryData::sampler_loop_icon_svgSize);
    loopButton.helpText = loopHelp;
    // The attachment sets the button to the parameter's current value as it is made. Without the
    // parameter the button stays unbound.
    if (loopOnParam != nullptr)
        loopAttachment = std::make_unique<juce::ButtonParameterAttachment> (*loopOnParam, loopButton);
    addAndMakeVisible (loopButton);

    setupToggle (keyFollowButton, BinaryData::filter_key_follow_icon_svg, BinaryData::filter_key_follow_icon_svgSize);
    keyFollowButton.helpText = keyFollowHelp;
    if (auto* keyFollow = params.getParameter ("synth0-voice0-Sampler1-keyfollow"))
        keyFollowAttachment = std::make_unique<juce::ButtonParameterAttachment> (*keyFollow, keyFollowButton);
    addAndMakeVisible (keyFollowButton);

    // The flag is passed as a pointer to member, so one lambda serves all three sliders: hovering
    // over a slider sets its own flag on the overlay and repaints it. The callback dereferences
    // overlay each time, so the overlay has to outlive the sliders.
    auto smallSlider = [this] (const juce::String& id, const char* help, bool SampleEditorOverlay::*hoverFlag)
    {
        auto slider = std::make_unique<NumberParamSlider> (&editor, id, ThemePalette::samplerChannel, 0);
        slider->helpText = help;
        slider->onHover = [this, hoverFlag] (bool over)
        {
            (*overlay).*hoverFlag = over;
            overlay->repaint();
        };
        addAndMakeVisible (*slider);
        return slider;
    };
    attackSlider = smallSlider (attackId, attackHelp, &SampleEditorOverlay::attackHovered);
    decaySlider = smallSlider (decayId, decayHelp, &SampleEditorOverlay::decayHovered);
    crossFadeSlider = smallSlider (crossFadeId, crossFadeHelp, &SampleEditorOverlay::crossFadeHovered);
    // This has to follow smallSlider, which makes every slider visible. Later changes of the loop
    // parameter go through paramValueChanged, which animates them.
    crossFadeSlider->setVisible (loopOnParam != nullptr && loopOnParam->getValue() != 0.0f);

    pitchSlider = std::make_unique<NumberParamSlider> (&editor, pitchId, ThemePalette::samplerChannel, 1);
    pitchSlider->helpText = pitchHelp;
    addAndMakeVisible (*pitchSlider);
    pitchParam = params.getParameter (pitchId);

    rootNoteButton = std::make_unique<RootNoteButton> (editor);
    rootNoteButton->onClick = [this] { rootNoteButton->showPicker(); };
    addAndMakeVisible (*rootNoteButton);

    cutSlider = std::make_unique<TwoParamSlider> (editor, lowCutId, highCutId);
    cutSlider->setColour (juce::Slider::trackColourId, ThemePalette::samplerChannel);
    cutSlider->getLowNameLabel().setText ("Low Cut", juce::dontSendNotification);
    cutSlider->getHighNameLabel().setText ("High Cut", juce::dontSendNotification);
    cutSlider->getLowNameLabel().setVisible (true);
    cutSlider->getHighNameLabel().setVisible (true);
    cutSlider->helpText = cutHelp;
    addAndMakeVisible (*cutSlider);
    lowCutParam = params.getParameter (lowCutId);
    highCutParam = params.getParameter (highCutId);

    impactSlider = std::make_unique<NumberParamSlider> (&editor, thresholdId, ThemePalette::samplerChannel, 1);
    impactSlider->setDisplayName ("Impact");
    impactSlider->helpText = impactHelp;
    addAndMakeVisible (*impactSlider);
    // Set before setupImpact runs, because that method does nothing while thresholdParam is null
    // and the slider would then keep its unreversed range.
    thresholdParam = params.getParameter (thresholdId);
    setupImpact();

    triggerDelaySlider = std::make_unique<NumberParamSlider> (&editor, triggerDelayId, ThemePalette::samplerChannel, 1);
    triggerDelaySlider->helpText = triggerDelayHelp;
    addAndMakeVisible (*triggerDelaySlider);
    triggerDelayParam = params.getParameter (triggerDelayId);

    // Registered only after every child exists: a message arriving on the message thread refreshes
    // at once, and refreshFromSampler uses the chooser, overlay, waveform and root note button
    // without null checks.
    processor.getSynthManager().addListener (this, false);
    processor.getPresetManager().addListener (this, false);
    processor.getSampleManager().addListener (this, false);
    // Picks up a sample that was loaded before the listeners were registered, for which no message
    // will come.
    refreshFromSampler();
}

SampleEditor::~SampleEditor()
{
    // Everything that can call back into this object is cut off first: the managers, the chooser
    // and the parameters. Only then are the children deleted, so no callback meets a
    // half-destroyed editor.
    auto& processor = editor.getProcessor();
    processor.getSynthManager().removeListener (this);
    processor.getPresetManager().removeListener (this);
    processor.getSampleManager().removeListener (this);
    sampleSelector->onChoiceHandled = nullptr;
    stopListeningToParams();
    // False stops a running fade where it is instead of jumping to its final state.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (crossFadeSlider.get(), false);

    // Children go in reverse order of their members.
    triggerDelaySlider.reset();
    impactSlider.reset();
    cutSlider.reset();
    pitchSlider.reset();
    rootNoteButton.reset();
    // These three sliders go before the overlay because their hover callbacks write to it.
    crossFadeSlider.reset();
    decaySlider.reset();
    attackSlider.reset();
    // The attachments refer to the two buttons, which are plain members and live until after this
    // body, so the attachments have to go first.
    keyFollowAttachment.reset();
    loopAttachment.reset();
    sampleSelector.reset();
    editMenu.reset();
    // The overlay holds a pointer to the waveform and therefore goes before it.
    overlay.reset();
    waveformView.reset();
}

//==============================================================================
void SampleEditor::setupToggle (orv::RoundedButton& button, const char* iconData, int iconSize)
{
    // Needed for the attachments: they write the button's toggle state to the parameter on a
    // click, and without this a click would leave that state unchanged.
    button.setClickingTogglesState (true);
    button.style = 3;
    button.mainColour = ThemePalette::samplerChannel;
    button.backgroundColour = ThemePalette::textSecondary;
    // The result is null when the data cannot be read as an image, and the button then gets no
    // icon.
    if (auto icon = juce::Drawable::createFromImageData (iconData, (size_t) iconSize))
        button.setIcon (icon.get(), 6);
    button.contentInsetX = 0.0f;
    button.contentInsetY = 0.0f;
    button.pill = true;
}

juce::String SampleEditor::impactText() const
{
    // Reads the parameter rather than the slider. A normalised threshold of 0.75 gives (1 - 0.75)
    // * 100, shown as "25 %"; a missing parameter counts as 1 and shows "0 %".
    const float v = thresholdParam != nullptr ? thresholdParam->getValue() : 1.0f;
    return juce::String (juce::roundToInt ((1.0f - v) * 100.0f)) + " %";
}

float SampleEditor::impactValueForText (const juce::String& text) const
{
    if (thresholdParam == nullptr)
        return 0.0f;
    // The inverse of impactText. "25 %" parses as 25, becomes 1 - 0.25 = 0.75 and is converted to
    // the threshold's real units. "150" is held at 100, the lowest threshold, and text without a
    // leading number counts as 0, the highest.
    const int n = juce::jlimit (0, 100, juce::roundToInt (text.getDoubleValue()));
    return thresholdParam->convertFrom0to1 (1.0f - juce::jmin (1.0f, (float) n * 0.01f));
}

void SampleEditor::setupImpact()
{
    if (thresholdParam == nullptr)
        return;

    // Raising "Impact" lowers the threshold: the slider runs over the threshold's own
    // range turned around, and shows the percent of the way down.
    impactSlider->textFromValueFunction = [this] (double) { return impactText(); };
    impactSlider->valueFromTextFunction = [this] (const juce::String& text) { return (double) impactValueForText (text); };

    // The range is captured by value in the three lambdas below, since the slider keeps them long
    // after this method returns.
    const auto copy = RangeHelpers::normRangeFromFloatToDouble (thresholdParam->getNormalisableRange());
    // Start and end keep their order, and only the mapping is turned around. For a linear range of
    // -20 to 0, slider position 0.25 gives convertFrom0to1 (0.75) = -5, and -5 maps back to 1 -
    // 0.75 = 0.25. The slider's value thus stays a real threshold, which is why snapping needs no
    // reversal.
    juce::NormalisableRange<double> reversed (
        copy.start, copy.end,
        [copy] (double, double, double proportion) { return copy.convertFrom0to1 (1.0 - proportion); },
        [copy] (double, double, double value) { return 1.0 - copy.convertTo0to1 (value); },
        [copy] (double, double, double value) { return copy.snapToLegalValue (value); });
    impactSlider->setNormalisableRange (reversed);

    // The label attachment converts text on its own, so it gets the same pair of functions;
    // otherwise the label and the slider could show or accept different numbers.
    if (auto* label = impactSlider->getLabelAttachment())
    {
        label->valueToText = [this] (float) { return impactText(); };
        label->textToValue = [this] (const juce::String& text) { return impactValueForText (text); };
    }
}

//==============================================================================
void SampleEditor::resized()
{
    const int w = getWidth();
    auto area = getLocalBounds();

    // At the nominal height of 280 the bands use 40 + 132 + 6 + 32 + 6 = 216, which leaves exactly
    // the 64 that row 2 takes from the bottom.
    area.removeFromTop (40);
    const auto waveBand = area.removeFromTop (132);
    overlay->setBounds (waveBand.withTrimmedLeft (8).withTrimmedRight (8));
    // waveArea is relative to the overlay, so the overlay's position is added to place the
    // waveform, its sibling. It is read after the overlay has its new bounds.
    waveformView->setBounds (overlay->waveArea + overlay->getPosition());

    area.removeFromTop (6);
    auto row1 = area.removeFromTop (32);
    area.removeFromTop (6);
    const auto row2Band = area.removeFromBottom (64);
    const int h2 = juce::jmax (20, row2Band.getHeight());

    // Row 1: chooser and toggles from the left, the three sliders from the right.
    row1.reduce (16, 0);
    const auto chooserCell = row1.removeFromLeft (206);
    // With the full 206 wide cell, x is 13 and the chooser ends at 13 + 209 = 222, the cell's
    // right edge. A cell squeezed to 186 moves x to 13 - 10 = 3, while the width stays 209.
    sampleSelector->setBounds (13 - (206 - chooserCell.getWidth()) / 2, row1.getY() + (row1.getHeight() - 24) / 2, 209, 24);
    row1.removeFromLeft (6);
    loopButton.setBounds (row1.removeFromLeft (26).withSizeKeepingCentre (26, 26));
    keyFollowButton.setBounds (row1.removeFromLeft (26).withSizeKeepingCentre (26, 26));
    // Taken from the right edge inwards. At width 480, decay spans 412 to 464, attack 350 to 398
    // and cross-fade 288 to 336, with the toggles ending at 280. In a narrower strip the slider
    // taken last, cross-fade, runs out of room first.
    decaySlider->setBounds (row1.removeFromRight (52));
    row1.removeFromRight (14);
    attackSlider->setBounds (row1.removeFromRight (48));
    row1.removeFromRight (14);
    crossFadeSlider->setBounds (row1.removeFromRight (48));

    // Row 2: root note, pitch and cut from the left, delay and Impact from the right.
    juce::Rectangle<int> row2 (14, row2Band.getY(), juce::jmax (0, w - 16 - 14), h2);
    // Expanding or translating changes only the piece already cut off, so these small shifts never
    // move the neighbours. At width 480 the row spans 14 to 464, and the cut slider's cell ends at
    // 324, 14 before Impact begins.
    rootNoteButton->setBounds (row2.removeFromLeft (74).expanded (4, 0).reduced (0, 6));
    row2.removeFromLeft (12);
    pitchSlider->setBounds (row2.removeFromLeft (64).reduced (0, 10));
    row2.removeFromLeft (12);
    cutSlider->setBounds (row2.removeFromLeft (148).translated (0, 3));
    triggerDelaySlider->setBounds (row2.removeFromRight (60).translated (3, 0).reduced (0, 10));
    row2.removeFromRight (6);
    impactSlider->setBounds (row2.removeFromRight (60).reduced (0, 10));
}

//==============================================================================
void SampleEditor::handleMessage (const orv::Message& message)
{
    // Filtering comes before the thread check, so messages of no interest here are not posted to
    // the message thread.
    switch (message.id)
    {
        case MessageId::sampleChanged:
        case MessageId::sampleCleared:
        case refreshViewsMessage:
        case MessageId::sampleListLoaded:
        case MessageId::presetLoadStarted:
        case MessageId::presetApplied:
            break;
        default:
            return;
    }

    // Direct delivery runs on the sender's thread, which may be a manager's pool:
    // components and listener lists change on the message thread only.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        handleOnMessageThread (message.id);
        return;
    }

    // Only the id is captured, because the message reference need not outlive this call. The
    // SafePointer turns null if the editor is deleted before the posted call runs.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SampleEditor> (this), id = message.id]
                                     {
                                         if (safe != nullptr)
                                             safe->handleOnMessageThread (id);
                                     });
}

void SampleEditor::handleOnMessageThread (int messageId)
{
    // Between presetLoadStarted and presetApplied the overlay's loop listener is off the
    // parameter, so loop changes made in that time do not reach it. The two messages belong
    // together: the second one puts the listener back and then refreshes.
    switch (messageId)
    {
        case MessageId::presetLoadStarted:
            if (loopOnParam != nullptr)
                loopOnParam->removeListener (overlay->loopOnListener.get());
            return;
        case MessageId::presetApplied:
            // The parameter adds a listener once, under its listener lock.
            if (loopOnParam != nullptr)
                loopOnParam->addListener (overlay->loopOnListener.get());
            refreshFromSampler();
            return;
        default:
            refreshFromSampler();
            return;
    }
}

void SampleEditor::paramValueChanged (juce::RangedAudioParameter* parameter, float newValue)
{
    if (parameter != loopOnParam || crossFadeSlider == nullptr)
        return;

    // fadeIn makes the slider visible and fadeOut hides it, so no setVisible call is needed here.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    if (newValue != 0.0f)
        animator.fadeIn (crossFadeSlider.get(), fadeMs);
    else
        animator.fadeOut (crossFadeSlider.get(), fadeMs);
}

//==============================================================================
void SampleEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != sampleSelector.get())
        return;

    // Only a different sample now on the sampler starts afresh: a cancelled import, a
    // clear or the same sample again keep the edits.
    auto* sampler = firstSampler();
    if (sampler == nullptr || ! sampler->hasSampleLoaded())
        return;

    // The uuid is copied under the lock, but the comparison and reset run outside it, so the
    // sample lock is not held while the host and listeners are notified.
    juce::String uuid;
    {
        const juce::ScopedLock sl (sampler->getSampleLock());
        uuid = sampler->getSampleRecord().descriptor.uuid;
    }
    // This relies on uuidBeforeChange still holding the uuid from before the choice when
    // onChoiceHandled fires.
    if (uuid != sampleSelector->uuidBeforeChange)
        resetSampleParameters();
}

void SampleEditor::resetSampleParameters()
{
    // Start 0 and end 1 select the whole sample, and the loop markers likewise span all of it with
    // looping off.
    setNormalised (overlay->startParameter, 0.0f);
    setNormalised (overlay->endParameter, 1.0f);
    setNormalised (overlay->attackParameter, 0.0f);
    setNormalised (overlay->decayParameter, 1.0f);
    setNormalised (overlay->loopOnParameter, 0.0f);
    setNormalised (overlay->loopStartParameter, 0.0f);
    setNormalised (overlay->loopEndParameter, 1.0f);
    setNormalised (overlay->crossFadeParameter, 0.0f);

    // The length in seconds: 88200 frames at 44100 Hz give 2.0. Without a sampler or a positive
    // rate it stays 0, which also avoids dividing by zero.
    double length = 0.0;
    if (auto* sampler = firstSampler())
    {
        const juce::ScopedLock sl (sampler->getSampleLock());
        const auto& record = sampler->getSampleRecord();
        if (record.sampleRate > 0.0)
            length = record.length * (1.0 / record.sampleRate);
    }
    overlay->visibleStart = 0.0f;
    overlay->visibleEnd = (float) length;
    overlay->zoom = 1.0f;

    // These go to their own defaults, not to an end of their range. getDefaultValue is already
    // normalised, as setValueNotifyingHost expects.
    for (auto* p : { pitchParam, triggerDelayParam, lowCutParam, highCutParam })
        if (p != nullptr)
            p->setValueNotifyingHost (p->getDefaultValue());
    // The top of the threshold range, which impactText shows as "0 %".
    setNormalised (thresholdParam, 1.0f);
}

//==============================================================================
orv::Sampler* SampleEditor::firstSampler() const
{
    const auto& voices = editor.getProcessor().getSynthManager().getVoices();
    // Null when there are no voices or the first one has no sampler, so callers have to check
    // before use.
    return voices.empty() ? nullptr : voices.front()->sampler;
}

void SampleEditor::refreshFromSampler()
{
    const juce::ScopedLock refresh (refreshLock);

    sampleSelector->refreshMenu();

    auto* sampler = firstSampler();
    bool stereo = false;
    if (sampler != nullptr && sampler->hasSampleLoaded())
    {
        sampleSelector->refreshMenu();
        overlay->setVisible (true);

        // A deep copy of the audio, so the lock is held just for copying and the views work on
        // data that a later load cannot change. If the record has no audio the buffer stays empty
        // with no channels, which counts as not stereo.
        juce::AudioBuffer<float> audio;
        int frames = 0;
        double rate = 0.0;
        orv::SampleDescriptor shown;
        {
            const juce::ScopedLock sl (sampler->getSampleLock());
            const auto& record = sampler->getSampleRecord();
            if (record.audio != nullptr)
                audio.makeCopyOf (*record.audio);
            frames = record.length;
            rate = record.sampleRate;
            shown = record.descriptor;
        }
        // The sampler's own copy: the manager makes a new sample current only after
        // the sampler announced it.
        stereo = audio.getNumChannels() > 1;

        waveformView->setSampleAudio (audio, frames, rate);
        sampleSelector->showSample (shown);
        rootNoteButton->bindToRootNote();
    }

    // The overlay's bounds do not change with the channel count, so setBounds would not trigger a
    // new layout; resized is called directly, and only when the flag has flipped.
    if (stereo != overlay->isStereo)
    {
        overlay->isStereo = stereo;
        overlay->resized();
    }
}

//==============================================================================
void SampleEditor::showEditMenu (const juce::MouseEvent& e)
{
    // Made once and then kept as a member, because the menu is shown asynchronously and its rows'
    // actions point back to it after this method has returned.
    if (editMenu == nullptr)
        editMenu = std::make_unique<SampleEditPopMenu> (
            overlay->reverseParameter != nullptr ? overlay->reverseParameter->getParameterID() : reverseId, editor);

    editMenu->update();
    const auto at = e.getScreenPosition();
    // A target area of one pixel at the mouse position opens the menu at the pointer. The result
    // callback is empty because each row runs its own action.
    editMenu->showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 1, 1 }), [] (int) {});
}
