/*
 * The destination menu of an LFO output is built without being shown, flattened into rows to
 * check, and used by calling the rows' actions directly. Each action changes the routing in the
 * ModulationManager and the output's level parameter, and the tests read both back from the
 * processor. Ticks are fixed when a menu is built, so a fresh menu is made after each choice to
 * see the new state. The effect chain decides which submenus appear, so every test sets it before
 * building a menu.
 */
#include "support/GuiFixture.h"

#include "engine/processor/FXManager.h"
#include "engine/processor/MessageBroadcaster.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ModulationManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/LfoDestPopMenu.h"

#include <map>
#include <set>

namespace
{
const juce::String lfo { "synth0-voice0-LFO1" };
const juce::String cutoff { "synth0-voice0-AnalogFilter1-cutoff" };

// A copy of what the tests need from a menu item, so the rows stay valid after their menu is gone,
// as with rowsOf (*menu (1)).
struct Row
{
    juce::String text;
    int id = 0;
    bool ticked = false;
    bool hasAction = false;
    bool isSubMenu = false;
    juce::String parent; // the submenu's title, empty at the top level
};

// Every row of the menu in order, submenus' rows after their title.
std::vector<Row> rowsOf (const juce::PopupMenu& menu, const juce::String& parent = {})
{
    std::vector<Row> rows;
    // The iterator stays on one level by default; the recursion below adds the submenus' rows and
    // gives them their parent's title.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators are left out so that row 0 is "None" and row 1 the first destination.
        if (item.isSeparator)
            continue;
        rows.push_back ({ item.text, item.itemID, item.isTicked, item.action != nullptr, item.subMenu != nullptr, parent });
        if (item.subMenu != nullptr)
            for (auto& r : rowsOf (*item.subMenu, item.text))
                rows.push_back (r);
    }
    return rows;
}

// Runs the action of the row with that text (in the given submenu, or at the top).
bool choose (juce::PopupMenu& menu, const juce::String& text, const juce::String& inSubMenu = {})
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        // The recursive call passes no submenu name, so the text is then matched among the
        // submenu's own rows. An effect row is therefore not found unless its submenu is named.
        if (inSubMenu.isNotEmpty() && item.subMenu != nullptr && item.text == inSubMenu)
            return choose (*item.subMenu, text);
        if (inSubMenu.isEmpty() && item.text == text)
        {
            // A row without an action still counts as found. That is the case for "None" while
            // nothing is routed, so true means the row exists, not that something changed.
            if (item.action != nullptr)
                item.action();
            return true;
        }
    }
    return false;
}

// Counts routing changes and ignores the manager's other messages.
struct ChangeCount : public orv::MessageListener
{
    void handleMessage (const orv::Message& m) override { count += m.id == MessageId::modulationChanged ? 1 : 0; }
    int count = 0;
};

struct LfoDestPopMenuTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    ModulationManager& mods() { return processor().getModulationManager(); }
    // The normalised level of output 1 or 2, where 0.5 is the middle of the range.
    float amount (int output)
    {
        return processor().getParamManager().getParameter (lfo + "-level" + juce::String (output))->getValue();
    }
    // The id of the connection from this output to the parameter, or an empty string when there is
    // none.
    juce::String routed (int output, const juce::String& parameterId)
    {
        return mods().getConnectionId (lfo + "-out" + juce::String (output), parameterId);
    }
    // Replaces the whole chain, so an empty list removes all effects. The pump lets the change
    // settle before a menu is built from it.
    void setChain (const std::vector<juce::String>& ids)
    {
        StackActionMeta meta;
        meta.action = StackActionMeta::initialFill;
        processor().getFXManager().commitStack (ids, meta);
        pump (20);
    }
    // The menu shows the routing as it was at update; one kept across a change keeps its old ticks
    // and actions.
    std::unique_ptr<LfoDestPopMenu> menu (int output)
    {
        auto m = std::make_unique<LfoDestPopMenu> (ed(), lfo + "-out" + juce::String (output));
        m->update();
        return m;
    }
    void TearDown() override
    {
        mods().removeModulationsFrom (lfo, "out1");
        mods().removeModulationsFrom (lfo, "out2");
        GuiFixture::TearDown();
    }
};
} // namespace

