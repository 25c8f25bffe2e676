/*
 * Checks one effect frame at a time: its layout, power switch, replace menu, drag handle, hooks
 * and the panel it builds for an effect type. The fixture commits four real effects, switches them
 * on and puts a frame for each into a plain parent component, with hooks that merely record their
 * calls. Tests act on a frame with simulated mouse input or through its parameter, then read the
 * recorded calls, the frame's state or the messages the effect manager posted. Much of this
 * arrives through the message loop, so a test pumps before it reads.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/MessageListener.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/CompressorCtrls.h"
#include "ui/effects/CrusherCtrls.h"
#include "ui/effects/NoiseCtrls.h"
#include "ui/effects/PedalsCtrls.h"
#include "ui/effects/TapeDriveCtrls.h"
#include "ui/effects/WaveshaperCtrls.h"
#include "ui/effects/FXModuleBase.h"
#include "ui/effects/TubeDistortionCtrls.h"

namespace
{
/** Counts the effect manager's posted messages by id. */
struct MessageCounter : public orv::MessageListener
{
    // The manager is handed this object's address, so the counter signs off again in its
    // destructor and has to be destroyed before the manager is.
    explicit MessageCounter (FXManager& m) : manager (m) { manager.addListener (this, true); }
    ~MessageCounter() override { manager.removeListener (this); }
    // Runs when the message loop delivers, so a count read before pumping can be too low. An id
    // that was never seen reads as 0, because the map creates the entry on access.
    void handleMessage (const orv::Message& message) override { ++counts[message.id]; }
    FXManager& manager;
    std::map<int, int> counts;
};

/** A stand-in effect panel with a 160 px top area. */
struct PlainPanel : public FXControls
{
    using FXControls::FXControls;
};

// The frames stand in a bare parent and not in the real row, so nothing reacts to a proposal: a
// move or a removal is noted in a member and the chain stays as SetUp committed it.
struct FXModuleBaseTest : public rumblix::test::GuiFixture
{
    // Real effects in the four slots: Tape1, Compressor2, Crusher3, Noise4.
    const std::vector<juce::String> chain { "fx1-fx0-TapeDrive1", "fx1-fx0-Compressor2", "fx1-fx0-Crusher3",
                                            "fx1-fx0-Noise4" };

    void SetUp() override
    {
        // The chain is committed and its messages are delivered before a frame exists, so none of
        // them reaches the frames under test.
        processor().getFXManager().pushStack (chain, { StackActionMeta::initialFill, {}, {} });
        pump();
        // A frame takes its fade from the switch when it is built, so the switches go on first to
        // give four unfaded frames.
        for (auto& id : chain)
            set (*onParam (id), 1.0f);
        parent.setSize (1024, 330);
        for (int k = 0; k < 4; ++k)
        {
            frames.push_back (makeFrame (chain[(size_t) k]));
            // Frames are 256 px wide but 240 px apart, so neighbours overlap by 16 px. The drag
            // test sets its own spacing to get round numbers.
            frames.back()->setBounds (k * 240, 0, 256, 330);
            parent.addAndMakeVisible (*frames.back());
        }
    }
    void TearDown() override
    {
        // Open menus and running animations can still refer to the frames, so both end before the
        // frames are destroyed. Passing false leaves animated components where they are instead of
        // jumping them to their targets.
        juce::PopupMenu::dismissAllActiveMenus();
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        frames.clear();
        // Tests leave switches off, and the next test's frames would start faded. The null check
        // covers a parameter that can't be found.
        for (auto& id : chain)
            if (auto* on = onParam (id))
                set (*on, 1.0f);
        processor().getFXManager().pushStack ({}, { StackActionMeta::initialFill, {}, {} });
        pump();
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // An unknown id gives a default-built ModuleInfo instead of a null access.
    ModuleInfo infoOf (const juce::String& id)
    {
        auto* module = processor().getSynthManager().getGraph().getModule (id);
        return module != nullptr ? module->getInfo() : ModuleInfo();
    }
    juce::RangedAudioParameter* onParam (const juce::String& id)
    {
        return processor().getParamManager().getParameter (id + "-on");
    }
    static void set (juce::RangedAudioParameter& p, float v)
    {
        // The value is wrapped in a begin and an end, as a control or a host does it, so gesture
        // listeners see one complete edit.
        p.beginChangeGesture();
        p.setValueNotifyingHost (v);
        p.endChangeGesture();
    }
    std::unique_ptr<FXModuleBase> makeFrame (const juce::String& id)
    {
        // The frame gets the address of the live frames list through a callback, so it sees the
        // list as it is at the time of a drag. A frame made here is not added to that list; SetUp
        // does this itself.
        return std::make_unique<FXModuleBase> (
            ed(), infoOf (id), false, [this] { return &frames; },
            [this] (FXModuleBase*, ModuleInfo chosen) { replaced.push_back (chosen.moduleId); },
            [this] (FXModuleBase* a, FXModuleBase* b) {
                // The pair is noted and accepted with true, but frames keeps its order, so after a
                // drag the indexes still name the same objects.
                moves.emplace_back (a, b);
                return true;
            },
            [this] { ++dragEnds; }, [this] (FXModuleBase* f) { added.push_back (f); },
            [this] (FXModuleBase* f) { removed.push_back (f); }, [] (FXModuleBase*) {});
    }

    juce::Component parent;
    FXModuleBase::ModuleList frames;
    std::vector<juce::String> replaced;
    std::vector<std::pair<FXModuleBase*, FXModuleBase*>> moves;
    std::vector<FXModuleBase*> added, removed;
    int dragEnds = 0;
};
} // namespace

