#pragma once

#include "ui/foundation/FadingComp.h"
#include "ui/main/InViewWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ModuleBase;
class RumblixAudioProcessorEditor;

/** The LFO's wave over as many cycles as its rate suggests (1 for slow rates, up to
    10 at the fastest), with a glowing cursor and trail that run along the curve at
    the LFO's live phase. A combo box of the shape choices bound to
    "synth0-voice0-LFO1-shape": clicking opens the shape menu, and a new shape
    re-renders the curve.

    The curve is rendered into an image (white, 3 px, 3 px margins) only when the
    shape, the size or the cycle count changes; a 25 ms timer, running only while the
    display is showing, reads the phase (table positions 0..n-1) and repaints when the
    cursor moved. A table of fewer than two entries shows the curve without a cursor.
    Pixels; message thread only.
*/
class WaveDisplay : public juce::ComboBox, public FadingComp, public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 25;
    static constexpr float margin = 3.0f;

    WaveDisplay (RumblixAudioProcessorEditor& editor, juce::Colour colour);
    ~WaveDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged (juce::Value& value) override;
    void timerCallback() override;
    void fadeChanged() override { repaint(); }

    /** Cycles shown for a rate value: 1 below 0.1, else 10 x min(r, 1). */
    static float cyclesForRate (float rateValue) noexcept;
    /** The rate value now: the synchronised division's step, or the free speed's
        normalised position. */
    float currentRateValue() const;

    float getCursorPos() const noexcept { return cursorPos; }
    float getCyclesShown() const noexcept { return cyclesShown; }
    int getWholeCycles() const noexcept { return wholeCycles; }
    int getCycleIndex() const noexcept { return cycleIndex; }
    const std::vector<float>* getTable() const noexcept { return table; }
    const std::vector<float>& getPoints() const noexcept { return points; }
    const juce::Image& getImage() const noexcept { return image; }

private:
    void shapeChanged();
    void setCycles (float rate);
    void render();
    void drawTrailSegment (juce::Graphics& g, float x0, float x1, float level0, float level1, float extension) const;
    juce::Colour trailColour (float level) const;
    void updateTimer();

    RumblixAudioProcessorEditor& editor;
    juce::AudioParameterChoice* shapeParameter = nullptr;
    const juce::String phaseValueId { "synth0-voice0-LFO1-phase" };
    ModuleBase* lfoModule = nullptr;
    juce::RangedAudioParameter* speedParameter = nullptr;
    juce::RangedAudioParameter* hostSyncParameter = nullptr;
    juce::AudioParameterChoice* speedBpmParameter = nullptr;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

    const std::vector<float>* table = nullptr;
    int tableItemId = 0;
    juce::Image image;
    std::vector<float> points;
    juce::Colour colour;

    float lastPhase = 0.0f;
    int cycleIndex = 0;
    float cursorPos = 0.0f;
    float lastDrawnPos = -1.0f;

    float rateValue = 0.0f;
    float cyclesShown = 0.0f;
    int wholeCycles = 1;

    InViewWatcher inViewWatcher { *this, [this] { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDisplay)
};
