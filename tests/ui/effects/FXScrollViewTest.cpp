/*
 * Checks the strip that mirrors a row of effect frames: its cells, its hover outline and the view
 * positions it asks for under the mouse. setFrames() builds the frames, update() hands them to the
 * strip together with the menu and the visible range, and a test then renders the strip or sends
 * it mouse events. Scroll requests travel through setViewX into asked. A change of frames or menu
 * reaches the strip through update(), so that call has to follow it.
 */
#include "support/GuiFixture.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/FXMenu.h"
#include "ui/effects/FXModuleBase.h"
#include "ui/effects/FXScrollView.h"

/** A strip 400 x 35 fed with real frames; setViewX records what it is asked. */
class FXScrollViewTest : public rumblix::test::GuiFixture
{
protected:
    void SetUp() override
    {
        strip = std::make_unique<FXScrollView> (ed());
        strip->setSize (400, 35);
        // The callback puts no limit on x, so asked holds the strip's own arithmetic.
        strip->setViewX = [this] (int x) {
            asked.push_back (x);
            return x;
        };
    }
    void TearDown() override
    {
        // The strip was handed the frames and the menu, so it goes before them, and all three go
        // before the fixture whose editor they were built on.
        strip.reset();
        frames.clear();
        menu.reset();
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Each id must name a module in the graph, because the lookup result is dereferenced at once.
    void setFrames (std::initializer_list<const char*> ids)
    {
        frames.clear();
        for (auto* id : ids)
            frames.push_back (std::make_unique<FXModuleBase> (
                ed(), processor().getSynthManager().getGraph().getModule (id)->getInfo(), false, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    // start and end are fractions of the strip's width: 0.25 on 400 px puts the outline's left
    // edge at 100. ratio is the row's width over the view's width. The defaults describe a row
    // that fits exactly, with nothing left to scroll.
    void update (float start = 0.0f, float end = 1.0f, float ratio = 1.0f)
    {
        strip->updateEntries (frames, menu.get(), start, end, ratio);
    }
    std::vector<juce::String> names() const
    {
        std::vector<juce::String> n;
        for (auto& e : strip->getEntries())
            n.push_back (e.name);
        return n;
    }

    std::unique_ptr<FXScrollView> strip;
    FXModuleBase::ModuleList frames;
    std::unique_ptr<FXMenu> menu;
    std::vector<int> asked;
};

TEST_F (FXScrollViewTest, ThreeCellsShareTheWidthWith3PxGapsAndOneEntryPaintsNothing)
{
    setFrames ({ "fx1-fx0-TapeDrive1", "fx1-fx0-Compressor2", "fx1-fx0-Crusher3" });
    update();
    auto image = snapshot (*strip, "fx-strip-three");
    auto isCard = [&] (int x) {
        // Alpha is forced to full so that the comparison is about the colour alone.
        return image.getPixelAt (x, 17).withAlpha (1.0f) == ThemePalette::innerPanelBackground;
    };
    // c = (400 - 9 + 3) / 3 = 131: cells at 0, 134 and 268; each card inset 5 px.
    for (int x : { 5, 125, 139, 259, 273, 393 })
        EXPECT_TRUE (isCard (x)) << x;
    // Points just beyond the card edges, in the insets and gaps.
    for (int x : { 3, 127, 137, 261, 271, 396 })
        EXPECT_FALSE (isCard (x)) << x;
    EXPECT_GT (countPixelsNear (image, ThemePalette::textSecondary, 30), 30) << "names are drawn";

    setFrames ({ "fx1-fx0-TapeDrive1" });
    update();
    image = render (*strip);
    // Counts a pixel with the faintest alpha too, so a barely visible outline would fail the
    // check.
    int drawn = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (drawn, 0) << "no cell and no outline for a single frame";
}

TEST_F (FXScrollViewTest, TheOpenMenuShowsAsAPlusCellAtItsSlot)
{
    setFrames ({ "fx1-fx0-TapeDrive1", "fx1-fx0-Compressor2" });
    // With two frames the slots mean before the first, between them and after the last.
    for (int slot : { 0, 1, 2 })
    {
        menu = std::make_unique<FXMenu> (ed(), slot, nullptr, nullptr);
        update();
        auto expected = std::vector<juce::String> { "Tape", "Compressor" };
        // Slot 1 gives Tape, +, Compressor; slot 2 equals the list's size and appends.
        expected.insert (expected.begin() + slot, "+");
        EXPECT_EQ (names(), expected);
        EXPECT_EQ (strip->getEntries()[(size_t) slot].icon, nullptr);
    }
}

TEST_F (FXScrollViewTest, TheOutlineTurnsAccentOnHoverOnlyFromThreeEntries)
{
    for (auto count : { 2, 3 })
    {
        if (count == 2)
            setFrames ({ "fx1-fx0-TapeDrive1", "fx1-fx0-Compressor2" });
        else
            setFrames ({ "fx1-fx0-TapeDrive1", "fx1-fx0-Compressor2", "fx1-fx0-Crusher3" });
        // The row is twice as wide as the view in both passes, so there is something to scroll and
        // the number of entries makes the difference.
        update (0.0f, 0.5f, 2.0f);
        hover (*strip);
        EXPECT_EQ (strip->isDraggable(), count == 3);
        EXPECT_EQ (strip->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::DraggingHandCursor), count == 3);
        const auto image = render (*strip);
        EXPECT_EQ (countPixelsNear (image, ThemePalette::accent, 30) > 20, count == 3) << count;
        // Ends the hover so that the next pass starts from an untouched strip.
        exit (*strip);
    }
}

TEST_F (FXScrollViewTest, PressOutsideTheOutlineJumpsAndDragScrollsByTheFreeTrackLength)
{
    setFrames ({ "fx1-fx0-TapeDrive1", "fx1-fx0-Compressor2", "fx1-fx0-Crusher3" });
    update (0.25f, 0.75f, 2.0f); // outline over 100 .. 300

    strip->mouseDown (eventFor (*strip, juce::Point<float> (150.0f, 17.0f)));
    EXPECT_TRUE (asked.empty()) << "inside the outline the view stays";
    // The view starts at 2 x 100 = 200. The outline has 200 px of free track and 400 px of the row
    // are hidden, so moving it by 100 px, half the track, adds 200.
    strip->mouseDrag (eventFor (*strip, juce::Point<float> (250.0f, 17.0f)));
    // 2 x 100 + (2 - 1) x 400 x 100 / (400 - 200) = 400
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked.back(), 400);

    asked.clear();
    // A jump asks for x times the ratio. 300 counts as outside, so the outline's right end is
    // exclusive, and 399 gives 798 with no clamping by the strip.
    for (float x : { 50.0f, 300.0f, 399.0f })
        strip->mouseDown (eventFor (*strip, juce::Point<float> (x, 17.0f)));
    EXPECT_EQ (asked, (std::vector<int> { 100, 600, 798 }));
}

TEST_F (FXScrollViewTest, DragIsIgnoredWhenTheWholeRowIsVisible)
{
    setFrames ({ "fx1-fx0-TapeDrive1", "fx1-fx0-Compressor2" });
    struct Case
    {
        float start, end, ratio;
    };
    // The row as wide as the view, and a 592 px row in a 624 px view.
    for (auto c : { Case { 0.0f, 1.0f, 1.0f }, Case { 0.0f, 624.0f / 592.0f, 592.0f / 624.0f } })
    {
        // In the first case the outline fills the strip, so the free track is 0 and the drag
        // formula would divide by zero. In the second the outline is about 422 px long and the
        // free track is negative.
        update (c.start, c.end, c.ratio);
        asked.clear();
        strip->mouseDown (eventFor (*strip, juce::Point<float> (200.0f, 17.0f)));
        strip->mouseDrag (eventFor (*strip, juce::Point<float> (260.0f, 17.0f)));
        strip->mouseDrag (eventFor (*strip, juce::Point<float> (-5000.0f, 17.0f)));
        EXPECT_TRUE (asked.empty()) << c.end;
    }

    // Calling an empty std::function throws, so reaching the end of the test is the result here.
    // Both points lie outside an outline over 0 .. 200.
    strip->setViewX = nullptr;
    update (0.0f, 0.5f, 2.0f);
    strip->mouseDown (eventFor (*strip, juce::Point<float> (300.0f, 17.0f)));
    strip->mouseDrag (eventFor (*strip, juce::Point<float> (350.0f, 17.0f)));
    SUCCEED() << "without setViewX presses and drags do nothing";
}
