/*
 * Tests a popup through which one parameter's macro mapping is inverted, narrowed to a range or
 * cleared. The fixture makes a badge for the cutoff, assigns the macro if needed and opens the
 * popup from the badge; the tests then click and drag real controls and read the mapping back.
 * Mapping changes reach the popup through posted messages, so tests that change a mapping
 * elsewhere pump the message loop before they look. A callback on the badge counts closings.
 */
#include "MacroTestSupport.h"

#include "engine/parameters/MacroMapping.h"
#include "engine/processor/Message.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/ParamKnob.h"
#include "ui/main/TopBar.h"
#include "ui/main/macros/MacroConfigPopup.h"
#include "ui/main/macros/MacroDot.h"
#include "ui/foundation/MacroDropTarget.h"
#include "ui/main/macros/MacroParamKnob.h"

namespace
{
struct MacroConfigPopupTest : public rumblix::test::MacroFixture
{
    /** A badge of the cutoff in the main window at the given bounds, its popup open. */
    MacroConfigPopup& open (juce::Rectangle<int> badgeBounds = { 100, 100, 36, 36 }, const char* macro = "macroA")
    {
        // A mapping that is already there stays untouched, so a test can set it up first, as the
        // invert test does, and open the popup on it.
        if (macros().getMacroForParameter (cutoffID) != macro)
        {
            EXPECT_NE (macros().assignParameterToMacro (cutoffID, macro), nullptr);
        }
        // Replaces the badge of an earlier call, so a popup reference from that call must not be
        // used after this one.
        dot = std::make_unique<MacroDot> (ed(), cutoffID);
        dot->setTargetParent (&window());
        dot->setBounds (badgeBounds);
        dot->onConfigPopupClosed = [this] { ++closedCount; };
        dot->openConfigPopup();
        EXPECT_TRUE (dot->isConfigPopupShowing());
        return *dot->getConfigPopup();
    }

    void TearDown() override
    {
        // The badge refers to the editor, so it goes before the base fixture takes things down.
        dot.reset();
        MacroFixture::TearDown();
    }

    std::unique_ptr<MacroDot> dot;
    int closedCount = 0;
};
} // namespace

TEST_F (MacroConfigPopupTest, OpensBesideTheBadgePulledInsideTheWindow)
{
    struct Case
    {
        juce::Rectangle<int> badge;
        juce::Point<int> expected;
    };
    // The popup sits 6 right and 2 below the badge's corner: 100, 100 gives 106, 102. Near the far
    // corner 1156 + 260 would pass the window's 1176, so x becomes 916 and y 728; from -30 the
    // sums are negative and both stop at 0.
    for (const auto& c : { Case { { 100, 100, 36, 36 }, { 106, 102 } }, Case { { 0, 0, 36, 36 }, { 6, 2 } },
                           Case { { 1150, 790, 36, 36 }, { 1176 - 260, 808 - 80 } },
                           Case { { -30, -30, 36, 36 }, { 0, 0 } } })
    {
        auto& popup = open (c.badge);
        EXPECT_EQ (popup.getParentComponent(), &window());
        EXPECT_EQ (popup.getBounds(), juce::Rectangle<int> (c.expected.x, c.expected.y, 260, 80)) << c.badge.toString();
    }
}

TEST_F (MacroConfigPopupTest, OpensNothingWithoutAMapping)
{
    // A macro's own id, a parameter with nothing assigned and an id that names no parameter: none
    // of them has a mapping to edit.
    for (const auto* id : { "macroB", "synth0-voice0-AnalogFilter1-cutoff", "no-such-parameter" })
    {
        MacroDot badge (ed(), id);
        badge.setTargetParent (&window());
        badge.openConfigPopup();
        EXPECT_EQ (badge.getConfigPopup(), nullptr) << id;
    }
}

