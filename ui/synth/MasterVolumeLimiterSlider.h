#pragma once

#include "VolumeMaximizerSliderMaximizerStyle.h"
#include "VolumeMaximizerSliderVolumeStyle.h"
#include "engine/processor/MessageListener.h"
#include "ui/foundation/LabelParameterAttachment.h"
#include "ui/foundation/PollPace.h"
#include "ui/main/InViewWatcher.h"
#include "ui/foundation/MacroDropTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class MacroDot;
class PopupValueLabel;
class RumblixAudioProcessorEditor;

/** The master column of the tone card (80 x 237 px there): one vertical track that
    carries the output level fader (white handle, editable value text above), the
    maximizer threshold as two arrows at the track's edges, a two-channel RMS meter
    between them (red above 0 dB) and, while the maximizer is on (threshold at or below
    +2.1 dB), the limiter's gain reduction hanging from the 0 dB marks. Both parameters
    share one decibel scale (the threshold's range follows the level's curve from
    -20 dB up). Hovering the arrows shows the threshold in a popup of the main window.

    Live values (linear levels, gain in dB) are read every 25 ms while showing; a
    repaint follows only a change of more than 0.01 dB or 0.001 in gain. Message
    thread only (macro messages arrive posted).
*/
class MasterVolumeLimiterSlider : public juce::Component, public juce::Timer, public orv::MessageListener
{
public:
    /** A vertical slider that takes dropped macros and marks itself while one is over it. */
    class MacroDropTargetSlider : public juce::Slider, public MacroDropTarget
    {
    public:
        MacroDropTargetSlider (RumblixAudioProcessorEditor& editor, const juce::String& parameterId, MacroDot* dot);
        ~MacroDropTargetSlider() override;
        void paint (juce::Graphics& g) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroDropTargetSlider)
    };

    static constexpr int meterIntervalMs = 25;
    static constexpr float maximizerOffAbove = 2.1f;

    MasterVolumeLimiterSlider (RumblixAudioProcessorEditor& editor, juce::String levelId, juce::String thresholdId,
                               juce::String peakId0, juce::String peakId1, juce::String rmsId0, juce::String rmsId1,
                               juce::String gainId0, juce::String gainId1);
    ~MasterVolumeLimiterSlider() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const orv::Message& message) override;
    void timerCallback() override;

    /** The height of a decibel value on the meter; inset: where the fader's handle
        centre sits for it. */
    float valueToY (float dB, bool inset) const;
    /** Reads the six live values; true when one moved enough to need a repaint. */
    bool updateMeterValues();

    /** The one rule for the maximizer: on at or below +2.1 dB. */
    static bool isMaximizerOn (float thresholdDb) noexcept { return thresholdDb <= maximizerOffAbove; }
    /** The threshold's text: "Off", "+ 1.5 dB", "-6.0 dB" or "-", tab, "∞ dB". */
    static juce::String formatThreshold (float dB);

    juce::Slider& getLevelSlider() noexcept { return *levelSlider; }
    juce::Slider& getThresholdSlider() noexcept { return *thresholdSlider; }
    juce::Label& getLevelLabel() noexcept { return levelLabel; }
    PopupValueLabel& getThresholdPopup() noexcept { return *thresholdPopup; }
    MacroDot& getLevelMacroDot() noexcept { return *levelMacroDot; }
    MacroDot& getThresholdMacroDot() noexcept { return *thresholdMacroDot; }
    juce::Rectangle<float> getTrackArea() const noexcept { return trackArea; }
    juce::Rectangle<float> getMeterArea() const noexcept { return meterArea; }
    juce::Rectangle<float> getLabelArea() const noexcept { return labelArea; }
    juce::Rectangle<float> getThresholdArea() const noexcept { return thresholdArea; }
    const std::array<float, 6>& getMeterValues() const noexcept { return meterValues; }

    static constexpr const char* levelHelp = "Controls the level of the master output";
    static constexpr const char* thresholdHelp = "Maximizes the master output signal";

protected:
    /** A live value through the synth manager. */
    virtual float readValue (const juce::String& valueId);

private:
    void placeThresholdPopupAndDot();
    void showDot (MacroDot& dot);
    bool isAnyPartInUse();
    void updateTimer();
    float thresholdValue() const;

    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* levelParam = nullptr;
    VolumeMaximizerSliderVolumeStyle volumeStyle;
    std::unique_ptr<MacroDropTargetSlider> levelSlider;
    std::unique_ptr<juce::SliderParameterAttachment> levelAttachment;
    juce::Label levelLabel;
    std::unique_ptr<orv::LabelParameterAttachment> levelLabelAttachment;
    std::unique_ptr<MacroDot> levelMacroDot;
    VolumeMaximizerSliderMaximizerStyle maximizerStyle;
    std::unique_ptr<MacroDropTargetSlider> thresholdSlider;
    juce::RangedAudioParameter* thresholdParam = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> thresholdAttachment;
    std::unique_ptr<PopupValueLabel> thresholdPopup;
    std::unique_ptr<MacroDot> thresholdMacroDot;
    juce::Rectangle<float> trackArea, meterArea, labelArea, thresholdArea;
    std::array<juce::String, 2> peakValueIds, rmsValueIds, gainValueIds;
    std::array<float, 6> meterValues {};
    juce::NormalisableRange<double> levelRange;
    PollPace pace { meterIntervalMs };
    InViewWatcher showingWatcher { *this, [this] { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterVolumeLimiterSlider)
};
