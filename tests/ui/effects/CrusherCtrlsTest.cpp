/*
 * Tests the crusher panel: where its parts sit, the shape of the drawn curve, and the animation's
 * reaction to time, sound and power. The curve is checked directly through the static makeCurve(),
 * with no panel involved. For the animation, the fixture supplies liveValue through readValue, and
 * animationUpdate() both moves the pulse and takes in the level. Rendered pixels then confirm the
 * bright bands and the grey, switched-off look.
 */
#include "engine/processor/ParamManager.h"
#include "EffectCtrlsFixture.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/CrusherCtrls.h"
#include "ui/effects/EffectPanelLayout.h"
#include "ui/foundation/TwoParamSlider.h"

#include <map>
#include <set>

namespace
{
struct CrusherCtrlsTest : public EffectCtrlsFixture<CrusherCtrls>
{
    CrusherCtrlsTest() : EffectCtrlsFixture ("fx1-fx0-Crusher1", { "decimation", "bitmode" }) {}

    void connect (CrusherCtrls& p) override { p.animation.readValue = [this] { return liveValue; }; }

    /** The path's vertices, in order. */
    static std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        // x1 and y1 are the end point of a move or line element; on a curve element they would be
        // a control point, so this suits paths made of straight lines.
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (path); it.next();)
            points.emplace_back (it.x1, it.y1);
        return points;
    }

    float liveValue = 0.0f;
};
} // namespace

TEST_F (CrusherCtrlsTest, LaysOutAnimationBoxCutSliderAndCentredKnobPair)
{
    auto& p = build (true);
    EXPECT_EQ (p.topAreaHeight, 160);
    const auto combo = EffectPanelLayout::comboSize (p.typeBox);
    // top = 160 - 52 + 20 = 128; the box takes 31 px of it.
    EXPECT_EQ (p.animation.getBounds(), juce::Rectangle<int> (0, 0, 224, 97));
    // The box's width depends on its contents, so it is taken from comboSize() and only the
    // centring is checked.
    EXPECT_EQ (p.typeBox.getBounds(), juce::Rectangle<int> ((224 - combo.getWidth()) / 2, 97, combo.getWidth(), 31));
    // 202 px centred in 224 leaves 11 px on each side, and 108 + 52 ends exactly at the top area's
    // 160.
    EXPECT_EQ (p.cutSlider->getBounds(), juce::Rectangle<int> (11, 108, 202, 52));
    // The pair is 168 wide in 192 px of room: x0 = 12.
    EXPECT_EQ (p.decimationKnob.getBounds(), juce::Rectangle<int> (28, 184, 72, 108));
    // 72 + 24 + 72 = 168 for the pair; a 16 px margin plus x0 puts the first knob at 28, and the
    // second follows at 28 + 72 + 24 = 124.
    EXPECT_EQ (p.bitModeKnob.getBounds(), juce::Rectangle<int> (124, 184, 72, 108));
    EXPECT_EQ (p.bitModeKnob.getSizeStyle(), 2);
    EXPECT_EQ (p.decimationKnob.getShownName(), "Decimation");
    EXPECT_EQ (p.bitModeKnob.getShownName(), "Bit Mode");

    p.setSize (224, 120); // shorter than the top area
    EXPECT_EQ (p.decimationKnob.getBounds(), juce::Rectangle<int> (28, 160, 72, 0));
    EXPECT_EQ (p.bitModeKnob.getBounds(), juce::Rectangle<int> (124, 160, 72, 0));
}

