/*
 * Tests the link between a two-thumb slider and two audio parameters, in both directions. Slider
 * input should reach the parameters as one complete gesture each, and parameter changes, even from
 * another thread, should move the thumbs without being written back. The fixture creates the
 * slider, then the attachment, then one log per parameter, and takes them down in the opposite
 * direction. Since the attachment passes updates on through the message loop, tests pump it before
 * they read the result.
 */
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/TwoValueSliderParameterAttachment.h"

#include <thread>

namespace
{
// Records what reaches a parameter: gestures and values, in order.
struct GestureLog : public juce::AudioProcessorParameter::Listener
{
    // Listens from construction to destruction, so the parameter must outlive the log.
    explicit GestureLog (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureLog() override { parameter.removeListener (this); }
    // The new value is dropped and the bare word kept, so a whole sequence can be compared as
    // text, such as "begin value end".
    void parameterValueChanged (int, float) override { events.add ("value"); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    juce::String text() const { return events.joinIntoString (" "); }

    juce::RangedAudioParameter& parameter;
    juce::StringArray events;
};

struct TwoValueSliderParameterAttachmentTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        auto& params = processor().getParamManager();
        low = params.getParameter ("fx1-fx0-TubeDistortion1-low");
        high = params.getParameter ("fx1-fx0-TubeDistortion1-high");
        ASSERT_NE (low, nullptr);
        ASSERT_NE (high, nullptr);
        setNormalised (*low, 0.2f);
        setNormalised (*high, 0.6f);

        slider = std::make_unique<TwoValueSlider> (dynamic_cast<RumblixAudioProcessorEditor&> (editor()));
        slider->setSize (300, 60);
        attachment = std::make_unique<TwoValueSliderParameterAttachment> (*low, *high, *slider);
        // Attached last, so that neither the starting values nor the building of the attachment
        // shows up in the logs.
        lowLog = std::make_unique<GestureLog> (*low);
        highLog = std::make_unique<GestureLog> (*high);
    }
    void TearDown() override
    {
        lowLog.reset();
        highLog.reset();
        // The attachment was given a reference to the slider, so it has to go before the slider
        // does.
        attachment.reset();
        slider.reset();
        // Null here means the setup stopped at its first assertion, and there is nothing to
        // restore.
        if (low != nullptr)
        {
            setNormalised (*low, low->getDefaultValue());
            setNormalised (*high, high->getDefaultValue());
        }
        GuiFixture::TearDown();
    }

    static void setNormalised (juce::RangedAudioParameter& p, float v)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (v);
        p.endChangeGesture();
    }
    juce::Point<float> at (double value) const { return { slider->valueToX (value), 37.0f }; }
    // Converts the stored 0 to 1 value into the parameter's own units, which are the units of the
    // slider's values.
    static float plain (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getValue()); }

    juce::RangedAudioParameter* low = nullptr;
    juce::RangedAudioParameter* high = nullptr;
    std::unique_ptr<TwoValueSlider> slider;
    std::unique_ptr<TwoValueSliderParameterAttachment> attachment;
    std::unique_ptr<GestureLog> lowLog, highLog;
};

TEST_F (TwoValueSliderParameterAttachmentTest, TheSliderTakesTheLowRangeAndBothCurrentValues)
{
    // One slider has one range, and it is taken from the low parameter.
    EXPECT_EQ (slider->range.start, (double) low->getNormalisableRange().start);
    EXPECT_EQ (slider->range.end, (double) low->getNormalisableRange().end);
    EXPECT_NEAR (slider->getMinValue(), plain (*low), 1.0e-3);
    EXPECT_NEAR (slider->getMaxValue(), plain (*high), 1.0e-3);
    EXPECT_EQ (lowLog->text(), "");
    EXPECT_EQ (highLog->text(), "");
}

TEST_F (TwoValueSliderParameterAttachmentTest, DraggingOneThumbIsOneGestureOnBothParameters)
{
    const float highBefore = plain (*high);
    press (*slider, at (slider->getMinValue()));
    drag (*slider, at (slider->getMinValue()) + juce::Point<float> (30, 0));
    pump();
    // The thumb's position is read again after the first drag, so this goes 10 pixels beyond its
    // new place, not back towards the start.
    drag (*slider, at (slider->getMinValue()) + juce::Point<float> (10, 0));
    pump();
    release (*slider, at (slider->getMinValue()));
    pump();

    EXPECT_TRUE (lowLog->text().startsWith ("begin value")) << lowLog->text();
    EXPECT_TRUE (lowLog->text().endsWith ("value end")) << lowLog->text();
    // Equal first and last positions mean that the word occurs exactly once.
    EXPECT_EQ (lowLog->text().indexOf ("begin"), lowLog->text().lastIndexOf ("begin"));
    EXPECT_EQ (lowLog->text().indexOf ("end"), lowLog->text().lastIndexOf ("end"));
    EXPECT_EQ (highLog->text(), "begin end") << "the high parameter did not move";
    // The value passes through a normalised float on its way to the parameter, so a thousandth of
    // the range is allowed for rounding.
    EXPECT_NEAR (plain (*low), slider->getMinValue(), 1.0e-3 * (slider->range.end - slider->range.start));
    EXPECT_EQ (plain (*high), highBefore);
}

