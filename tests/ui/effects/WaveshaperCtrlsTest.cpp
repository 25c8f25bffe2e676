/*
 * Checks the waveshaper panel: its layout, the static transfer curves, how the drawn curve follows
 * the drive and type parameters, and the sweep that glows along it. Curve shapes are tested
 * without a panel, by sampling the transfer function and counting where it turns back. The display
 * tests set host parameters and pump until the display has them, then step its animation by hand
 * with liveValue as the sound level.
 */
#include "engine/processor/ParamManager.h"
#include "EffectCtrlsFixture.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/EffectPanelLayout.h"
#include "ui/effects/WaveshaperCtrls.h"

#include <cmath>

namespace
{
struct WaveshaperCtrlsTest : public EffectCtrlsFixture<WaveshaperCtrls>
{
    WaveshaperCtrlsTest() : EffectCtrlsFixture ("fx1-fx0-Waveshaper1", { "drive", "type" }) {}

    void connect (WaveshaperCtrls& p) override { p.display->readValue = [this] { return liveValue; }; }
    // Takes the value in the parameter's own units, such as drive 3 or type index 1, and
    // normalises it for the host call.
    void setParam (const char* suffix, float value)
    {
        auto* p = param (suffix);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float liveValue = 0.0f;
};

/** Samples one transfer curve across 201 inputs. */
std::vector<float> sampleCurve (int type, float drive)
{
    // Index i stands for input i / 100 - 1, so 0 is -1, 100 is 0, 150 is 0.5 and 200 is +1.
    std::vector<float> out;
    for (int i = 0; i <= 200; ++i)
        out.push_back (WaveshaperDisplay::transfer (type, drive, static_cast<float> (i) / 100.0f - 1.0f));
    return out;
}

/** Direction changes of a sampled curve (a fold turns it back). */
int turns (const std::vector<float>& v)
{
    int count = 0;
    // Two neighbouring steps with opposite signs give a negative product. Three samples are
    // needed, hence the start at 2. A flat step gives 0 and is not counted, so a turn across a
    // clamped plateau goes unnoticed.
    for (size_t i = 2; i < v.size(); ++i)
        if ((v[i] - v[i - 1]) * (v[i - 1] - v[i - 2]) < 0.0f)
            ++count;
    return count;
}
} // namespace

TEST_F (WaveshaperCtrlsTest, LaysOutDisplayBoxCutSliderAndCentredKnobs)
{
    auto& p = build (true);
    EXPECT_EQ (p.topAreaHeight, 189);
    const auto combo = EffectPanelLayout::comboSize (p.typeBox);
    EXPECT_EQ (p.display->getBounds(), juce::Rectangle<int> (0, 0, 224, 121));
    EXPECT_EQ (p.typeBox.getBounds(), juce::Rectangle<int> ((224 - combo.getWidth()) / 2, 121, combo.getWidth(), 31));
    // The pair spans 148 px in 192: x0 = 22; 36 px between the knobs.
    EXPECT_EQ (p.driveKnob.getBounds(), juce::Rectangle<int> (38, 205, 56, 90));
    EXPECT_EQ (p.gainKnob.getBounds(), juce::Rectangle<int> (130, 205, 56, 90));
    EXPECT_EQ (p.driveKnob.getShownName(), "Drive");
    EXPECT_EQ (p.gainKnob.getShownName(), "Gain");

    p.setSize (224, 150); // no room for the row: it sits 45 px under the bottom's middle
    // 150 - 45 = 105, so the 90 px knobs are centred on the panel's bottom edge and keep their
    // full height.
    EXPECT_EQ (p.driveKnob.getBounds(), juce::Rectangle<int> (38, 105, 56, 90));
}

TEST_F (WaveshaperCtrlsTest, TransferCurvesAtLowestAndHighestDrive)
{
    // Drive 1: a soft S from -1 to +1, the diagonal, one sine period of amplitude 0.48.
    const auto sine1 = sampleCurve (0, 1.0f), linear1 = sampleCurve (1, 1.0f), folder1 = sampleCurve (2, 1.0f);
    EXPECT_NEAR (sine1.front(), -1.0f, 1e-5f);
    EXPECT_NEAR (sine1.back(), 1.0f, 1e-5f);
    EXPECT_NEAR (sine1[100], 0.0f, 1e-5f);
    // No turn means the curve only rises or stays level, with no fold yet.
    EXPECT_EQ (turns (sine1), 0);
    EXPECT_GT (sine1[150], 0.5f * 1.0f) << "soft: above the diagonal half way up";
    for (size_t i = 0; i < linear1.size(); ++i)
        EXPECT_NEAR (linear1[i], static_cast<float> (i) / 100.0f - 1.0f, 1e-5f) << i;
    EXPECT_NEAR (*std::max_element (folder1.begin(), folder1.end()), 0.48f, 1e-3f);
    EXPECT_NEAR (*std::min_element (folder1.begin(), folder1.end()), -0.48f, 1e-3f);
    // One sine period has a single peak and a single trough, hence two turns.
    EXPECT_EQ (turns (folder1), 2);

    // Drive 10: five fold cycles (ten turns) for both folds; the wavefolder clamps to +-0.96.
    EXPECT_EQ (turns (sampleCurve (0, 10.0f)), 10);
    EXPECT_EQ (turns (sampleCurve (1, 10.0f)), 10);
    const auto folder10 = sampleCurve (2, 10.0f);
    for (float v : folder10)
        EXPECT_LE (std::abs (v), 0.96f + 1e-5f);
    // The loop above would also pass for a curve that stays small; this shows that the limit is
    // really reached.
    EXPECT_NEAR (*std::max_element (folder10.begin(), folder10.end()), 0.96f, 1e-5f);
}

TEST_F (WaveshaperCtrlsTest, CurveFollowsDriveAndTypeFromTheHost)
{
    auto& p = build (true);
    auto& d = *p.display;
    setParam ("drive", 1.0f);
    setParam ("type", 1.0f); // "Linear Fold"
    // Both values arrive through the message loop, so the curve is read only once the display has
    // them.
    ASSERT_TRUE (pumpUntil ([&] { return d.getShapeType() == 1 && d.getDrive() == 1.0f; }, 2000));
    // Its vertices: the lead-in at mid-height, one per column, the lead-out.
    const auto bounds = d.getCurve().getBounds();
    // The path starts 4 px left of the display and ends 4 px right of it, 224 + 4 = 228, which
    // keeps its ends out of view.
    EXPECT_NEAR (bounds.getX(), -4.0f, 1e-4f);
    EXPECT_NEAR (bounds.getRight(), 228.0f, 1e-4f);
    const float h = static_cast<float> (d.getHeight());
    // Screen y grows downwards, so +1 is near the top. With a height of 121 the curve runs from
    // about 6 to 115.
    EXPECT_NEAR (bounds.getY(), (1.0f - 0.9f) * h / 2.0f, 0.5f) << "+1 near the top";
    EXPECT_NEAR (bounds.getBottom(), (1.0f + 0.9f) * h / 2.0f, 0.5f);
    EXPECT_EQ (p.typeBox.getSelectedId(), 2);
}

TEST_F (WaveshaperCtrlsTest, SweepWrapsEveryOneAndAHalfSecondsAndGlowsOnlyWithSoundAndPower)
{
    auto& p = build (true);
    setParam ("drive", 3.0f);
    auto& d = *p.display;
    pumpUntil ([&] { return d.getDrive() == 3.0f; }, 2000);
    liveValue = 0.0f;
    // 0.75 s of a 1.5 s round is phase 0.5. Another second makes 1.75 / 1.5 = 1.167, which wraps
    // to 1/6.
    d.animationUpdate (0.75);
    EXPECT_NEAR (d.getSweep().phase, 0.5f, 1e-5f);
    d.animationUpdate (1.0);
    EXPECT_NEAR (d.getSweep().phase, 1.0f / 6.0f, 1e-4f) << "wrapped";
    const auto silent = render (d);

    liveValue = 1.0f;
    // A step of zero seconds picks up the new level without moving the sweep, so the silent and
    // the sounding image differ in level and not in phase.
    d.animationUpdate (0.0);
    EXPECT_NEAR (d.getLevel(), 1.0f, 1e-6f);
    const auto sounding = snapshot (d, "fx-waveshaper-display-sounding");
    EXPECT_GT (countPixelsNear (sounding, juce::Colours::white, 60), countPixelsNear (silent, juce::Colours::white, 60))
        << "bright spots on the curve";

    // The level source still gives 1, so it is the fade alone that must remove the accent and the
    // bright spots.
    p.setFadeNow (1.0f, 0);
    const auto off = render (d);
    EXPECT_EQ (countPixelsNear (off, ThemePalette::accent, 30), 0);
    EXPECT_EQ (countPixelsNear (off, juce::Colours::white, 60), 0);
    EXPECT_GT (countPixelsNear (off, ThemePalette::mutedB, 10), 200) << "the grey curve";

    p.setFadeNow (0.0f, 1);
    // Taken with the power back on; no assertion looks at this image.
    snapshot (p, "fx-controls-waveshaper");
}
