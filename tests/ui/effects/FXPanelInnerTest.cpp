/*
 * Drives the whole effects row against the real effect manager, from clicks and drags to the
 * committed chain and back to the rebuilt frames. An edit in the row becomes a proposal, the
 * manager commits it and posts a chain message, and the row rebuilds from that message; ChainLog
 * listens to the same messages, so tests compare what was committed with what is shown. The later
 * tests aim clicks at fixed places while the row is still changing. The last group repeats edits
 * while a second thread renders a held note, and measures jumps in the sound and allocations.
 */
#include "support/AllocationCounter.h"
#include "support/GuiFixture.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/FXMessage.h"
#include "engine/processor/MacroManager.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MessageBroadcaster.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/MessageListener.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/FXPanel.h"

#include <atomic>
#include <tuple>
#include <chrono>
#include <thread>

namespace
{
/** The host's audio thread with one key held: renders blocks (a couple of ms apart)
    until stopped, counting allocations inside processBlock and the largest step
    between neighbouring samples of the left channel. */
class HeldNoteRenderer
{
public:
    // The thread starts inside the initialiser list. It is declared as the last member, so the
    // atomics that run() uses are already built by then.
    HeldNoteRenderer (juce::AudioProcessor& p, int size) : processor (p), blockSize (size), thread ([this] { run(); })
    {
        // Returns only after eight blocks, so the note has begun and the first, unusual blocks are
        // over before a caller measures.
        while (blocks.load() < 8)
            std::this_thread::yield();
    }
    ~HeldNoteRenderer() { stop(); }
    // May be called more than once: a joined thread is no longer joinable, so the destructor's
    // call after an explicit stop does nothing. The counters stay readable afterwards.
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    // Reads and resets in one atomic step, so no block's step is lost between the two. The value
    // covers the time since the last call.
    float takeLargestStep() noexcept { return largestStep.exchange (0.0f); }
    std::size_t allocations() const noexcept { return allocationCount.load(); }
    int blockCount() const noexcept { return blocks.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        // The note-on goes out with the first block and no note-off ever follows, so the key stays
        // held until the thread ends.
        midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
        // Lives outside the loop, so the step from the last sample of one block to the first of
        // the next is measured too. A chain switched at a block boundary would show up just there.
        float previous = 0.0f;
        for (int n = 0; running.load(); ++n)
        {
            {
                // Counts only while this scope is open, so the test's own work between blocks is
                // left out. The first block is rendered but not added.
                AllocationCounter::ScopedArm arm;
                processor.processBlock (block, midi);
                if (n > 0)
                    allocationCount += arm.count();
            }
            // Without this every block would start the note again.
            midi.clear();

            float step = 0.0f;
            const float* left = block.getReadPointer (0);
            for (int i = 0; i < blockSize; ++i)
            {
                step = juce::jmax (step, std::abs (left[i] - previous));
                previous = left[i];
            }
            // Raises the stored maximum without a lock. A failed exchange reloads seen, so the
            // loop goes on until the store succeeds or a value at least as large is there, even if
            // takeLargestStep resets it meanwhile. The first three blocks are skipped.
            if (n > 2) // the attack of the note is not a jump
                for (float seen = largestStep.load(); step > seen && ! largestStep.compare_exchange_weak (seen, step);)
                {
                }
            // Counted after the step has been stored, so whoever sees the new count also finds
            // this block's step included.
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioProcessor& processor;
    const int blockSize;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<std::size_t> allocationCount { 0 };
    std::atomic<float> largestStep { 0.0f };
    std::thread thread;
};

/** What the effect manager posted: each committed chain (message 23) and the count of 24s. */
struct ChainLog : public orv::MessageListener
{
    struct Commit
    {
        std::vector<juce::String> slots;
        int action;
        juce::String target, replacement;
    };

    // Signs on for the log's own lifetime; the fixture destroys the log while the manager still
    // exists.
    explicit ChainLog (FXManager& m) : manager (m) { manager.addListener (this, true); }
    ~ChainLog() override { manager.removeListener (this); }
    void handleMessage (const orv::Message& message) override
    {
        if (message.id == MessageId::effectSwitched)
            ++switches;
        // The type of the message decides, not its id. Names and ids are copied into the log, so a
        // commit can be read long after the message was handled.
        if (const auto* fx = dynamic_cast<const FXMessage*> (&message))
            commits.push_back ({ { fx->slotNames, fx->slotNames + 4 }, fx->action, fx->targetId, fx->replacementId });
    }
    FXManager& manager;
    std::vector<Commit> commits;
    int switches = 0;
};

// Two spellings share this prefix: a module id ends in the slot number, as in TapeDrive1, while a
// slot name in a committed chain has none, and an empty slot is called Bypass.
const juce::String prefix { "fx1-fx0-" };

/** Two clicks on frames' close buttons inside one frame of the display, on a chain of
    effects that are all on, each with a setting of its own. */
struct QuickRemovals
{
    const char* what;
    std::vector<juce::String> types; // slot 1 first
    // Both indexes count the frames as they stood before the first click. A removed frame keeps
    // its place while it fades, so the second index still fits.
    size_t first, second;            // the frames whose close buttons are clicked
    std::vector<juce::String> left;  // the chain afterwards
};

const std::vector<juce::String> fourEffects { "TubeDistortion", "TapeDrive", "Crusher", "Compressor" };
// The cases cover a chain that ends up empty, neighbours removed from right to left, and gaps that
// make later effects move up. In the third, slots 1 and 3 go, so TapeDrive moves from 2 to 1 and
// Compressor from 4 to 2.
const QuickRemovals quickRemovals[] = {
    { "two effects, the second then the first", { "TubeDistortion", "TapeDrive" }, 1, 0, {} },
    { "four effects, the second then the first", fourEffects, 1, 0, { "Crusher", "Compressor" } },
    { "four effects, the first then the third", fourEffects, 0, 2, { "TapeDrive", "Compressor" } },
    { "four effects, the first then the last", fourEffects, 0, 3, { "TapeDrive", "Crusher" } },
};
} // namespace

/** A real effects row at 624 x 370 (row 330 high) on the fixture's processor. */
class FXPanelInnerTest : public rumblix::test::GuiFixture
{
protected:
    void SetUp() override
    {
        // Emptied and pumped before the panel and the log exist, so neither hears of this commit
        // and a test starts with a row that has had no chain message yet.
        fx().pushStack ({}, { StackActionMeta::initialFill, {}, {} });
        pump();
        panel = std::make_unique<FXPanel> (ed());
        panel->setBounds (0, 0, 624, 370);
        log = std::make_unique<ChainLog> (fx());
    }
    void TearDown() override
    {
        // Menus and animations can point into the row, so they end first. The log and the panel go
        // before the manager is emptied, so neither has to handle that last commit.
        juce::PopupMenu::dismissAllActiveMenus();
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
        log.reset();
        panel.reset();
        fx().pushStack ({}, { StackActionMeta::initialFill, {}, {} });
        pump();
        GuiFixture::TearDown();
    }

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    FXManager& fx() { return processor().getFXManager(); }
    FXPanelInner& row() { return panel->getRow(); }

