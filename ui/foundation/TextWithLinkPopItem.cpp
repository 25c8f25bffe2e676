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
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("ButtonArrowTopRight_svg", size);
    if (data == nullptr || size <= 0)
        return nullptr;
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}
