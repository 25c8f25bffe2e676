/*
 * Drives a parameter-bound slider with simulated mouse, wheel and key input, and checks both what
 * it shows and what it writes to its parameter. The fixture holds one slider on a panel and finds
 * the parameter in the running processor. Tests of writing attach a GestureLog to that parameter
 * after setting a start value, then read the events back as text such as "begin value end".
 * Changes that travel through the message queue, such as host writes and menus, need messages
 * pumped before they can be checked.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/NumberParamSlider.h"

#include <thread>

namespace
{
// A suffix completes this prefix: "cutoff" gives "synth0-voice0-AnalogFilter1-cutoff".
const juce::String filterID { "synth0-voice0-AnalogFilter1-" };

struct NumberParamSliderTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor* ed() { return dynamic_cast<RumblixAudioProcessorEditor*> (&editor()); }
    juce::RangedAudioParameter& param (const juce::String& suffix)
    {
        // The lookup is dereferenced at once, so the suffix must name an existing parameter. The
        // missing-parameter test therefore goes through make() alone.
        return *processor().getParamManager().getParameter (filterID + suffix);
    }

    /** A slider of the given style on a panel, as a page holds it. */
    NumberParamSlider& make (const juce::String& suffix, int style, juce::Rectangle<int> bounds = { 20, 20, 60, 40 })
    {
        // The new slider is built before the old one is destroyed, and a reference from an earlier
        // make() dangles afterwards. Tests that build several finish with one before making the
        // next.
        slider = std::make_unique<NumberParamSlider> (ed(), filterID + suffix, ThemePalette::synthChannel, style);
        panel.setSize (200, 100);
        panel.addAndMakeVisible (*slider);
        slider->setBounds (bounds);
        return *slider;
    }

    // Open menus go first, then the slider, which was built with a pointer to the fixture's
    // editor. Left to the member destructors, it would outlive the base TearDown.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        slider.reset();
        GuiFixture::TearDown();
    }

    // Declared before the slider so that it is destroyed after it; the panel holds the slider as a
    // child but does not own it.
    juce::Component panel;
    std::unique_ptr<NumberParamSlider> slider;
};

/** Tests that wait for a real menu window: they run alone, after the others, since a
    loaded shared screen can hold a window back for seconds. */
struct NumberParamSliderGui : public NumberParamSliderTest
{
};
} // namespace

TEST_F (NumberParamSliderTest, BindsToItsParameterAndNamesIt)
{
    auto& s = make ("cutoff", 1);
    EXPECT_EQ (s.getDisplayName(), "Cutoff");
    EXPECT_EQ (s.getParameter(), &param ("cutoff"));
    // The slider works in the parameter's real range, not in 0 to 1.
    EXPECT_NEAR (s.getMinimum(), 6.0, 1.0e-6);
    EXPECT_NEAR (s.getMaximum(), 20000.0, 1.0e-3);
    EXPECT_TRUE (s.isEnabled());
    EXPECT_EQ (s.getValueLabel().getText(), param ("cutoff").getText (param ("cutoff").getValue(), 0));
}

TEST_F (NumberParamSliderTest, MissingParameterGivesADisabledEmptySliderThatWritesNothing)
{
    auto& s = make ("noSuchThing", 1);
    EXPECT_EQ (s.getParameter(), nullptr);
    EXPECT_FALSE (s.isEnabled());
    EXPECT_EQ (s.getDisplayName(), "N/A");

    render (panel);
    // On a bound slider these actions would ask for the macro menu and reset the value; without a
    // parameter they must do nothing.
    press (s, {}, Mods::rightButtonModifier, Mods::rightButtonModifier);
    release (s);
    doubleClick (s);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (NumberParamSliderTest, VerticalDragSweepsTheRangeOverTheStylesExtentAsOneGesture)
{
    const struct
    {
        int style;
        float up;
        // The full range takes 120 px in style 0 and 150 px in style 1: 60 / 120 and 75 / 150 give
        // 0.5, 30 / 120 gives 0.25. The 200 and 400 px drags overshoot and must stop at 1.
        double proportion;
    } cases[] = { { 0, 60.0f, 0.5 }, { 1, 75.0f, 0.5 }, { 0, 30.0f, 0.25 }, { 0, 200.0f, 1.0 }, { 1, 400.0f, 1.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.style) + " " + juce::String (c.up));
        auto& cutoff = param ("cutoff");
        // Starting at zero makes the final proportion equal the distance dragged. The log is
        // attached later, so this write is not in it.
        cutoff.setValueNotifyingHost (0.0f);
        auto& s = make ("cutoff", c.style, { 20, 10, 60, 40 });
        rumblix::test::GestureLog log (&cutoff);

        press (s, juce::Point<float> (30.0f, 20.0f));
        // Two steps, half way and then the whole way, so that several values can fall inside one
        // gesture.
        drag (s, { 30.0f, 20.0f - c.up * 0.5f });
        drag (s, { 30.0f, 20.0f - c.up });
        release (s, juce::Point<float> (30.0f, 20.0f - c.up));

        // Compared as a proportion because the range may be skewed: half the travel need not be
        // half the maximum.
        EXPECT_NEAR (s.valueToProportionOfLength (s.getValue()), c.proportion, 1.0e-3);
        EXPECT_NEAR (cutoff.getValue(), (float) c.proportion, 1.0e-3f);
        const auto events = log.events();
        // rfind from position 0 can only match at the start, so this is a "starts with" test.
        EXPECT_EQ (events.rfind ("begin value", 0), 0u) << events;
        EXPECT_EQ (events.substr (events.size() - 3), "end") << events;
        // Searching from index 1 skips the opening "begin"; another one would mean the drag was
        // split into two gestures.
        EXPECT_EQ (events.find ("begin", 1), std::string::npos) << events;
    }
}

