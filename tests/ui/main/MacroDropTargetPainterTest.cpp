/*
 * Renders the whole main window and counts highlight-coloured pixels to check that the painter
 * draws a drop target's corner marks above an open dialog. The stub control hands its own area to
 * the painter and lets the test switch its drag flag. The test sets the painter's target and
 * active state by hand and compares two corner strips after each change.
 */
#include "MainWindowFixture.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/MacroDropTargetPainter.h"
#include "ui/foundation/MacroDropTarget.h"
#include "ui/synth/SynthPanel.h"

namespace
{
// A control that leaves its corner marks to the main window's overlay.
class OverlayTarget : public juce::Component, public MacroDropTarget
{
public:
    explicit OverlayTarget (RumblixAudioProcessorEditor& ed) : MacroDropTarget (ed, "synth0-voice0-AnalogFilter1-cutoff")
    {
        useMainWindowHighlight = 1;
    }

    juce::Rectangle<int> getHighlightArea (juce::Component* relativeTo) override
    {
        return relativeTo->getLocalArea (this, getLocalBounds());
    }

    void setDragOver (bool over) { isDragOver = over; }
};

struct MacroDropTargetPainterTest : public MainWindowFixture
{
};
} // namespace

TEST_F (MacroDropTargetPainterTest, DrawsTheMarksOfTheActiveTargetInWindowCoordinatesAboveADialog)
{
    auto& w = window();
    auto& painter = w.getDropTargetPainter();
    OverlayTarget target (ed());
    w.synthPanel->addAndMakeVisible (target);
    target.setBounds (100, 200, 80, 60); // (156, 256) in the window

    // A dialog over the control does not hide the marks.
    w.actionListenerCallback ("show preset dialog");
    settle();

    const auto marks = [&]
    {
        const auto image = render (w);
        // The target covers x 156 to 235 and y 256 to 315, so the second strip starts at 236 - 10
        // = 226 and 316 - 2 = 314. A fully marked strip of 10 x 2 pixels counts 20.
        return std::make_pair (countPixelsNear (image.getClippedImage ({ 156, 256, 10, 2 }), MacroDropTarget::getHighlightColour (ed()), 10),
                               countPixelsNear (image.getClippedImage ({ 226, 314, 10, 2 }), MacroDropTarget::getHighlightColour (ed()), 10));
    };

    EXPECT_EQ (marks(), std::make_pair (0, 0));
    painter.target = &target;
    painter.active = true;
    target.setDragOver (true);
    EXPECT_EQ (marks(), std::make_pair (20, 20));

    // Inactive, or without a target: nothing.
    painter.active = false;
    EXPECT_EQ (marks(), std::make_pair (0, 0));
    painter.active = true;
    painter.target = nullptr;
    EXPECT_EQ (marks(), std::make_pair (0, 0));

    w.actionListenerCallback ("hide all dialogs");
    // The target is a local of this test, so it leaves the panel before it goes out of scope.
    w.synthPanel->removeChildComponent (&target);
    settle();
}
