/*
 * Drives a ParamKnob with simulated mouse, wheel and key input and reads the outcome from the
 * bound parameter, the gesture log, posted messages and rendered pixels. The fixture's make() puts
 * a fresh knob on a panel. Tests mostly set the parameter first and attach the GestureLog
 * afterwards, so that setup writes stay out of the expected events. Changes from the host side run
 * on a second thread that is joined before the message loop is pumped, since the knob catches up
 * during pumping.
 */
#include "support/AllocationCounter.h"
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageListener.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/MacroDropTarget.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamKnob.h"

#include <thread>

namespace
{
const juce::String filterID { "synth0-voice0-AnalogFilter1-" };

// Records ids 28 and 29 and drops the rest. Each is written as the id followed by its first value
// and a space, so 28 carrying B becomes "28B ".
struct MessageLog : public orv::MessageListener
{
    void handleMessage (const orv::Message& m) override
    {
        if (m.id == 28 || m.id == 29)
            text << m.id << m.values[0].toString() << " ";
    }
    juce::String text;
};

struct ParamKnobTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Dereferences the lookup result, so the suffix must belong to an existing parameter. The test
    // for an unknown parameter therefore passes its id straight to make().
    juce::RangedAudioParameter& param (const juce::String& suffix)
    {
        return *processor().getParamManager().getParameter (filterID + suffix);
    }

    // Replaces the knob of an earlier call, which leaves references from that call dangling. The
    // size is not set here: the knob arrives with its own default of 56 x 88, and tests that
    // change the style set the new size themselves.
    ParamKnob& make (const juce::String& id, juce::Point<int> at = { 40, 40 })
    {
        knob = std::make_unique<ParamKnob> (ed(), id);
        panel.setSize (240, 200);
        panel.addAndMakeVisible (*knob);
        knob->setTopLeftPosition (at);
        return *knob;
    }

    // The knob was built with the fixture's editor, so open menus and the knob go before the base
    // class tears down.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        knob.reset();
        GuiFixture::TearDown();
    }

    juce::Component panel;
    std::unique_ptr<ParamKnob> knob;
};
} // namespace

TEST_F (ParamKnobTest, SizeStylesGiveTheArcLabelAndNameGeometry)
{
    auto& k = make (filterID + "cutoff");
    EXPECT_EQ (k.getBounds().withZeroOrigin(), juce::Rectangle<int> (56, 88));
    // The thickness is a ninth of the width, and the radius is half the width less half the
    // thickness, which keeps the stroke inside the knob. For a width of 72 that gives 8 and 36 - 4
    // = 32, as checked below.
    EXPECT_FLOAT_EQ (k.getArcThickness(), 56.0f / 9.0f);
    EXPECT_FLOAT_EQ (k.getArcRadius(), 28.0f - 28.0f / 9.0f);
    // The lower parts are stacked from the bottom edge: the value label takes the last 16 rows (88
    // - 16 = 72) and the name the 12 above it (72 - 12 = 60).
    EXPECT_EQ (k.getValueLabel().getBounds(), juce::Rectangle<int> (0, 72, 56, 16));
    EXPECT_EQ (k.getNameArea(), juce::Rectangle<int> (0, 60, 56, 12));
    EXPECT_EQ (k.getShownName(), "Cutoff");

    k.setSizeStyle (2);
    k.setSize (72, 104);
    EXPECT_FLOAT_EQ (k.getArcThickness(), 8.0f);
    EXPECT_FLOAT_EQ (k.getArcRadius(), 32.0f);
    EXPECT_EQ (k.getValueLabel().getBounds(), juce::Rectangle<int> (0, 88, 72, 16));
    EXPECT_EQ (k.getNameArea(), juce::Rectangle<int> (0, 76, 72, 12));

    // The badge is centred on the knob's top-left corner in the panel.
    EXPECT_EQ (k.getBadge().getBounds(), juce::Rectangle<int> (22, 22, 36, 36));
    EXPECT_EQ (ParamKnob::sizeForStyle (0), juce::Rectangle<int> (24, 24));
    EXPECT_EQ (ParamKnob::sizeForStyle (3), juce::Rectangle<int> (104, 136));
}

