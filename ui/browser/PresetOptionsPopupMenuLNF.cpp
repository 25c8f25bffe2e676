/*
 * Adds a shortcut badge to two entries of the options menu, on top of the base class's drawing.
 * The badges are loaded and recoloured once in the constructor, then picked by item text at each
 * draw.
 */
#include "PresetOptionsPopupMenuLNF.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"

namespace orv
{
namespace
{
std::unique_ptr<juce::Drawable> badge (const char* data, int size)
{
    auto drawable = juce::Drawable::createFromImageData (data, (size_t) size);
    // Black parts take the theme's outline colour. Data that cannot be parsed gives null, and the
    // item is then drawn without a badge.
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, ThemePalette::outline);
    return drawable;
}
} // namespace

PresetOptionsPopupMenuLNF::PresetOptionsPopupMenuLNF()
    : shiftS (badge (BinaryData::shift_s_svg, BinaryData::shift_s_svgSize)),
      shiftN (badge (BinaryData::shift_n_svg, BinaryData::shift_n_svgSize))
{
}

PresetOptionsPopupMenuLNF::~PresetOptionsPopupMenuLNF() = default;

juce::Rectangle<float> PresetOptionsPopupMenuLNF::badgeArea (juce::Rectangle<int> item)
{
    const auto w = (float) juce::jmax (item.getWidth() - 32, 0);
    const auto h = (float) juce::jmax (item.getHeight() - 12, 0);
    // A 200 x 33 item at the origin gives a 24 x 21 box at x = 160, y = 6, ending 16 px from the
    // right edge.
    const auto boxWidth = juce::jmin (w, 24.0f);
    return { (float) item.getX() + 16.0f + w - boxWidth, (float) item.getY() + 6.0f, boxWidth, h };
}

void PresetOptionsPopupMenuLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                   bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                   const juce::String& text, const juce::String& shortcutKeyText,
                                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    ORVPopupLNF::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                    shortcutKeyText, icon, textColour);

    // Matched on the exact text, so rewording a menu entry drops its badge.
    const auto* shown = text == "Save Preset" ? shiftS.get() : text == "New Preset" ? shiftN.get() : nullptr;
    if (shown != nullptr)
        shown->drawWithin (g, badgeArea (area), juce::RectanglePlacement::centred, 1.0f);
}
} // namespace orv