TEST_F (FXModuleBaseTest, LaysOutHeaderFootAndPanelOfA256By330Frame)
{
    auto& f = *frames[0];
    EXPECT_EQ (f.onOffStrip->getPosition(), juce::Point<int> (30, 27));
    EXPECT_EQ (f.onOffStrip->getHeight(), 25);
    EXPECT_EQ (f.grabButton.getBounds(), juce::Rectangle<int> (180, 29, 20, 20));
    // The header row keeps 30 px free on either side: 206 + 20 = 226 = 256 - 30. The grab button
    // ends at 200, 6 px before this one.
    EXPECT_EQ (f.removeButton.getBounds(), juce::Rectangle<int> (206, 29, 20, 20));
    EXPECT_EQ (f.dryWetControls.getBounds(), juce::Rectangle<int> (24, 282, 168, 24));
    EXPECT_EQ (f.addButton.getBounds(), juce::Rectangle<int> (208, 282, 24, 24));
    ASSERT_NE (dynamic_cast<TapeDriveCtrls*> (f.controls.get()), nullptr);

    // Assigning destroys the Tape panel first. The frame's size doesn't change, so resized() has
    // to be called by hand to place the new panel.
    f.controls = std::make_unique<PlainPanel> (ed(), f.getModuleInfo());
    f.addAndMakeVisible (*f.controls);
    f.resized();
    // The panel runs from 65 to 65 + 209 = 274, which leaves 8 px above the foot row at 282.
    EXPECT_EQ (f.controls->getBounds(), juce::Rectangle<int> (16, 65, 224, 209));
    // Backdrop and band end on the same line, the bottom of the panel's 160 px top area: 65 + 160
    // = 225, 61 + 164 = 225 and 16 + 209 = 225.
    EXPECT_EQ (f.backdrop.getBounds(), juce::Rectangle<int> (16, 61, 224, 164));
    EXPECT_EQ (f.getBandArea(), juce::Rectangle<int> (16, 16, 224, 209));
    // Child 0 is the rearmost one, so the backdrop must stay behind the panel even though the
    // panel was added later.
    EXPECT_EQ (f.getChildComponent (0), &f.backdrop);
    snapshot (f, "fx-module-frame-with-panel");

    // A name too long for the row: the strip takes the row, both buttons end on its right end.
    auto wide = std::make_unique<FXModuleBase> (ed(), f.getModuleInfo(), false, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
    wide->setSize (120, 330);
    // 120 px less the 30 px margins on both sides leaves 60 for the row.
    EXPECT_EQ (wide->onOffStrip->getWidth(), 60);
    EXPECT_EQ (wide->removeButton.getX(), 120 - 40);
    EXPECT_EQ (wide->grabButton.getX(), 120 - 40);
}

TEST_F (FXModuleBaseTest, PowerClickWritesOnAsOneGestureFadesAndPostsOneSwitchMessage)
{
    auto& f = *frames[1];
    auto* on = onParam (chain[1]);
    ASSERT_NE (on, nullptr);
    ASSERT_TRUE (f.onOffStrip->isOn());
    EXPECT_EQ (f.onOffStrip->nameButton->getNameColour(), ThemePalette::accent);
    EXPECT_EQ (f.dryWetControls.fadeAmount, 0.0f);

    MessageCounter messages (processor().getFXManager());
    rumblix::test::GestureLog log (on);
    click (f.onOffStrip->onOffButton);

    // The log is compared as a whole, so a second gesture or a value written outside the gesture
    // fails here.
    EXPECT_EQ (log.events(), "begin value end");
    EXPECT_EQ (on->getValue(), 0.0f);
    // The name's colour moves in steps. Eight of 0.02 must carry it the whole way, since the check
    // wants the exact muted colour and not a blend.
    for (int i = 0; i < 8; ++i)
        tick (0.02);
    EXPECT_EQ (f.onOffStrip->nameButton->getNameColour(), ThemePalette::mutedC);
    // The fade has a timer of its own, fired by hand here so that the test doesn't depend on real
    // time. It has to reach exactly 1 and then stop the timer.
    for (int i = 0; i < 10; ++i)
        fireTimer (f.dryWetControls);
    EXPECT_EQ (f.dryWetControls.fadeAmount, 1.0f);
    EXPECT_FALSE (f.dryWetControls.isTimerRunning());
    // The message is delivered by the loop, and the extra time would let a wrongly posted second
    // one arrive as well.
    pump (50);
    EXPECT_EQ (messages.counts[MessageId::effectSwitched], 1);
    snapshot (parent, "fx-module-frames-one-off");
}

// Here the parameter changes first and the frame has to follow, the reverse of a click. The change
// reaches the frame through the message loop, so each step waits for the strip instead of reading
// it at once.
TEST_F (FXModuleBaseTest, FollowsTheOnParameterWhenTheHostChangesIt)
{
    auto& f = *frames[2];
    auto* on = onParam (chain[2]);
    MessageCounter messages (processor().getFXManager());
    set (*on, 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ! f.onOffStrip->isOn(); }, 2000));
    // A change while the frame is showing is animated, unlike the state a frame is built with, so
    // the timer must be running by now.
    EXPECT_TRUE (f.dryWetControls.isTimerRunning());
    pump (50);
    EXPECT_EQ (messages.counts[MessageId::effectSwitched], 1);

    set (*on, 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return f.onOffStrip->isOn(); }, 2000));
    EXPECT_EQ (on->getValue(), 1.0f) << "following the host writes nothing back";
}