TEST_F (ParamKnobTest, HorizontalAndVerticalDragAddUp112PixelsForTheWholeRange)
{
    // Right and up distances are added before dividing by 112: 28 + 28 = 56 gives 0.5, the same as
    // 56 to the right alone. A distance of 300 is held at 1.0. The style 2 row shows that a larger
    // knob does not alter the travel.
    const struct
    {
        int style;
        float right, up;
        double proportion;
    } cases[] = { { 1, 56, 0, 0.5 }, { 1, 28, 28, 0.5 }, { 1, 0, 112, 1.0 }, { 2, 56, 0, 0.5 }, { 1, 300, 0, 1.0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.right) + " " + juce::String (c.up));
        auto& res = param ("res");
        // Starting from zero makes the final value equal to the dragged proportion.
        res.setValueNotifyingHost (0.0f);
        auto& k = make (filterID + "res");
        if (c.style == 2)
        {
            k.setSizeStyle (2);
            k.setSize (72, 104);
        }
        rumblix::test::GestureLog log (&res);

        const juce::Point<float> from (20.0f, 20.0f);
        press (k, from);
        // The move is split into two steps so that the log would reveal a gesture opened for each
        // step.
        drag (k, from + juce::Point<float> (c.right * 0.5f, -c.up * 0.5f));
        drag (k, from + juce::Point<float> (c.right, -c.up));
        release (k, from + juce::Point<float> (c.right, -c.up));

        EXPECT_NEAR (res.getValue(), (float) c.proportion, 1.0e-3f);
        const auto events = log.events();
        // The number of value events is left open; what must hold is one begin at the front,
        // directly followed by a value, and an end at the back. Searching from index 1 rules out a
        // second begin.
        EXPECT_EQ (events.rfind ("begin value", 0), 0u) << events;
        EXPECT_EQ (events.substr (events.size() - 3), "end") << events;
        EXPECT_EQ (events.find ("begin", 1), std::string::npos) << events;
    }
}

TEST_F (ParamKnobTest, AltPressAndDoubleClickResetToTheDefaultWithoutDragging)
{
    auto& res = param ("res");
    auto& k = make (filterID + "res");

    // Way 0 is the alt press and way 1 the double click. The alt press is followed by a 40-pixel
    // drag, and the single logged value proves that this drag wrote nothing after the reset.
    for (int way = 0; way < 2; ++way)
    {
        res.setValueNotifyingHost (0.9f);
        rumblix::test::GestureLog log (&res);
        if (way == 0)
        {
            press (k, juce::Point<float> (20.0f, 20.0f), Mods::altModifier);
            drag (k, { 20.0f, -20.0f }, Mods::altModifier);
            release (k, juce::Point<float> (20.0f, -20.0f), Mods::altModifier);
        }
        else
        {
            doubleClick (k, juce::Point<float> (20.0f, 20.0f));
        }
        EXPECT_NEAR (res.getValue(), res.getDefaultValue(), 1.0e-6f) << way;
        EXPECT_EQ (log.values().size(), 1u) << log.events();
    }
}

TEST_F (ParamKnobTest, WheelStepAndTypedValueAreEachOneGesture)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.5f);
    auto& k = make (filterID + "res");
    rumblix::test::GestureLog log (&res);

    wheel (k, 0.1f);
    EXPECT_EQ (log.events(), "begin value end");
    EXPECT_GT (res.getValue(), 0.5f);

    // The value label has to be visible before it can be clicked, and hovering is what shows it.
    hover (k);
    ASSERT_TRUE (k.getValueLabel().isVisible());
    log.clear();
    click (k.getValueLabel());
    auto* textEditor = k.getValueLabel().getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);

    // Leaving while the text is edited keeps the value text.
    exit (k);
    EXPECT_TRUE (k.getValueLabel().isVisible());

    // The typed text is read as a percentage, so 40 becomes 0.4 of the range once return commits
    // it.
    textEditor->setText ("40", false);
    key (*textEditor, juce::KeyPress (juce::KeyPress::returnKey));
    pump (30);
    EXPECT_NE (log.events().find ("begin value end"), std::string::npos) << log.events();
    EXPECT_NEAR (res.getValue(), 0.4f, 1.0e-4f);
}