    /** Posts a message 23 as the effect manager does (types, "" for an empty slot) and lets it arrive. */
    void postChain (const std::vector<juce::String>& types, int action = StackActionMeta::initialFill)
    {
        auto* message = new FXMessage();
        // Missing and empty types both become Bypass: { "TapeDrive", "", "Compressor" } is posted
        // as TapeDrive, Bypass, Compressor, Bypass.
        for (size_t k = 0; k < 4; ++k)
            message->slotNames[k] = prefix + (k < types.size() && types[k].isNotEmpty() ? types[k] : "Bypass");
        message->action = action;
        const auto before = log->commits.size();
        // Only the listeners hear of this chain; pushStack isn't called. Tests that depend on the
        // manager's own slots have to push the chain as well.
        fx().sendMessage (message, orv::MessageBroadcaster::posted);
        // Waits for a commit beyond those already logged, so an earlier message can't be mistaken
        // for this one.
        ASSERT_TRUE (pumpUntil ([&] { return log->commits.size() > before; }));
    }
    /** The page's first message 23: the manager's current slots, action 4. */
    void postInitialFill()
    {
        std::vector<juce::String> types;
        // An empty slot yields "Bypass" here, which postChain passes on as it is.
        for (int k = 0; k < 4; ++k)
            types.push_back (fx().getSlotName (k).fromFirstOccurrenceOf (prefix, false, false));
        postChain (types);
    }
    bool awaitCommit (size_t count = 1)
    {
        return pumpUntil ([&] { return log->commits.size() >= count; });
    }
    std::vector<juce::String> ids() const { return panel->getRow().getModuleIds(); }
    std::vector<int> frameXs()
    {
        std::vector<int> xs;
        for (auto& frame : row().getModules())
            xs.push_back (frame->getX());
        return xs;
    }
    // Looks the frame up anew on every call. A rebuild replaces the frames, so a reference kept
    // from before a commit must not be used after it.
    FXModuleBase& frame (size_t k) { return *row().getModules()[k]; }
    juce::RangedAudioParameter* param (const juce::String& id)
    {
        return processor().getParamManager().getParameter (id);
    }
    // Gives 0.13, 0.23, 0.33 and 0.43, far enough apart that a setting landing on the wrong effect
    // is noticed.
    static float dryWetOfSlot (size_t k) { return 0.1f * (float) k + 0.13f; }

    /** Commits the chain of the case for real and lets the row build it, every frame in view. */
    void startQuickRemovals (const QuickRemovals& c)
    {
        // Four frames take 976 px, so at 1000 px both close buttons can be clicked without
        // scrolling.
        panel->setSize (1000, 370);
        std::vector<juce::String> chain;
        for (size_t k = 0; k < c.types.size(); ++k)
            chain.push_back (prefix + c.types[k] + juce::String ((int) k + 1));
        fx().pushStack (chain, { StackActionMeta::initialFill, {}, {} });
        for (size_t k = 0; k < chain.size(); ++k)
        {
            param (chain[k] + "-on")->setValueNotifyingHost (1.0f);
            param (chain[k] + "-drywetCh0")->setValueNotifyingHost (dryWetOfSlot (k));
            // The crusher gets a second setting away from the ends of its range, to show that more
            // than the mix moves along.
            if (c.types[k] == "Crusher")
                param (chain[k] + "-bitmode")->setValueNotifyingHost (0.5f);
        }
        fx().updateSlotModules();
        // A failed assertion leaves only this helper and the test goes on, so the later checks
        // then fail too.
        ASSERT_TRUE (pumpUntil ([&] { return ids() == chain; }));
        // From here on the log holds only what the clicks cause, which lets the check ask for
        // exactly two commits.
        log->commits.clear();
    }
    /** Commits a real chain from an empty one at 624 px, waits for the row to show it,
        scrolls to one end and answers the frames' identifiers (none on a timeout). */
    std::vector<juce::String> showChain (const std::vector<juce::String>& types, bool scrolledToTheRight)
    {
        // The chain is emptied first, so a case that uses the same chain as the one before still
        // builds new frames and doesn't find the old ones already matching.
        fx().pushStack ({}, { StackActionMeta::initialFill, {}, {} });
        pump();
        panel->setSize (624, 370);
        std::vector<juce::String> chain;
        for (size_t k = 0; k < types.size(); ++k)
            chain.push_back (prefix + types[k] + juce::String ((int) k + 1));
        fx().pushStack (chain, { StackActionMeta::initialFill, {}, {} });
        // On a timeout the answer is empty, and callers compare its size with the chain they asked
        // for.
        if (! pumpUntil ([&] { return ids() == chain; }))
            return {};
        // The row's width lies past the furthest position and the viewport clamps it: with four
        // frames 976 becomes 976 - 624 = 352, the right end.
        panel->getViewport().setViewPosition (scrolledToTheRight ? row().getWidth() : 0, 0);
        log->commits.clear();
        return chain;
    }
    /** Both effects go, once; the others stay on, in order, with their own settings. */
    void expectOnlyTheOthersLeft (const QuickRemovals& c)
    {
        // Both conditions are needed: the commits may be in while a removed frame is still fading
        // in the row.
        ASSERT_TRUE (pumpUntil ([&] { return log->commits.size() >= 2 && ids().size() == c.left.size(); }, 3000));
        // Leaves time for a third, unwanted commit to arrive before they are counted.
        pump (100);
        ASSERT_EQ (log->commits.size(), 2u) << "one commit message per removal";
        for (size_t n = 0; n < 2; ++n)
        {
            EXPECT_EQ (log->commits[n].action, StackActionMeta::remove);
            const auto removed = prefix + c.types[n == 0 ? c.first : c.second];
            // The slot number is cut off because the first removal can renumber the second effect:
            // Crusher3 is Crusher2 once the first of four is gone.
            EXPECT_EQ (log->commits[n].target.dropLastCharacters (1), removed);
        }

        std::vector<juce::String> expected;
        for (size_t k = 0; k < 4; ++k)
        {
            const auto type = k < c.left.size() ? c.left[k] : juce::String ("Bypass");
            EXPECT_EQ (fx().getSlotName ((int) k), prefix + type) << "slot " << k + 1;
            if (k >= c.left.size())
                continue;
            const auto id = prefix + type + juce::String ((int) k + 1);
            expected.push_back (id);
            // Finds the slot the effect started in, which gives the mix it was set to. If
            // Compressor moves from slot 4 to 2, was is 3 and Compressor2 must hold 0.43. This
            // needs each type to occur once in a chain.
            const auto was = (size_t) (std::find (c.types.begin(), c.types.end(), type) - c.types.begin());
            EXPECT_GE (param (id + "-on")->getValue(), 0.5f) << id << " is still on";
            EXPECT_NEAR (param (id + "-drywetCh0")->getValue(), dryWetOfSlot (was), 1e-3f) << id << " keeps its mix";
            if (type == "Crusher")
            {
                EXPECT_NEAR (param (id + "-bitmode")->getValue(), 0.5f, 1e-3f) << "the crusher keeps its bit mode";
            }
        }
        EXPECT_EQ (ids(), expected);
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_TRUE (frame (k).isVisible());
    }

