/*
 * Builds the interface page and keeps its three controls in step with the settings tree. The zoom
 * combo writes a choice to the tree and then sizes the editor; it also listens to the same
 * property, so a zoom changed elsewhere arrives through valueChanged(). currentZoom holds the last
 * zoom handled and keeps the combo from reacting to its own writes. The resolution combo is bound
 * to its property directly and passes changes on to three spectrum analysers.
 */
#include "GraphicsSub.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/browser/SettingsControls.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/visualisers/VisualiserPrograms.h"

#include <cfloat>
#include <cmath>

namespace
{
// Entry k - 1 belongs to item id k and lies 0.1 above the stored zoom: id 4 is "100%", entry 1.0,
// zoom 0.9.
constexpr float itemFactors[GraphicsSub::ZoomComboBox::numItems] = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f,
                                                                    1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f};

bool nearlyEqual (float a, float b)
{
    const float difference = std::abs (a - b);
    // The tolerance grows with the values: near 1.0 it is about 4.8e-7, four float steps, which
    // absorbs the rounding in sums such as z + 0.1f. The FLT_MIN test covers values at or near
    // zero.
    return difference < FLT_MIN || difference <= 2.0f * FLT_EPSILON * std::abs (a + b);
}

juce::String percentText (float zoom)
{
    return juce::String (GraphicsSub::ZoomComboBox::shownPercent (zoom)) + "%";
}
} // namespace

//==============================================================================
GraphicsSub::ZoomComboBox::ZoomComboBox (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    auto& settings = SettingsControls::settingsOf (editor).state;
    zoomValue.referTo (settings.getPropertyAsValue (SettingsIDs::interfaceZoom, nullptr));
    zoomValue.addListener (this);

    for (int k = 1; k <= numItems; ++k)
        addItem (juce::String (60 + 10 * k) + "%", k);

    const auto z = (float)(double)settings.getProperty (SettingsIDs::interfaceZoom, 0.9);
    currentZoom = z;
    // This text stands in when no item matches: a zoom of 0.55 shows "65%" with nothing selected.
    setTextWhenNothingSelected (percentText (z));
    selectZoom (z + 0.1f);

    onChange = [this] { itemChosen(); };
}

GraphicsSub::ZoomComboBox::~ZoomComboBox()
{
    zoomValue.removeListener (this);
}

int GraphicsSub::ZoomComboBox::shownPercent (float zoom)
{
    // Rounding matters: 0.9f is slightly below 0.9, so truncation would give 99 instead of 100.
    return (int)std::lround (((double)zoom + 0.1) * 100.0);
}

void GraphicsSub::ZoomComboBox::selectZoom (float factor)
{
    for (int k = 1; k <= numItems; ++k)
    {
        if (nearlyEqual (factor, itemFactors[k - 1]))
        {
            setSelectedId (k, juce::dontSendNotification);
            return;
        }
    }
    setSelectedId (0, juce::dontSendNotification);
}

void GraphicsSub::ZoomComboBox::itemChosen()
{
    const auto id = getSelectedId();
    // The id is 0 when the selection was cleared.
    if (id < 1 || id > numItems)
        return;

    // "150%" gives 150, then a zoom of 1.4 and an editor of 1646 x 1131.
    const float percent = getItemText (indexOfItemId (id)).dropLastCharacters (1).getFloatValue();
    const float z = percent / 100.0f - 0.1f;
    // Set before the property, so that valueChanged() finds no difference when the write comes
    // back.
    currentZoom = z;

    // Stored with four decimals, as the editor stores its zoom, so one value holds the zoom.
    // Stored before the resize, so that the editor takes this zoom for the new width
    // instead of reading a rounded one back from the whole pixels.
    const auto stored = std::round ((double)z * 10000.0) / 10000.0;
    SettingsControls::settingsOf (editor).state.setProperty (SettingsIDs::interfaceZoom, stored, nullptr);

    editor.setBounds (editor.getX(), editor.getY(), (int)(RumblixAudioProcessorEditor::baseWidth * z),
                      (int)(RumblixAudioProcessorEditor::baseHeight * z));
}

