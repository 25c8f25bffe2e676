/*
 * Checks that the foundation controls get what they need from a WidgetHost alone, with no editor
 * passed to them. RecordingHost answers each request by writing down help texts and handing out
 * counting badges, and the tests compare those records with what a knob or slider did. The fixture
 * builds the host on first use and owns both the host and the controls made with it, so the
 * controls are destroyed first.
 */
#include "support/GuiFixture.h"

#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/foundation/MacroBadge.h"
#include "ui/foundation/MacroDropTargetPainter.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/foundation/ParamKnob.h"
#include "ui/foundation/WidgetHost.h"

#include <memory>
#include <vector>

namespace
{
const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };
const juce::Colour hostColour { 0xff20c0a0 };

/** A badge that only counts what its control asks of it. */
struct CountingBadge : public MacroBadge
{
    using MacroBadge::MacroBadge;
    void updateLabel() override { ++labelUpdates; }
    void openConfigPopup() override { ++popupsOpened; }
    bool isConfigPopupShowing() const noexcept override { return false; }
    PopupComponentBetter* getConfigPopup() const noexcept override { return nullptr; }

    int labelUpdates = 0;
    int popupsOpened = 0;
};

/** A host with no editor and no main window behind it: the widgets must get along
    with what it answers. */
struct RecordingHost : public WidgetHost
{
    explicit RecordingHost (RumblixAudioProcessor& p) : WidgetHost (p) {}

    void showHelpTip (const juce::String& text) override { tips.add (text); }
    void showNote (const juce::String& text) override { tips.add (text); }
    // The marker text puts hides in the same ordered list as the shown texts, so one comparison
    // checks both.
    void hideHelpTip() override { tips.add ("(hidden)"); }
    juce::Component& getPopupLayer() noexcept override { return layer; }
    std::unique_ptr<MacroBadge> createMacroBadge (const juce::String& parameterID) override
    {
        auto badge = std::make_unique<CountingBadge> (parameterID);
        // Ownership leaves with the return value. This raw pointer is only for looking and dangles
        // once the badge's owner is gone.
        badges.push_back (badge.get());
        return badge;
    }
    juce::Colour getMacroHighlightColour() override { return hostColour; }
    MacroDropTargetPainter& getMacroDropTargetPainter() noexcept override { return painter; }

    juce::StringArray tips;
    std::vector<CountingBadge*> badges;
    juce::Component layer;
    MacroDropTargetPainter painter;
};

struct WidgetHostTest : public rumblix::test::GuiFixture
{
    RecordingHost& host()
    {
        if (recordingHost == nullptr)
            recordingHost = std::make_unique<RecordingHost> (processor());
        return *recordingHost;
    }

    void TearDown() override
    {
        // The assignment is held by the processor's macro manager, so it is taken back here rather
        // than left to the widgets.
        processor().getMacroManager().removeParameterFromMacro (cutoffID, "macroB");
        // Controls go before the host they were built with, and the host before the fixture shuts
        // down the processor it was built on.
        widgets.clear();
        recordingHost.reset();
        GuiFixture::TearDown();
    }

    template <typename Widget, typename... Args>
    Widget& make (Args&&... args)
    {
        auto widget = std::make_unique<Widget> (std::forward<Args> (args)...);
        // Taken before the move below empties the pointer; the widget itself stays at the same
        // address.
        auto& added = *widget;
        panel.setSize (300, 200);
        panel.addAndMakeVisible (added);
        added.setTopLeftPosition (40, 40);
        widgets.push_back (std::move (widget));
        return added;
    }

    std::unique_ptr<RecordingHost> recordingHost;
    juce::Component panel;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    const juce::DragAndDropTarget::SourceDetails macroB { juce::var ("macroB"), nullptr, {} };
};
} // namespace

TEST_F (WidgetHostTest, KnobTakesItsParameterBadgeAndHelpTipsFromTheHost)
{
    auto& knob = make<ParamKnob> (host(), cutoffID);
    knob.helpText = "Cutoff of the filter";

    EXPECT_TRUE (knob.isEnabled()) << "the parameter was found through the host's processor";
    ASSERT_EQ (host().badges.size(), 1u);
    EXPECT_EQ (&knob.getBadge(), host().badges[0]);
    EXPECT_EQ (host().badges[0]->getParameterID(), cutoffID);

    knob.mouseEnter (eventFor (knob));
    knob.mouseExit (eventFor (knob));
    EXPECT_EQ (host().tips, juce::StringArray ({ "Cutoff of the filter", "(hidden)" }));
}

TEST_F (WidgetHostTest, DroppedMacroIsAssignedThroughTheHostAndMarkedInItsColour)
{
    auto& knob = make<ParamKnob> (host(), cutoffID);

    knob.itemDragEnter (macroB);
    EXPECT_EQ (render (knob).getPixelAt (0, 0), hostColour);

    knob.itemDropped (macroB);
    EXPECT_EQ (processor().getMacroManager().getMacroForParameter (cutoffID), "macroB");
    // CountingBadge says its popup is not showing even after it was opened, so the knob drops its
    // drag marks at once and the corner pixel is transparent again.
    EXPECT_EQ (host().badges[0]->popupsOpened, 1);
    EXPECT_FALSE (knob.isDraggingOver()) << "no popup stayed open to keep the marks";
    EXPECT_EQ (render (knob).getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (WidgetHostTest, OverlayMarkedControlUsesTheHostsPainter)
{
    auto& slider = make<NumberParamSlider> (&host(), cutoffID, hostColour, 0);
    auto& painter = host().painter;

    // The mark is drawn by the host's painter, so the slider must register itself on entry and
    // clear both fields on exit. A target left behind would dangle once the slider is destroyed.
    slider.itemDragEnter (macroB);
    EXPECT_TRUE (painter.active);
    EXPECT_EQ (painter.target, &slider);

    slider.itemDragExit (macroB);
    EXPECT_FALSE (painter.active);
    EXPECT_EQ (painter.target, nullptr);
}