TEST_F (CrusherCtrlsTest, CurveHoldsAndQuantisesInStepsOfTheKnobs)
{
    // hold and levelStep are expected pixel sizes. A levelStep of 0 means the levels are not
    // checked against a grid.
    struct Case { float d, b; float hold; float levelStep; };
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f, 0.0f },  // a smooth sine: one vertex per pixel, no holds
        { 1.0f, 0.0f, 60.0f, 0.0f }, // each value held 60 px
        { 0.0f, 1.0f, 1.0f, 50.0f }, // levels 50 px apart
        { 1.0f, 1.0f, 60.0f, 50.0f },
    };
    const float w = 224.0f, hh = 95.0f;
    for (const auto& c : cases)
    {
        const auto points = pointsOf (CrusherAnimation::makeCurve (w, hh, c.d, c.b));
        ASSERT_GT (points.size(), 3u);
        // The curve starts 4 px left of the area at mid height, 95 / 2 + 1 = 48.5, and ends 4 px
        // past the right edge.
        EXPECT_EQ (points.front(), juce::Point<float> (-4.0f, hh / 2.0f + 1.0f)) << c.d << " " << c.b;
        EXPECT_NEAR (points.back().x, w + 4.0f, 1e-4f);

        std::set<int> widths;
        std::set<float> levels;
        for (size_t i = 1; i + 1 < points.size(); ++i)
        {
            const float dx = points[i + 1].x - points[i].x;
            // A hold is a pair of points at exactly the same height; vertical jumps have no width
            // and drop out.
            if (points[i + 1].y == points[i].y && dx > 0.5f)
                widths.insert (juce::roundToInt (dx));
            levels.insert (points[i].y);
            EXPECT_LE (points[i].y, hh);
            EXPECT_GE (points[i].y, 1.0f);
        }
        if (c.d > 0.0f)
        {
            // The widest run is compared, so shorter ones do not fail the case.
            EXPECT_EQ (*widths.rbegin(), juce::roundToInt (c.hold)) << "hold width";
        }
        else
        {
            EXPECT_GT (points.size(), 200u) << "one vertex per pixel";
        }
        if (c.levelStep > 0.0f)
        {
            // Levels lie on a grid that starts at y = 2: 2, 52, and then 102, which is beyond the
            // height and is clamped to 95. That is why the height itself is accepted and at most
            // three levels occur.
            for (float y : levels)
                EXPECT_TRUE (y == hh || std::fmod (y - 2.0f, c.levelStep) == 0.0f) << y;
            EXPECT_LE (levels.size(), 3u) << "a square-like wave";
        }
        else if (c.d == 0.0f)
        {
            EXPECT_GT (levels.size(), 3u);
        }
    }
}

TEST_F (CrusherCtrlsTest, PulsePingPongsOnceASecondAndBandsShowOnlyWithSoundAndPower)
{
    auto& p = build (true);
    auto& a = p.animation;
    liveValue = 0.0f;
    // A quarter second moves the phase by 0.5, so one pass takes half a second and the way there
    // and back a full one. The pulse runs even in silence.
    a.animationUpdate (0.25);
    EXPECT_EQ (a.getLevel(), 0.0f);
    EXPECT_NEAR (a.getPulse().phase, 0.5f, 1e-5f);
    a.animationUpdate (0.25);
    EXPECT_NEAR (a.getPulse().phase, 1.0f, 1e-5f);
    a.animationUpdate (0.25);
    EXPECT_NEAR (a.getPulse().phase, 0.5f, 1e-5f) << "on its way back";
    EXPECT_FALSE (a.getPulse().forward);

    const auto silent = render (a);
    liveValue = std::pow (10.0f, -10.0f / 20.0f); // -10 dB
    // Zero seconds takes in the new level without moving the pulse, so both pictures show the same
    // phase and differ by the sound alone.
    a.animationUpdate (0.0); // the bands half way out: a quarter of the height from the middle
    EXPECT_NEAR (a.getLevel(), 0.5f, 1e-4f);
    const auto sounding = snapshot (a, "fx-crusher-animation-sounding");
    // The curve counts as unlike the background in both pictures, so the bands have to add at
    // least 200 pixels on top of it.
    EXPECT_GT (countPixelsUnlike (sounding, ThemePalette::panelBackground, 0.2f),
               countPixelsUnlike (silent, ThemePalette::panelBackground, 0.2f) + 200)
        << "bright bands";

    p.setFadeNow (1.0f, 0);
    const auto off = render (a);
    EXPECT_EQ (countPixelsNear (off, ThemePalette::accent, 30), 0);
    EXPECT_GT (countPixelsNear (off, ThemePalette::mutedB, 10), 200) << "the grey curve";

    p.setFadeNow (0.0f, 1);
    snapshot (p, "fx-controls-crusher");
}