// The starting state is applied at once: the fade is already at 1 and neither timer runs, so a
// rebuilt row doesn't replay the fade of effects that were off before.
TEST_F (FXModuleBaseTest, AFrameBuiltForAnEffectThatIsOffShowsItFaded)
{
    // The parameter is set before the frame is made, because the point is what the constructor
    // reads.
    set (*onParam (chain[3]), 0.0f);
    auto off = makeFrame (chain[3]);
    EXPECT_FALSE (off->onOffStrip->isOn());
    EXPECT_EQ (off->onOffStrip->nameButton->getNameColour(), ThemePalette::mutedC);
    EXPECT_EQ (off->dryWetControls.fadeAmount, 1.0f);
    EXPECT_FALSE (off->dryWetControls.isTimerRunning());
    EXPECT_FALSE (off->onOffStrip->nameButton->isTimerRunning());
}

TEST_F (FXModuleBaseTest, ReplaceMenuListsTheSevenTypesWithTheOwnTicked)
{
    auto& tape = *frames[0];
    tape.fillReplaceMenu();
    std::vector<std::tuple<int, juce::String, bool, bool>> items;
    for (juce::PopupMenu::MenuItemIterator it (tape.getReplaceMenu()); it.next();)
    {
        const auto& item = it.getItem();
        items.emplace_back (item.itemID, item.text, item.isEnabled, item.isTicked);
    }
    // The title is a disabled row that has id 1 as well, so an id names an effect only among the
    // enabled rows.
    const std::vector<std::tuple<int, juce::String, bool, bool>> expected {
        { 1, "Replace Effect", false, false }, { 1, "Distortion", true, false }, { 2, "Tape", true, true },
        { 3, "Crusher", true, false },         { 4, "Compressor", true, false }, { 5, "Waveshaper", true, false },
        { 6, "Noise", true, false },           { 7, "Pedals", true, false },
    };
    EXPECT_EQ (items, expected);

    // 0 is what a dismissed menu returns; -1 and 99 match no entry. All three must be ignored.
    for (int result : { 0, -1, 99 })
        tape.handleReplaceResult (result, tape.getReplaceEntries());
    EXPECT_TRUE (replaced.empty());
    tape.handleReplaceResult (6, tape.getReplaceEntries());
    ASSERT_EQ (replaced.size(), 1u);
    // The replacement keeps the slot number of the effect it replaces: TapeDrive1 gives way to
    // Noise1.
    EXPECT_EQ (replaced[0], "fx1-fx0-Noise1");
}

