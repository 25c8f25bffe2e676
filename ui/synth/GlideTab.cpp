/*
 * Builds the glide controls, binds them to the key-follow parameters and shows one of two glide
 * time sliders according to the sync parameter. A change of that parameter enters through
 * parameterValueChanged(), which stores it in syncOn, and handleAsyncUpdate() reads it back to
 * swap the sliders. The swap runs directly on the message thread and is queued from any other.
 * Both sliders must exist before the first swap, because it uses them without a null check.
 */
#include "GlideTab.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/synth/ParamSliderFlexible.h"

namespace
{
const juce::String keyFollowID { "synth0-voice0-KeyFollow1-" };

void colourSwitch (ToggleButtonSwitch& s, juce::Colour colour)
{
    s.thumbColour = ThemePalette::panelBackground;
    s.thumbColourOff = ThemePalette::panelBackground;
    s.trackColour = colour;
    s.trackColourOff = ThemePalette::textSecondary;
}
} // namespace

GlideTab::GlideTab (RumblixAudioProcessorEditor& e, juce::Colour colour)
    : editor (e), keyboard (e), bpmSwitch (&e, "BPM"), retrigSwitch (&e, "Retrig")
{
    addAndMakeVisible (keyboard);

    glideTimeSlider = std::make_unique<ParamSliderFlexible> (e, keyFollowID + "glide_ms", "Glide Time");
    glideTimeSlider->setAccentColour (colour);
    glideTimeSlider->helpText = "Sets the amount of time in seconds it takes for the pitch to transition from the last "
                                "played note to the current note";
    // Added hidden, like the division slider below; the first handleAsyncUpdate() decides which of
    // the two appears.
    addChildComponent (*glideTimeSlider);

    glideDivisionSlider = std::make_unique<ParamSliderFlexible> (e, keyFollowID + "glide", "Glide Time");
    glideDivisionSlider->setAccentColour (colour);
    glideDivisionSlider->helpText = "Sets the amount of time it takes for the pitch to transition from the last played "
                                    "note to the current note as a division of beats per minute (BPM)";
    addChildComponent (*glideDivisionSlider);

    auto& params = e.getProcessor().getParamManager();
    syncParameter = params.getParameter (keyFollowID + "glide_bpm_sync");
    if (syncParameter != nullptr)
    {
        // Called by hand because a listener hears only later changes; this sets syncOn and the
        // visible slider from the current value.
        parameterValueChanged (syncParameter->getParameterIndex(), syncParameter->getValue());
        syncParameter->addListener (this);
        // The attachment refers to the switch and is declared after it in the class, so it is
        // destroyed first. Keep that order.
        bpmAttachment = std::make_unique<juce::ButtonParameterAttachment> (*syncParameter, bpmSwitch, nullptr);
    }
    else
    {
        // Without the parameter, syncOn keeps its initial true and the division slider is shown.
        handleAsyncUpdate();
    }
    colourSwitch (bpmSwitch, colour);
    bpmSwitch.helpText = "If toggled on, the Glide Time control is set to divisions of beats per minute (BPM). If "
                         "toggled off, the Glide Time is set in seconds.";
    addAndMakeVisible (bpmSwitch);

    bendSlider = std::make_unique<NumberParamSlider> (&e, keyFollowID + "bend", colour, 1);
    bendSlider->setDisplayName ("Pitch Bend");
    bendSlider->setSuffixOverride ("st");
    bendSlider->helpText = "Sets the number of semitones that the pitch bend wheel should change the pitch when the "
                           "wheel is set it its maximum or minimum value";
    addAndMakeVisible (*bendSlider);

    if (auto* retrig = params.getParameter (keyFollowID + "retrig_on"))
        retrigAttachment = std::make_unique<juce::ButtonParameterAttachment> (*retrig, retrigSwitch, nullptr);
    colourSwitch (retrigSwitch, colour);
    retrigSwitch.helpText = "It toggled on, the pitch will glide between all notes, even if there is a rest between "
                            "played notes";
    addAndMakeVisible (retrigSwitch);
}

GlideTab::~GlideTab()
{
    // The listener goes first: cancelling before that would leave room for a call from another
    // thread to queue a new update on an object being destroyed.
    if (syncParameter != nullptr)
        syncParameter->removeListener (this);
    cancelPendingUpdate();
}

void GlideTab::parameterValueChanged (int parameterIndex, float newValue)
{
    if (syncParameter == nullptr || parameterIndex != syncParameter->getParameterIndex())
        return;
    syncOn.store (newValue != 0.0f);
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Drops a swap queued earlier by another thread, since the direct call below already
        // applies the newest state.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void GlideTab::handleAsyncUpdate()
{
    // Reads the state now rather than when the update was queued, so several quick changes end in
    // one swap to the latest value.
    const bool sync = syncOn.load();
    glideDivisionSlider->setVisible (sync);
    glideTimeSlider->setVisible (! sync);
    (sync ? glideDivisionSlider : glideTimeSlider)->showValueLabelTemporarily();
}

void GlideTab::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) juce::jmin (getHeight(), 128);
    juce::Path card;
    // Only the top two corners are rounded. The height stops at 128 px, and the controls are laid
    // out below that edge.
    card.addRoundedRectangle (0.0f, 0.0f, w, h, 8.0f, 8.0f, true, true, false, false);
    g.setColour (ThemePalette::panelBackground);
    g.fillPath (card);
}

void GlideTab::resized()
{
    const int w = getWidth(), h = getHeight();
    const int t = juce::jmin (h, 128);
    keyboard.setBounds (18, 52, juce::jmax (0, w - 36), 58);

    // At a width of 500 the slider takes 250 px from x = 12, and the row after it starts at 258
    // with 226 px. The pieces taken from it add up to 206, which puts the switches at 277 and 333
    // and the bend slider at 391.
    const int s = juce::jmin (250, juce::jmax (0, w - 28));
    const auto sliderBounds = juce::Rectangle<int> (12, t + 6, s, juce::jmax (0, h - t - 12));
    glideTimeSlider->setBounds (sliderBounds);
    glideDivisionSlider->setBounds (sliderBounds);

    auto row = juce::Rectangle<int> (12 + s - 4, t + 12, juce::jmax (0, w - 28 - s + 4), juce::jmax (0, h - t - 24));
    // Never takes more than is left, so in a narrow tab the last controls shrink to zero width
    // instead of running past the row.
    auto take = [&row] (int width) { return row.removeFromLeft (juce::jmin (width, row.getWidth())); };
    take (19);
    bpmSwitch.setBounds (take (40));
    take (16);
    retrigSwitch.setBounds (take (40));
    take (18);
    bendSlider->setBounds (take (73));
}