TEST_F (NumberParamSliderTest, DoubleClickAndAltPressResetToTheDefault)
{
    auto& res = param ("res");
    auto& s = make ("res", 0);

    for (int way = 0; way < 2; ++way)
    {
        res.setValueNotifyingHost (0.9f);
        rumblix::test::GestureLog log (&res);
        if (way == 0)
            doubleClick (s);
        else
            click (s, {}, Mods::altModifier);

        EXPECT_NEAR (res.getValue(), res.getDefaultValue(), 1.0e-6f) << way;
        EXPECT_EQ (log.values().size(), 1u) << log.events();
        // A substring search tolerates extra begin and end pairs from the clicks, while the count
        // above still allows just one written value.
        EXPECT_NE (log.events().find ("begin value end"), std::string::npos) << log.events();
    }
}

TEST_F (NumberParamSliderTest, WheelStepIsOneCompleteGesture)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.5f);
    auto& s = make ("res", 0);
    rumblix::test::GestureLog log (&res);

    wheel (s, 0.1f);
    // No button release follows a wheel step, so the slider has to close the gesture itself.
    EXPECT_EQ (log.events(), "begin value end");
    EXPECT_GT (res.getValue(), 0.5f);
}

TEST_F (NumberParamSliderGui, RightButtonDragWritesNothingAndShowsTheMacroMenu)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.5f);
    auto& s = make ("res", 0);
    rumblix::test::GestureLog log (&res);

    press (s, {}, Mods::rightButtonModifier, Mods::rightButtonModifier);
    drag (s, { 30.0f, -40.0f }, Mods::rightButtonModifier, Mods::rightButtonModifier);
    release (s, juce::Point<float> (30.0f, -40.0f));

    EXPECT_EQ (log.events(), "");
    EXPECT_FLOAT_EQ (res.getValue(), 0.5f);
    // The menu window appears asynchronously, hence the wait of up to ten seconds.
    EXPECT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }, 10000));
}

TEST_F (NumberParamSliderTest, ShiftClickOpensTheValueEditorAndTypedValueIsOneGesture)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.5f);
    auto& s = make ("res", 1);
    rumblix::test::GestureLog log (&res);

    click (s, {}, Mods::shiftModifier);
    EXPECT_FLOAT_EQ (res.getValue(), 0.5f);
    EXPECT_FALSE (s.isShowingValueText());
    auto* textEditor = s.getValueLabel().getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);

    // Whatever the click logged is dropped, so that only the typed value is judged.
    log.clear();
    // Typed in displayed units: "20" means 20 % and ends up as 0.2 in the parameter.
    textEditor->setText ("20", false);
    EXPECT_TRUE (key (*textEditor, juce::KeyPress (juce::KeyPress::returnKey)));
    pump (30); // the editor reports return through its message queue
    EXPECT_EQ (log.events(), "begin value end");
    EXPECT_NEAR (res.getValue(), 0.2f, 1.0e-4f);
    EXPECT_TRUE (s.isShowingValueText());
    EXPECT_FALSE (s.getValueLabel().isVisible());
}

TEST_F (NumberParamSliderTest, HostChangeOnAnotherThreadMovesTheSliderWithoutWritingBack)
{
    auto& res = param ("res");
    auto& s = make ("res", 0);
    rumblix::test::GestureLog log (&res);

    std::thread host ([&] { res.setValueNotifyingHost (0.75f); });
    // Joining first guarantees that the host's write is over before the log is cleared; any event
    // after that could only be the slider writing back.
    host.join();
    log.clear();

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (s.getValue() - 0.75) < 1.0e-6; }, 2000));
    // A little more pumping gives a late write-back the chance to show up in the log.
    pump (30);
    EXPECT_EQ (s.getValueLabel().getText(), "75 %");
    EXPECT_EQ (log.events(), "");
}

