#pragma once

#include "ColourChangeButton.h"

namespace BlobMixer
{
/** The blob editor's colour row control: a rounded colour chip at the right (at most
    1.6 times as wide as high) with the colour's "#RRGGBB" text to its left; a click
    opens the picker. Message thread only.
*/
class ColourSwatch : public ColourChangeButton
{
public:
    ColourSwatch();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Rectangle<float> getChipArea() const noexcept;
    juce::Rectangle<int> getTextArea() const noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatch)
};
} // namespace BlobMixer
