#include "support/GuiFixture.h"

#include "MacroSliderTestRig.h"

namespace
{
using rumblix::test::MacroSliderRig;

struct ORVMacroSliderTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};
} // namespace

TEST_F (ORVMacroSliderTest, ThumbsSitAtTheSkewedProportionOfTheTarget)
{
    MacroSliderRig rig (processor(), ed());
    ASSERT_NE (rig.mapping, nullptr);
    ASSERT_NE (rig.target->getNormalisableRange().skew, 1.0f) << "the cutoff should be a skewed range";
    rig.mapping->rangeStart = 0.25f;
    rig.mapping->rangeEnd = 0.75f;
    rig.attach();

    // The slider's values are the target's own: 0.25 of the way in its skewed scale.
    EXPECT_NEAR (rig.slider->getMinValue(), rig.target->convertFrom0to1 (0.25f), 0.01);
    EXPECT_NEAR (rig.slider->getMaxValue(), rig.target->convertFrom0to1 (0.75f), 0.01);

    // Thumbs 34 x 34 centred on y 18, at 12 + p (w - 24) for w = 112.
    EXPECT_EQ (rig.slider->getMinThumb().getBounds(), juce::Rectangle<int> (34 - 17, 1, 34, 34));
    EXPECT_EQ (rig.slider->getMaxThumb().getBounds(), juce::Rectangle<int> (78 - 17, 1, 34, 34));

    // The thumbs follow a value change, and the text is the target's.
    rig.slider->setMinValue (rig.target->convertFrom0to1 (0.0f), juce::dontSendNotification);
    rig.slider->valueChanged();
    EXPECT_EQ (rig.slider->getMinThumb().getBounds().getCentreX(), 12);
    EXPECT_EQ (rig.slider->getTextFromValue (rig.slider->getMaxValue()), rig.target->getText (0.75f, 0));
}

TEST_F (ORVMacroSliderTest, RangeDragNarrowsAgainstTheEndAndWidensAgainWithinOneDrag)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    MacroSliderRig rig (processor(), ed(), 224); // a range drag moves 1.0 per 190 px (w - thumb)
    rig.mapping->rangeStart = 0.2f;
    rig.mapping->rangeEnd = 0.6f;
    rig.attach();
    auto& s = *rig.slider;
    const auto nearly = [] (double a, double b) { return std::abs (a - b) < 0.011; };

    // Between the thumbs (min centre 52, max centre 132).
    press (s, juce::Point<float> (92.0f, 18.0f));
    EXPECT_EQ (s.getPointerState(), ORVMacroSlider::draggingRange);

    drag (s, { 130.0f, 18.0f }); // +0.2: both move
    EXPECT_TRUE (nearly (s.getNormalisedMin(), 0.4)) << s.getNormalisedMin();
    EXPECT_TRUE (nearly (s.getNormalisedMax(), 0.8)) << s.getNormalisedMax();

    drag (s, { 206.0f, 18.0f }); // +0.6: the maximum stops at 1, the minimum goes on
    EXPECT_TRUE (nearly (s.getNormalisedMin(), 0.8)) << s.getNormalisedMin();
    EXPECT_TRUE (nearly (s.getNormalisedMax(), 1.0)) << s.getNormalisedMax();

    drag (s, { 111.0f, 18.0f }); // back to +0.1: both follow the offset, wide again
    EXPECT_TRUE (nearly (s.getNormalisedMin(), 0.3)) << s.getNormalisedMin();
    EXPECT_TRUE (nearly (s.getNormalisedMax(), 0.7)) << s.getNormalisedMax();

    drag (s, { 206.0f, 18.0f });
    release (s, juce::Point<float> (206.0f, 18.0f));
    EXPECT_EQ (s.getPointerState(), ORVMacroSlider::none);
    pump();
    // The narrower range stays and reached the assignment.
    EXPECT_NEAR (rig.mapping->rangeStart.load(), 0.8f, 0.011f);
    EXPECT_NEAR (rig.mapping->rangeEnd.load(), 1.0f, 0.011f);
}

TEST_F (ORVMacroSliderTest, PressOnAThumbEdgeDragsThatThumbOnly)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";
    MacroSliderRig rig (processor(), ed(), 224);
    rig.mapping->rangeStart = 0.2f;
    rig.mapping->rangeEnd = 0.8f;
    rig.attach();
    auto& s = *rig.slider;

    const float edge = (float) s.getMinThumb().getRight();
    press (s, juce::Point<float> (edge, 18.0f));
    EXPECT_NE (s.getPointerState(), ORVMacroSlider::draggingRange);
    drag (s, { edge + 40.0f, 18.0f });
    release (s, juce::Point<float> (edge + 40.0f, 18.0f));
    pump();

    EXPECT_GT (rig.mapping->rangeStart.load(), 0.25f);
    EXPECT_NEAR (rig.mapping->rangeEnd.load(), 0.8f, 1.0e-4f);
}

TEST_F (ORVMacroSliderTest, PaintsTrackRangeBarAndTargetMarker)
{
    MacroSliderRig rig (processor(), ed(), 224);
    rig.mapping->rangeStart = 0.2f;
    rig.mapping->rangeEnd = 0.6f;
    rig.attach();
    rig.target->setValueNotifyingHost (0.5f);

    const auto image = snapshot (*rig.slider, "ORVMacroSlider");
    const auto blob = ed().getMainWindow().macroPanel->getBlobConfig();
    // The marker at 8 + 208 * 0.5 - 2 .. + 4, inside the track.
    EXPECT_EQ (image.getPixelAt (112, 14).withAlpha ((juce::uint8) 255), getBlobForegroundColour (blob).withAlpha ((juce::uint8) 255));
    // Left of the minimum thumb: plain background; the track shows at its ends.
    EXPECT_EQ (image.getPixelAt (2, 30), juce::Colour (0xff26292d));
    EXPECT_GT (countPixelsUnlike (image, juce::Colour (0xff26292d), 0.2f), 200);
}
