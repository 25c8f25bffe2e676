#include "TextWithLinkPopItem.h"

#include "BinaryData.h"

TextWithLinkPopItem::TextWithLinkPopItem (int newItemID, const juce::String& itemText) : CustomPopItem (itemText)
{
    itemID = newItemID;
    isEnabled = true;
    image = createLinkArrow();
}

juce::String TextWithLinkPopItem::getExtraText() const
{
    return linkText;
}

std::unique_ptr<juce::Drawable> TextWithLinkPopItem::createLinkArrow()
{
    auto arrow = juce::Drawable::createFromImageData (BinaryData::ButtonArrowTopRight_svg,
                                                      static_cast<size_t> (BinaryData::ButtonArrowTopRight_svgSize));
    if (arrow == nullptr)
        return nullptr;

    // Whatever the icon's own canvas, the row's image is 8 x 8: an SVG's root maps its
    // view box onto its bounding box.
    if (auto* root = dynamic_cast<juce::DrawableComposite*> (arrow.get()))
        root->setBoundingBox (juce::Rectangle<float> (0.0f, 0.0f, 8.0f, 8.0f));
    return arrow;
}