TEST_F (ParamKnobTest, RightButtonDragWritesNothingAndShowsTheMacroMenu)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.5f);
    auto& k = make (filterID + "res");
    rumblix::test::GestureLog log (&res);

    press (k, juce::Point<float> (20.0f, 20.0f), {}, Mods::rightButtonModifier);
    drag (k, { 80.0f, -40.0f }, {}, Mods::rightButtonModifier);
    release (k, juce::Point<float> (80.0f, -40.0f));

    EXPECT_EQ (log.events(), "");
    EXPECT_FLOAT_EQ (res.getValue(), 0.5f);
    // The menu opens through the message loop rather than inside the press, so the test pumps
    // until one modal component exists.
    EXPECT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 1; }, 2000));
}

TEST_F (ParamKnobTest, HostChangeOnAnotherThreadTurnsTheKnobWithoutWritingBack)
{
    auto& res = param ("res");
    auto& k = make (filterID + "res");
    rumblix::test::GestureLog log (&res);

    std::thread host ([&] { res.setValueNotifyingHost (0.2f); });
    host.join();
    // Drops the event made by the host's own change. Anything logged from here on would be the
    // knob writing the value back.
    log.clear();

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (k.getValue() - 0.2) < 1.0e-6; }, 2000));
    pump (30);
    EXPECT_EQ (k.getValueLabel().getText(), "20 %");
    EXPECT_EQ (log.events(), "");
}

TEST_F (ParamKnobTest, MissingParameterGivesADisabledKnobNamedNA)
{
    auto& k = make ("noSuchParameter");
    EXPECT_EQ (k.getParameter(), nullptr);
    EXPECT_FALSE (k.isEnabled());
    EXPECT_EQ (k.getShownName(), "N/A");
    // With a null parameter, hovering, clicking and painting must still work, and the right click
    // must open no menu.
    hover (k);
    click (k, {}, {}, Mods::rightButtonModifier);
    doubleClick (k);
    pump (30);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    render (k);
}

TEST_F (ParamKnobTest, MacroKnobPostsHoverAndIgnoresMacroMessages)
{
    MessageLog messages;
    auto& macros = processor().getMacroManager();
    macros.addListener (&messages, true);

    auto& k = make ("macroB");
    hover (k);
    pump (30);
    exit (k);
    pump (30);
    EXPECT_EQ (messages.text, "28B 29B ");
    // The log is a local object, so it has to leave the manager's listeners before the test
    // returns.
    macros.removeListener (&messages);

    postMacroMessage (32);
    EXPECT_FALSE (k.getBadge().isPopupShowing());
}

TEST_F (ParamKnobTest, BadgeShowsForItsOwnMacroOnHoverAndDragMessages)
{
    // The macro is assigned before the knob exists, so the knob has to pick up the link when it is
    // built.
    processor().getMacroManager().assignParameterToMacro (filterID + "res", "macroB");
    auto& k = make (filterID + "res");
    hover (k); // puts the panel on screen
    exit (k);
    tick (1.0);

    // Message 28 carries a macro letter and concerns this knob if it matches the assigned macro,
    // so A is ignored and B shows the badge. Message 32 is sent without a letter and shows it
    // again after hide().
    postMacroMessage (28, "A");
    EXPECT_FALSE (k.getBadge().isPopupShowing());
    postMacroMessage (28, "B");
    EXPECT_TRUE (k.getBadge().isPopupShowing());
    EXPECT_EQ (k.getBadge().labelText, "B");
    k.getBadge().hide (false, false);
    postMacroMessage (32);
    EXPECT_TRUE (k.getBadge().isPopupShowing());
}