void GraphicsSub::ZoomComboBox::valueChanged (juce::Value& value)
{
    // juce::ComboBox follows its own selected id through this same method, so the call must be
    // passed on.
    juce::ComboBox::valueChanged (value);
    if (!value.refersToSameSourceAs (zoomValue))
        return;

    const auto newZoom = (float)(double)value.getValue();
    if (!nearlyEqual (newZoom, currentZoom))
    {
        const auto text = percentText (newZoom);
        if (getTextWhenNothingSelected() != text)
        {
            setTextWhenNothingSelected (text);
            repaint();
        }
        // A new zoom of 1.0 gives 1.1 and selects id 5; no notification is sent, so itemChosen()
        // does not size the editor again.
        selectZoom (newZoom + 0.1f);
        currentZoom = newZoom;
    }
}

//==============================================================================
GraphicsSub::GraphicsSub (RumblixAudioProcessorEditor& owner)
    : editor (owner), zoom (&owner, std::make_unique<ZoomComboBox> (owner)), spectrumResolution (&owner),
      playSamplePreviews (&owner, "Play Sample Previews")
{
    // A ValueTree copy shares its data with the original, so this local binds to the live
    // settings.
    auto settings = SettingsControls::settingsOf (editor).state;
    // Not an owner: the pointer holds only as long as zoom.comboBox is not replaced.
    zoomBox = dynamic_cast<ZoomComboBox*> (zoom.comboBox.get());

    zoom.caption = "Interface Zoom";
    zoom.helpText = "Set the zoom level of the interface";
    addAndMakeVisible (zoom);

    spectrumResolution.caption = "Spectrum Resolution";
    spectrumResolution.helpText =
        "Sets resolution of the spectrum analyzer in the Tone panel. Lower resolutions use less CPU";
    auto& resolutionBox = *spectrumResolution.comboBox;
    // The items must exist before the binding below, so that a stored id finds its item.
    resolutionBox.addItem ("Low", 1);
    resolutionBox.addItem ("Medium", 2);
    resolutionBox.addItem ("High", 3);
    addAndMakeVisible (spectrumResolution);
    // Two-way binding: a choice writes the id, a change of the setting selects its item.
    // A stored id is delivered to the handler asynchronously, once the page is built.
    resolutionBox.getSelectedIdAsValue().referTo (
        settings.getPropertyAsValue (SettingsIDs::spectrumResolution, nullptr));
    resolutionBox.onChange = [this, &resolutionBox]
    { applySpectrumResolution (editor, resolutionBox.getSelectedId()); };

    SettingsControls::styleSwitch (playSamplePreviews,
                                   "Plays a short preview of each sample as you arrow through the sample list");
    addAndMakeVisible (playSamplePreviews);
    playSamplePreviews.setToggleState (SettingsManager::isPlaySamplePreviewsOn (settings), juce::dontSendNotification);
    playSamplePreviews.onClick = [this]
    {
        SettingsControls::settingsOf (editor).state.setProperty (SettingsIDs::playSamplePreviews,
                                                                 playSamplePreviews.getToggleState(), nullptr);
    };
}

GraphicsSub::~GraphicsSub() = default;

void GraphicsSub::applySpectrumResolution (RumblixAudioProcessorEditor& editor, int id)
{
    // Ids 1, 2 and 3 give orders 10, 11 and 12; any other id, such as 0 for no selection, falls
    // back to 11, the same as "Medium".
    const int order = (id >= 1 && id <= 3) ? id + 9 : 11;
    auto& programs = VisualiserPrograms::of (SettingsControls::processorOf (editor));
    programs.getSynthSpectrum().setFFTOrder (order);
    programs.getSamplerSpectrum().setFFTOrder (order);
    programs.getTectraSpectrum().setFFTOrder (order);
}

void GraphicsSub::resized()
{
    SettingsControls::stackRows (getLocalBounds(),
                                 {{zoom, 144, 54}, {spectrumResolution, 144, 54}, {playSamplePreviews, 300, 40}});
}