    std::unique_ptr<FXPanel> panel;
    std::unique_ptr<ChainLog> log;
};

TEST_F (FXPanelInnerTest, AnEmptyChainShowsOnlyTheMenuInTheFirstSlotWithoutItsCloseButton)
{
    EXPECT_TRUE (row().getModules().empty());
    EXPECT_EQ (row().getMenu(), nullptr) << "nothing before the first message 23";

    postInitialFill();
    ASSERT_NE (row().getMenu(), nullptr);
    EXPECT_EQ (row().getMenu()->getBounds(), juce::Rectangle<int> (0, 0, 256, 330));
    EXPECT_FALSE (row().getMenu()->closeButton.isVisible());
    // With little to show the row keeps a least width of 592 at this panel size, though the menu
    // itself takes only 256.
    EXPECT_EQ (row().getBounds(), juce::Rectangle<int> (0, 0, 592, 330));
    EXPECT_EQ (panel->getViewport().getViewPositionX(), 0);

    // Resizing keeps the close button hidden.
    panel->setSize (700, 400);
    EXPECT_FALSE (row().getMenu()->closeButton.isVisible());
}

// An empty slot is skipped and the frames close up, while an unknown type ends the row. In the
// first case Compressor stands second yet keeps id 3, because ids follow the slot and not the
// place. In the last case Crusher isn't shown, since it comes after the unknown name.
TEST_F (FXPanelInnerTest, CommittedChainsBuildFramesEvery240PxUpToTheFirstUnknownSlot)
{
    struct Case
    {
        std::vector<juce::String> types;
        std::vector<juce::String> ids;
        // n frames take 240 * n + 16 px, so three need 736 and four 976. Two would need 496 and
        // one 256, so the least width of 592 applies to them.
        int width;
    };
    const Case cases[] = {
        { { "TapeDrive", "", "Compressor", "" }, { "TapeDrive1", "Compressor3" }, 592 },
        { { "TapeDrive", "Compressor", "Crusher", "Noise" }, { "TapeDrive1", "Compressor2", "Crusher3", "Noise4" }, 976 },
        { { "TapeDrive", "", "Crusher" }, { "TapeDrive1", "Crusher3" }, 592 },
        { { "Pedals", "Waveshaper", "TubeDistortion" }, { "Pedals1", "Waveshaper2", "TubeDistortion3" }, 736 },
        { { "Noise" }, { "Noise1" }, 592 },
        { { "TapeDrive", "NoSuchEffect", "Crusher" }, { "TapeDrive1" }, 592 },
    };
    for (const auto& c : cases)
    {
        postChain (c.types);
        SCOPED_TRACE (c.types[0] + " ... " + juce::String ((int) c.ids.size()));
        std::vector<juce::String> expected;
        for (auto& id : c.ids)
            expected.push_back (prefix + id);
        ASSERT_EQ (ids(), expected);
        EXPECT_EQ (row().getMenu(), nullptr);
        EXPECT_EQ (row().getWidth(), c.width);
        const bool four = c.ids.size() == 4;
        for (size_t k = 0; k < c.ids.size(); ++k)
        {
            EXPECT_EQ (frame (k).getBounds(), juce::Rectangle<int> ((int) k * 240, 0, 256, 330));
            EXPECT_TRUE (frame (k).isVisible());
            // With one frame there is nothing to swap with, so its handle is off.
            EXPECT_EQ (frame (k).draggable, c.ids.size() > 1);
            EXPECT_EQ (frame (k).addButton.isVisible(), ! four);
            EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&frame (k))) << "no fade but for adds";
        }
        if (four)
        {
            // Called directly, since no add button is visible to click once the row is full.
            row().addModule (frame (0).getModuleInfo(), false);
            EXPECT_EQ (row().getModules().size(), 4u) << "a fifth frame is refused";
        }
    }
}

