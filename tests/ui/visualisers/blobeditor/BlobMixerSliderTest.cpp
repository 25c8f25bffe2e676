/*
 * Checks the mixer's slider: where it draws its track and handle, how mouse drags change the
 * value, and how it treats tree values outside its range. Sliders are built directly with a
 * minimum, a maximum and a number of decimals, without the surrounding mixer. The handle is a
 * child component, and its position and any written-back tree value are awaited by pumping.
 */
#include "support/GuiFixture.h"

#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/visualisers/blobeditor/BlobMixerSlider.h"

namespace
{
using Mods = juce::ModifierKeys;

class BlobMixerSliderTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& rumblixEditor() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};

TEST_F (BlobMixerSliderTest, TrackBarAndHandleFollowTheValueIn120By30)
{
    BlobMixer::Slider slider (rumblixEditor(), 0.0, 1.0, 2);
    slider.setSize (120, 30);

    EXPECT_EQ (slider.getTrackArea(), juce::Rectangle<float> (4.0f, 9.0f, 112.0f, 12.0f));
    EXPECT_EQ (slider.getValueBarArea(), juce::Rectangle<float> (9.0f, 13.0f, 102.0f, 4.0f));
    // The handle is 34 pixels square and overhangs the slider. At the minimum its centre is at x =
    // -5 + 17 = 12, and at the maximum at 91 + 17 = 108, so it travels 96 pixels.
    EXPECT_EQ (slider.getHandle().getBounds(), juce::Rectangle<int> (-5, -2, 34, 34));

    slider.setValue (1.0);
    pumpUntil ([&] { return slider.getHandle().getX() == 91; }, 1000);
    EXPECT_EQ (slider.getHandle().getBounds(), juce::Rectangle<int> (91, -2, 34, 34));
}

TEST_F (BlobMixerSliderTest, DraggingTheHandleMovesByDistanceAndIgnoresControlAndRightClicks)
{
    juce::Component parent;
    parent.setSize (200, 60);
    BlobMixer::Slider slider (rumblixEditor(), 0.0, 4.0, 2);
    parent.addAndMakeVisible (slider);
    slider.setBounds (20, 15, 120, 30);
    // Starts away from both ends, so the drag is not cut short by the range.
    slider.setValue (1.0);

    // 48 pixels of the 96-pixel travel: half the range, wherever the press was.
    auto& handle = slider.getHandle();
    press (handle, juce::Point<float> (17.0f, 17.0f));
    drag (handle, juce::Point<float> (65.0f, 17.0f));
    release (handle, juce::Point<float> (65.0f, 17.0f));
    // 48 / 96 of the range 0 to 4 is 2, added to the starting 1.0. The move counts from the press,
    // so the handle does not jump to the pointer.
    EXPECT_NEAR (slider.getValue(), 3.0, 1.0e-6);

    for (auto mods : {Mods (Mods::ctrlModifier), Mods()})
    {
        // The first pass is a left press with Control held, the second a plain right press. If
        // either were obeyed, 50 pixels to the left would lower the value by about 2.
        const auto button = mods.isCtrlDown() ? Mods::leftButtonModifier : Mods::rightButtonModifier;
        press (slider, juce::Point<float> (60.0f, 15.0f), mods, button);
        drag (slider, juce::Point<float> (10.0f, 15.0f), mods, button);
        release (slider, juce::Point<float> (10.0f, 15.0f), mods);
        EXPECT_NEAR (slider.getValue(), 3.0, 1.0e-6);
    }
}

TEST_F (BlobMixerSliderTest, TreeValuesOutsideTheRangeAreClippedAndWrittenBack)
{
    juce::ValueTree node ("GEOMETRY");
    BlobMixer::Slider slider (rumblixEditor(), 1.0, 512.0, 0);
    slider.setSize (120, 30);
    // Makes the slider and the tree property share one Value, which is how a clipped number can
    // travel back into the tree.
    slider.getValueObject().referTo (node.getPropertyAsValue ("segments", nullptr));

    struct Case { juce::var stored; double expected; };
    // 900 and -3 are clipped to the ends of 1 to 512. 127.6 is in range, but with 0 decimals it is
    // rounded to 128 and written back as well. Text and numbers are both accepted.
    for (const auto& c : {Case {"900", 512.0}, Case {-3, 1.0}, Case {"127.6", 128.0}})
    {
        node.setProperty ("segments", c.stored, nullptr);
        pumpUntil ([&] { return (double) node["segments"] == c.expected; }, 1000);
        EXPECT_EQ (slider.getValue(), c.expected);
        EXPECT_EQ ((double) node["segments"], c.expected) << c.stored.toString();
    }

    // A value in range read as text stays text.
    node.setProperty ("segments", "64", nullptr);
    // Gives a write-back the chance to happen, so the next check would notice the text being
    // replaced by a number.
    pump (50);
    EXPECT_TRUE (node["segments"].isString());
    EXPECT_EQ (slider.getValue(), 64.0);
}
} // namespace