TEST_F (LfoDestPopMenuTest, NothingRoutedTicksNoneWhichDoesNothing)
{
    setChain ({});
    auto m = menu (1);
    const auto rows = rowsOf (*m);
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ (rows.front().text, "None");
    EXPECT_EQ (rows.front().id, LfoDestPopMenu::noneItemId);
    EXPECT_TRUE (rows.front().ticked);
    EXPECT_FALSE (rows.front().hasAction);

    // Every other row is an unticked synth destination with its own action and a unique
    // id from 3 on, the module's display name before the parameter's short name; an
    // empty chain offers no effect submenus.
    std::set<int> ids;
    for (size_t i = 1; i < rows.size(); ++i)
    {
        EXPECT_FALSE (rows[i].ticked) << rows[i].text;
        EXPECT_FALSE (rows[i].isSubMenu) << rows[i].text;
        EXPECT_TRUE (rows[i].hasAction) << rows[i].text;
        EXPECT_GE (rows[i].id, LfoDestPopMenu::firstSynthItemId);
        // The insert reports false for an id already seen, which is how a duplicate is caught.
        EXPECT_TRUE (ids.insert (rows[i].id).second) << rows[i].text;
    }
    EXPECT_EQ (rows[1].id, LfoDestPopMenu::firstSynthItemId);
    EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [] (const Row& r) { return r.text == "Filter Cutoff"; }));

    // The row is found but has no action to run, so the routing must stay empty.
    EXPECT_TRUE (choose (*m, "None"));
    EXPECT_TRUE (routed (1, cutoff).isEmpty());
    EXPECT_EQ (m->getCurrentTargetId(), juce::String());
}

TEST_F (LfoDestPopMenuTest, ChoosingDestinationsRoutesReplacesAndRemoves)
{
    setChain ({});
    ChangeCount changes;
    mods().addListener (&changes, true);

    // Cutoff: one connection, amount to the middle, message 26, the manager names it
    // as the menu does.
    ASSERT_TRUE (choose (*menu (1), "Filter Cutoff"));
    EXPECT_FALSE (routed (1, cutoff).isEmpty());
    EXPECT_FLOAT_EQ (amount (1), 0.5f);
    EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; }));
    EXPECT_EQ (mods().getDestinationName (lfo, "out1"), "Filter Cutoff");

    // At the next opening the cutoff row is ticked and "None" is not.
    auto m = menu (1);
    auto rows = rowsOf (*m);
    EXPECT_FALSE (rows.front().ticked);
    EXPECT_TRUE (rows.front().hasAction);
    for (const auto& r : rows)
        EXPECT_EQ (r.ticked, r.text == "Filter Cutoff") << r.text;
    // The target is the full parameter id, not the name shown in the row.
    EXPECT_EQ (m->getCurrentTargetId(), cutoff);

    // Another destination replaces it, and the amount goes back to the middle.
    processor().getParamManager().getParameter (lfo + "-level1")->setValueNotifyingHost (0.2f);
    // The level was moved to 0.2 first, so finding 0.5 later proves that it was set again. The
    // search starts after "None" and skips the ticked cutoff row. The result points into rows,
    // which must stay unchanged while it is in use.
    const auto other = std::find_if (rows.begin() + 1, rows.end(),
                                     [] (const Row& r) { return ! r.ticked && r.text.startsWith ("Filter"); });
    ASSERT_NE (other, rows.end());
    ASSERT_TRUE (choose (*m, other->text));
    EXPECT_TRUE (routed (1, cutoff).isEmpty());
    EXPECT_EQ (mods().getDestinationName (lfo, "out1"), other->text);
    EXPECT_FLOAT_EQ (amount (1), 0.5f);

    // The ticked row again removes it; "None" is ticked once more.
    m = menu (1);
    // The same row works as a toggle: it routes when unticked and removes when ticked, which also
    // takes the level to 0.
    ASSERT_TRUE (choose (*m, other->text));
    EXPECT_FLOAT_EQ (amount (1), 0.0f);
    EXPECT_EQ (mods().getDestinationName (lfo, "out1"), "-");
    EXPECT_TRUE (rowsOf (*menu (1)).front().ticked);

    // The listener is a local variable and has to be taken off the manager before it goes out of
    // scope.
    mods().removeListener (&changes);
}