// Runs one edit of each kind through the same steps: show a chain, edit, wait for the commit,
// compare it, then wait for the row to show it. Some of the chains start with a gap, which the
// proposal must close.
TEST_F (FXPanelInnerTest, EveryEditIsProposedWithTheRowsIdentifiersAndCommittedBeforeTheRowRebuilds)
{
    struct Case
    {
        const char* name;
        std::vector<juce::String> start;
        // Called after the chain of its case is shown, so frame (k) inside it finds that chain's
        // frames and not those present when the table was built.
        std::function<void()> edit;
        std::vector<juce::String> slots; // committed, as type names
        int action;
        juce::String target, replacement;
    };
    const Case cases[] = {
        { "remove", { "TapeDrive", "", "Compressor" }, [this] { click (frame (0).removeButton); },
          { "Compressor", "Bypass", "Bypass", "Bypass" }, StackActionMeta::remove, prefix + "TapeDrive1", "" },
        { "replace", { "TapeDrive", "", "Crusher" },
          [this] {
              auto& f = frame (1);
              f.fillReplaceMenu();
              // The entry is found by type name, so the case doesn't depend on the order of the
              // menu.
              for (auto& [id, info] : f.getReplaceEntries())
                  if (info.typeName == "Waveshaper")
                      f.handleReplaceResult (id, f.getReplaceEntries());
          },
          { "TapeDrive", "Waveshaper", "Bypass", "Bypass" }, StackActionMeta::replace, prefix + "Crusher3",
          prefix + "Waveshaper2" },
        { "add", { "TapeDrive", "Compressor", "Crusher" },
          [this] {
              // The menu opens behind the second frame, so Noise becomes the third effect and
              // Crusher moves from slot 3 to 4.
              click (frame (1).addButton);
              for (auto& button : row().getMenu()->getButtons())
                  if (button->getName() == "Noise")
                      click (*button);
          },
          { "TapeDrive", "Compressor", "Noise", "Crusher" }, StackActionMeta::add, prefix + "Noise3", "" },
        { "reorder", { "TapeDrive", "Compressor", "Crusher" },
          [this] {
              auto& grab = frame (0).grabButton;
              const juce::Point<float> start (10.0f, 10.0f);
              press (grab, start);
              // 128 px is half a frame's width, the least overlap that swaps two frames.
              drag (grab, start + juce::Point<float> (128.0f, 0.0f));
              release (grab, start + juce::Point<float> (128.0f, 0.0f));
          },
          { "Compressor", "TapeDrive", "Crusher", "Bypass" }, StackActionMeta::reorder, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        postChain (c.start);
        log->commits.clear();
        // Taken before the edit, so that the identifiers an add brings into the row can be told
        // apart afterwards.
        const auto before = ids();
        c.edit();
        ASSERT_TRUE (awaitCommit());
        ASSERT_EQ (log->commits.size(), 1u);
        // This refers into the log's vector, where a further commit could move the entries, so it
        // is read in full before the loop is pumped again.
        const auto& commit = log->commits[0];
        std::vector<juce::String> slots;
        for (auto& s : commit.slots)
            slots.push_back (s.fromFirstOccurrenceOf (prefix, false, false));
        EXPECT_EQ (slots, c.slots);
        EXPECT_EQ (commit.action, c.action);
        EXPECT_EQ (commit.target, c.target);
        EXPECT_EQ (commit.replacement, c.replacement);

        // Once a removed or replaced frame has faded, the row shows what was committed,
        // numbered by slot, every frame visible.
        std::vector<juce::String> expected;
        for (size_t k = 0; k < 4; ++k)
            if (c.slots[k] != "Bypass")
                expected.push_back (prefix + c.slots[k] + juce::String ((int) k + 1));
        ASSERT_TRUE (pumpUntil ([&] { return ids() == expected; }, 2000));
        EXPECT_EQ (row().getMenu(), nullptr);
        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_TRUE (frame (k).isVisible());
            // An add fades in the frames whose identifiers are new to the row: the added
            // effect, and one that moved up a slot behind it.
            const bool isNew = std::find (before.begin(), before.end(), expected[k]) == before.end();
            const bool fades = juce::Desktop::getInstance().getAnimator().isAnimating (&frame (k));
            EXPECT_EQ (fades, c.action == StackActionMeta::add && isNew) << expected[k];
        }
    }
}

TEST_F (FXPanelInnerTest, TheMenuOpensInTheGapAfterAFrameAndClosingItKeepsTheView)
{
    postChain ({ "TapeDrive", "Compressor", "Crusher" });
    click (frame (1).addButton);

    auto* menu = row().getMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->getSlot(), 2);
    EXPECT_TRUE (menu->closeButton.isVisible());
    // The menu takes a place of its own at 2 * 240 = 480, so the third frame moves on to 720 and
    // the row grows to the width of four.
    EXPECT_EQ (frameXs(), (std::vector<int> { 0, 240, 720 }));
    EXPECT_EQ (menu->getBounds(), juce::Rectangle<int> (480, 0, 256, 330));
    EXPECT_EQ (row().getWidth(), 976);
    EXPECT_EQ (panel->getViewport().getViewPositionX(), 976 - 624) << "a menu past the second slot scrolls to the end";
    // While the menu is open a drag would have to cross its gap, so every handle is off until it
    // closes.
    for (auto& f : row().getModules())
        EXPECT_FALSE (f->draggable);

    click (menu->closeButton);
    EXPECT_EQ (row().getMenu(), nullptr);
    EXPECT_EQ (frameXs(), (std::vector<int> { 0, 240, 480 }));
    EXPECT_EQ (row().getWidth(), 736);
    EXPECT_EQ (panel->getViewport().getViewPositionX(), 736 - 624) << "the saved position, clamped";
    for (auto& f : row().getModules())
        EXPECT_TRUE (f->draggable);

    // A menu at slot 1 keeps the view where it was.
    panel->getViewport().setViewPosition (50, 0);
    click (frame (0).addButton);
    ASSERT_NE (row().getMenu(), nullptr);
    EXPECT_EQ (row().getMenu()->getSlot(), 1);
    EXPECT_EQ (panel->getViewport().getViewPositionX(), 50);
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (row().getMenu())) << "the menu fades in";
}

TEST_F (FXPanelInnerTest, ReplacingByTheSameTypeProposesNothingAndStartsNoFade)
{
    postChain ({ "TapeDrive", "Crusher" });
    log->commits.clear();
    // Called directly with the frame's own info, which would otherwise fade the frame out and
    // commit an unchanged chain.
    row().replaceModule (&frame (1), frame (1).getModuleInfo());
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&frame (1)));
    EXPECT_TRUE (frame (1).isVisible());
    // A commit would come through the message loop, so its absence means something only after
    // pumping.
    pump (300);
    EXPECT_TRUE (log->commits.empty());
}