TEST_F (NumberParamSliderTest, ArrowsSitBesideTheNameOrTheValueLine)
{
    const auto nameWidth = [] (const juce::String& text)
    { return (int) std::ceil (orv::LookAndFeel::getFont (orv::LookAndFeel::body).getStringWidthFloat (text)); };

    auto& s1 = make ("cutoff", 1, { 0, 0, 80, 40 });
    EXPECT_EQ (s1.getArrowArea(), juce::Rectangle<int> (nameWidth ("Cutoff") + 6, 1, 6, 12));
    EXPECT_EQ (s1.getBadge().getBounds().getCentre(),
               s1.getArrowArea().getCentre().translated (2, 0) - juce::Point<int> (0, 0));

    auto& s0 = make ("res", 0, { 10, 10, 80, 40 });
    // Style 0 puts the arrows on the value line: y = 25 plus a height of 15 ends at 40, the
    // slider's bottom edge.
    EXPECT_EQ (s0.getArrowArea(), juce::Rectangle<int> (nameWidth ("100 %") + 6, 25, 6, 15));
    // The badge lives on the panel while the arrow area is local to the slider. With the slider at
    // (10, 10), the shift of (2, 0) used for style 1 becomes (12, 10).
    EXPECT_EQ (s0.getBadge().getBounds().getCentre(), s0.getArrowArea().getCentre().translated (12, 10));

    // Too narrow for the name: the arrows collapse at the right edge.
    auto& narrow = make ("cutoff", 1, { 0, 0, 20, 40 });
    EXPECT_EQ (narrow.getArrowArea().getX(), 20);
    EXPECT_EQ (narrow.getArrowArea().getWidth(), 0);
}

TEST_F (NumberParamSliderTest, BadgeFollowsMacroHoverAndDragMessages)
{
    processor().getMacroManager().assignParameterToMacro (filterID + "cutoff", "macroA");
    auto& s = make ("cutoff", 1);
    hover (s);
    exit (s);
    tick (1.0);
    auto& badge = s.getBadge();

    // The parameter belongs to macroA, so a message carrying "B" must leave the badge down and one
    // carrying "A" must raise it.
    postMacroMessage (28, "B");
    EXPECT_FALSE (badge.isPopupShowing());
    postMacroMessage (28, "A");
    EXPECT_TRUE (badge.isPopupShowing());
    EXPECT_EQ (badge.getParentComponent(), &panel);
    // Hidden by hand, so that the next check cannot pass on the badge that is already up.
    badge.hide (false, false);

    postMacroMessage (32);
    EXPECT_TRUE (badge.isPopupShowing());
    // The badge is still up here, so the last check shows that it is taken down and not merely
    // left unraised.
    processor().getMacroManager().removeParameterFromMacro (filterID + "cutoff", "macroA");
    postMacroMessage (32);
    EXPECT_FALSE (badge.isPopupShowing());
}

TEST_F (NumberParamSliderTest, ValueTextDrawsNumberLargeAndUnitSmallInTheAccent)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (1.0f);
    auto& s1 = make ("res", 1, { 10, 10, 80, 44 });
    const auto large = snapshot (s1, "NumberParamSlider_style1_100pct", 2.0f);
    const auto accentPixels = countPixelsNear (large, ThemePalette::synthChannel, 60);

    s1.setSuffixOverride ("st");
    const auto withSuffix = render (s1, 2.0f);
    EXPECT_NE (countPixelsNear (withSuffix, ThemePalette::synthChannel, 60), accentPixels);

    // This replaces s1, so everything needed from it has been rendered by now.
    auto& s0 = make ("res", 0, { 10, 10, 80, 36 });
    const auto small = snapshot (s0, "NumberParamSlider_style0_100pct", 2.0f);
    // Both images use scale 2, so more accent pixels in style 1 mean larger value text.
    EXPECT_GT (accentPixels, countPixelsNear (small, ThemePalette::synthChannel, 60));
    EXPECT_GT (countPixelsNear (small, ThemePalette::synthChannel, 60), 50);
    EXPECT_GT (countPixelsNear (small, ThemePalette::textSecondary, 40), 20); // name and arrows
}

TEST_F (NumberParamSliderTest, LeavingWhileTypingKeepsTheBadgeLeavingOtherwiseFadesItOut)
{
    processor().getMacroManager().assignParameterToMacro (filterID + "res", "macroB");
    auto& s = make ("res", 1);

    hover (s);
    EXPECT_TRUE (s.getBadge().isPopupShowing());
    EXPECT_EQ (s.getBadge().labelText, "B");
    click (s, juce::Point<float> (10.0f, 34.0f), Mods::shiftModifier); // clear of the badge
    ASSERT_NE (s.getValueLabel().getCurrentTextEditor(), nullptr);
    exit (s);
    // Gives a fade started by leaving time to take effect; the open editor must prevent it.
    pump (400);
    EXPECT_TRUE (s.getBadge().isPopupShowing());

    // Passing true discards the typed text. The slider is then entered again so that the next exit
    // is a fresh one.
    s.getValueLabel().hideEditor (true);
    hover (s);
    exit (s);
    EXPECT_TRUE (pumpUntil ([&] { return ! s.getBadge().isPopupShowing(); }, 2000));
}
