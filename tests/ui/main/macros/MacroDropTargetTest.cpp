/*
 * Tests what happens when a macro is dragged over a control and dropped on it. The drag
 * description decides: an accepted one assigns the macro to the target's parameter and opens the
 * popup of the target's badge, if it has one, and the corner marks stay until that popup closes; a
 * refused one clears the marks at once. The last test sends mouse events through the main window
 * with real controls, while the others call the drag callbacks directly on a bare target. Marks
 * are checked by counting pixels of the highlight colour.
 */
#include "MacroTestSupport.h"

#include "engine/processor/MacroManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/foundation/ParamKnob.h"
#include "ui/foundation/MacroDropTargetPainter.h"
#include "ui/main/macros/MacroConfigPopup.h"
#include "ui/main/macros/MacroDot.h"
#include "ui/foundation/MacroDropTarget.h"

namespace
{
using rumblix::test::MacroFixture;

// A plain 60 x 40 control with as little as the mixin needs: a badge that may be null, a highlight
// area and, unless the overlay draws the marks, its own painting.
class Target : public juce::Component, public MacroDropTarget
{
public:
    Target (RumblixAudioProcessorEditor& ed, MacroDot* dot, const juce::String& id = MacroFixture::cutoffID,
            bool overlay = false)
        : MacroDropTarget (ed, id)
    {
        macroDot = dot;
        // 1 leaves the marks to the main window's overlay, 0 to paint() below.
        useMainWindowHighlight = overlay ? 1 : 0;
        setSize (60, 40);
    }

    juce::Rectangle<int> getHighlightArea (juce::Component* relativeTo) override
    {
        return relativeTo->getLocalArea (this, getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        if (useMainWindowHighlight != 1)
            paintDropHighlight (g, getLocalBounds(), 10);
    }
};

struct MacroDropTargetTest : public MacroFixture
{
    // Just the description is filled in; the source component is null and the position is the
    // default.
    juce::DragAndDropTarget::SourceDetails details (const juce::String& description)
    {
        return { juce::var (description), nullptr, {} };
    }

