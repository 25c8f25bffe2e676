/*
 * Builds the filter controls, binds them to the parameters of one filter module and lays them out
 * in three rows: combo and key follow button, response display, dry/wet pair. The constructor
 * creates every child that resized() places, so resized() relies on all of them being there. After
 * construction the panel handles no values itself; the attachment and the child controls carry
 * them. Painting adds only the dark area on top of the base card.
 */
#include "FilterPanel.h"

#include "BinaryData.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/DryWetParamControls.h"
#include "ui/foundation/FilterResponse.h"
#include "ui/synth/ParamComboBox.h"

namespace
{
// The suffix "keyfollow" gives "synth0-voice0-AnalogFilter1-keyfollow".
juce::String parameterID (const char* suffix)
{
    return juce::String (FilterPanel::moduleID) + "-" + suffix;
}

std::unique_ptr<juce::Drawable> svg (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}
} // namespace

FilterPanel::FilterPanel (RumblixAudioProcessorEditor& owner)
    : InnerPanel (owner, "Filter", ThemePalette::teal, false), keyFollowButton (owner, {})
{
    response = std::make_unique<FilterResponse> (owner, moduleID);
    response->helpText = "Horizontal drag controls filter cutoff, vertical drag controls filter resonance";
    addAndMakeVisible (*response);

    // The attachment writes the button's toggle state to the parameter on a click, so a click has
    // to flip that state.
    keyFollowButton.setClickingTogglesState (true);
    keyFollowButton.style = 3;
    keyFollowButton.mainColour = ThemePalette::teal;
    keyFollowButton.backgroundColour = ThemePalette::textSecondary;
    if (auto icon = svg (BinaryData::filter_key_follow_icon_svg, BinaryData::filter_key_follow_icon_svgSize))
        keyFollowButton.setIcon (icon.get(), 6);
    keyFollowButton.contentInsetX = 0.0f;
    keyFollowButton.contentInsetY = 0.0f;
    keyFollowButton.pill = true;
    keyFollowButton.helpText = "Toggles filter keyboard tracking. If toggled on, the filter cuttoff will be offset "
                               "depending on the notes played.";
    // With another processor type or an unknown ID no attachment is made, and the button then
    // toggles without changing a parameter.
    if (auto* processor = dynamic_cast<RumblixAudioProcessor*> (owner.getAudioProcessor()))
        if (auto* keyFollow = processor->getParamManager().getParameter (parameterID ("keyfollow")))
            keyFollowAttachment = std::make_unique<juce::ButtonParameterAttachment> (*keyFollow, keyFollowButton);
    addAndMakeVisible (keyFollowButton);

    dryWet = std::make_unique<DryWetParamControls> (owner, moduleID);
    dryWet->synthControl.helpText = "Controls the amount of oscillator signal that is filtered";
    dryWet->sampleControl.helpText = "Controls the amount of sampler signal that is filtered";
    addAndMakeVisible (*dryWet);

    typeCombo = std::make_unique<ParamComboBox> (owner, "synth0-voice0-AnalogFilter1-type");
    typeLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, titleColour);
    auto& combo = typeCombo->getComboBox();
    combo.setLookAndFeel (&typeLookAndFeel);
    combo.setColour (juce::ComboBox::textColourId, titleColour);
    combo.setColour (juce::ComboBox::arrowColourId, titleColour);
    typeCombo->helpText = "Selects the filter type";
    addAndMakeVisible (*typeCombo);

    const std::pair<const char*, int> typeIcons[] = {
        { BinaryData::filter_type_lowpass_svg, BinaryData::filter_type_lowpass_svgSize },
        { BinaryData::filter_type_bandpass_svg, BinaryData::filter_type_bandpass_svgSize },
        { BinaryData::filter_type_highpass_svg, BinaryData::filter_type_highpass_svgSize },
    };
    if (auto* menu = combo.getRootMenu())
        for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        {
            auto& item = it.getItem();
            // Item IDs start at 1 and the array at 0: ID 1 takes the low-pass icon, ID 3 the
            // high-pass one. Items with other IDs keep the image they have.
            if (item.itemID >= 1 && item.itemID <= (int) std::size (typeIcons))
            {
                const auto& [data, size] = typeIcons[item.itemID - 1];
                item.image = svg (data, size);
            }
        }
}

FilterPanel::~FilterPanel()
{
    // A component does not own its look and feel, so the combo lets go of it while both still
    // exist.
    typeCombo->getComboBox().setLookAndFeel (nullptr);
}

juce::Rectangle<int> FilterPanel::getDarkArea() const noexcept
{
    const int b = juce::jmax (0, getHeight() - 32);
    // A card 232 px high leaves b = 200 inside the 16 px insets, so the area is 154 px high.
    return { 16, 16, juce::jmax (0, getWidth() - 32), juce::jmin (b, (int) (0.77 * b)) };
}

void FilterPanel::paint (juce::Graphics& g)
{
    InnerPanel::paint (g);
    const auto area = getDarkArea().toFloat();
    juce::Path path;
    // Only the top corners are rounded; the lower edge is cut straight across the card.
    path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 8.0f, 8.0f, true, true,
                              false, false);
    g.setColour (ThemePalette::panelBackground);
    g.fillPath (path);
}

void FilterPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int iw = w - 32 < 33 ? 32 : w - 32;
    const int bw = iw - 32;
    const int ih = juce::jmin (juce::jmax (h - 32, 0), 49);
    const int t = juce::jmax (ih, 24);
    const int hh = juce::jmax (h - 32, 0);

    typeCombo->setBounds (23, 24, juce::jmin (bw, 110) + 8, t - 16);

    // The button is centred on a slot of up to 26 px that ends at iw, using what the combo leaves
    // free. At w = 300, iw is 268 and m is 26, so the button spans x = 242 to 268.
    const int m = juce::jmin (bw - juce::jmin (bw, 110), 26);
    keyFollowButton.setBounds (iw - m - (26 - m) / 2, 28 - (50 - t) / 2, 26, 26);

    // The display starts where the combo ends: at h = 232, top is 41, so it starts at y = 57 and
    // is 119 px high, leaving the lowest 40 px inside the inset to the dry/wet pair.
    const int top = juce::jmin (juce::jmin (hh, 49) - 8, hh);
    const int rest = hh - top;
    response->setBounds (16, top + 16, juce::jmax (w - 32, 0), rest - juce::jmin (hh, rest, 40));

    const int d = juce::jmin (hh, 40);
    dryWet->setBounds (24, hh - d + 24, juce::jmin (juce::jmax (w - 32, 16), 184) - 16, juce::jmax (d, 16) - 16);
}
