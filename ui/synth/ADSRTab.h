#pragma once

#include "ui/foundation/ADSRParamControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class NumberParamSlider;
class RumblixAudioProcessorEditor;

/** One envelope tab of the Mod panel: the envelope graph with its four handles in a
    dark top card (at most 128 px high), and below it number sliders for attack, decay,
    sustain and release from the left and the envelope level at the right. Hovering a
    handle highlights the matching slider; hovering a slider lights the matching handle
    (done by the graph). While a note plays, the graph's dot follows the envelope.

    Pixels; message thread only (the graph polls the live values while showing).
*/
class ADSRTab : public juce::Component, private ADSRParamControl::Listener
{
public:
    ADSRTab (RumblixAudioProcessorEditor& editor, juce::Colour colour, const juce::String& attackId,
             const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId,
             const juce::String& levelId, const juce::String& stageOutId, const juce::String& levelOutId);
    /** The tab of one envelope module, such as "synth0-voice0-ADSR1": its "-attack",
        "-decay", "-sustain", "-release", "-level" parameters and "-stageOut", "-levelOut"
        live values. */
    ADSRTab (RumblixAudioProcessorEditor& editor, juce::Colour colour, const juce::String& moduleId);
    ~ADSRTab() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    ADSRParamControl& getGraph() noexcept { return *graph; }
    /** 1 attack, 2 decay, 3 sustain, 4 release, 5 level (clamped). */
    NumberParamSlider& getSlider (int index) noexcept;

private:
    void adsrValueChanged (ADSRParamControl*, int) override {}
    void adsrDragStarted (ADSRParamControl*, int) override {}
    void adsrDragEnded (ADSRParamControl*, int) override {}
    void adsrHoverStarted (ADSRParamControl*, int handle) override;
    void adsrHoverEnded (ADSRParamControl*, int handle) override;
    void setHighlight (int handle, bool on);

    std::unique_ptr<ADSRParamControl> graph;
    std::unique_ptr<NumberParamSlider> attackSlider;
    std::unique_ptr<NumberParamSlider> decaySlider;
    std::unique_ptr<NumberParamSlider> sustainSlider;
    std::unique_ptr<NumberParamSlider> releaseSlider;
    std::unique_ptr<NumberParamSlider> levelSlider;
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ADSRTab)
};