TEST_F (FXPanelInnerTest, SwitchMessageRefreshesTheStripIconsWithoutMovingTheView)
{
    // Committed for real: the manager switches off effects that hold no slot.
    fx().pushStack ({ prefix + "TapeDrive1", prefix + "Compressor2", prefix + "Crusher3", prefix + "Noise4" },
                    { StackActionMeta::initialFill, {}, {} });
    ASSERT_TRUE (awaitCommit());
    ASSERT_EQ (row().getModules().size(), 4u);
    auto& viewport = panel->getViewport();
    // A position away from both ends, so that a jump to either of them would be noticed.
    viewport.setViewPosition (200, 0);
    auto setOn = [this] (size_t k, float value) {
        // The parameter is written directly and pumped at once, so the messages this causes are
        // delivered before the test goes on.
        auto* on = frame (k).onOffStrip->onParam;
        on->beginChangeGesture();
        on->setValueNotifyingHost (value);
        on->endChangeGesture();
        pump();
    };
    for (size_t k = 0; k < 4; ++k)
        setOn (k, 1.0f);

    // Draws the strip's icon alone on a clear 32 x 32 image and asks for more than ten pixels
    // close to the colour, so a few blended edge pixels don't count as a match.
    auto iconShows = [&] (size_t k, juce::Colour colour) {
        auto& entry = panel->getStrip().getEntries()[k];
        juce::Image image (juce::Image::ARGB, 32, 32, true);
        juce::Graphics g (image);
        entry.icon->drawWithin (g, { 0.0f, 0.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
        return countPixelsNear (image, colour, 10) > 10;
    };

    setOn (1, 0.0f);
    // The switch just thrown may have posted a message too. Resetting the count makes the wait
    // below depend on the message sent here.
    log->switches = 0;
    fx().sendMessage (new orv::Message (MessageId::effectSwitched), orv::MessageBroadcaster::posted);
    ASSERT_TRUE (pumpUntil ([&] { return log->switches > 0; }));
    EXPECT_EQ (viewport.getViewPositionX(), 200);
    EXPECT_TRUE (iconShows (0, ThemePalette::accent));
    EXPECT_TRUE (iconShows (1, ThemePalette::outline));
    EXPECT_FALSE (iconShows (1, ThemePalette::accent));
    // This fixture's teardown doesn't touch the switches, so the effect is switched back on for
    // the tests that follow.
    setOn (1, 1.0f);
}

TEST_F (FXPanelInnerTest, AProposalNoCommitFollowsIsUndoneFromTheManagersSlots)
{
    // Audio counts as running for 100 ms after a block, so the manager waits for the
    // silent block that never comes.
    auto& p = processor();
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);

    postChain ({ "TapeDrive", "Compressor", "Crusher" });
    // postChain tells the row only, and the undo reads the manager's slots, so the same chain has
    // to be in the manager as well.
    fx().pushStack ({ prefix + "TapeDrive1", prefix + "Compressor2", prefix + "Crusher3" },
                    { StackActionMeta::initialFill, {}, {} });
    pump();
    log->commits.clear();
    // The block before may be more than 100 ms old by now. This one makes audio count as running
    // again when the reorder is proposed.
    p.processBlock (buffer, midi);
    // Moves the first frame to the third one's place, which puts Compressor first. proposeReorder
    // then sends the order to the manager, as the end of a drag would.
    row().moveModule (&frame (0), &frame (2));
    row().proposeReorder();
    ASSERT_TRUE (log->commits.empty()) << "the manager waits for the audio";

    // Just short of the timeout the row must still show the proposal. The wait after it allows for
    // the remaining 200 ms and some slack.
    pump (FXPanelInner::commitTimeoutMs - 200);
    EXPECT_EQ (ids()[0], prefix + "Compressor2") << "still the proposed order";
    ASSERT_TRUE (pumpUntil ([&] { return ids()[0] == prefix + "TapeDrive1"; }, 1000));
    EXPECT_EQ (ids(), (std::vector<juce::String> { prefix + "TapeDrive1", prefix + "Compressor2", prefix + "Crusher3" }));
    p.releaseResources();
}

TEST_F (FXPanelInnerTest, TwoRemovalsInsideOneFrameRemoveBothAndLeaveTheOthersAsTheyWere)
{
    for (const auto& c : quickRemovals)
    {
        SCOPED_TRACE (c.what);
        startQuickRemovals (c);
        // There is no pump between the clicks, so the second one comes before the loop can deliver
        // the first commit. The second index still fits, as the first frame hasn't left the row.
        click (frame (c.first).removeButton);
        click (frame (c.second).removeButton);
        expectOnlyTheOthersLeft (c);
    }
}

/** Two clicks on close buttons some milliseconds apart, each where that button was
    drawn before the first click, with the row scrolled to one end. */
struct SpacedRemovals
{
    const char* what;
    std::vector<juce::String> types;
    bool scrolledToTheRight;
    // Indexes into the frames as they stood before the first click, used to find the two places on
    // screen.
    size_t first, second;
    int msApart;
    std::vector<juce::String> left;
};

TEST_F (FXPanelInnerTest, TwoRemovalsAFewFramesApartRemoveTheEffectsDrawnUnderThePointer)
{
    const std::vector<juce::String> rightEndChain { "Pedals", "Noise", "Crusher", "TapeDrive" };
    const std::vector<juce::String> leftEndChain { "TubeDistortion", "TapeDrive", "Crusher", "Compressor" };
    std::vector<SpacedRemovals> cases;
    // A short and a longer gap, so that the second click meets the row at two different moments
    // after the first.
    for (int ms : { 40, 150 })
    {
        cases.push_back ({ "right end, the last then the one before", rightEndChain, true, 3, 2, ms, { "Pedals", "Noise" } });
        cases.push_back ({ "left end, the first then the second", leftEndChain, false, 0, 1, ms, { "Crusher", "Compressor" } });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + ", " + juce::String (c.msApart) + " ms apart");
        // As in showChain, the row is emptied so that the wait for the chain can't be met by an
        // earlier case's frames.
        fx().pushStack ({}, { StackActionMeta::initialFill, {}, {} });
        pump();
        panel->setSize (624, 370);
        std::vector<juce::String> chain;
        for (size_t k = 0; k < c.types.size(); ++k)
            chain.push_back (prefix + c.types[k] + juce::String ((int) k + 1));
        fx().pushStack (chain, { StackActionMeta::initialFill, {}, {} });
        ASSERT_TRUE (pumpUntil ([&] { return ids() == chain; }));
        auto& viewport = panel->getViewport();
        viewport.setViewPosition (c.scrolledToTheRight ? row().getWidth() : 0, 0);
        log->commits.clear();

        // Turns a button's centre into the panel's coordinates, which don't move when the row
        // scrolls or closes up.
        const auto drawnAt = [&] (size_t k) {
            auto& button = frame (k).removeButton;
            return panel->getLocalPoint (&button, button.getLocalBounds().toFloat().getCentre());
        };
        // Both places are taken before the first click. Working out the second one later would
        // follow the button and hide a row that had moved away under the pointer.
        const auto first = drawnAt (c.first), second = drawnAt (c.second);
        ASSERT_TRUE (panel->getLocalBounds().toFloat().contains (second)) << "both close buttons in view";

        // Clicking through the panel lets whatever lies at that place take the click, as with a
        // real pointer. Clicking the button itself would always hit.
        click (*panel, first);
        pump (c.msApart);
        click (*panel, second);

        std::vector<juce::String> expected;
        for (size_t k = 0; k < c.left.size(); ++k)
            expected.push_back (prefix + c.left[k] + juce::String ((int) k + 1));
        // Waits for the commits and the frames together, then pumps a little longer before asking
        // for exactly two commits.
        ASSERT_TRUE (pumpUntil ([&] { return log->commits.size() >= 2 && ids() == expected; }, 3000))
            << "left " << ids().size() << " frames after " << log->commits.size() << " commits";
        pump (50);
        ASSERT_EQ (log->commits.size(), 2u);
        for (size_t n = 0; n < 2; ++n)
        {
            EXPECT_EQ (log->commits[n].action, StackActionMeta::remove);
            // The second effect may have been renumbered by the first removal, so just the type is
            // compared.
            EXPECT_EQ (log->commits[n].target.dropLastCharacters (1), prefix + c.types[n == 0 ? c.first : c.second]);
        }
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ (fx().getSlotName ((int) k), prefix + (k < c.left.size() ? c.left[k] : juce::String ("Bypass")));
    }
}

