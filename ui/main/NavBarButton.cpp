/*
 * Draws a page button's icon from a path extracted once from image data, refitted on resize and
 * filled in the colour of the toggle state.
 */
#include "NavBarButton.h"

NavBarButton::NavBarButton (RumblixAudioProcessorEditor& owner, const juce::String& buttonName, const void* iconData,
                            size_t iconDataSize, int inset)
    : juce::Button (buttonName), editor (owner), name (buttonName), iconInset (inset)
{
    if (auto drawable = juce::Drawable::createFromImageData (iconData, iconDataSize))
        icon = drawable->getOutlineAsPath();
}

NavBarButton::~NavBarButton() = default;

juce::Rectangle<float> NavBarButton::iconBox (int width, int height, int inset) noexcept
{
    // With an inset of 2, a 64 x 40 button gets a 20-pixel square at (22, 10).
    const auto side = (float) juce::jmax (24 - 2 * inset, 0);
    return { (float) ((width - 24) / 2 + inset), (float) ((height - 24) / 2 + inset), side, side };
}

void NavBarButton::resized()
{
    const auto box = iconBox (getWidth(), getHeight(), iconInset);
    // The path is scaled in place and no original is kept, so fitting it to an empty box would
    // flatten it for good.
    if (box.isEmpty() || icon.getBounds().isEmpty())
        return;
    icon.applyTransform (icon.getTransformToScaleToFit (box, true));
}

void NavBarButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (getToggleState() ? onColour : offColour);
    g.fillPath (icon);
}
