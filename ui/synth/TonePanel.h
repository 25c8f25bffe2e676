#pragma once

#include "ui/synth/FrequencyLegendOverlay.h"
#include "ui/synth/InnerPanel.h"
#include "ui/synth/MeterValueDisplay.h"
#include "ui/visualisers/opengl/AnalyserView.h"

#include <memory>

class MasterEQDisplay;
class MasterVolumeLimiterSlider;
class RumblixAudioProcessorEditor;
class StereoWidthParamControl;

/** The "Tone" card of the synth page: the output spectrum (an OpenGL view, only when
    the editor renders with OpenGL) under the frequency legend and the master EQ, the
    master volume and maximizer column with the limiter's width under it at the right,
    and the output level readout in the title row. It only builds, places and paints
    its children; they do the editing and metering.

    Pixels; message thread only. The spectrum view leaves the context manager's view
    list before it is deleted.
*/
class TonePanel : public InnerPanel
{
public:
    TonePanel (RumblixAudioProcessorEditor& owner);
    ~TonePanel() override;

    /** Passes the visibility to the spectrum view first: it is a separate render target. */
    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Draws "Tone" at (32, 28, 100, 24) whatever area it is given. */
    void drawTitle (juce::Graphics& g, juce::Rectangle<int> area) override;

    MasterEQDisplay& getEqDisplay() noexcept { return *eqDisplay; }
    SpectrumView<float>* getSpectrumView() noexcept { return spectrumView.get(); }
    FrequencyLegendOverlay& getFrequencyLegend() noexcept { return frequencyLegend; }
    MasterVolumeLimiterSlider& getVolumeSlider() noexcept { return *volumeSlider; }
    StereoWidthParamControl& getWidthControl() noexcept { return *widthControl; }
    MeterValueDisplay& getMeterDisplay() noexcept { return meterDisplay; }

private:
    /** The width of the spectrum area for an inner width. */
    static int spectrumWidth (int innerWidth) noexcept;

    std::unique_ptr<MasterEQDisplay> eqDisplay;
    std::unique_ptr<SpectrumView<float>> spectrumView;
    FrequencyLegendOverlay frequencyLegend;
    std::unique_ptr<MasterVolumeLimiterSlider> volumeSlider;
    std::unique_ptr<StereoWidthParamControl> widthControl;
    MeterValueDisplay meterDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonePanel)
};
