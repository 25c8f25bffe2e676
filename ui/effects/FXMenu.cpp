/*
 * Fills the add-effect panel from the processor's effect group and reports clicks through
 * callbacks. The constructor loads the icons, then walks the group "fx0" and makes one button for
 * the first instance of each effect that is not structural. A click hands the type name and this
 * menu's slot to onPick; the menu itself changes nothing in the graph. resized places the close
 * button and lets a grid share the remaining area among the buttons.
 */
#include "FXMenu.h"

#include "BinaryData.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
// Points at embedded SVG data that it does not own. The table below needs as many rows as
// largeIcons has elements, because the constructor indexes both with the same counter.
struct LargeIcon
{
    const char* data;
    int size;
};

// In the order of the menu's icon list: tape, crusher, distortion, compressor,
// waveshaper, noise, vintage.
const LargeIcon largeIconData[] = {
    { BinaryData::effect_tape_icon_large_svg, BinaryData::effect_tape_icon_large_svgSize },
    { BinaryData::effect_crusher_icon_large_svg, BinaryData::effect_crusher_icon_large_svgSize },
    { BinaryData::effect_distortion_icon_large_svg, BinaryData::effect_distortion_icon_large_svgSize },
    { BinaryData::effect_compressor_icon_large_svg, BinaryData::effect_compressor_icon_large_svgSize },
    { BinaryData::effect_waveshaper_icon_large_svg, BinaryData::effect_waveshaper_icon_large_svgSize },
    { BinaryData::effect_noise_icon_large_svg, BinaryData::effect_noise_icon_large_svgSize },
    { BinaryData::effect_vintage_icon_large_svg, BinaryData::effect_vintage_icon_large_svgSize },
};

/** Index into the large icons for a display name, or -1. */
int iconIndexFor (const juce::String& displayName)
{
    // Matched on the display name, while onPick reports the type name. The returned numbers are
    // positions in largeIconData, so reordering that table means changing them too.
    if (displayName == "Tape")
        return 0;
    if (displayName == "Crusher")
        return 1;
    if (displayName == "Amber" || displayName == "Distortion")
        return 2;
    if (displayName == "Compressor")
        return 3;
    if (displayName == "Waveshaper")
        return 4;
    if (displayName == "Noise")
        return 5;
    if (displayName == "Pedals")
        return 6;
    return -1;
}

// Nodes of the group that are not effects a user can pick. FXModuleBase::fillReplaceMenu tests for
// the same four names, so a new structural type has to be added in both places.
bool isStructural (const juce::String& typeName)
{
    return typeName == "Upsample" || typeName == "Bypass" || typeName == "Downsample" || typeName == "SlotNode";
}
} // namespace

FXMenu::FXMenu (RumblixAudioProcessorEditor& e, int slotIndex, std::function<void (juce::String, int)> pick,
                std::function<void()> onClose)
    : InnerPanel (e, "Add Effect", ThemePalette::textSecondary, true), slot (slotIndex), onPick (std::move (pick))
{
    if (auto image = juce::Drawable::createFromImageData (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize))
    {
        // Only the black parts of the drawing take the theme colour.
        image->replaceColour (juce::Colour (0xff000000), ThemePalette::textSecondary);
        closeButton.setImages (image.get());
    }
    // The cross alone: no button body behind it.
    closeButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00ffffff));
    closeButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00ffffff));
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00ffffff));
    closeButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00ffffff));
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The close callback lives only in this handler; unlike onPick it is not kept as a member.
    closeButton.onClick = [close = std::move (onClose)] {
        if (close)
            close();
    };
    addAndMakeVisible (closeButton);

    for (size_t k = 0; k < largeIcons.size(); ++k)
        largeIcons[k] = juce::Drawable::createFromImageData (largeIconData[k].data,
                                                            static_cast<size_t> (largeIconData[k].size));

    auto* group = e.getProcessor().getSynthManager().getGraph().findGroup ("fx0");
    // Without the group the panel still opens, with its title and close button but no effect
    // buttons.
    if (group == nullptr)
        return;

    for (const auto& module : group->modules)
    {
        if (module == nullptr)
            continue;
        const auto& info = module->getInfo();
        // A group can hold several instances of one type; taking number 1 alone gives one button
        // per type.
        if (info.instanceNumber != 1 || isStructural (info.typeName))
            continue;

        std::unique_ptr<juce::Drawable> icon;
        const int index = iconIndexFor (info.displayName);
        if (index >= 0 && largeIcons[(size_t) index] != nullptr)
        {
            // Recolouring changes a drawable in place, so the button gets a copy and the loaded
            // icon keeps its black. A name without an icon passes null on to the button.
            icon = largeIcons[(size_t) index]->createCopy();
            icon->replaceColour (juce::Colour (0xff000000), ThemePalette::accent);
        }

        auto button = std::make_unique<AddEffectButton> (e, info.displayName, std::move (icon));
        // The type name is captured by value, so the handler does not depend on the module's info
        // staying where it is.
        button->onClick = [this, typeName = info.typeName] {
            if (onPick)
                onPick (typeName, slot);
        };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

FXMenu::~FXMenu() = default;

void FXMenu::paint (juce::Graphics& g)
{
    InnerPanel::paint (g);
    drawTitle (g, { 32, 32, 100, 24 });
}

void FXMenu::drawTitle (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.setColour (titleColour);
    g.drawText (title, area, juce::Justification::centredLeft, true);
}

void FXMenu::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Header height: 49 when there is room, less in a low panel, but at least 24 so that the close
    // button's height t - 24 cannot go negative. A height of 60 gives 28.
    const int t = juce::jmax (juce::jmin (juce::jmax (h - 32, 0), 49), 24);

    closeButton.setBounds (w - 32 >= 33 ? w - 32 : 32, 28, 16, t - 24);

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    grid.templateColumns = { Track (juce::Grid::Fr (1)), Track (juce::Grid::Fr (1)), Track (juce::Grid::Fr (1)),
                             Track (juce::Grid::Fr (1)) };
    // Two rows of four columns share the area evenly, which makes eight equal cells.
    grid.templateRows = { Track (juce::Grid::Fr (1)), Track (juce::Grid::Fr (1)) };
    grid.columnGap = juce::Grid::Px (16);
    grid.rowGap = juce::Grid::Px (16);
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignContent = juce::Grid::AlignContent::stretch;
    grid.justifyContent = juce::Grid::JustifyContent::stretch;
    for (auto& button : buttons)
        grid.items.add (juce::GridItem (*button));

    // The grid keeps 16 px free at the sides and the bottom. At 256 by 300 with t = 49 it covers x
    // 16, y 69, 240 by 215, ending at 284; three 16 px gaps leave four columns of 48 px.
    grid.performLayout ({ 16, t + 20, juce::jmax (w - 16, 0), juce::jmax (h - t - 4, 32) - 32 });
}
