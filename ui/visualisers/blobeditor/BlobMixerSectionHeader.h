#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace BlobMixer
{
/** The title row of one accordion section of the blob editor: the title and a 12-pixel
    plus (collapsed) or minus (expanded) sign at the right, brighter under the pointer.
    A click without movement calls `onClick`; its creator keeps `expanded` up to date.
    Message thread only.
*/
class SectionHeader : public juce::Component
{
public:
    SectionHeader() = default;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** The box of the sign in a header of this size. */
    juce::Rectangle<float> getSignArea() const noexcept;

    bool expanded = false;
    std::function<void()> onClick;
    juce::String title;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionHeader)
};
} // namespace BlobMixer
