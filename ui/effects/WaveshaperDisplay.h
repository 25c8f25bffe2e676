#pragma once

#include "AnimationTrack.h"
#include "EffectOutputLevel.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/FadingComp.h"
#include "ui/main/InViewWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

/** The waveshaper's display: the transfer curve of the chosen fold type at the
    current drive (input -1..1 left to right, output +1 near the top), stroked in the
    accent over a fill that glows towards the top and bottom. While the instrument
    sounds two bright spots run along the curve (one pass per 1.5 s), as strong as its
    output level. The curve is rebuilt only when drive, type or size change. Greys
    with the fade. Ticks every 25 ms while showing.
    Pixels; message thread only (the attachments deliver there).
*/
class WaveshaperDisplay : public juce::Component, public guihelpers::AnimationTimer, public FadingComp
{
public:
    static constexpr int intervalMs = 25;

    /** Parameters that are missing leave drive 0 and the first type. */
    WaveshaperDisplay (RumblixAudioProcessorEditor& editor, juce::RangedAudioParameter* drive,
                       juce::RangedAudioParameter* type);
    ~WaveshaperDisplay() override;

    void animationUpdate (double elapsedSeconds) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void fadeChanged() override { repaint(); }

    /** The shaped output (-1..1 range, before the 0.9 display scale) of an input t in
        -1..1 for a fold type (0 sine fold, 1 linear fold, 2 wavefolder) and drive. */
    static float transfer (int shapeType, float drive, float t) noexcept;

    const juce::Path& getCurve() const noexcept { return curve; }
    int getShapeType() const noexcept { return shapeType; }
    float getDrive() const noexcept { return drive; }
    float getLevel() const noexcept { return output.level; }
    const AnimationTrack& getSweep() const noexcept { return sweep; }

    /** The output's live linear value; the synth manager's by default (tests replace it). */
    std::function<float()> readValue;

private:
    void rebuildCurve();
    void updateTimer();

    juce::Path curve;
    juce::Path curveOutline; // the curve stroked 2 px wide, filled when painting
    int shapeType = 0;
    float drive = 0.0f;
    std::unique_ptr<juce::ParameterAttachment> driveAttachment, typeAttachment;
    AnimationTrack sweep;
    EffectOutputLevel output;
    juce::Image glowImage;
    // Starts the timer when the display comes into view, stops it when it leaves.
    InViewWatcher viewWatcher { *this, [this] { updateTimer(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveshaperDisplay)
};
