/*
 * Checks what the user is told when a macro already holds its limit of sixteen parameters and a
 * gesture would add another. The fixture fills macro A and parks the cutoff on macro B, so
 * assigning the cutoff to A must be refused without losing its place on B. One test runs each
 * gesture with the tips setting on and off and reads the help strip; the other frees a place and
 * shows that the same menu row then works.
 */
#include "../main/macros/MacroTestSupport.h"

#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/foundation/ParamKnob.h"
#include "ui/foundation/ParamPopMenu.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/macros/MacroParamKnob.h"

#include <functional>

namespace
{
using rumblix::test::MacroFixture;

/** Macro A driving sixteen other parameters, the cutoff on macro B; a top-bar knob of
    macro A and a cutoff knob on one window. */
struct MacroLimitNoteTest : public MacroFixture
{
    // The assignments come before the knobs, so the macro knob is built for a macro that is
    // already full. A failed ASSERT here stops the test body from running, so the tests can rely
    // on exactly sixteen mappings.
    void SetUp() override
    {
        ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroB"), nullptr);
        for (const auto& id : otherParameters (16))
            ASSERT_NE (macros().assignParameterToMacro (id, "macroA"), nullptr) << id;

        macroKnob = std::make_unique<MacroParamKnob> (ed(), "macroA");
        cutoff = std::make_unique<ParamKnob> (ed(), cutoffID);
        holder.setSize (300, 80);
        holder.addAndMakeVisible (*macroKnob);
        holder.addAndMakeVisible (*cutoff);
        macroKnob->setBounds (10, 4, 120, 32);
        cutoff->setBounds (200, 4, 60, 60);
        pump (30);
    }

    // The knobs were built on the fixture's editor, so they are destroyed before the base class
    // tears down.
    void TearDown() override
    {
        macroKnob.reset();
        cutoff.reset();
        MacroFixture::TearDown();
    }

    // Runs the row's action directly, without opening a menu window. Rows with matching text but
    // no action are passed over. FAIL leaves this function alone, so the calling test goes on and
    // reports its own checks too.
    static void choose (juce::PopupMenu& menu, const juce::String& text)
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        while (it.next())
            if (it.getItem().text == text && it.getItem().action)
                return it.getItem().action();
        FAIL() << "no row " << text;
    }

    juce::Component holder;
    std::unique_ptr<MacroParamKnob> macroKnob;
    std::unique_ptr<ParamKnob> cutoff;
};
} // namespace

TEST_F (MacroLimitNoteTest, EveryGestureThatWouldMakeASeventeenthAssignmentSaysTheMacroIsFull)
{
    auto* help = window().getHelpComponent();
    ASSERT_NE (help, nullptr);
    auto& tip = help->tipText;
    auto& handle = macroKnob->handle;
    ASSERT_FALSE (handle.isEnabled()) << "a full macro's handle is dimmed";

    const struct
    {
        const char* gesture;
        // Decides the expectation below: of the eight combinations, the hover with tips off is the
        // one that must leave the strip empty and hidden.
        bool hoverTip; // a tip, which the tips setting switches off; the others are refusals
        std::function<void()> make;
    } cases[] = {
        { "Macro A in the parameter's menu", false,
          [&] {
              ParamPopMenu menu (&ed(), cutoffID, nullptr);
              choose (menu, "Macro A");
          } },
        { "macro A dropped on the control", false,
          [&] { cutoff->itemDropped ({ juce::var ("macroA"), nullptr, {} }); } },
        { "the pointer onto the dimmed handle", true, [&] { hover (handle); } },
        { "a press on the dimmed handle", false,
          [&] {
              hover (handle);
              tip.setText ({}, false); // what the hover said is not the press's word
              click (handle);
          } },
    };

    auto& settings = processor().getSettingsManager().state;
    for (const bool tipsOn : { true, false })
    {
        settings.setProperty (SettingsIDs::helpTipsEnabled, tipsOn, nullptr);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.gesture) + (tipsOn ? ", tips on" : ", tips off"));
            // Moving the pointer away first makes the next hover a fresh entry; if it stayed on
            // the handle from the previous case, no new tip might be triggered.
            exit (holder);
            pump (30);
            tip.setText ({}, false);
            tip.setVisible (false); // nothing in the strip before the gesture
            c.make();
            pump (30);
            const bool shown = tipsOn || ! c.hoverTip;
            EXPECT_EQ (tip.getText(), shown ? "Macro A is full: a macro holds at most 16 parameters" : "");
            EXPECT_EQ (tip.isVisible(), shown);
            // The count and the cutoff's owner are checked after each gesture, so a message shown
            // alongside a silent reassignment would still fail.
            EXPECT_EQ (macros().getNumMappings ("macroA"), 16);
            EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroB") << "the parameter keeps its macro";
        }
    }
    settings.setProperty (SettingsIDs::helpTipsEnabled, true, nullptr);
}

TEST_F (MacroLimitNoteTest, AMacroWithRoomAgainOffersItsHandleWithItsUsualHelp)
{
    // One removal leaves fifteen, so the cutoff can move over from macro B as the sixteenth.
    macros().removeParameterFromMacro (touched.front(), "macroA");
    pump (30);
    EXPECT_TRUE (macroKnob->handle.isEnabled());
    EXPECT_EQ (macroKnob->handle.helpText, DraggableMacroHandle::assignHelp);

    ParamPopMenu menu (&ed(), cutoffID, nullptr);
    choose (menu, "Macro A");
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA") << "the sixteenth goes in";
}
