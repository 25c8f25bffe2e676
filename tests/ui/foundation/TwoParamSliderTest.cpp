/*
 * Exercises a slider that edits a low and a high parameter together, through simulated mouse input
 * and macro messages. The fixture sets both parameters to known values, builds the slider inside a
 * plain parent component and then attaches a gesture log to each parameter, so a test can see
 * exactly which begin, value and end events its input caused. The tests cover layout, the swap
 * between names and values on hover, dragging, the context menu, macro badges and drop zones, and
 * a parameter ID that does not exist.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/ParamPopMenu.h"
#include "ui/foundation/TwoParamSlider.h"
#include "ui/main/macros/MacroDot.h"

namespace
{
const juce::String lowID { "fx1-fx0-TubeDistortion1-low" };
const juce::String highID { "fx1-fx0-TubeDistortion1-high" };

struct TwoParamSliderTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        low = processor().getParamManager().getParameter (lowID);
        high = processor().getParamManager().getParameter (highID);
        ASSERT_NE (low, nullptr);
        ASSERT_NE (high, nullptr);
        // Both values are written before the slider and the logs exist, so the slider starts from
        // them and the logs start empty.
        set (*low, 0.2f);
        set (*high, 0.7f);
        parent.setSize (400, 120);
        slider = std::make_unique<TwoParamSlider> (ed(), lowID, highID);
        slider->setBounds (50, 30, 300, 60);
        slider->getLowNameLabel().setText ("Low", juce::dontSendNotification);
        slider->getHighNameLabel().setText ("High", juce::dontSendNotification);
        slider->getLowNameLabel().setVisible (true);
        slider->getHighNameLabel().setVisible (true);
        // The slider needs a parent because its badges are placed in the parent's coordinates, not
        // in its own.
        parent.addAndMakeVisible (*slider);
        lowLog = std::make_unique<rumblix::test::GestureLog> (low);
        highLog = std::make_unique<rumblix::test::GestureLog> (high);
    }
    void TearDown() override
    {
        // The logs and the slider go first, while the editor and the parameters they were given
        // are still there; the base teardown comes last.
        lowLog.reset();
        highLog.reset();
        slider.reset();
        juce::PopupMenu::dismissAllActiveMenus();
        // The teardown also runs after a failed assertion in the setup, and low is still null if
        // the first lookup failed.
        if (low != nullptr)
        {
            set (*low, low->getDefaultValue());
            set (*high, high->getDefaultValue());
            // Undoes the assignment made by the macro test, so it does not outlast that test.
            processor().getMacroManager().removeParameterFromMacro (lowID, "macroA");
        }
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Writes a normalised 0 to 1 value inside a begin and end pair, as JUCE expects of a change
    // the host is told about.
    static void set (juce::RangedAudioParameter& p, float v)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (v);
        p.endChangeGesture();
    }
    // Gives the point, in the slider's own coordinates, where a thumb with this value sits; y = 37
    // is the vertical centre of the track in a slider 60 high.
    juce::Point<float> at (double value) const { return { slider->valueToX (value), 37.0f }; }
    juce::RangedAudioParameter* low = nullptr;
    juce::RangedAudioParameter* high = nullptr;
    juce::Component parent;
    std::unique_ptr<TwoParamSlider> slider;
    std::unique_ptr<rumblix::test::GestureLog> lowLog, highLog;
};

TEST_F (TwoParamSliderTest, LaysOutTheLabelRowAboveTheTrackAndTheBadgesOnItsEnds)
{
    ASSERT_TRUE (slider->isBound());
    // Value texts are 50 wide and inset by 6, so the right one starts at 300 - 6 - 50 = 244. The
    // names share the same row, split at the middle: 6 to 150 and 150 to 294. They overlap the
    // values, so the two pairs take turns being visible.
    EXPECT_EQ (slider->getLowValueLabel().getBounds(), juce::Rectangle<int> (6, 5, 50, 18));
    EXPECT_EQ (slider->getHighValueLabel().getBounds(), juce::Rectangle<int> (244, 5, 50, 18));
    EXPECT_EQ (slider->getLowNameLabel().getBounds(), juce::Rectangle<int> (6, 5, 144, 18));
    EXPECT_EQ (slider->getHighNameLabel().getBounds(), juce::Rectangle<int> (150, 5, 144, 18));
    // Badges 36 x 36 centred on the slider rectangle's ends, 8 above its centre, in the parent.
    EXPECT_EQ (slider->getLowBadge().getBounds(), juce::Rectangle<int> (45, 34, 36, 36));
    // The slider sits at x = 50 and its track rectangle runs from 13 to 287 inside it, so the
    // right end is at 337 and the badge starts at 337 - 18 = 319. Vertically, 30 + 30 - 8 - 18 =
    // 34.
    EXPECT_EQ (slider->getHighBadge().getBounds(), juce::Rectangle<int> (319, 34, 36, 36));
    EXPECT_EQ (slider->getLowBadge().getTargetParent(), &parent);
}

TEST_F (TwoParamSliderTest, HoverSwapsTheNamesForTheValuesAndLeavingSwapsBack)
{
    EXPECT_FALSE (slider->getLowValueLabel().isVisible());
    hover (*slider, juce::Point<float> (150, 50));
    EXPECT_TRUE (slider->getLowValueLabel().isVisible());
    EXPECT_TRUE (slider->getHighValueLabel().isVisible());
    EXPECT_FALSE (slider->getLowNameLabel().isVisible());
    exit (*slider);
    EXPECT_FALSE (slider->getLowValueLabel().isVisible());
    // The values disappear at once, but the names may return later, so the message loop runs until
    // they do or the time is up.
    EXPECT_TRUE (pumpUntil ([this] { return slider->getLowNameLabel().isVisible(); }, 1000));
}

TEST_F (TwoParamSliderTest, LeavingWhileAValueTextIsEditedKeepsTheValueTexts)
{
    hover (*slider, juce::Point<float> (150, 50));
    // The editor has to be open before the pointer leaves, since the exit is what would normally
    // hide the value texts.
    slider->getLowValueLabel().showEditor();
    ASSERT_TRUE (slider->getLowValueLabel().isBeingEdited());
    exit (*slider);
    EXPECT_TRUE (slider->getLowValueLabel().isVisible());
    EXPECT_TRUE (slider->getHighValueLabel().isVisible());
    // Passing true discards the typed text, so closing the editor does not set a value.
    slider->getLowValueLabel().hideEditor (true);
}

TEST_F (TwoParamSliderTest, DraggingAThumbIsOneGestureOnBothParameters)
{
    // Read once before the press, because the thumb's value changes during the drag and a later
    // reading would shift the target.
    const auto start = at (slider->getMinValue());
    press (*slider, start);
    drag (*slider, start + juce::Point<float> (25, 0));
    pump();
    release (*slider, start + juce::Point<float> (25, 0));
    const juce::String lowEvents (lowLog->events());
    // The number of value events is left open; what counts is that they lie between the opening
    // begin and the closing end.
    EXPECT_TRUE (lowEvents.startsWith ("begin value") && lowEvents.endsWith ("end")) << lowEvents;
    // The high parameter gets a gesture although it does not move, since dragging one thumb can
    // push the other.
    EXPECT_EQ (highLog->events(), "begin end");
}

TEST_F (TwoParamSliderTest, APopupMenuClickOnAThumbShowsThatParametersMenuAndWritesNothing)
{
    const float before = low->getValue();
    const auto thumb = at (slider->getMinValue());
    press (*slider, thumb, {}, Mods::rightButtonModifier);
    // A drag with the right button held must not be taken for a thumb drag, so the press is
    // followed by a movement of 30 pixels.
    drag (*slider, thumb + juce::Point<float> (30, 0), {}, Mods::rightButtonModifier);
    release (*slider, thumb + juce::Point<float> (30, 0));
    ASSERT_NE (slider->getParamMenu(), nullptr);
    juce::StringArray rows;
    for (juce::PopupMenu::MenuItemIterator it (*slider->getParamMenu()); it.next();)
        rows.add (it.getItem().text);
    EXPECT_TRUE (rows.contains ("Macro A")) << rows.joinIntoString ("|");
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    // Exact comparison is fine here, because a value that was not written cannot have been
    // rounded.
    EXPECT_EQ (low->getValue(), before);
    EXPECT_FALSE (juce::String (lowLog->events()).contains ("value"));
}

TEST_F (TwoParamSliderTest, MacroMessagesShowTheBadgeOfAnAssignedParameterAndOpenTheDropZones)
{
    processor().getMacroManager().assignParameterToMacro (lowID, "macroA");
    pump();
    // Not showing (no window): the badges stay hidden.
    postMacroMessage (MessageId::macroDragStarted);
    EXPECT_FALSE (slider->getLowBadge().isPopupShowing());

    auto& thumb = slider->getMinThumb();
    // getComponentAt returns null for a hidden component, which would satisfy the next expectation
    // without any drop zone being open.
    thumb.setVisible (true);
    // The point is the centre of the 34 x 34 thumb. During a macro drag a child covers it and is
    // found instead; after the drag the thumb itself is found again.
    EXPECT_NE (thumb.getComponentAt (17, 17), &thumb) << "the drop zone takes the drop";
    postMacroMessage (MessageId::macroDragEnded);
    EXPECT_EQ (thumb.getComponentAt (17, 17), &thumb);

    hover (*slider, juce::Point<float> (150, 50));
    // Hovering shows a badge just for the parameter assigned to a macro, so the high one stays
    // hidden.
    EXPECT_TRUE (slider->getLowBadge().isPopupShowing());
    EXPECT_FALSE (slider->getHighBadge().isPopupShowing());
}

TEST_F (TwoParamSliderTest, AMissingParameterLeavesItDisabledAndUnbound)
{
    // One ID is valid and the other is not, which leaves the slider bound to neither.
    TwoParamSlider missing (ed(), lowID, "no-such-parameter");
    EXPECT_FALSE (missing.isBound());
    EXPECT_FALSE (missing.isEnabled());
    missing.setSize (300, 60);
    press (missing, juce::Point<float> (150, 37));
    drag (missing, juce::Point<float> (200, 37));
    release (missing, juce::Point<float> (200, 37));
    // The low parameter does exist, so its empty log shows that the mouse input did not reach even
    // the valid half.
    EXPECT_EQ (lowLog->events(), "");
}

TEST_F (TwoParamSliderTest, GalleryAtRestHoveredAndFaded)
{
    // Three strips of 60 pixels, one per state: at rest, hovered, and fully faded after the
    // pointer has left.
    juce::Image gallery (juce::Image::ARGB, 300, 180, true);
    juce::Graphics g (gallery);
    g.fillAll (ThemePalette::innerPanelBackground);
    g.drawImageAt (render (*slider), 0, 0);
    hover (*slider, juce::Point<float> (150, 50));
    tick (0.2);
    pump (250);
    g.drawImageAt (render (*slider), 0, 60);
    exit (*slider);
    pump (250);
    slider->setFadeAmount (1.0f);
    g.drawImageAt (render (*slider), 0, 120);
    writeSnapshot (gallery, "TwoParamSlider_gallery");
    // The count runs over all three strips together, so it shows that the accent colour was
    // painted, not in which state.
    EXPECT_GT (countPixelsNear (gallery, ThemePalette::accent, 40), 40);
}
} // namespace
