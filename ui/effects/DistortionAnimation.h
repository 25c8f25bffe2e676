#pragma once

#include "ui/foundation/Drawable.h"
#include "ui/foundation/FadingComp.h"
#include "ui/main/InViewWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

/** The distortion panel's animation: a bolt icon that grows from a 25 px inset at top
    and bottom to the full height with the distortion's live level (0..1), two halos
    that swell behind it, and a colour running from the accent to a pale cream with
    crunch x level, greyed by the fade amount. Polls the level every 25 ms while
    showing and repaints only when it moved by more than 0.001.
    Pixels; message thread only.
*/
class DistortionAnimation : public juce::Component, public juce::Timer, public FadingComp
{
public:
    static constexpr int intervalMs = 25;
    static constexpr float maxInset = 25.0f;

    /** valueId: the module's "-dist_anim" live value; crunch may be null. */
    DistortionAnimation (RumblixAudioProcessorEditor& editor, juce::RangedAudioParameter* crunch,
                         juce::String valueId);
    ~DistortionAnimation() override;

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void fadeChanged() override;

    float getLevel() const noexcept { return level; }
    /** The colour all three drawings show now. */
    juce::Colour getCurrentColour() const noexcept { return currentColour; }
    /** Where the drawings were last placed (local coordinates). */
    juce::Rectangle<float> getIconArea() const noexcept { return iconArea; }
    juce::Rectangle<float> getHaloArea() const noexcept { return haloArea; }
    juce::Rectangle<float> getOuterHaloArea() const noexcept { return outerHaloArea; }
    bool areHalosVisible() const;

    /** Reads the live level; the synth manager's value by default (tests replace it). */
    std::function<float()> readValue;

    const juce::String valueId;
    const juce::Colour hotColour { 0xfffffae2 };

private:
    void layoutDrawings();
    void updateColours();
    void updateTimer();

    juce::RangedAudioParameter* crunchParam = nullptr;
    float level = 0.0f;
    std::unique_ptr<orv::Drawable> icon, halo, outerHalo;
    juce::Rectangle<float> iconArea, haloArea, outerHaloArea;
    juce::Colour currentColour;
    // Starts the timer when the display comes into view, stops it when it leaves.
    InViewWatcher viewWatcher { *this, [this] { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistortionAnimation)
};