TEST_F (FXModuleBaseTest, NameClickOpensTheMenuAndDismissingItReplacesNothing)
{
    auto& f = *frames[0];
    click (*f.onOffStrip->nameButton);
    EXPECT_FALSE (f.onOffStrip->nameButton->getToggleState());
    // The call returns true only if a menu was open, so this both waits for the menu, which opens
    // later than the click, and proves that it did.
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 2000));
    pump (50);
    EXPECT_TRUE (replaced.empty());
}

// A swap needs an overlap of half a frame, 256 / 2 = 128 px. The test drags to 127 and then to 128
// to pin the limit from both sides, and checks that the swap comes during the drag while the
// drag-end hook waits for the release.
TEST_F (FXModuleBaseTest, DraggingHalfAFrameOverItsNeighbourSwapsAndReleaseProposes)
{
    // Two frames side by side, 256 px apart.
    frames[1]->setBounds (256, 0, 256, 330);
    auto& a = *frames[0];
    auto& grab = a.grabButton;
    const auto start = grab.getLocalBounds().getCentre().toFloat();

    press (grab, start);
    EXPECT_TRUE (a.dragging);
    drag (grab, start + juce::Point<float> (127.0f, 0.0f));
    EXPECT_TRUE (moves.empty()) << "127 px of overlap is not enough";
    drag (grab, start + juce::Point<float> (128.0f, 0.0f));
    ASSERT_EQ (moves.size(), 1u);
    EXPECT_EQ (moves[0].second, frames[1].get());
    // The neighbour slides to its new place instead of jumping, so its bounds can't be checked
    // here yet.
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (frames[1].get()));
    release (grab, start + juce::Point<float> (128.0f, 0.0f));
    // The frame was dragged by 128 px only; the release snaps it into the neighbour's place at
    // 256.
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (256, 0, 256, 330));
    EXPECT_EQ (dragEnds, 1);
    EXPECT_FALSE (a.isTimerRunning());

    // Left of the row's start the frame stays inside its parent.
    press (grab, start);
    // From 256 a pull of 400 would end at -144, so the position has to be clamped.
    drag (grab, start + juce::Point<float> (-400.0f, 0.0f));
    EXPECT_GE (a.getX(), 0);
    release (grab, start + juce::Point<float> (-400.0f, 0.0f));

    a.draggable = false;
    // The drag to the left may have noted a swap of its own, so the list is emptied before the
    // check that an undraggable frame notes none.
    moves.clear();
    press (grab, start);
    EXPECT_FALSE (a.dragging);
    drag (grab, start + juce::Point<float> (-300.0f, 0.0f));
    release (grab, start);
    EXPECT_TRUE (moves.empty());
}