    juce::Colour marks() { return MacroDropTarget::getHighlightColour (ed()); }
};
} // namespace

TEST_F (MacroDropTargetTest, DropOfAMacroAssignsItAndMovesTheParameterBetweenMacros)
{
    // Declared before the target, which keeps a pointer to it, so that the target is destroyed
    // first.
    MacroDot dot (ed(), cutoffID);
    dot.setTargetParent (&window());
    Target target (ed(), &dot);
    // Interest is not filtered by description; the drop itself decides.
    EXPECT_TRUE (target.isInterestedInDragSource (details ("anything")));

    target.itemDropped (details ("macroA"));
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA");
    ASSERT_TRUE (dot.isConfigPopupShowing());
    EXPECT_EQ (dot.getConfigPopup()->getExitButton().getButtonText(), "A");
    EXPECT_FALSE (dot.isPopupShowing()) << "the badge itself hides again";

    target.itemDropped (details ("macroB"));
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroB");
    EXPECT_FALSE (macros().isMappedToMacro (cutoffID, "macroA"));
    EXPECT_EQ (dot.getConfigPopup()->getExitButton().getButtonText(), "B");

    // Dropping the macro that already drives it opens the existing mapping again.
    target.itemDropped (details ("macroB"));
    EXPECT_EQ (macros().getNumMappings ("macroB"), 1);
    EXPECT_TRUE (dot.isConfigPopupShowing());
}

TEST_F (MacroDropTargetTest, OnlyTheTwoMacroDescriptionsAssignAndRefusedDropsClearTheMarks)
{
    MacroDot dot (ed(), cutoffID);
    dot.setTargetParent (&window());
    Target target (ed(), &dot);

    // Near misses on purpose: a file name, a prefix, an unknown letter, a longer id, wrong case
    // and the empty text. A loose or case-blind comparison would let one of them assign.
    for (const auto* text : { "wavetable.wav", "macro", "macroC", "macroAB", "MACROA", "" })
    {
        target.itemDragEnter (details (text));
        EXPECT_TRUE (target.isDraggingOver()) << text;
        target.itemDropped (details (text));
        EXPECT_EQ (macros().getMacroForParameter (cutoffID), "") << text;
        EXPECT_FALSE (target.isDraggingOver()) << text;
        EXPECT_FALSE (dot.isConfigPopupShowing()) << text;
    }
}

TEST_F (MacroDropTargetTest, AFullMacroRefusesAndTheParameterKeepsItsMacro)
{
    ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroB"), nullptr);
    // 16 mappings fill a macro, so the drop asks for a seventeenth.
    const auto others = otherParameters (16);
    ASSERT_EQ (others.size(), 16u);
    for (const auto& id : others)
        ASSERT_NE (macros().assignParameterToMacro (id, "macroA"), nullptr) << id;

    MacroDot dot (ed(), cutoffID);
    dot.setTargetParent (&window());
    Target target (ed(), &dot);
    target.itemDragEnter (details ("macroA"));
    target.itemDropped (details ("macroA"));

    EXPECT_EQ (macros().getNumMappings ("macroA"), 16);
    // The refusal has to come before the old mapping is taken away, or the cutoff would end up
    // with no macro.
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroB");
    EXPECT_FALSE (dot.isConfigPopupShowing());
    EXPECT_FALSE (target.isDraggingOver());
}

TEST_F (MacroDropTargetTest, DropsWithoutBadgeOrOnAMissingParameterOpenNothingAndClearTheMarks)
{
    Target noBadge (ed(), nullptr);
    noBadge.itemDragEnter (details ("macroA"));
    noBadge.itemDropped (details ("macroA"));
    // Without a badge the assignment still happens, but there is no popup whose closing would
    // clear the marks, so the drop clears them itself.
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA");
    EXPECT_FALSE (noBadge.isDraggingOver());

    MacroDot dot (ed(), "no-such-parameter");
    Target missing (ed(), &dot, "no-such-parameter");
    missing.itemDragEnter (details ("macroB"));
    missing.itemDropped (details ("macroB"));
    EXPECT_EQ (macros().getNumMappings ("macroB"), 0);
    EXPECT_FALSE (dot.isConfigPopupShowing());
    EXPECT_FALSE (missing.isDraggingOver());
}

TEST_F (MacroDropTargetTest, CornerMarksShowOnlyWhileAMacroIsOver)
{
    Target target (ed(), nullptr);
    // Renders anew on each call, so it reads the state of that moment.
    const auto count = [&] { return countPixelsNear (render (target), marks(), 30); };
    EXPECT_EQ (count(), 0);

    target.itemDragEnter (details ("macroA"));
    EXPECT_TRUE (target.isDraggingOver());
    const auto image = snapshot (target, "MacroDropTarget_dragOver", 1.0f);
    // Eight 2 x 10 marks, overlapping in a 2 x 2 square at each corner.
    EXPECT_EQ (countPixelsNear (image, marks(), 30), 8 * 20 - 4 * 4);
    EXPECT_EQ (image.getPixelAt (0, 0), marks());
    EXPECT_EQ (image.getPixelAt (59, 39), marks());
    EXPECT_EQ (image.getPixelAt (30, 20).getAlpha(), 0);

    target.itemDragExit (details ("macroA"));
    EXPECT_EQ (count(), 0);
}

TEST_F (MacroDropTargetTest, OverlayModeMarksTheControlOnTheMainWindowsOverlay)
{
    auto& painter = window().getDropTargetPainter();
    Target target (ed(), nullptr, cutoffID, true);
    window().addAndMakeVisible (target);
    target.setTopLeftPosition (300, 200);

    target.itemDragEnter (details ("macroA"));
    EXPECT_EQ (painter.target, &target);
    EXPECT_TRUE (painter.active);
    EXPECT_EQ (countPixelsNear (render (target), marks(), 30), 0) << "the control paints nothing itself";
    // The overlay is cut to the target's place in the window, 60 x 40 at 300, 200, so the count is
    // the same as for a control that paints itself.
    const auto overlay = render (painter).getClippedImage ({ 300, 200, 60, 40 });
    writeSnapshot (overlay, "MacroDropTarget_overlayMarks");
    EXPECT_EQ (countPixelsNear (overlay, marks(), 30), 8 * 20 - 4 * 4);

    target.itemDragExit (details ("macroA"));
    EXPECT_EQ (painter.target, nullptr);
    EXPECT_FALSE (painter.active);
    EXPECT_EQ (countPixelsNear (render (painter), marks(), 30), 0);

    // A target that goes while marked leaves the overlay clean.
    {
        Target shortLived (ed(), nullptr, cutoffID, true);
        window().addAndMakeVisible (shortLived);
        shortLived.itemDragEnter (details ("macroB"));
        EXPECT_EQ (painter.target, &shortLived);
    }
    // The pointer is cleared as the target dies; otherwise the overlay would paint from a dangling
    // one.
    EXPECT_EQ (painter.target, nullptr);
}

TEST_F (MacroDropTargetTest, DropWithABadgeKeepsTheMarksUntilTheAssignmentPopupCloses)
{
    MacroDot dot (ed(), cutoffID);
    dot.setTargetParent (&window());
    Target target (ed(), &dot);
    target.itemDragEnter (details ("macroA"));
    target.itemDropped (details ("macroA"));
    EXPECT_TRUE (target.isDraggingOver());
    ASSERT_TRUE (dot.isConfigPopupShowing());

    // Closing the popup, not the drop, is what ends the marks here.
    click (dot.getConfigPopup()->getExitButton());
    EXPECT_FALSE (dot.isConfigPopupShowing());
    EXPECT_FALSE (target.isDraggingOver());
    EXPECT_TRUE (macros().isMappedToMacro (cutoffID, "macroA")) << "closing keeps the assignment";
}

namespace
{
// Starts a macro drag on the main window, as the top bar's handles do.
class DragSource : public juce::Component
{
public:
    explicit DragSource (MainWindow& w) : window (w) { setSize (24, 32); }
    void mouseDrag (const juce::MouseEvent&) override
    {
        // Mouse drags keep coming while the button is down, so the drag is started just once.
        if (! window.isDragAndDropActive())
            window.startDragging ("macroA", this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 8, 8, true)));
    }
    MainWindow& window;
};
} // namespace

