#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace BlobMixer
{
/** The blob editor's round icon button: a hover disc (text colour at alpha 0x1a, 0x33
    while pressed) under an icon whose black is drawn in the text colour, kept
    `iconInset` pixels inside the bounds. Its owner sets the click, tooltip and
    visibility. Message thread only.
*/
class IconButton : public juce::Button
{
public:
    IconButton (const juce::String& name, std::unique_ptr<juce::Drawable> icon);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    std::unique_ptr<juce::Drawable> icon;
    float iconInset = 6.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace BlobMixer