TEST_F (FXModuleBaseTest, CloseAndPlusButtonsCallTheirHooks)
{
    click (frames[2]->removeButton);
    click (frames[3]->addButton);
    EXPECT_EQ (removed, std::vector<FXModuleBase*> { frames[2].get() });
    EXPECT_EQ (added, std::vector<FXModuleBase*> { frames[3].get() });

    // Empty hooks do nothing.
    auto bare = std::make_unique<FXModuleBase> (ed(), frames[0]->getModuleInfo(), false, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
    bare->setBounds (0, 0, 256, 330);
    parent.addAndMakeVisible (*bare);
    click (bare->removeButton);
    click (bare->addButton);
    // The result matches a real entry, so the code gets as far as the replace hook. Calling an
    // empty std::function would throw.
    bare->handleReplaceResult (2, { { 2, frames[0]->getModuleInfo() } });
    // A whole drag also goes through the hooks for the frame list, the move and the drag end, all
    // of them empty here.
    press (bare->grabButton);
    drag (bare->grabButton, { 200.0f, 10.0f });
    release (bare->grabButton);
}

// An opaque component promises to cover its whole area, and what lies behind it is then not
// painted. That promise fails when an ancestor is translucent, so the backdrop has to give it up
// while the frame fades. The test calls update() itself instead of waiting for it.
TEST_F (FXModuleBaseTest, BackdropIsOpaqueOnlyWhileNothingAboveItFades)
{
    auto& f = *frames[0];
    f.controls = std::make_unique<PlainPanel> (ed(), f.getModuleInfo());
    f.addAndMakeVisible (*f.controls);
    f.resized();
    // A component counts as showing only inside a visible window, so the parent goes on the
    // desktop for the length of this test.
    parent.addToDesktop (0);
    parent.setVisible (true);
    f.backdrop.opacity.update();
    EXPECT_TRUE (f.backdrop.isOpaque());
    f.setAlpha (0.5f);
    f.backdrop.opacity.update();
    EXPECT_FALSE (f.backdrop.isOpaque());
    f.setAlpha (1.0f);
    f.backdrop.opacity.update();
    EXPECT_TRUE (f.backdrop.isOpaque());
    parent.setVisible (false);
    f.backdrop.opacity.update();
    EXPECT_FALSE (f.backdrop.isOpaque());
    parent.removeFromDesktop();
}

TEST_F (FXModuleBaseTest, WheelOverAFrameReachesTheRowEvenWhenNotDraggable)
{
    struct Row : public juce::Component
    {
        // A component that doesn't handle the wheel passes it to its parent, so what lands here
        // has gone through the frame.
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { deltas.push_back (w.deltaY); }
        std::vector<float> deltas;
    } row;
    row.setSize (600, 330);
    auto frame = makeFrame (chain[0]);
    frame->setBounds (0, 0, 256, 330);
    row.addAndMakeVisible (*frame);
    frame->draggable = false;
    wheel (*frame, 0.5f, juce::Point<float> (128.0f, 150.0f));
    ASSERT_EQ (row.deltas.size(), 1u);
    EXPECT_GT (row.deltas[0], 0.0f);
    EXPECT_EQ (frame->getPosition(), juce::Point<int> (0, 0));
}

TEST_F (FXModuleBaseTest, BuildsThePanelOfEachTypeFadedFromItsSwitch)
{
    using Check = std::function<bool (FXControls*)>;
    // The argument is a null pointer that only carries a type: decltype turns it into the target
    // of the dynamic_cast, and the pointer itself is never used.
    const auto is = [] (auto* typed) { return Check ([] (FXControls* c) { return dynamic_cast<decltype (typed)> (c) != nullptr; }); };
    const std::vector<std::pair<juce::String, Check>> table {
        { "TubeDistortion", is ((TubeDistortionCtrls*) nullptr) }, { "TapeDrive", is ((TapeDriveCtrls*) nullptr) },
        { "Crusher", is ((CrusherCtrls*) nullptr) },               { "Compressor", is ((CompressorCtrls*) nullptr) },
        { "Waveshaper", is ((WaveshaperCtrls*) nullptr) },         { "Noise", is ((NoiseCtrls*) nullptr) },
        { "Pedals", is ((PedalsCtrls*) nullptr) },
    };
    for (const auto& [type, check] : table)
        for (const bool on : { true, false })
        {
            // Only Tape holds slot 1 in the fixture's chain. The other modules are looked up in
            // the graph by id without being committed.
            const juce::String id = "fx1-fx0-" + type + "1";
            set (*onParam (id), on ? 1.0f : 0.0f);
            auto frame = makeFrame (id);
            frame->setSize (256, 416);
            ASSERT_NE (frame->controls, nullptr) << type;
            auto& panel = *frame->controls;
            EXPECT_TRUE (check (&panel)) << type;
            EXPECT_EQ (panel.getParentComponent(), frame.get()) << type;
            EXPECT_TRUE (panel.isVisible()) << type;
            // 416 - 65 - 56 = 295, the same 56 px kept free below the panel as in the 330 px
            // frame, where 209 is left.
            EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (16, 65, 224, 295)) << type;
            const auto& fading = panel.fadingComps;
            ASSERT_GE (fading.size(), 2u);
            // The frame's own two buttons fade along with the panel, so they must be the last two
            // in the panel's list, after the panel's controls.
            EXPECT_EQ (fading[fading.size() - 2], &frame->grabButton) << type;
            EXPECT_EQ (fading.back(), &frame->removeButton) << type;
            EXPECT_EQ (panel.fadeAmount, on ? 0.0f : 1.0f) << type;
            EXPECT_EQ (frame->removeButton.getFadeAmount(), on ? 0.0f : 1.0f) << type;
            if (! on)
                snapshot (*frame, "fx-frame-" + type.toLowerCase() + "-off");
            else
                snapshot (*frame, "fx-frame-" + type.toLowerCase());
            // TearDown switches on only the four effects of the chain, so the other types have to
            // be switched back here.
            set (*onParam (id), 1.0f);
        }

    // A type without a panel (the output stage, say) gives none.
    EXPECT_EQ (FXModuleBase::makeControls (ed(), infoOf ("master2-master0-Output1"), true), nullptr);
    EXPECT_EQ (makeFrame ("master2-master0-Output1")->controls, nullptr);
}