TEST_F (LfoDestPopMenuTest, TheTwoOutputsAreIndependent)
{
    setChain ({});
    ASSERT_TRUE (choose (*menu (1), "Filter Cutoff"));
    auto second = rowsOf (*menu (2));
    EXPECT_TRUE (second.front().ticked);
    for (size_t i = 1; i < second.size(); ++i)
        EXPECT_FALSE (second[i].ticked) << second[i].text;

    // Both may feed the same parameter; removing one keeps the other.
    ASSERT_TRUE (choose (*menu (2), "Filter Cutoff"));
    // The connection id includes the output, so two routings to one parameter can be told apart.
    EXPECT_FALSE (routed (1, cutoff).isEmpty());
    EXPECT_FALSE (routed (2, cutoff).isEmpty());
    EXPECT_FLOAT_EQ (amount (2), 0.5f);

    ASSERT_TRUE (choose (*menu (2), "None"));
    EXPECT_TRUE (routed (2, cutoff).isEmpty());
    EXPECT_FALSE (routed (1, cutoff).isEmpty());
    EXPECT_FLOAT_EQ (amount (2), 0.0f);
    EXPECT_FLOAT_EQ (amount (1), 0.5f);
}

TEST_F (LfoDestPopMenuTest, EffectsInTheChainOfferSubmenusThatTickWhenRouted)
{
    setChain ({ "fx1-fx0-Crusher1" });
    auto m = menu (1);
    auto rows = rowsOf (*m);

    std::vector<Row> subMenus, effectRows;
    for (const auto& r : rows)
    {
        // A submenu's title row has no parent, so titles are sorted out first and what has a
        // parent is an effect's parameter.
        if (r.isSubMenu)
            subMenus.push_back (r);
        else if (r.parent.isNotEmpty())
            effectRows.push_back (r);
    }
    ASSERT_EQ (subMenus.size(), 1u);
    EXPECT_TRUE (subMenus[0].text.startsWith ("Fx ")) << subMenus[0].text;
    ASSERT_FALSE (effectRows.empty());

    // Effect rows carry the short name alone and ids past the synth rows' with one left
    // out.
    int lastSynthId = 0;
    for (const auto& r : rows)
        if (! r.isSubMenu && r.parent.isEmpty())
            lastSynthId = std::max (lastSynthId, r.id);
    // If the last synth row had id 40, the first effect row would have 42, with 41 unused. Submenu
    // titles are kept out of the maximum because they are not destinations.
    EXPECT_EQ (effectRows.front().id, lastSynthId + 2);
    // Removing "Fx " from the title leaves the effect's own name, which the rows inside must not
    // repeat.
    EXPECT_FALSE (effectRows.front().text.startsWith (subMenus[0].text.fromFirstOccurrenceOf ("Fx ", false, false)))
        << effectRows.front().text;

    ASSERT_TRUE (choose (*m, effectRows.front().text, subMenus[0].text));
    EXPECT_FLOAT_EQ (amount (1), 0.5f);

    m = menu (1);
    rows = rowsOf (*m);
    EXPECT_FALSE (rows.front().ticked);
    for (const auto& r : rows)
    {
        // The submenu's title is ticked together with the row inside it, so the routing can be
        // seen without opening the submenu.
        const bool shouldTick = r.text == subMenus[0].text || (r.parent == subMenus[0].text && r.text == effectRows.front().text);
        EXPECT_EQ (r.ticked, shouldTick) << r.text;
    }
    const auto target = m->getCurrentTargetId();
    EXPECT_TRUE (target.startsWith ("fx1-fx0-Crusher1-")) << target;
    EXPECT_FALSE (routed (1, target).isEmpty());

    // "None" removes exactly that routing.
    ASSERT_TRUE (choose (*menu (2), "Filter Cutoff"));
    // This menu was built while the effect was routed, so its "None" has an action. The second
    // output was routed just before to show that it is left alone.
    ASSERT_TRUE (choose (*m, "None"));
    EXPECT_TRUE (routed (1, target).isEmpty());
    EXPECT_FALSE (routed (2, cutoff).isEmpty());
    EXPECT_FLOAT_EQ (amount (1), 0.0f);
}

TEST_F (LfoDestPopMenuTest, EmptySlotsAddNoSubmenus)
{
    // Filling the chain and then emptying it checks a slot that has held an effect, not just one
    // that was never used.
    setChain ({ "fx1-fx0-Crusher1" });
    setChain ({});
    for (const auto& r : rowsOf (*menu (1)))
        EXPECT_FALSE (r.isSubMenu) << r.text;
}