TEST_F (TwoValueSliderParameterAttachmentTest, DraggingTheBarWritesBothInOneGestureEach)
{
    // Halfway between the two values lies the bar, which moves both thumbs.
    const auto middle = at ((slider->getMinValue() + slider->getMaxValue()) / 2.0);
    press (*slider, middle);
    drag (*slider, middle + juce::Point<float> (-20, 0));
    pump();
    release (*slider, middle + juce::Point<float> (-20, 0));
    // There is one drag and one pump before the release, so exactly one value per parameter is
    // expected.
    EXPECT_EQ (lowLog->text(), "begin value end");
    EXPECT_EQ (highLog->text(), "begin value end");
}

TEST_F (TwoValueSliderParameterAttachmentTest, HostChangesFromAnotherThreadMoveTheThumbsAndWriteNothingBack)
{
    std::thread host ([this] {
        low->setValueNotifyingHost (0.1f);
        high->setValueNotifyingHost (0.9f);
    });
    // The log's callbacks run on the writing thread. Joining it guarantees that its entries are
    // complete before this thread reads them.
    host.join();
    // The slider follows later, on the message thread, so the test waits until the high thumb has
    // caught up.
    ASSERT_TRUE (pumpUntil ([this] { return std::abs (slider->getMaxValue() - plain (*high)) < 1.0e-6; }));
    EXPECT_NEAR (slider->getMinValue(), plain (*low), 1.0e-6);
    // More time for a possible echo to arrive; a second "value" in a log would reveal it.
    pump (50);
    EXPECT_EQ (lowLog->text(), "value") << "only the host's own write";
    EXPECT_EQ (highLog->text(), "value");
    EXPECT_EQ (slider->getMaxThumb().getBounds().getCentreX(), juce::roundToInt (slider->valueToX (plain (*high))));
}

TEST_F (TwoValueSliderParameterAttachmentTest, ARightButtonDragWritesNothing)
{
    const float lowBefore = plain (*low);
    const auto start = at (slider->getMinValue());
    press (*slider, start, {}, Mods::rightButtonModifier);
    drag (*slider, start + juce::Point<float> (40, 0), {}, Mods::rightButtonModifier);
    pump();
    release (*slider, start + juce::Point<float> (40, 0));
    pump();
    EXPECT_EQ (plain (*low), lowBefore);
    // Gesture events are tolerated here; a value event is not.
    EXPECT_FALSE (lowLog->events.contains ("value")) << lowLog->text();
}

TEST_F (TwoValueSliderParameterAttachmentTest, AltClickResetsAThumbsParameterOrOnTheBarBoth)
{
    const float lowDefault = low->convertFrom0to1 (low->getDefaultValue());
    const float highDefault = high->convertFrom0to1 (high->getDefaultValue());
    // The slider ignores reset values that are in reversed order, so the test depends on the
    // defaults being ordered.
    ASSERT_LT (lowDefault, highDefault);

    // Move away from both defaults so each reset is a change.
    setNormalised (*low, 0.3f);
    setNormalised (*high, 0.7f);
    pump();
    // The moves above were logged too and would otherwise be mixed with the events of the click.
    lowLog->events.clear();
    highLog->events.clear();

    click (*slider, at (slider->getMinValue()), Mods::altModifier);
    EXPECT_EQ (plain (*low), lowDefault);
    EXPECT_NE (plain (*high), highDefault);
    EXPECT_EQ (lowLog->text(), "begin value end");
    // As with a drag, the other parameter gets an empty gesture.
    EXPECT_EQ (highLog->text(), "begin end");

    // The low parameter is back at its default, so it is moved off again; the high one is still at
    // 0.7. The bar click therefore changes both.
    setNormalised (*low, 0.3f);
    pump();
    const auto bar = at ((slider->getMinValue() + slider->getMaxValue()) / 2.0);
    click (*slider, bar, Mods::altModifier);
    EXPECT_EQ (plain (*low), lowDefault);
    EXPECT_EQ (plain (*high), highDefault);
}
} // namespace
