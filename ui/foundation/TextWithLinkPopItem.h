#pragma once

#include "CustomPopItem.h"

/** A help-menu row that opens a web page: its text and, as its image, the small white
    arrow pointing to the top right that marks a link (the help look tints it).
    Message thread.
*/
class TextWithLinkPopItem : public CustomPopItem
{
public:
    /** An enabled row with the given id and text and the link arrow as its image. */
    TextWithLinkPopItem (int newItemID, const juce::String& itemText);

    juce::String getExtraText() const override;

    /** Text of the link; empty unless the builder sets it. */
    juce::String linkText;

    /** The 8 x 8 link arrow; null when the embedded icon cannot be read. */
    static std::unique_ptr<juce::Drawable> createLinkArrow();
};
