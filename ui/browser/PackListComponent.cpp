/*
 * Draws a pack tile and records what sort of click it received. clicked runs before the button's
 * listeners are told, so they find the popup and command flags and the new toggle state already
 * set. resized derives the areas paintButton draws in and drops the tile's picture when its box
 * changes size. State changes pass through buttonStateChanged, which recolours the name and
 * repaints.
 */
#include "PackListComponent.h"

#include "PackPictureCache.h"

#include "BinaryData.h"
#include "library/PresetPack.h"
#include "shared/identifiers/ThemePalette.h"

PackListComponent::PackListComponent (std::shared_ptr<PresetPack> shownPack, const juce::Drawable* checkTemplate)
    : juce::Button ("PackListButton"), pack (std::move (shownPack))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameLabel = std::make_unique<juce::Label> ("PackName");
    addAndMakeVisible (*nameLabel);

    // The tile owns its icon either way, so recolouring it with the pack's colour leaves the
    // template black for the next tile.
    checkIcon = checkTemplate != nullptr ? checkTemplate->createCopy()
                                         : juce::Drawable::createFromImageData (BinaryData::preset_pack_check_icon_svg,
                                                                                (size_t) BinaryData::preset_pack_check_icon_svgSize);
    if (checkIcon != nullptr && pack != nullptr)
        checkIcon->replaceColour (juce::Colours::black, pack->colour);
}

PackListComponent::~PackListComponent() = default;

void PackListComponent::mouseEnter (const juce::MouseEvent&)
{
    setState (juce::Button::buttonOver);
}

void PackListComponent::mouseExit (const juce::MouseEvent&)
{
    setState (juce::Button::buttonNormal);
}

void PackListComponent::resized()
{
    // At 156 x 108 the badge is (132, 0, 24, 24), the picture (0, 12, 144, 64) and the name (8,
    // 84, 128, 16). The badge's centre (144, 12) is the picture's top right corner. The jmin and
    // jmax calls keep sizes from going negative in a smaller tile.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    badgeArea = { w - juce::jmin (w, 24.0f), 0.0f, juce::jmin (w, 24.0f), juce::jmin (h, 24.0f) };
    checkIconArea = juce::Rectangle<float> (14.0f, 14.0f).withCentre (badgeArea.getCentre());
    const juce::Rectangle<float> area (0.0f, 12.0f, w - juce::jmin (w, 12.0f), juce::jmin (juce::jmax (h - 12.0f, 0.0f), 64.0f));
    if (area.getWidth() != imageArea.getWidth() || area.getHeight() != imageArea.getHeight())
        picture = {}; // kept for the old area's size
    imageArea = area;

    const juce::Rectangle<float> label (8.0f, imageArea.getBottom() + 8.0f, juce::jmax (w - juce::jmin (w, 12.0f) - 16.0f, 0.0f),
                                        juce::jmax (h - 12.0f - imageArea.getHeight() - 16.0f, 0.0f));
    nameLabel->setBounds (label.getSmallestIntegerContainer());
}

void PackListComponent::clicked (const juce::ModifierKeys& modifiers)
{
    if (modifiers.isPopupMenu())
    {
        // multiSelectRequested keeps its earlier value here, so a listener has to test
        // popupRequested first.
        popupRequested = true;
        return;
    }
    popupRequested = false;
    multiSelectRequested = modifiers.isCommandDown();
    setToggleState (! getToggleState(), juce::dontSendNotification);
}

void PackListComponent::buttonStateChanged()
{
    nameLabel->setColour (juce::Label::textColourId,
                          getToggleState() ? ThemePalette::textPrimary : ThemePalette::textSecondary);
    repaint();
}

void PackListComponent::paintButton (juce::Graphics& g, bool, bool)
{
    const bool selected = getToggleState();
    if (pack != nullptr)
    {
        juce::Path rounded;
        rounded.addRoundedRectangle (imageArea, 8.0f);
        juce::Path notched;
        notched.addRectangle (imageArea);
        notched.addEllipse (badgeArea);
        notched.setUsingNonZeroWinding (false);

        // The even-odd path alone would also let the badge's circle through where it
        // pokes out of the picture, so it only cuts the notch inside the picture area.
        // (Its square corner keeps the two clips' edges apart, so no faint seam shows.)
        g.saveState();
        g.reduceClipRegion (rounded);
        g.reduceClipRegion (notched);
        // A null result means the decode waits its turn; the cache then repaints this tile, which
        // asks again here.
        if (picture.isNull() && ! imageArea.isEmpty())
            picture = PackPictureCache::get (pack->rectanglePicture, imageArea.getWidth(), imageArea.getHeight(), this);
        if (picture.isValid())
        {
            // The larger ratio covers the box and the clip cuts the excess: a 300 x 200 picture
            // gets max (0.48, 0.32) = 0.48 and is drawn 144 x 96, losing 16 px at top and bottom.
            const auto scale = juce::jmax (imageArea.getWidth() / (float) picture.getWidth(),
                                           imageArea.getHeight() / (float) picture.getHeight());
            const auto drawn = juce::Rectangle<float> ((float) picture.getWidth() * scale, (float) picture.getHeight() * scale)
                                   .withCentre (imageArea.getCentre());
            g.drawImage (picture, drawn);
        }
        // isMouseOver (true) also counts child components, so the tile stays lit while the pointer
        // is over the name.
        const bool hovered = isMouseOver (true) || getState() != juce::Button::buttonNormal;
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (selected ? 0 : hovered ? 51 : 102)));
        g.fillRoundedRectangle (imageArea, 8.0f);
        g.restoreState();
    }

    if (selected && checkIcon != nullptr)
        checkIcon->drawWithin (g, checkIconArea, juce::RectanglePlacement::centred, 1.0f);
    else if (! selected)
    {
        // Shrinking by 1 px keeps the 2 px stroke within the 14 px icon area.
        g.setColour (ThemePalette::mutedB);
        g.drawEllipse (checkIconArea.reduced (1.0f), 2.0f);
    }
}