TEST_F (MacroDropTargetTest, AMacroDraggedOntoRealControlsMarksThemAndAssignsOnRelease)
{
    auto& w = window();
    DragSource source (w);
    ParamKnob knob (ed(), cutoffID);
    const auto otherID = otherParameters (1).front();
    NumberParamSlider slider (&ed(), otherID, ThemePalette::accent, 0);
    for (auto* c : std::initializer_list<juce::Component*> { &source, &knob, &slider })
        w.addAndMakeVisible (c);
    source.setTopLeftPosition (40, 700);
    knob.setTopLeftPosition (400, 300);
    slider.setBounds (600, 300, 120, 28);
    knob.resized(); // places its badge at its new position, as hovering does

    // The mouse events go to the source throughout, so positions over other controls have to be
    // given in its coordinates.
    const auto centreIn = [&] (juce::Component& c)
    { return source.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat(); };

    press (source);
    // From the centre at 12 to 22 the pointer is still inside the 24-wide source: the movement
    // alone starts the drag.
    drag (source, centreIn (source) + juce::Point<float> (10.0f, 0.0f));
    ASSERT_TRUE (w.isDragAndDropActive());

    drag (source, centreIn (slider));
    EXPECT_TRUE (slider.isDraggingOver());
    EXPECT_EQ (w.getDropTargetPainter().target, &slider);
    const auto overSlider = snapshot (w, "MacroDrag_overNumberSlider");
    EXPECT_GT (countPixelsNear (overSlider.getClippedImage (slider.getBounds().expanded (4)), marks(), 30), 40);

    // Going straight from one control to the next has to clear the first one's marks.
    drag (source, centreIn (knob));
    EXPECT_FALSE (slider.isDraggingOver());
    EXPECT_TRUE (knob.isDraggingOver());
    const auto overKnob = snapshot (w, "MacroDrag_overKnob");
    EXPECT_GT (countPixelsNear (overKnob.getClippedImage (knob.getBounds()), marks(), 30), 40);

    release (source, centreIn (knob));
    EXPECT_TRUE (pumpUntil ([&] { return ! w.isDragAndDropActive(); }));
    EXPECT_EQ (macros().getMacroForParameter (cutoffID), "macroA");
    // Being passed over assigns nothing; only the control under the release gets the macro.
    EXPECT_EQ (macros().getMacroForParameter (otherID), "");
    ASSERT_TRUE (knob.getBadge().isConfigPopupShowing());
    EXPECT_EQ (knob.getBadge().labelText, "A");
    const auto badge = knob.getBadge().getBounds();
    EXPECT_EQ (knob.getBadge().getConfigPopup()->getPosition(), badge.getPosition() + juce::Point<int> (6, 2));
    EXPECT_TRUE (knob.isDraggingOver()) << "marked while its popup is open";
    snapshot (w, "MacroDrag_droppedOnKnob");
}