TEST_F (MacroConfigPopupTest, LaysOutTheCardExitButtonAndControls)
{
    auto& popup = open ({ 100, 100, 36, 36 }, "macroB");
    ASSERT_NE (popup.getContent(), nullptr);
    auto& content = *popup.getContent();
    // Centred in the 260 x 80 popup: 18 + 224 + 18 across and 23 + 34 + 23 down.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (18, 23, 224, 34));
    EXPECT_EQ (popup.getExitButton().getBounds(), juce::Rectangle<int> (-2, 3, 28, 28));
    EXPECT_EQ (popup.getExitButton().getButtonText(), "B");
    // From the left: slider to 138, a gap of 8, invert to 172, another 8, then clear up to the
    // content's right edge at 224.
    EXPECT_EQ (content.clearButton.getBounds(), juce::Rectangle<int> (180, 0, 44, 34));
    EXPECT_EQ (content.invertButton.getBounds(), juce::Rectangle<int> (146, 4, 26, 26));
    ASSERT_NE (content.rangeSlider, nullptr);
    EXPECT_EQ (content.rangeSlider->getBounds(), juce::Rectangle<int> (0, 0, 138, 34));

    const auto image = snapshot (popup, "MacroConfigPopup_macroB", 2.0f);
    EXPECT_GT (countPixelsNear (image, MacroDropTarget::getHighlightColour (ed()), 30), 600) << "the exit disc";
    EXPECT_GT (countPixelsNear (image, ThemePalette::windowBackground, 4), 20000) << "the card";
}

TEST_F (MacroConfigPopupTest, InvertStartsFromTheMappingAndWritesIt)
{
    auto* mapping = macros().assignParameterToMacro (cutoffID, "macroA");
    ASSERT_NE (mapping, nullptr);
    // Set before the popup exists, so the button can show it only by reading the mapping.
    macros().setMappingInverse (*mapping, true);

    auto& popup = open();
    auto& invert = popup.getContent()->invertButton;
    EXPECT_TRUE (invert.getToggleState());
    EXPECT_TRUE (mapping->inverse.load()) << "opening changes nothing";
    snapshot (popup, "MacroConfigPopup_inverted", 2.0f);

    click (invert);
    EXPECT_FALSE (mapping->inverse.load());
    click (invert);
    EXPECT_TRUE (mapping->inverse.load());
}

TEST_F (MacroConfigPopupTest, ClearRemovesTheAssignmentAndClosesAtOnce)
{
    auto& popup = open();
    click (popup.getContent()->clearButton);
    EXPECT_FALSE (macros().isMappedToMacro (cutoffID, "macroA"));
    EXPECT_FALSE (popup.isPopupShowing());
    EXPECT_EQ (popup.getParentComponent(), nullptr) << "no fade";
    EXPECT_EQ (closedCount, 1) << "the drop marks are cleared too";

    // The mapping message that follows drops the content; the badge's letter goes.
    pump (50);
    EXPECT_EQ (popup.getContent(), nullptr);
    dot->followMacroMessage (orv::Message (30), true, {});
    EXPECT_EQ (dot->labelText, "");
}

TEST_F (MacroConfigPopupTest, OutsideClicksCloseButTheTopBarMacroDialsDoNot)
{
    auto& popup = open();
    auto& knob = *window().topBar->macroKnobA;

    click (knob, knob.dialArea.getCentre().toFloat());
    EXPECT_TRUE (popup.isPopupShowing()) << "turning a macro knob leaves it open";
    // The middle of the 260 x 80 popup, so a click on the card itself.
    click (popup, juce::Point<float> (130.0f, 40.0f));
    EXPECT_TRUE (popup.isPopupShowing());
    EXPECT_EQ (closedCount, 0);

    // Well outside the popup, which covers 106 to 366 across and 102 to 182 down.
    click (window(), juce::Point<float> (700.0f, 500.0f));
    EXPECT_FALSE (popup.isPopupShowing());
    EXPECT_EQ (closedCount, 1);
}