namespace
{
/** A close button clicked, or a frame's grab handle dragged onto its left neighbour,
    some milliseconds after the gesture before it, at the place the frame was drawn
    before the first gesture. */
struct AimedGesture
{
    // Pumped before the gesture, so the first one in a case has 0.
    int msAfterThePrevious;
    size_t frame; // as drawn before the first gesture
    // True for a drag of the grab handle to the left, false for a click on the close button.
    bool dragLeft;
};

struct AimedEdits
{
    const char* what;
    std::vector<juce::String> types;
    bool scrolledToTheRight;
    std::vector<AimedGesture> gestures;
    std::vector<juce::String> left; // the chain afterwards, slot 1 first
};

const std::vector<juce::String> pedalsToTape { "Pedals", "Noise", "Crusher", "TapeDrive" };
const std::vector<juce::String> distortionToCompressor { "TubeDistortion", "TapeDrive", "Crusher", "Compressor" };
} // namespace

TEST_F (FXPanelInnerTest, GesturesAFewHundredMillisecondsApartActOnTheFramesDrawnUnderThePointer)
{
    std::vector<AimedEdits> cases;
    // Both gaps are longer than the 260 ms used below, so the first frame has already faded out
    // while its place must still be kept.
    for (int ms : { 300, 400 })
    {
        cases.push_back ({ "right end, x on the last then on the one before", pedalsToTape, true,
                           { { 0, 3, false }, { ms, 2, false } }, { "Pedals", "Noise" } });
        cases.push_back ({ "left end, x on the first then on the second", distortionToCompressor, false,
                           { { 0, 0, false }, { ms, 1, false } }, { "Crusher", "Compressor" } });
    }
    // The drag starts where Crusher was drawn and swaps it with Noise, so Pedals, Crusher and
    // Noise are left.
    cases.push_back ({ "right end, x on the last, then the third's handle dragged left", pedalsToTape, true,
                       { { 0, 3, false }, { 300, 2, true } }, { "Pedals", "Crusher", "Noise" } });
    // Each a little after the fade of the one before has ended.
    cases.push_back ({ "right end, three x one after the other", pedalsToTape, true,
                       { { 0, 3, false }, { 260, 2, false }, { 260, 1, false } }, { "Pedals" } });

    for (const auto& c : cases)
    {
        // Reads the second gesture's delay, so a case needs at least two gestures.
        SCOPED_TRACE (c.what + juce::String (", ") + juce::String (c.gestures[1].msAfterThePrevious) + " ms apart");
        const auto chain = showChain (c.types, c.scrolledToTheRight);
        ASSERT_EQ (chain.size(), c.types.size());

        // Where each frame's buttons are drawn before the first gesture.
        std::vector<juce::Point<float>> closeAt, grabAt;
        for (size_t k = 0; k < chain.size(); ++k)
        {
            // In panel coordinates and for every frame, so a later gesture can aim at the place
            // its frame had at the start.
            auto centre = [&] (juce::Component& b) { return panel->getLocalPoint (&b, b.getLocalBounds().toFloat().getCentre()); };
            closeAt.push_back (centre (frame (k).removeButton));
            grabAt.push_back (centre (frame (k).grabButton));
        }

        for (const auto& g : c.gestures)
        {
            pump (g.msAfterThePrevious);
            // The gestures run in order on the same chain with no wait for a commit in between, so
            // each meets whatever the one before has left unfinished.
            if (! g.dragLeft)
            {
                ASSERT_TRUE (panel->getLocalBounds().toFloat().contains (closeAt[g.frame]));
                click (*panel, closeAt[g.frame]);
                continue;
            }
            // Far enough over the left neighbour to take its place.
            const auto to = grabAt[g.frame] - juce::Point<float> (140.0f, 0.0f);
            press (*panel, grabAt[g.frame]);
            drag (*panel, to);
            release (*panel, to);
        }

        std::vector<juce::String> expected;
        for (size_t k = 0; k < c.left.size(); ++k)
            expected.push_back (prefix + c.left[k] + juce::String ((int) k + 1));
        // Not fatal, so the manager's slots are still compared when the row shows something else.
        // That tells a wrong commit from a wrong display.
        EXPECT_TRUE (pumpUntil ([&] { return ids() == expected; }, 4000))
            << "left " << ids().size() << " frames after " << log->commits.size() << " commits";
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ (fx().getSlotName ((int) k), prefix + (k < c.left.size() ? c.left[k] : juce::String ("Bypass")));
        // A gesture that missed its button and hit a frame's name would have opened the replace
        // menu.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no menu was opened";
        // The row must come to rest by itself, or the next case would start in the middle of an
        // edit.
        EXPECT_TRUE (pumpUntil ([&] { return row().isSettled(); }, 500)) << "nothing left to wait for";
        juce::PopupMenu::dismissAllActiveMenus();
    }
}

// After a removal the gap stays as long as the pointer is active over the row, so the next click
// hits what was drawn there. The gap closes when the pointer leaves or rests, and the row then
// refuses clicks until the new layout has been painted, because until then the user is still
// looking at the old one.
TEST_F (FXPanelInnerTest, TheRowClosesUpWhenThePointerLeavesOrRestsAndTakesClicksOnlyOnceThatIsOnScreen)
{
    for (const bool leaves : { false, true })
    {
        SCOPED_TRACE (leaves ? "the pointer leaves" : "the pointer rests");
        const auto chain = showChain (pedalsToTape, true);
        ASSERT_EQ (chain.size(), 4u);

        auto& tape = frame (3).removeButton;
        click (*panel, panel->getLocalPoint (&tape, tape.getLocalBounds().toFloat().getCentre()));
        ASSERT_TRUE (pumpUntil ([&] { return ! log->commits.empty(); }));
        // Past the end of the fade, so the frame would be gone by now if the fade alone decided
        // it.
        pump (FXPanelInner::fadeMs + 150);
        // The removed frame is still in the list and only hidden, so the count stays at four
        // although the commit holds three.
        EXPECT_EQ (ids(), chain) << "every frame keeps its place while the pointer is over the row";
        EXPECT_FALSE (frame (3).isVisible());

        if (! leaves)
        {
            // The toolkit's own moves at the resting place (sent whenever something under
            // the pointer changes, as animations do) are no aiming.
            ASSERT_TRUE (pumpUntil (
                [&] {
                    // Sent again on every check of the condition: if such a move counted as the
                    // pointer moving, the rest time would start over each time and this wait would
                    // run out.
                    juce::Desktop::getInstance().getMainMouseSource().triggerFakeMove();
                    return ids().size() == 3;
                },
                FXPanelInner::closeUpRestMs + 500));
            continue;
        }

        // Leaving closes the row within the call itself, so the count can be checked without
        // pumping.
        exit (*panel);
        ASSERT_EQ (ids().size(), 3u) << "closed up as the pointer left";
        // A click that comes before the closed-up row has been painted goes nowhere.
        auto& crusher = frame (2).removeButton;
        // Measured after the row has closed up, so this is where the button is now and the click
        // fails only because the row isn't taking input.
        const auto crusherNow = panel->getLocalPoint (&crusher, crusher.getLocalBounds().toFloat().getCentre());
        EXPECT_FALSE (row().takesInput());
        // Crusher's button does lie at this place, yet the count must stay at three frames and one
        // commit. The same place is clicked again once the row takes input.
        click (*panel, crusherNow);
        pump (100);
        EXPECT_EQ (ids().size(), 3u);
        EXPECT_EQ (log->commits.size(), 1u);

        ASSERT_TRUE (pumpUntil ([&] { return row().takesInput(); }, 500)) << "painted, the row takes clicks";
        click (*panel, crusherNow);
        ASSERT_TRUE (pumpUntil ([&] { return ids().size() == 2; }, 3000));
        EXPECT_EQ (ids(), (std::vector<juce::String> { prefix + "Pedals1", prefix + "Noise2" }));
    }
}