TEST_F (ParamKnobTest, SymmetricRangeDrawsTheArcFromTheDefaultWithACentreTick)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.25f);
    auto& k = make (filterID + "res");
    // Column 28 is the middle of the 56-pixel width, and row 3 lies within the roughly 6-pixel
    // stroke, so this samples the arc at twelve o'clock. At a value of 0.25 the ordinary arc has
    // not come that far.
    const auto top = [&] { return render (k).getPixelAt (28, 3); };

    EXPECT_FALSE (top().isOpaque() && std::abs (top().getHue() - ThemePalette::accent.getHue()) < 0.02f);

    k.setSkewFactor (1.0, true);
    const auto image = snapshot (k, "ParamKnob_symmetric", 2.0f);
    // The same twelve o'clock point as above, with both coordinates doubled for the 2x image.
    const auto pixel = image.getPixelAt (56, 6);
    EXPECT_NEAR (pixel.getRed(), ThemePalette::accent.getRed(), 20);
    EXPECT_NEAR (pixel.getGreen(), ThemePalette::accent.getGreen(), 20);
}

TEST_F (ParamKnobTest, GalleryAtRestHoveredDraggedAndDisabled)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.6f);
    auto& k = make (filterID + "res", { 0, 0 });
    // Four tiles side by side, each 56 x 88 drawn at 2x. This is why add() steps by 112 pixels.
    juce::Image gallery (juce::Image::ARGB, 4 * 2 * 56, 2 * 88, true);
    juce::Graphics g (gallery);
    g.fillAll (ThemePalette::windowBackground);
    const auto add = [&] (int index) { g.drawImageAt (render (k, 2.0f), index * 112, 0); };

    add (0);
    hover (k);
    tick (0.2);
    add (1);
    press (k, juce::Point<float> (20.0f, 20.0f));
    drag (k, { 40.0f, 20.0f });
    add (2);
    release (k, juce::Point<float> (40.0f, 20.0f));
    exit (k);
    k.setEnabled (false);
    add (3);
    writeSnapshot (gallery, "ParamKnob_gallery");

    EXPECT_GT (countPixelsNear (gallery, ThemePalette::accent, 30), 200);
}

TEST_F (ParamKnobTest, HostChangeWithTwentyBoundControlsAllocatesNothingOnTheChangingThread)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.1f);
    std::vector<std::unique_ptr<juce::Component>> controls;
    for (int i = 0; i < 10; ++i)
    {
        controls.push_back (std::make_unique<ParamKnob> (ed(), filterID + "res"));
        controls.push_back (std::make_unique<ParamValueLabel> (ed(), filterID + "res"));
    }
    // Lets work queued while building the controls finish before the counted changes start.
    pump (30);

    // Starts at 1 so that the check for zero passes only if the thread really stored its count.
    std::size_t allocations = 1;
    std::thread host (
        [&]
        {
            AllocationCounter::ScopedArm arm;
            for (int i = 1; i <= 50; ++i)
                res.setValueNotifyingHost ((float) i / 100.0f);
            allocations = arm.count();
        });
    host.join();
    EXPECT_EQ (allocations, 0u);

    EXPECT_TRUE (pumpUntil ([&] { return dynamic_cast<ParamKnob&> (*controls[0]).getValueLabel().getText() == "50 %"; }, 2000));
    // Knobs sit at even indices and labels at odd ones, so 19 is the last label. The final change
    // is 50 / 100, shown as 50 %.
    EXPECT_EQ (dynamic_cast<ParamValueLabel&> (*controls[19]).getText(), "50 %");
}

TEST_F (ParamKnobTest, DraggedMacroMarksTheKnobsCornersUntilItLeaves)
{
    auto& k = make (filterID + "res");
    const juce::DragAndDropTarget::SourceDetails macro { juce::var ("macroA"), nullptr, {} };
    const auto corner = [&] { return render (k).getPixelAt (0, 0); };

    // The corners lie outside the round dial and are transparent at rest, so any colour there
    // comes from the drop highlight.
    EXPECT_EQ (corner().getAlpha(), 0);
    k.itemDragEnter (macro);
    EXPECT_EQ (corner(), MacroDropTarget::getHighlightColour (ed()));
    // The marks frame the 56 x 56 dial, not the full 88-pixel height, which puts the lower right
    // corner at (55, 55).
    EXPECT_EQ (render (k).getPixelAt (55, 55), MacroDropTarget::getHighlightColour (ed()));
    k.itemDragExit (macro);
    EXPECT_EQ (corner().getAlpha(), 0);
}
