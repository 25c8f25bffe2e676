/*
 * Tests the pair of dry/wet boxes, one bound to each channel parameter of an effect module. Mouse
 * gestures go in through the fixture's press, drag and release helpers, and results are read from
 * the real parameters, so the whole path from box to processor is covered. The opposite direction
 * is covered by setting a parameter and pumping messages. SetUp puts the synth value at a known
 * 0.25, and TearDown restores both defaults for later tests.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/DryWetParamControls.h"
#include "ui/foundation/ParamPopMenu.h"

namespace
{
const juce::String moduleID { "fx1-fx0-Compressor1" };

// Gives the boxes a solid card colour behind them, so that pixel counts do not depend on an empty
// backdrop.
struct CardBackground : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::innerPanelBackground); }
};

struct DryWetParamControlsTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        synth = processor().getParamManager().getParameter (moduleID + "-drywetCh0");
        sample = processor().getParamManager().getParameter (moduleID + "-drywetCh1");
        ASSERT_NE (synth, nullptr);
        ASSERT_NE (sample, nullptr);
        // Low enough that raising it by half the range ends at 0.75, clear of the upper limit.
        set (*synth, 0.25f);
        parent.setSize (200, 60);
        controls = std::make_unique<DryWetParamControls> (ed(), moduleID);
        controls->setBounds (16, 18, 168, 24);
        parent.addAndMakeVisible (*controls);
        // Created after the starting value is set, so that set() leaves no events in the log.
        log = std::make_unique<rumblix::test::GestureLog> (synth);
    }
    void TearDown() override
    {
        // The log and the controls go before the parameters are reset, so neither reacts to the
        // reset. The base TearDown comes last because the parameters are still needed until then.
        log.reset();
        controls.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        if (synth != nullptr)
        {
            set (*synth, synth->getDefaultValue());
            set (*sample, sample->getDefaultValue());
        }
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    static void set (juce::RangedAudioParameter& p, float v)
    {
        // Wrapped in a gesture, as a host expects for a complete change.
        p.beginChangeGesture();
        p.setValueNotifyingHost (v);
        p.endChangeGesture();
    }

    juce::RangedAudioParameter* synth = nullptr;
    juce::RangedAudioParameter* sample = nullptr;
    // Declared before controls, so the child is destroyed before its parent even without the
    // explicit reset.
    CardBackground parent;
    std::unique_ptr<DryWetParamControls> controls;
    std::unique_ptr<rumblix::test::GestureLog> log;
};
} // namespace

TEST_F (DryWetParamControlsTest, SplitsItsWidthIntoTwoBoxesEightPixelsApart)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> synthBox, sampleBox;
    };
    // Each box gets (width - 8) / 2: at 168 that is 80, with the second box at 88; at 10 it is 1,
    // with the second box at 9.
    for (const auto& c : { Case { 168, { 0, 0, 80, 24 }, { 88, 0, 80, 24 } },
                           Case { 10, { 0, 0, 1, 24 }, { 9, 0, 1, 24 } } })
    {
        controls->setSize (c.width, 24);
        EXPECT_EQ (controls->synthControl.getBounds(), c.synthBox) << c.width;
        EXPECT_EQ (controls->sampleControl.getBounds(), c.sampleBox) << c.width;
    }
    controls->setSize (168, 24);
    EXPECT_EQ (controls->synthControl.getValueLabel().getBounds(), juce::Rectangle<int> (20, 0, 40, 24));
}

TEST_F (DryWetParamControlsTest, BindsBothChannelsAndShowsTheirValueText)
{
    EXPECT_EQ (controls->synthControl.getParameter(), synth);
    EXPECT_EQ (controls->sampleControl.getParameter(), sample);
    EXPECT_EQ (controls->synthControl.getValueLabel().getText(), synth->getCurrentValueAsText());

    // The change arrives from the processor's side, so messages are pumped before the box is read.
    set (*sample, 0.6f);
    pump();
    // Compared as a proportion, since the slider's own units need not run from 0 to 1.
    EXPECT_NEAR (controls->sampleControl.valueToProportionOfLength (controls->sampleControl.getValue()), 0.6, 1.0e-3);
    EXPECT_EQ (controls->sampleControl.getValueLabel().getText(), sample->getCurrentValueAsText());
}

TEST_F (DryWetParamControlsTest, DraggingUpThirtyFivePixelsRaisesHalfTheRangeAsOneGesture)
{
    auto& box = controls->synthControl;
    press (box, juce::Point<float> (40.0f, 12.0f));
    EXPECT_NEAR (synth->getValue(), 0.25f, 1.0e-4f) << "a press alone changes nothing";
    // The two moves cover 15 and then 20 px. Going from y = 12 to y = -23 makes 35 px, half of the
    // 70 px that span the range, so 0.25 becomes 0.75. Splitting the drag shows that the moves add
    // up to the total distance.
    drag (box, { 40.0f, -3.0f });
    drag (box, { 40.0f, -23.0f });
    release (box, juce::Point<float> (40.0f, -23.0f));

    EXPECT_NEAR (synth->getValue(), 0.75f, 1.0e-3f);
    const auto events = log->events();
    EXPECT_EQ (events.rfind ("begin", 0), 0u) << events;
    EXPECT_EQ (events.substr (events.size() - 3), "end") << events;

    drag (box, {}); // no button held: nothing
    press (box, juce::Point<float> (40.0f, 12.0f));
    // 212 px is about three times the full range, so the value has to stop at 1.
    drag (box, { 40.0f, -200.0f });
    release (box, juce::Point<float> (40.0f, -200.0f));
    EXPECT_EQ (synth->getValue(), 1.0f) << "clamped at the top";
}

TEST_F (DryWetParamControlsTest, DoubleClickRestoresTheDefault)
{
    doubleClick (controls->synthControl);
    EXPECT_NEAR (synth->getValue(), synth->getDefaultValue(), 1.0e-4f);
}

TEST_F (DryWetParamControlsTest, PopupClickShowsTheMacroMenuWithoutChangingTheValue)
{
    // The menu opens in two ways: a plain right click, and a left click with ctrl held.
    for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) })
    {
        const auto button = mods.isCtrlDown() ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys::rightButtonModifier;
        press (controls->synthControl, {}, mods, button);
        release (controls->synthControl, {}, mods);
        ASSERT_NE (controls->synthControl.getMacroMenu(), nullptr);
        // Returns true only if a menu was open, which proves that it was really shown and not
        // merely created.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        // Lets the dismissal finish before the next round opens its own menu and before the value
        // is checked.
        pump();
        EXPECT_NEAR (synth->getValue(), 0.25f, 1.0e-4f);
    }
}

TEST_F (DryWetParamControlsTest, ShiftClickEditsTheValueText)
{
    click (controls->sampleControl, {}, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (controls->sampleControl.getValueLabel().isBeingEdited());
}

TEST_F (DryWetParamControlsTest, FadedBoxesDimIconArrowsAndText)
{
    auto& box = controls->synthControl;
    EXPECT_EQ (box.getTextColour(), ThemePalette::textSecondary);
    // The parent is captured, not the controls, so the card colour lies behind the boxes.
    const auto shown = snapshot (parent, "drywet-shown");
    controls->setFadeNow (1.0f, 0);
    EXPECT_EQ (box.getTextColour(), ThemePalette::mutedB);
    const auto faded = snapshot (parent, "drywet-faded");
    EXPECT_GT (countPixelsNear (shown, ThemePalette::synthChannel, 60), 4);
    // The icon's channel colour must vanish completely when faded; the same tolerance of 60 is
    // used for both pictures, so the counts can be compared.
    EXPECT_EQ (countPixelsNear (faded, ThemePalette::synthChannel, 60), 0);
}

TEST_F (DryWetParamControlsTest, AnUnknownModuleLeavesBothBoxesDisabledAndUnbound)
{
    // With no parameter to bind to, the controls must still construct, lay out and paint without
    // one.
    DryWetParamControls none (ed(), "fx1-fx0-Nothing1");
    EXPECT_EQ (none.synthControl.getParameter(), nullptr);
    EXPECT_FALSE (none.synthControl.isEnabled());
    EXPECT_FALSE (none.sampleControl.isEnabled());
    none.setSize (168, 24);
    render (none);
}
