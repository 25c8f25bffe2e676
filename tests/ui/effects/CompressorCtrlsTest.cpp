/*
 * Tests the compressor panel: its layout, the scrolling level history, the threshold drag and the
 * fade to grey. The visualiser asks readValue for its live values, which the fixture answers from
 * a map, so a test writes levels there and calls fireTimer() to draw the next column. Expected
 * heights come from yFor(), which uses the threshold parameter's own range. Drag and sidechain
 * tests change real parameters, which the base fixture puts back to their defaults.
 */
#include "support/GestureLog.h"
#include "EffectCtrlsFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/CompressorCtrls.h"

#include <map>

namespace
{
struct CompressorCtrlsTest : public EffectCtrlsFixture<CompressorCtrls>
{
    CompressorCtrlsTest() : EffectCtrlsFixture ("fx1-fx0-Compressor1", { "threshold", "sidechainon" }) {}

    void connect (CompressorCtrls& p) override
    {
        // A path the test has not set reads as 0.0f, because operator[] inserts a zero. The lambda
        // holds the fixture's address, so the panel must not outlive it; the base TearDown
        // destroys the panel first.
        p.visualiser->readValue = [this] (const juce::String& path) { return values[path]; };
    }
    /** The pixel colour of the history image. */
    juce::Colour at (int x, int y) const { return panel->visualiser->getHistory().getPixelAt (x, y); }
    float yFor (float value) const
    {
        // The range spans h - 70 px starting 15 px from the top. At a height of 189 the highest
        // value lies at y = 15 and the lowest at 15 + 119 = 134.
        const float h = static_cast<float> (panel->visualiser->getHeight());
        return (1.0f - param ("threshold")->convertTo0to1 (value)) * (h - 70.0f) + 15.0f;
    }
    using EffectCtrlsFixture::param;
    // The base lookup is not const, while yFor() is. This overload lets const code use it, and the
    // using declaration keeps the base version from being hidden by this one.
    juce::RangedAudioParameter* param (const char* suffix) const
    {
        return const_cast<CompressorCtrlsTest*> (this)->EffectCtrlsFixture::param (suffix);
    }

    // Keyed by the full path, module id included, as in moduleId + "-maxRMS".
    std::map<juce::String, float> values;
};
} // namespace

TEST_F (CompressorCtrlsTest, LaysOutPadBandAndKnobsWithoutACutSlider)
{
    auto& p = build (true);
    EXPECT_EQ (p.cutSlider, nullptr);
    EXPECT_EQ (p.topAreaHeight, 189);
    for (auto* c : p.fadingComps)
        EXPECT_NE (c, nullptr);

    EXPECT_EQ (p.visualiser->getBounds(), juce::Rectangle<int> (0, 0, 224, 189));
    // The pad leaves the lowest 42 px of the top area free for the sidechain button: 189 - 42 =
    // 147.
    EXPECT_EQ (p.thresholdPad->getBounds(), juce::Rectangle<int> (0, 0, 224, 147));
    const auto button = p.sidechainButton.getBounds();
    EXPECT_EQ (button.getX(), (224 - button.getWidth()) / 2) << button.toString();
    EXPECT_GE (button.getY(), 147);
    EXPECT_LE (button.getBottom(), 189);
    // An odd number of spare pixels cannot be split evenly, so the gaps above and below may differ
    // by one.
    EXPECT_LE (std::abs ((button.getY() - 147) - (189 - button.getBottom())), 1) << "centred in the band";
    // Three 56 px knobs with 12 px gaps and 16 px margins fill the width: 16 + 3 * 56 + 2 * 12 +
    // 16 = 224. They start 16 px below the top area and run to the panel's bottom, 205 + 90 = 295.
    EXPECT_EQ (p.ratioKnob->getBounds(), juce::Rectangle<int> (16, 205, 56, 90));
    EXPECT_EQ (p.releaseKnob->getBounds(), juce::Rectangle<int> (84, 205, 56, 90));
    EXPECT_EQ (p.outputKnob->getBounds(), juce::Rectangle<int> (152, 205, 56, 90));

    // Shorter than the top area: the visualiser shrinks to the panel, the pad still gives up 42 px
    // (150 - 42 = 108), and the knobs get a height of zero, not a negative one.
    p.setSize (224, 150);
    EXPECT_EQ (p.visualiser->getBounds(), juce::Rectangle<int> (0, 0, 224, 150));
    EXPECT_EQ (p.thresholdPad->getBounds(), juce::Rectangle<int> (0, 0, 224, 108));
    EXPECT_EQ (p.ratioKnob->getBounds(), juce::Rectangle<int> (16, 189, 56, 0));
}