// A chain of one is the hard case, because once its frame has gone the menu takes the first slot
// and puts effects to pick where the frame was. A second click meant for the frame would then add
// an effect.
TEST_F (FXPanelInnerTest, ARemovedFrameKeepsItsPlaceWhileItFadesAndAClickThereAddsNothing)
{
    postChain ({ "TapeDrive" });
    auto& button = frame (0).removeButton;
    // Kept as a place in the panel, since the button goes away together with its frame.
    const auto closeButton = panel->getLocalPoint (&button, button.getLocalBounds().toFloat().getCentre());
    // Where the empty chain's menu shows its first effect once the row has closed up.
    const juce::Point<float> inside (40.0f, 100.0f);
    log->commits.clear();

    click (*panel, closeButton);
    // Delivers the click and little more, so the frame must still be in the row and fading.
    pump (1);
    EXPECT_EQ (row().getMenu(), nullptr) << "no menu while the frame fades";
    EXPECT_EQ (row().getModules().size(), 1u);
    // Goes to the fading frame, which must swallow it and not keep it for the menu that comes
    // later.
    click (*panel, inside);

    ASSERT_TRUE (pumpUntil ([&] { return row().getMenu() != nullptr; }, 2000));
    pump (50);
    ASSERT_EQ (log->commits.size(), 1u) << "the removal only";
    EXPECT_EQ (log->commits[0].action, StackActionMeta::remove);
    EXPECT_TRUE (row().getModules().empty());
    // Makes sure the second click was aimed well: an effect button is there now, so a click let
    // through late would have added one. The icon passes clicks on, so the button itself is found.
    auto* under = panel->getComponentAt (inside.toInt());
    EXPECT_TRUE (dynamic_cast<juce::Button*> (under) != nullptr && row().getMenu()->isParentOf (under))
        << "the menu now shows an effect where the second click went";
}

// A macro mapping names its parameter by id, and the id contains the slot. When the effects swap,
// each mapping has to move to the new id and keep its start and direction.
TEST_F (FXPanelInnerTest, DraggingAnEffectToAnotherSlotKeepsItsMacroRanges)
{
    postChain ({ "TubeDistortion", "Crusher" });
    auto& macros = processor().getMacroManager();
    const juce::String drive = prefix + "TubeDistortion1-drive", bits = prefix + "Crusher2-bitmode";
    param (drive)->setValueNotifyingHost (0.5f);
    // The mappings differ in start and in direction, so one that is swapped or reset to its
    // defaults is noticed. The crusher is mapped first, and that order is expected again at the
    // end.
    for (const auto& [id, start, inverse] : { std::tuple (bits, 0.2f, false), std::tuple (drive, 0.35f, true) })
    {
        auto* mapping = macros.assignParameterToMacro (id, "macroA");
        ASSERT_NE (mapping, nullptr);
        mapping->rangeStart.store (start);
        mapping->inverse.store (inverse);
    }
    log->commits.clear();

    auto& grab = frame (0).grabButton;
    const juce::Point<float> start (10.0f, 10.0f);
    press (grab, start);
    drag (grab, start + juce::Point<float> (128.0f, 0.0f));
    release (grab, start + juce::Point<float> (128.0f, 0.0f));
    ASSERT_TRUE (pumpUntil ([&] { return ids() == std::vector<juce::String> { prefix + "Crusher1", prefix + "TubeDistortion2" }; }));
    pump (50);

    std::vector<std::tuple<juce::String, float, float, bool>> mappings;
    for (auto* m : macros.getMacros()[0]->getMappings())
        mappings.emplace_back (m->target->getParameterID(), m->rangeStart.load(), m->rangeEnd.load(), m->inverse.load());
    const std::vector<std::tuple<juce::String, float, float, bool>> expected {
        { prefix + "Crusher1-bitmode", 0.2f, 1.0f, false }, { prefix + "TubeDistortion2-drive", 0.35f, 1.0f, true }
    };
    // The ids have changed slots while the rest matches what was stored above. The range's end was
    // never set and is 1 in both.
    EXPECT_EQ (mappings, expected);

    // Taken off under the new ids, because this test's teardown clears the chain but not the
    // macros.
    for (const auto& [id, s, e, inv] : mappings)
        macros.removeParameterFromMacro (id, "macroA");
}

/** Edits through the row while a second thread renders a held note with audio reported
    running: each edit waits for the manager's faded commit. Records the largest step of
    the steady sound before and after each edit and the largest step while it happens. */
