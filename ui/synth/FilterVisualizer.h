#pragma once

#include "ui/foundation/ControlHandle.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>
#include <vector>

class RumblixAudioProcessorEditor;

/** Plots the summed magnitude response (dB) of a few IIR bands over 20 Hz to 20 kHz,
    one value per pixel column, as a 3 px accent line with a fading fill below, and
    gives each band a 24 px handle at (frequency, gain). Dragging a handle writes the
    band's frequency and gain sliders, the wheel its Q slider, a double-click on a
    handle asks the listeners to reset the band. The vertical scale is linear above
    0 dB and compressed by tanh below it, from +3 dB at the top margin line to -45 dB
    at the bottom one. Paints no background.

    Coefficients are reference-counted and shared with their owner. Pixels, hertz and
    decibels; message thread only.
*/
template <typename CoefficientType>
class FilterVisualizer : public juce::Component
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<CoefficientType>;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void bandResetRequested (int band) = 0;
    };

    struct Band
    {
        typename Coefficients::Ptr coefficients;
        juce::Slider* frequencySlider = nullptr;
        juce::Slider* gainSlider = nullptr;
        juce::Slider* qSlider = nullptr;
        std::unique_ptr<ControlHandle> handle;
        bool enabled = true;
    };

    explicit FilterVisualizer (RumblixAudioProcessorEditor& editor);
    ~FilterVisualizer() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Appends a band (index = its position) and its handle. */
    void addBand (typename Coefficients::Ptr coefficients, juce::Slider* frequencySlider, juce::Slider* gainSlider,
                  juce::Slider* qSlider, std::string_view helpText);
    /** Places every handle and repaints. */
    void updateHandles();
    void positionHandle (int band);

    float frequencyToX (float hz) const;
    float xToFrequency (float x) const;
    float decibelsToY (float dB) const;
    /** The gain a pointer height stands for; -45 dB where the scale gives no number. */
    float yToDecibels (float y) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumBands() const noexcept { return (int) bands.size(); }
    Band& getBand (int index) { return *bands[(size_t) index]; }
    int getActiveBand() const noexcept { return activeBand; }
    int getNumColumns() const noexcept { return numColumns; }
    int getFirstColumnX() const noexcept { return firstColumnX; }
    double getColumnFrequency (int column) const { return columnFrequencies[(size_t) column]; }
    /** How often updateHandles asked for a repaint (counts the plotter's redraws). */
    int getRepaintRequests() const noexcept { return repaintRequests; }

    double sampleRate = 48000.0;

    static constexpr float marginLeft = 0.0f, marginRight = 0.0f, marginTop = 7.0f, marginBottom = 15.0f;
    static constexpr float overhang = 3.0f;
    static constexpr float minFrequency = 20.0f, maxFrequency = 20000.0f;
    static constexpr float minDecibels = -45.0f, maxDecibels = 3.0f;

private:
    RumblixAudioProcessorEditor& editor;
    const float overallGain = 0.0f;
    int activeBand = -1;
    const float decibelSpan;
    const float decibelOffset;
    const float decibelScale;
    int numColumns = 0;
    int firstColumnX = 0;
    int lastColumnX = 0;
    std::vector<double> columnFrequencies;
    std::vector<double> columnMagnitudes;
    std::vector<float> summedDecibels;
    juce::ListenerList<Listener> listeners;
    std::vector<std::unique_ptr<Band>> bands;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterVisualizer)
};

extern template class FilterVisualizer<double>;