TEST_F (CompressorCtrlsTest, HistoryScrollsRightWithLevelBarAndReductionTrace)
{
    auto& p = build (true);
    auto& v = *p.visualiser;
    values[moduleId + "-maxRMS"] = -12.0f;
    values[moduleId + "-maxGR"] = -6.0f;
    const int h = v.getHeight();
    // Rounded up to the first whole row inside the bar; the probes then stay 2 px inside or 4 px
    // above it, clear of the blended edge.
    const int levelTop = static_cast<int> (std::ceil (yFor (-12.0f)));
    const int traceY = static_cast<int> (yFor (-6.0f));

    fireTimer (v);
    EXPECT_EQ (at (0, h - 3), juce::Colour (0xff505457)) << "the level bar from the bottom";
    EXPECT_EQ (at (0, levelTop + 2), juce::Colour (0xff505457));
    EXPECT_LT (at (0, levelTop - 4).getAlpha(), 0x10) << "nothing above the bar but the trace";
    EXPECT_FLOAT_EQ (v.getPreviousReductionY(), yFor (-6.0f));

    // With the level now very low, the new columns differ from the first one, which makes the
    // scroll visible.
    values[moduleId + "-maxRMS"] = -100.0f;
    for (int k = 0; k < 5; ++k)
        fireTimer (v);
    // The first column moved five pixels to the right; the new ones carry a short bar only.
    EXPECT_EQ (at (5, h - 3), juce::Colour (0xff505457));
    EXPECT_EQ (at (5, levelTop + 2), juce::Colour (0xff505457));
    EXPECT_LT (at (0, levelTop + 2).getAlpha(), 0x10);
    bool traceFound = false;
    // The trace is a thin line that may fall between rows, so a few rows around the expected
    // height are searched.
    for (int y = traceY - 2; y <= traceY + 2; ++y)
        traceFound = traceFound || at (2, y).getRed() > 0xe0;
    EXPECT_TRUE (traceFound) << "accent trace near y " << traceY;
    // Six ticks have moved the picture six pixels, so x = 200 still holds what was there at the
    // start.
    EXPECT_EQ (at (200, 50), ThemePalette::panelBackground) << "old picture still there";

    snapshot (p, "fx-controls-compressor");

    // Off: every fade step multiplies the history's alpha away; drawing goes on unseen.
    for (float f = 0.1f; f <= 1.0f; f += 0.1f)
        p.setFadeNow (f, 0);
    // Adding 0.1f repeatedly need not land on 1.0, so the full fade is set explicitly.
    p.setFadeNow (1.0f, 0);
    fireTimer (v);
    // The first column is now at x = 6 after one more shift, x = 0 was drawn after the fade, and x
    // = 200 is old background.
    for (auto pt : { juce::Point<int> (6, h - 3), juce::Point<int> (0, h - 3), juce::Point<int> (200, 50) })
        EXPECT_EQ (at (pt.x, pt.y).getAlpha(), 0) << pt.toString();
}

TEST_F (CompressorCtrlsTest, ZeroSizedHistoryKeepsOnePixelThenStretches)
{
    auto& p = build (true);
    auto& v = *p.visualiser;
    // An image needs at least one pixel each way, so an empty component keeps a 1 x 1 history that
    // can later be stretched.
    v.setBounds (0, 0, 0, 0);
    EXPECT_EQ (v.getHistory().getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
    fireTimer (v); // a 1 px image takes a tick
    v.setBounds (0, 0, 224, 189);
    EXPECT_EQ (v.getHistory().getBounds(), juce::Rectangle<int> (0, 0, 224, 189));
}

TEST_F (CompressorCtrlsTest, DragInTheUncoveredBandSetsTheThresholdAsOneGesture)
{
    auto& p = build (true);
    auto& v = *p.visualiser;
    auto* threshold = param ("threshold");
    const float before = threshold->getValue();
    rumblix::test::GestureLog log (threshold);

    v.mouseDown (eventFor (v, juce::Point<float> (40.0f, 170.0f)));
    EXPECT_EQ (threshold->getValue(), before) << "a press changes nothing";
    // The value follows the absolute position over the full 189 px, not the distance from the
    // press: 1 - 0.25 = 0.75, although the drag began at y = 170.
    v.mouseDrag (eventFor (v, juce::Point<float> (40.0f, 189.0f * 0.25f)));
    EXPECT_NEAR (threshold->getValue(), 0.75f, 0.01f);
    v.mouseDrag (eventFor (v, juce::Point<float> (40.0f, -30.0f)));
    EXPECT_NEAR (threshold->getValue(), 1.0f, 1.0e-6f) << "clamped at the top";
    v.mouseUp (eventFor (v, juce::Point<float> (40.0f, -30.0f)));
    // The log must open with a begin and close with an end, so that a host sees the drag as a
    // complete gesture.
    EXPECT_EQ (log.events().substr (0, 5), "begin");
    EXPECT_EQ (log.events().substr (log.events().size() - 3), "end");
}

TEST_F (CompressorCtrlsTest, FadeGreysPadAndSidechainAndTheSidechainFollowsItsParameter)
{
    // Built switched off, so the panel must start fully faded without any fade call.
    auto& p = build (false);
    EXPECT_EQ (p.fadeAmount, 1.0f);
    EXPECT_EQ (p.padColour, ThemePalette::mutedB);
    EXPECT_EQ (p.padTextColour, ThemePalette::mutedB);
    EXPECT_EQ (p.sidechainButton.mainColour, ThemePalette::mutedB);
    EXPECT_EQ (p.sidechainButton.backgroundColour, ThemePalette::mutedB);
    EXPECT_EQ (p.ratioKnob->getFadeAmount(), 1.0f);
    const auto off = snapshot (p, "fx-controls-compressor-off");
    EXPECT_EQ (countPixelsNear (off, ThemePalette::accent, 30), 0);

    p.setFadeNow (0.0f, 1);
    EXPECT_EQ (p.padColour, ThemePalette::accent);
    EXPECT_EQ (p.sidechainButton.mainColour, ThemePalette::accent);
    EXPECT_EQ (p.sidechainButton.backgroundColour, ThemePalette::textSecondary);

    auto* sidechain = param ("sidechainon");
    // The starting state is read, not assumed, so the test checks for a flip in either direction.
    const bool was = sidechain->getValue() > 0.5f;
    EXPECT_EQ (p.sidechainButton.getToggleState(), was);
    p.sidechainButton.triggerClick();
    // triggerClick() posts a message instead of clicking at once, so the message loop has to run
    // before the parameter can change.
    pumpUntil ([&] { return (sidechain->getValue() > 0.5f) != was; }, 2000);
    EXPECT_NE (sidechain->getValue() > 0.5f, was);
}
