#include "../main/macros/MacroTestSupport.h"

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

    void TearDown() override
    {
        macroKnob.reset();
        cutoff.reset();
        MacroFixture::TearDown();
    }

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
        std::function<void()> make;
    } cases[] = {
        { "Macro A in the parameter's menu",
          [&] {
              ParamPopMenu menu (&ed(), cutoffID, nullptr);
              choose (menu, "Macro A");
          } },
        { "macro A dropped on the control",
          [&] { cutoff->itemDropped ({ juce::var ("macroA"), nullptr, {} }); } },
        { "the pointer onto the dimmed handle", [&] { hover (handle); } },
        { "a press on the dimmed handle",
          [&] {
              hover (handle);
              tip.setText ({}, false); // what the hover said is not the press's word
              click (handle);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        exit (holder);
        pump (30);
        tip.setText ({}, false);
        c.make();
        pump (30);
        EXPECT_EQ (tip.getText(), "Macro A is full: a macro holds at most 16 parameters");
        EXPECT_EQ (macros().getNumMappings ("macroA"), 16);
        EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroB") << "the parameter keeps its macro";
    }
}

TEST_F (MacroLimitNoteTest, AMacroWithRoomAgainOffersItsHandleWithItsUsualHelp)
{
    macros().removeParameterFromMacro (touched.front(), "macroA");
    pump (30);
    EXPECT_TRUE (macroKnob->handle.isEnabled());
    EXPECT_EQ (macroKnob->handle.helpText, DraggableMacroHandle::assignHelp);

    ParamPopMenu menu (&ed(), cutoffID, nullptr);
    choose (menu, "Macro A");
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA") << "the sixteenth goes in";
}
