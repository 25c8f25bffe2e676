/*
 * Tests the drop area inside a slider thumb that lets a dragged macro be assigned to the thumb's
 * parameter. Macro drag messages switch whether the area receives clicks, and a drop ends up in
 * the processor's macro manager, where the result is read back.
 */
#include "support/GuiFixture.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/MacroDropTarget.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ControlHandle.h"
#include "ui/foundation/ControlHandleDropTarget.h"
#include "ui/main/macros/MacroDot.h"

namespace
{
const juce::String lowID { "fx1-fx0-TubeDistortion1-low" };

struct ControlHandleDropTargetTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    MacroManager& macros() { return processor().getMacroManager(); }
    void TearDown() override
    {
        // Runs after both tests, including the one that assigns nothing, and comes before the base
        // tear-down because it still needs the processor.
        macros().removeParameterFromMacro (lowID, "macroA");
        GuiFixture::TearDown();
    }
};

TEST_F (ControlHandleDropTargetTest, SitsInTheThumbAndTakesClicksOnlyWhileAMacroIsDragged)
{
    ControlHandle thumb (ed());
    thumb.setSize (34, 34);
    thumb.setVisible (true);
    MacroDot badge (ed(), lowID);
    ControlHandleDropTarget target (thumb, lowID, &badge);

    EXPECT_EQ (target.getParentComponent(), &thumb);
    // The area covers pixels 6 to 28 on both axes of the 34 pixel thumb. The probe at (17, 17)
    // therefore lies inside it, and the one at (2, 2) still hits the thumb during a drag.
    EXPECT_EQ (target.getBounds(), juce::Rectangle<int> (6, 6, 23, 23));
    EXPECT_TRUE (target.isVisible());
    EXPECT_EQ (thumb.getComponentAt (17, 17), &thumb) << "at rest a click reaches the thumb";

    postMacroMessage (MessageId::macroDragStarted);
    EXPECT_EQ (thumb.getComponentAt (17, 17), &target);
    EXPECT_EQ (thumb.getComponentAt (2, 2), &thumb);

    postMacroMessage (MessageId::macroDragEnded);
    EXPECT_EQ (thumb.getComponentAt (17, 17), &thumb);
}

TEST_F (ControlHandleDropTargetTest, ADroppedMacroIsAssignedToTheThumbsParameterAndMarked)
{
    ControlHandle thumb (ed());
    thumb.setSize (34, 34);
    MacroDot badge (ed(), lowID);
    ControlHandleDropTarget target (thumb, lowID, &badge);

    // The drag description carries the macro's ID; this drop works without a source component.
    const juce::DragAndDropTarget::SourceDetails macroA { juce::var ("macroA"), nullptr, {} };
    // Entering comes before rendering because the highlight marks a macro held over the area.
    target.itemDragEnter (macroA);
    const auto marked = render (target);
    EXPECT_GT (countPixelsNear (marked, MacroDropTarget::getHighlightColour (ed()), 30), 20);
    target.itemDropped (macroA);
    EXPECT_EQ (macros().getMacroForParameter (lowID), "macroA");
}
} // namespace
