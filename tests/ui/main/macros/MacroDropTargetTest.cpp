#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/macros/MacroDot.h"
#include "ui/main/macros/MacroDropTarget.h"

namespace
{
const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };

class Target : public juce::Component, public MacroDropTarget
{
public:
    Target (RumblixAudioProcessorEditor& ed, MacroDot* dot) : MacroDropTarget (ed, cutoffID)
    {
        macroDot = dot;
        setSize (60, 40);
    }

    void paint (juce::Graphics& g) override { paintDropHighlight (g, getLocalBounds(), 10); }
};

struct MacroDropTargetTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    MacroManager& macros() { return processor().getMacroManager(); }

    juce::DragAndDropTarget::SourceDetails details (const juce::String& description)
    {
        return { juce::var (description), nullptr, {} };
    }

    void TearDown() override
    {
        macros().removeParameterFromMacro (cutoffID, "macroA");
        macros().removeParameterFromMacro (cutoffID, "macroB");
        GuiFixture::TearDown();
    }
};
} // namespace

TEST_F (MacroDropTargetTest, DropOfAMacroAssignsItAndMovesTheParameterBetweenMacros)
{
    MacroDot dot (ed(), cutoffID);
    Target target (ed(), &dot);
    EXPECT_TRUE (target.isInterestedInDragSource (details ("anything")));

    target.itemDropped (details ("macroA"));
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA");

    target.itemDropped (details ("macroB"));
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroB");
    EXPECT_FALSE (macros().isMappedToMacro (cutoffID, "macroA"));
    EXPECT_FALSE (dot.isPopupShowing());

    target.itemDropped (details ("wavetable.wav"));
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroB");
}

TEST_F (MacroDropTargetTest, DropWithoutBadgeStillAssigns)
{
    Target target (ed(), nullptr);
    target.itemDropped (details ("macroA"));
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA");
}

TEST_F (MacroDropTargetTest, CornerMarksShowOnlyWhileAMacroIsOver)
{
    Target target (ed(), nullptr);
    const auto marks = [&] { return countPixelsNear (render (target), ThemePalette::accent, 30); };
    EXPECT_EQ (marks(), 0);

    target.itemDragEnter (details ("macroA"));
    EXPECT_TRUE (target.isDraggingOver());
    const auto image = snapshot (target, "MacroDropTarget_dragOver", 1.0f);
    // Eight 2 x 10 marks, overlapping in a 2 x 2 square at each corner.
    EXPECT_EQ (countPixelsNear (image, ThemePalette::accent, 30), 8 * 20 - 4 * 4);
    EXPECT_EQ (image.getPixelAt (0, 0), ThemePalette::accent);
    EXPECT_EQ (image.getPixelAt (59, 39), ThemePalette::accent);
    EXPECT_EQ (image.getPixelAt (30, 20).getAlpha(), 0);

    target.itemDragExit (details ("macroA"));
    EXPECT_EQ (marks(), 0);
}

TEST_F (MacroDropTargetTest, DropWithABadgeLeavesTheMarksUntilTheAssignmentPopupCloses)
{
    MacroDot dot (ed(), cutoffID);
    Target target (ed(), &dot);
    target.itemDragEnter (details ("macroA"));
    target.itemDropped (details ("macroA"));
    EXPECT_TRUE (target.isDraggingOver());
    ASSERT_TRUE (dot.onConfigPopupClosed != nullptr);

    dot.onConfigPopupClosed();
    EXPECT_FALSE (target.isDraggingOver());
}
