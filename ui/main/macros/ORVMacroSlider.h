#pragma once

#include "ui/foundation/ControlHandle.h"
#include "ui/foundation/FadingComp.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

class RumblixAudioProcessorEditor;

/** The range a macro sweeps on one target: a horizontal two-thumb slider in the
    target parameter's own units (its skew included, through `valueRange`), a bar
    between the thumbs in the blob's background colour and a marker at the target's
    current value in the blob's foreground colour. A press between the thumbs drags
    the whole range; each end stops at its limit by itself, so the range narrows
    against an end and widens again within the same drag.

    Thumbs are 34 x 34 pixels centred on y = 18, from x = 12 to x = w - 12.
    Message thread only; a MacroRangeAttachment gives it its range and writes it back.
*/
class ORVMacroSlider : public juce::Slider, public FadingComp
{
public:
    ORVMacroSlider (RumblixAudioProcessorEditor& editor, juce::RangedAudioParameter* macroParameter,
                    juce::RangedAudioParameter* targetParameter);
    ~ORVMacroSlider() override;

    /** Places both thumbs from the slider's minimum and maximum. */
    void updateThumbs();

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged() override;
    void fadeChanged() override {}

    enum PointerState
    {
        overMinimum = 0,
        overMaximum = 1,
        draggingRange = 2,
        none = 3
    };

    int getPointerState() const noexcept { return pointerState; }
    ControlHandle& getMinThumb() noexcept { return minThumb; }
    ControlHandle& getMaxThumb() noexcept { return maxThumb; }
    /** Normalised minimum and maximum through `valueRange`, clamped to 0..1. */
    double getNormalisedMin() const;
    double getNormalisedMax() const;

    std::string_view helpText;
    /** Places and drags the thumbs; (0, 1) until an attachment replaces it. */
    juce::NormalisableRange<double> valueRange { 0.0, 1.0 };

private:
    static void fadeHover (ControlHandle& thumb, bool in);
    static void fadePress (ControlHandle& thumb, bool in);
    float thumbX (double proportion) const;

    RumblixAudioProcessorEditor& editor;
    int pointerState = none;
    ControlHandle minThumb, maxThumb;
    double dragStartMin = 0.0, dragStartMax = 1.0;
    juce::RangedAudioParameter* macroParameter = nullptr;
    juce::RangedAudioParameter* targetParameter = nullptr;
    juce::Image shadowImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORVMacroSlider)
};
