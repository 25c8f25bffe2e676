/*
 * Tests the top bar's macro knob, made of a drag handle, a dial and an editable name. Some tests
 * build a knob in a small holder, others use the ones in the main window's top bar; in both cases
 * gestures, labels and mappings go through the real parameter and macro manager. Changes arrive as
 * messages, hence the pumping before checks. Two loggers record what happened: one the parameter's
 * gestures, the other the manager's messages. Labels and macro values are reset after each test,
 * but mappings are not, so a test that assigns has to remove what it assigned.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TopBar.h"
#include "ui/main/macros/MacroParamKnob.h"

#include <utility>
#include <vector>

namespace
{
// Every message of the macro manager's broadcaster, with its first value.
struct MacroMessageLog : public orv::MessageListener
{
    explicit MacroMessageLog (MacroManager& m) : macros (m) { macros.addListener (this, true); }
    // The manager outlives the log, so a registration left behind would point at a dead object.
    ~MacroMessageLog() override { macros.removeListener (this); }

    void handleMessage (const orv::Message& message) override
    {
        log.emplace_back (message.id, message.values[0].toString());
    }

    // Picks the wanted ids out of the log in the order they arrived, repeats included: for a log
    // of 28, 32, 28 and a wanted 28 the result is 28, 28.
    std::vector<int> ids (std::initializer_list<int> wanted) const
    {
        std::vector<int> result;
        for (auto& [id, value] : log)
            for (int w : wanted)
                if (id == w)
                    result.push_back (id);
        return result;
    }

    MacroManager& macros;
    std::vector<std::pair<int, juce::String>> log;
};

const juce::String cutoffID = "synth0-voice0-AnalogFilter1-cutoff";

class MacroParamKnobTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    MacroManager& macros() { return processor().getMacroManager(); }
    juce::RangedAudioParameter* macro (const juce::String& id) { return processor().getParamManager().getParameter (id); }

    // Builds a knob in a 120 x 32 slot. A second call replaces the first knob, so references to
    // that one must be dropped.
    MacroParamKnob& make (const juce::String& id)
    {
        knob = std::make_unique<MacroParamKnob> (ed(), id);
        holder.setSize (200, 40);
        holder.addAndMakeVisible (*knob);
        knob->setBounds (10, 4, 120, 32);
        return *knob;
    }

    void TearDown() override
    {
        // Labels go back to empty and values to 0; the pump below delivers the messages this
        // causes before the base fixture goes.
        for (auto id : { "macroA", "macroB" })
        {
            macros().setMacroLabel (id, {});
            macro (id)->setValueNotifyingHost (0.0f);
        }
        knob.reset();
        pump (30);
        GuiFixture::TearDown();
    }

    juce::Component holder;
    std::unique_ptr<MacroParamKnob> knob;
};

// The pointer and drag-and-drop tests read the real pointer state.
class MacroParamKnobGui : public MacroParamKnobTest
{
protected:
    // The synth page, where the main top bar shows.
    MainWindow& window()
    {
        // The panel is chosen before ed() is asked for the window. Call this once per test: a
        // second call would store the 0 set by the first as the previous panel.
        auto& settings = processor().getSettingsManager().state;
        previousPanel = settings.getProperty (SettingsIDs::openPanel);
        settings.setProperty (SettingsIDs::openPanel, 0, nullptr);
        return ed().getMainWindow();
    }

    void TearDown() override
    {
        // The editor goes first, so that putting the panel back does not act on a live window.
        deleteEditor();
        // Void when window() has not run, and then there is nothing to put back.
        if (! previousPanel.isVoid())
            processor().getSettingsManager().state.setProperty (SettingsIDs::openPanel, previousPanel, nullptr);
        MacroParamKnobTest::TearDown();
    }

    juce::var previousPanel;
};
} // namespace

TEST_F (MacroParamKnobTest, LaysOutHandleDialAndNameInATopBarSlot)
{
    auto& k = make ("macroB");
    // The slot's 120 is split into a handle to 24, a gap of 4, a dial from 28 to 60 and the name
    // from 60 to 120.
    EXPECT_EQ (k.handle.getBounds(), juce::Rectangle<int> (0, 0, 24, 32));
    EXPECT_EQ (k.dialArea, juce::Rectangle<int> (28, 0, 32, 32));
    EXPECT_EQ (k.nameLabel.getBounds(), juce::Rectangle<int> (60, 0, 60, 32));
    EXPECT_EQ (k.letter, "B");
    EXPECT_EQ (k.parameter, macro ("macroB"));
    EXPECT_EQ (k.handle.macroId, "macroB");
    EXPECT_FALSE (k.handle.dot.isVisible());
}

TEST_F (MacroParamKnobTest, EachDialDragIsOneGestureAndOnlyTheDialMovesTheMacro)
{
    for (auto id : { "macroA", "macroB" })
    {
        SCOPED_TRACE (id);
        auto& k = make (id);
        rumblix::test::GestureLog gestures (k.parameter);
        const auto dial = k.dialArea.getCentre().toFloat();

        // Up by the height plus right by half of it: three quarters of the range (2 x h in all).
        press (k, dial);
        drag (k, dial + juce::Point<float> (8.0f, -16.0f));
        drag (k, dial + juce::Point<float> (16.0f, -32.0f));
        release (k, dial + juce::Point<float> (16.0f, -32.0f));
        pump (30);
        // The dial is 32 high, so the range takes 64: (32 up + 16 right) / 64 = 0.75. That holds
        // for a macro that starts at 0.
        EXPECT_NEAR (k.parameter->getValue(), 0.75f, 0.02f);
        const auto events = gestures.events();
        // Found at position 0, no second one later, and an end as the last word: the two moves in
        // between share one gesture.
        EXPECT_EQ (events.rfind ("begin", 0), 0u) << events;
        EXPECT_EQ (events.find ("begin", 1), std::string::npos) << events;
        EXPECT_EQ (events.substr (events.size() - 3), "end") << events;

        // Presses and drags that start on the name or the handle leave the macro alone.
        rumblix::test::GestureLog quiet (k.parameter);
        for (juce::Component* part : { (juce::Component*) &k.nameLabel, (juce::Component*) &k.handle })
        {
            press (*part);
            // On the dial, 40 up would be worth 40 / 64 of the range and push 0.75 to the top, so
            // a leak could not be missed.
            drag (*part, { 0.0f, -40.0f });
            release (*part, juce::Point<float> (0.0f, -40.0f));
        }
        pump (30);
        EXPECT_EQ (quiet.events(), "");
        EXPECT_NEAR (k.parameter->getValue(), 0.75f, 0.02f);
        // Removed before the next round, since make() constructs the new knob before it lets go of
        // the old one.
        knob.reset();
    }
}

TEST_F (MacroParamKnobTest, NameShowsTheStoredLabelAndEditsAreStored)
{
    auto& k = make ("macroA");
    macros().setMacroLabel ("macroA", "Wobble");
    pump (30);
    EXPECT_EQ (k.nameLabel.getText(), "Wobble");

    // A single click edits; return stores the label, which comes back through message 31.
    click (k.nameLabel);
    // Exists just while editing, so it is fetched again after each click.
    auto* textEditor = k.nameLabel.getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    textEditor->setText ("Growl", false);
    EXPECT_TRUE (key (*textEditor, juce::KeyPress (juce::KeyPress::returnKey)));
    pump (30);
    EXPECT_EQ (dynamic_cast<MacroAudioParameter*> (macro ("macroA"))->getMacroLabel(), "Growl");
    EXPECT_EQ (k.nameLabel.getText(), "Growl");

    // Losing focus keeps the edit as well.
    click (k.nameLabel);
    textEditor = k.nameLabel.getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    textEditor->setText ("Sub", false);
    k.nameLabel.hideEditor (false);
    pump (30);
    EXPECT_EQ (dynamic_cast<MacroAudioParameter*> (macro ("macroA"))->getMacroLabel(), "Sub");
}

TEST_F (MacroParamKnobTest, PaintsIdleGreysUntilTheMacroDrivesAParameter)
{
    auto& k = make ("macroA");
    // At the full value the dial has the largest coloured area to count.
    macro ("macroA")->setValueNotifyingHost (1.0f);
    pump (30);
    const auto blob = getBlobForegroundColour (ed().getMainWindow().macroPanel->getBlobConfig());

    auto idle = snapshot (k, "MacroParamKnob_idle", 2.0f);
    EXPECT_GT (countPixelsNear (idle, k.idleColour, 12), 200);
    EXPECT_EQ (countPixelsNear (idle, blob, 12), 0);

    ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroA"), nullptr);
    pump (30);
    EXPECT_TRUE (k.hasMappings);
    EXPECT_EQ (k.nameLabel.findColour (juce::Label::textColourId), blob);
    auto mapped = snapshot (k, "MacroParamKnob_mapped", 2.0f);
    EXPECT_GT (countPixelsNear (mapped, blob, 12), 200);
    EXPECT_EQ (countPixelsNear (mapped, k.idleColour, 6), 0);

    macros().removeParameterFromMacro (cutoffID, "macroA");
    pump (30);
    EXPECT_FALSE (k.hasMappings);
    EXPECT_EQ (k.nameLabel.findColour (juce::Label::textColourId), k.idleColour);
}

TEST_F (MacroParamKnobTest, AHostChangeMovesTheDialWithoutWritingBack)
{
    auto& k = make ("macroA");
    rumblix::test::GestureLog gestures (k.parameter);
    // A host may change parameters from its own thread. The join makes sure the write is done; the
    // dial then follows once the message loop runs.
    std::thread host ([p = k.parameter] { p->setValueNotifyingHost (0.4f); });
    host.join();
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (k.getValue() - 0.4) < 1.0e-3; }, 2000));
    // One value event and nothing else: a begin, an end or a second value would mean that the knob
    // wrote the change back.
    EXPECT_EQ (gestures.events(), "value");
}

TEST_F (MacroParamKnobTest, AFullMacroDimsAndDisablesItsHandleUntilAMappingGoes)
{
    auto& k = make ("macroB");
    std::vector<juce::String> mapped;

    for (auto* p : processor().getParameters())
    {
        auto* withID = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (withID == nullptr || withID->paramID.startsWith ("macro") || (int) mapped.size() == 16)
            continue;
        if (macros().assignParameterToMacro (withID->paramID, "macroB") != nullptr)
            mapped.push_back (withID->paramID);
    }
    ASSERT_EQ (mapped.size(), 16u);
    pump (30);
    EXPECT_FALSE (k.handle.isEnabled());
    EXPECT_NEAR (k.handle.getAlpha(), 0.3f, 0.01f);

    macros().removeParameterFromMacro (mapped.back(), "macroB");
    pump (30);
    EXPECT_TRUE (k.handle.isEnabled());
    EXPECT_FLOAT_EQ (k.handle.getAlpha(), 1.0f);

    for (auto& id : mapped)
        macros().removeParameterFromMacro (id, "macroB");
    pump (30);
}

TEST_F (MacroParamKnobGui, HoveringAnyPartPostsTheLetterAndLeavingAllOfThemPostsItAgain)
{
    auto& k = make ("macroB");
    k.helpText = "Turns macro B";
    ASSERT_NE (ed().getMainWindow().getHelpComponent(), nullptr);
    auto& tip = ed().getMainWindow().getHelpComponent()->tipText;
    // Emptied first, so that an earlier tip cannot pass for the knob's own.
    tip.setText ({}, false);
    MacroMessageLog messages (macros());

    // The knob's help shows over the dial only, not over its name.
    hover (k.nameLabel);
    pump (30);
    EXPECT_NE (tip.getText(), "Turns macro B");
    hover (k, k.dialArea.getCentre().toFloat());
    pump (30);
    EXPECT_EQ (tip.getText(), "Turns macro B");
    hover (k.handle);
    pump (30);
    exit (k);
    pump (30);

    const auto hovers = messages.ids ({ MessageId::macroHoverStarted, MessageId::macroHoverEnded });
    ASSERT_FALSE (hovers.empty());
    EXPECT_EQ (hovers.front(), MessageId::macroHoverStarted);
    EXPECT_EQ (hovers.back(), MessageId::macroHoverEnded);
    // One start each for the name, the dial and the handle. How many ends lie between them is left
    // open.
    EXPECT_EQ (std::count (hovers.begin(), hovers.end(), (int) MessageId::macroHoverStarted), 3);
    for (auto& [id, value] : messages.log)
    {
        if (id == MessageId::macroHoverStarted || id == MessageId::macroHoverEnded)
        {
            EXPECT_EQ (value, "B");
        }
    }
}

TEST_F (MacroParamKnobGui, TheHandleStartsADragOfTheMacroAndPostsStartAndEnd)
{
    // Asked for first, as it selects the page on which the top bar's handles show.
    auto& w = window();
    auto& k = *w.topBar->macroKnobA;
    hover (k.handle);
    ASSERT_TRUE (k.handle.isShowing());
    MacroMessageLog messages (macros());

    // The press alone starts the drag; no movement is needed.
    press (k.handle);
    EXPECT_TRUE (w.isDragAndDropActive());
    EXPECT_EQ (w.getCurrentDragDescription().toString(), "macroA");
    EXPECT_TRUE (k.handle.dot.isVisible());
    // 24 x 24 centred in the 24 x 32 handle, hence y 4.
    EXPECT_EQ (k.handle.dot.getBounds(), juce::Rectangle<int> (0, 4, 24, 24));
    pump (30);
    EXPECT_EQ (messages.ids ({ MessageId::macroDragStarted, MessageId::macroDragEnded }),
               std::vector<int> { MessageId::macroDragStarted });

    // A second press while the drag runs starts nothing.
    auto& other = *w.topBar->macroKnobB;
    // Called directly, because the first handle still holds the mouse press.
    other.handle.mouseDown (eventFor (other.handle));
    pump (30);
    EXPECT_EQ (w.getCurrentDragDescription().toString(), "macroA");
    EXPECT_EQ (messages.ids ({ MessageId::macroDragStarted }).size(), 1u);

    release (k.handle);
    pump (30);
    EXPECT_FALSE (k.handle.dot.isVisible());
    const auto ends = messages.ids ({ MessageId::macroDragEnded });
    // The end may be posted more than once, so the count is a lower bound and the check after it
    // asks that an end comes last.
    EXPECT_GE (ends.size(), 1u);
    EXPECT_EQ (messages.ids ({ MessageId::macroDragStarted, MessageId::macroDragEnded }).back(),
               MessageId::macroDragEnded);
    // The next part needs the drag to be over, or leaving the handle would count as part of it.
    pumpUntil ([&] { return ! w.isDragAndDropActive(); }, 2000);

    // Leaving the handle without dragging posts the end too.
    messages.log.clear();
    hover (k.handle);
    exit (k);
    pump (30);
    EXPECT_EQ (messages.ids ({ MessageId::macroDragStarted, MessageId::macroDragEnded }),
               std::vector<int> { MessageId::macroDragEnded });
}

TEST_F (MacroParamKnobTest, TopBarWithBothKnobs)
{
    auto& bar = *ed().getMainWindow().topBar;
    ASSERT_NE (macros().assignParameterToMacro (cutoffID, "macroA"), nullptr);
    macros().setMacroLabel ("macroA", "Filter");
    macro ("macroA")->setValueNotifyingHost (0.6f);
    pump (60);
    auto image = snapshot (bar, "TopBar_macro_knobs", 2.0f);
    const auto blob = getBlobForegroundColour (ed().getMainWindow().macroPanel->getBlobConfig());
    EXPECT_GT (countPixelsNear (image, blob, 12), 200);
    macros().removeParameterFromMacro (cutoffID, "macroA");
}

TEST_F (MacroParamKnobTest, TopBarKnobShowsTheDefaultNameFromTheFirstAssignment)
{
    auto& bar = *ed().getMainWindow().topBar;
    const std::pair<MacroParamKnob*, const char*> knobs[] = { { bar.macroKnobA.get(), "Macro A" },
                                                              { bar.macroKnobB.get(), "Macro B" } };
    for (const auto& [k, name] : knobs)
    {
        SCOPED_TRACE (name);
        ASSERT_NE (k, nullptr);
        macros().setMacroLabel (k->macroId, {}); // a fresh macro has no name
        pump (30);
        EXPECT_EQ (k->nameLabel.getText(), "");

        ASSERT_NE (macros().assignParameterToMacro (cutoffID, k->macroId), nullptr);
        pump (60);
        EXPECT_EQ (k->nameLabel.getText(), name);
        // Frees the cutoff, so the next knob's name comes from its own first assignment.
        macros().removeParameterFromMacro (cutoffID, k->macroId);
        pump (30);
    }
}