TEST_F (MacroConfigPopupTest, ClosesWhenItsMappingGoesElsewhere)
{
    const std::vector<std::pair<const char*, std::function<void (MacroManager&)>>> changes {
        { "removed", [] (MacroManager& m) { m.removeParameterFromMacro (cutoffID, "macroA"); } },
        { "moved to B", [] (MacroManager& m) { m.assignParameterToMacro (cutoffID, "macroB"); } },
    };
    for (const auto& [name, change] : changes)
    {
        // A round must not start from a macro B mapping left by another; open() then assigns macro
        // A afresh.
        macros().removeParameterFromMacro (cutoffID, "macroB");
        closedCount = 0;
        auto& popup = open();
        change (macros());
        EXPECT_TRUE (pumpUntil ([&] { return popup.getContent() == nullptr; }, 2000)) << name;
        EXPECT_FALSE (popup.isPopupShowing()) << name;
        EXPECT_EQ (closedCount, 1) << name;
    }

    // A preset's mappings replace the live ones: the popup never writes a freed one (it
    // closes, or edits the new mapping when that took the old one's place).
    {
        closedCount = 0;
        auto& popup = open();
        macros().setState (*macros().state.createXml());
        pump (50);
        // Fetched after the reload, because a mapping pointer from before it may be dangling.
        auto* live = macros().assignParameterToMacro (cutoffID, "macroA");
        ASSERT_NE (live, nullptr);
        if (popup.getContent() != nullptr)
        {
            click (popup.getContent()->invertButton);
            EXPECT_TRUE (live->inverse.load());
        }
        else
            EXPECT_EQ (closedCount, 1);
    }

    // Other mapping changes leave it open.
    auto& popup = open();
    // Same macro, different parameter: a popup that reacted to the macro alone would close here.
    macros().assignParameterToMacro (otherParameters (1).front(), "macroA");
    pump (50);
    EXPECT_TRUE (popup.isPopupShowing());
    EXPECT_NE (popup.getContent(), nullptr);
}

TEST_F (MacroConfigPopupTest, ExitButtonLetterTurnsIntoACrossOnHover)
{
    auto& popup = open();
    auto& button = popup.getExitButton();
    const auto rest = snapshot (button, "MacroExitButton_rest", 4.0f);
    // Sets the end of the hover animation directly, so the picture does not depend on timing.
    button.hoverRamp.value = 1.0f;
    const auto hovered = snapshot (button, "MacroExitButton_hovered", 4.0f);
    // The letter and the cross are both in the window background colour, on the disc.
    const auto dark = [] (const juce::Image& image)
    { return countPixelsNear (image.getClippedImage ({ 40, 40, 32, 32 }), ThemePalette::windowBackground, 30); };
    EXPECT_GT (dark (rest), 30);
    EXPECT_GT (dark (hovered), 30);
    EXPECT_NE (dark (rest), dark (hovered));
}

TEST_F (MacroConfigPopupTest, TheRangeSliderNarrowsTheMappingAndWritesNothingOnceItIsGone)
{
    auto& popup = open();
    pump (50);
    // Looked up by macro and parameter, which reaches the live mapping without assigning again.
    auto* mapping = MacroRangeControlPopup::findMapping (ed(), "macroA", cutoffID);
    ASSERT_NE (mapping, nullptr);
    ASSERT_NE (popup.getContent(), nullptr);
    auto& slider = *popup.getContent()->rangeSlider;
    snapshot (popup, "MacroConfigPopup_fullRange", 2.0f);
    // A new assignment starts at the target's value (cutoff at its top) and ends at 1.
    const auto start = mapping->rangeStart.load();
    EXPECT_NEAR (slider.getNormalisedMin(), start, 1.0e-4);
    EXPECT_DOUBLE_EQ (slider.getNormalisedMax(), 1.0);

    // A press left of the range takes the lower thumb; dragged to the middle it widens
    // the range downwards.
    const juce::Point<float> thumb { 12.0f, 18.0f };
    press (slider, thumb);
    // 69 is the middle of the 138-wide slider; y stays put so that the move is purely sideways.
    drag (slider, juce::Point<float> (69.0f, thumb.y));
    release (slider, juce::Point<float> (69.0f, thumb.y));
    pump (50); // the slider tells its attachment asynchronously
    // The middle is far below a start near the top, so 0.2 leaves room for thumb margins without
    // fixing an exact value.
    EXPECT_LT (slider.getNormalisedMin(), start - 0.2f);
    EXPECT_LT (mapping->rangeStart.load(), start - 0.2f);
    EXPECT_FLOAT_EQ (mapping->rangeEnd.load(), 1.0f);
    snapshot (popup, "MacroConfigPopup_narrowed", 2.0f);

    // Removed elsewhere: the popup goes before its slider could write again.
    macros().removeParameterFromMacro (cutoffID, "macroA");
    EXPECT_TRUE (pumpUntil ([&] { return popup.getContent() == nullptr; }, 2000));
}