class FXPanelInnerAudioTest : public FXPanelInnerTest
{
protected:
    // Prepares the processor before the thread may render, and posts the empty chain so that the
    // menu is there for the first pick. The window that follows gives steady its first entry, the
    // one edit 0 is compared with.
    void startAudio()
    {
        processor().prepareToPlay (48000.0, 256);
        postInitialFill();
        audio = std::make_unique<HeldNoteRenderer> (processor(), 256);
        renderBlocks (steadyBlocks);
        steady = { audio->takeLargestStep() };
        during.clear();
        judged.clear();
        ASSERT_GT (steady[0], 0.0f) << "the held note sounds";
    }
    void stopAudio()
    {
        // The thread is joined before the processor gives up its resources, so no block can be
        // rendered after that.
        audio->stop();
        processor().releaseResources();
    }
    void TearDown() override
    {
        // A failed assertion can leave a test with the thread still rendering. After a normal end
        // this is a second stop, which does nothing to the thread.
        if (audio != nullptr)
            stopAudio();
        audio.reset();
        pump (200); // what the audio side posted is delivered before the next test
        FXPanelInnerTest::TearDown();
    }
    /** checked false: the edit must commit, but its steps are not judged. */
    void edit (const std::function<void()>& gesture, bool checked = true)
    {
        // Entered first and once per edit, so judged, during and steady keep the same numbering.
        judged.push_back (checked);
        // Throws away the steps since the last reading, so the window starts with the gesture.
        audio->takeLargestStep();
        log->commits.clear();
        gesture();
        // If no commit comes, the helper returns before during and steady get their entries. The
        // sizes still fit each other, so it is this failure that marks the test as failed.
        ASSERT_TRUE (pumpUntil ([&] { return ! log->commits.empty(); }, 3000)) << "committed while audio runs";
        renderBlocks (duringBlocks); // the fade back in
        // Holds the largest step from the gesture through the commit and the fade back in.
        during.push_back (audio->takeLargestStep());
        renderBlocks (steadyBlocks);
        // The steady sound after this edit is also the sound before the next one, so there is
        // always one more steady entry than there are edits.
        steady.push_back (audio->takeLargestStep());
    }
    /** Pumps the message loop while the render thread renders n more blocks: the windows
        cover the same stretch of sound however fast the machine renders. */
    void renderBlocks (int n)
    {
        // Counted from now: at block 500 with n = 40 this waits for block 540. The message loop
        // must run meanwhile, because the edit's follow-up work happens there.
        const int target = audio->blockCount() + n;
        ASSERT_TRUE (pumpUntil ([&] { return audio->blockCount() >= target; }, 30000)) << "the render thread runs";
    }
    // About 100 ms and 300 ms of wall time on an idle machine (a block, then 2 ms of rest).
    static constexpr int duringBlocks = 40, steadyBlocks = 120;
    // triggerClick acts later, from the message loop, so the menu isn't taken down while its
    // buttons are being walked through. A name that isn't found does nothing, and the edit then
    // fails for want of a commit.
    void pick (const juce::String& name)
    {
        for (auto& button : row().getMenu()->getButtons())
            if (button->getName() == name)
                button->triggerClick();
    }
    void replace (size_t k, const juce::String& typeName)
    {
        auto& f = frame (k);
        f.fillReplaceMenu();
        for (auto& [id, info] : f.getReplaceEntries())
            if (info.typeName == typeName)
                f.handleReplaceResult (id, f.getReplaceEntries());
    }
    /** A chain switched without its fade steps by about the note's whole level, ten
        times the steady steps; settings that settle after the fade-in stay well within
        twice the larger neighbour. */
    void expectNoJumps()
    {
        // Checked first, because the loop reads steady[k + 1] for the last edit too.
        ASSERT_EQ (during.size() + 1, steady.size());
        for (size_t k = 0; k < during.size(); ++k)
        {
            if (judged[k])
            {
                // An edit may change the level for good, so the louder side counts: with 0.01
                // before and 0.03 after, the limit is 0.06.
                EXPECT_LE (during[k], 2.0f * juce::jmax (steady[k], steady[k + 1]))
                    << "edit " << k << ": " << during[k] << " against " << steady[k] << " / " << steady[k + 1];
            }
        }
    }

    std::unique_ptr<HeldNoteRenderer> audio;
    std::vector<float> steady, during;
    std::vector<bool> judged;
};

TEST_F (FXPanelInnerAudioTest, ConcurrentRenderOfAHeldNoteStaysSmoothAndAllocationFreeWhileTheRowEdits)
{
    startAudio();
    edit ([&] { pick ("Tape"); });
    edit ([&] {
        // The click is handled by the message loop, so the menu exists only after the pump and
        // can't be used before it.
        frame (0).addButton.triggerClick();
        pump();
        pick ("Compressor");
    });
    edit ([&] { replace (1, "Waveshaper"); });
    edit ([&] {
        // Calls the row directly and so leaves out the drag. The move reorders the frames, and the
        // proposal sends the new order.
        row().moveModule (&frame (0), &frame (1));
        row().proposeReorder();
    });
    edit ([&] { frame (1).removeButton.triggerClick(); }, false); // see the disabled test below
    edit ([&] { frame (0).removeButton.triggerClick(); });
    stopAudio();

    EXPECT_TRUE (row().getModules().empty());
    // Covers the whole run apart from the first block, including the edit whose steps aren't
    // judged.
    EXPECT_EQ (audio->allocations(), 0u) << "the render thread never allocates";
    expectNoJumps();
}

// Removing either of two effects switches the second slot's effect off while it may
// still ring: the fade around the commit must cover the end of the chain too, or the
// output steps by several times the steady sound's largest step.
TEST_F (FXPanelInnerAudioTest, ConcurrentRemovalFromTwoEffectsDoesNotClick)
{
    startAudio();
    // Repeated because it depends on chance where a commit falls in the note's waveform.
    for (int round = 0; round < 4; ++round)
    {
        edit ([&] { pick ("Waveshaper"); });
        edit ([&] {
            frame (0).addButton.triggerClick();
            pump();
            pick ("Tape");
        });
        // Even rounds remove the first effect and odd rounds the second. One frame is left either
        // way, so the next edit can always use frame 0 and the round ends with an empty chain.
        edit ([&] { frame ((size_t) round % 2).removeButton.triggerClick(); });
        edit ([&] { frame (0).removeButton.triggerClick(); });
    }
    stopAudio();
    expectNoJumps();
}

TEST_F (FXPanelInnerAudioTest, ConcurrentTwoRemovalsInsideOneFrameWithANoteHeldRemoveBothAndLeaveTheOthersAsTheyWere)
{
    startAudio();
    for (const auto& c : quickRemovals)
    {
        SCOPED_TRACE (c.what);
        startQuickRemovals (c);
        // 30 blocks let the new chain sound before the clicks come.
        renderBlocks (steadyBlocks / 4);
        click (frame (c.first).removeButton);
        click (frame (c.second).removeButton);
        // With audio running a commit waits for the sound to be faded out, so right after two
        // clicks in a row an edit must still be pending. Without this check the case could pass
        // without having tested the wait.
        EXPECT_TRUE (fx().hasPendingEdit()) << "both wait for the faded commit";
        expectOnlyTheOthersLeft (c);
    }
    stopAudio();
    // Read after the thread has been joined, so the total is final.
    EXPECT_EQ (audio->allocations(), 0u);
}
