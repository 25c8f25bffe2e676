/*
 * Works the general settings page through its controls and compares each result with the property
 * in the settings tree and, where there is one, with the state the engine reports. Two tables list
 * the switches and combo items together with a settings key and an engine probe, and two tests
 * loop over them. The fixture puts the page inside a plain window component, so make() has to run
 * before subPage, switchNamed or comboFor, which dereference the page. The remaining tests cover
 * the values shown at construction, two parameter switches, the layout, the menu and the octave
 * offset in a render.
 */
#include "SettingsFixture.h"

#include "OfflineRender.h"

#include "engine/graph/AudioGraph.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/ADSR.h"
#include "engine/voice/AnalogFilter.h"
#include "engine/voice/Eq.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/Sampler.h"
#include "engine/voice/TectraOscillator.h"
#include "engine/voice/VCA.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/browser/GeneralSettings.h"
#include "ui/visualisers/VisualiserPrograms.h"

#include <functional>

namespace
{
using Engine = RumblixAudioProcessor;

// 1 when the engine shows the option fully on, 0 fully off, -1 mixed.
int allOf (std::initializer_list<bool> flags)
{
    // Counting the true flags keeps the mixed case apart: of four flags, 4 gives 1, 0 gives 0, and
    // 1 to 3 give -1. The switch test expects 1 or 0, so an option that reached only some of the
    // modules fails. An empty list would count as fully on, because 0 equals its size.
    int on = 0;
    for (bool f : flags)
        on += f ? 1 : 0;
    return on == (int)flags.size() ? 1 : (on == 0 ? 0 : -1);
}

// Gathers the option from four places: the VCA, the filter, the EQ and the envelope the sampler
// refers to, which is adsr4 when on and adsr1 when off.
int decayOnly (Engine& p)
{
    auto& s = p.getSynthManager();
    const bool followsFourth = s.sampler->getEnvelopeReference() == s.adsr4;
    const bool followsFirst = s.sampler->getEnvelopeReference() == s.adsr1;
    // followsFourth alone cannot tell adsr1 from adsr2 or adsr3, so a reference to another
    // envelope would pass as off. It is reported as mixed instead.
    if (!followsFourth && !followsFirst)
        return -1;
    return allOf (
        {s.vca->isSampleDecayOnly(), s.analogFilter->isSampleDecayOnly(), s.eq->getBypassWhenFlat(), followsFourth});
}

// All four envelopes must agree; one that differs turns the result into -1.
int declick (Engine& p)
{
    auto& s = p.getSynthManager();
    return allOf ({s.adsr1->getDeclickAttack(), s.adsr2->getDeclickAttack(), s.adsr3->getDeclickAttack(),
                   s.adsr4->getDeclickAttack()});
}

// The filter holds the flag once per core, so cores 0 to 3 are read one by one and a core left
// behind shows up as -1.
int dcFix (Engine& p)
{
    auto& f = *p.getSynthManager().analogFilter;
    return allOf ({f.getCore (0).dcFix.load(), f.getCore (1).dcFix.load(), f.getCore (2).dcFix.load(),
                   f.getCore (3).dcFix.load()});
}

// One row of the switch test. The label is also the name by which switchNamed finds the button, so
// it has to match the button's component name exactly.
struct SwitchCase
{
    const char* label;
    GeneralSettingsMenu::Selection page;
    const char* key;
    bool writtenAsText;                  // "1" / "0" instead of a bool
    std::function<int (Engine&)> engine; // null: the setting alone
};

// Probes of a single bool are cast to the 1 or 0 the test compares with. Options spread over
// several modules go through the helpers above, which can also answer -1.
const SwitchCase switchCases[] = {
    {"Play Sample Previews", GeneralSettingsMenu::Interface, "playSamplePreviews", false, nullptr},
    {"Note velocity on", GeneralSettingsMenu::Notes, "noteVelocityOn", false,
     [] (Engine& p) { return (int)p.getSynthManager().isNoteVelocityOn(); }},
    {"Tectra glide on", GeneralSettingsMenu::Notes, "tectraGlideOn", false,
     [] (Engine& p) { return (int)p.getSynthManager().tectraOscillator->isGlideWithSynth(); }},
    {"Copy Imported Samples", GeneralSettingsMenu::Audio, "copyImportedSamples", true, nullptr},
    {"Only apply Decay of ADSR to Sampler", GeneralSettingsMenu::Audio, "bypassAttackSampler", false, decayOnly},
    {"Crossfade to sample start", GeneralSettingsMenu::Audio, "crossfadeSample", false,
     [] (Engine& p) { return (int)p.getSynthManager().sampler->isCrossfadeSample(); }},
    {"Phase Align Engines", GeneralSettingsMenu::Audio, "phaseLockEnginesOn", false,
     [] (Engine& p) { return (int)p.getSynthManager().isPhaseLockEnginesOn(); }},
    {"Declick Attack", GeneralSettingsMenu::Audio, "declickAttack", false, declick},
    {"Filter DC Fix", GeneralSettingsMenu::Audio, "filterDcFix", false, dcFix},
    {"Use Classic Macros", GeneralSettingsMenu::Audio, "classicMacros", false,
     [] (Engine&) { return (int)MacroAudioParameter::useClassicMacros.load(); }},
};

// One row of the combo test. id is the item's id in the box and written the integer expected in
// the settings. They differ where the setting counts from 0: "Hard Reset" has id 3 but is stored
// as 2.
struct ComboCase
{
    const char* item;
    GeneralSettingsMenu::Selection page;
    const char* key;
    int id;
    int written;
    std::function<bool (Engine&)> engine;
};

// Stops at the first module that fails the test. An empty module list gives true.
bool everyModule (Engine& p, const std::function<bool (ModuleBase&)>& test)
{
    for (auto* m : p.getSynthManager().getGraph().getModuleList())
        if (!test (*m))
            return false;
    return true;
}

// Rows that share a key name different items, so the second one is a real change. A JUCE combo box
// sends no notification when the selected id and text stay the same.
const ComboCase comboCases[] = {
    {"-3 Octaves", GeneralSettingsMenu::Notes, "octaveOffset", 4, 4,
     [] (Engine& p) { return p.getSettingsManager().octaveOffset == 4; }},
    {"No Offset", GeneralSettingsMenu::Notes, "octaveOffset", 1, 1,
     [] (Engine& p) { return p.getSettingsManager().octaveOffset == 1; }},
    {"Delta", GeneralSettingsMenu::Notes, "tuningScale", 3, 3,
     [] (Engine& p)
     {
         // The floats are compared exactly, so each module must hold this very value; a scale that
         // is off in the last digit fails the row.
         return p.getSettingsManager().tuningScale == 3 &&
                everyModule (p, [] (ModuleBase& m) { return m.getTuningScale() == 1.0881822f; });
     }},
    {"Gamma", GeneralSettingsMenu::Notes, "tuningScale", 4, 4,
     [] (Engine& p) { return everyModule (p, [] (ModuleBase& m) { return m.getTuningScale() == 1.0204802f; }); }},
    {"Hard Reset", GeneralSettingsMenu::Notes, "phaseResetMode", 3, 2,
     [] (Engine& p)
     {
         // Checks the manager's own copy as well as the modules, so a mode that is stored but not
         // passed on fails.
         return p.getSettingsManager().phaseResetMode == 2 &&
                everyModule (p, [] (ModuleBase& m) { return m.getPhaseResetMode() == 2; });
     }},
    {"No Reset", GeneralSettingsMenu::Notes, "phaseResetMode", 1, 0,
     [] (Engine& p) { return everyModule (p, [] (ModuleBase& m) { return m.getPhaseResetMode() == 0; }); }},
    {"Low", GeneralSettingsMenu::Interface, "spectrumResolution", 1, 1,
     [] (Engine& p)
     {
         // An FFT of order n has 2^n points, so order 10 means 1024. The three spectra are
         // separate objects and each has to be reached.
         auto& v = VisualiserPrograms::of (p);
         return v.getSynthSpectrum().getFFTOrder() == 10 && v.getSamplerSpectrum().getFFTOrder() == 10 &&
                v.getTectraSpectrum().getFFTOrder() == 10;
     }},
};

// Counts property changes whatever the property is, so one stray write to another setting is
// noticed too.
struct ChangeCounter : public juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
    int count = 0;
};

struct GeneralSettingsTest : public SettingsFixture
{
    // The page was built on the fixture's editor, so it has to be gone before the base class tears
    // down. The window only refers to the page as a child and does not delete it.
    void TearDown() override
    {
        window.reset();
        page.reset();
        SettingsFixture::TearDown();
    }

    // The page fills the window at the given size. The returned reference is valid until the next
    // make() or TearDown, since the fixture owns the page.
    GeneralSettings& make (int width = 866, int height = 560)
    {
        page = std::make_unique<GeneralSettings> (ed());
        window = std::make_unique<juce::Component>();
        window->setSize (width, height);
        window->addAndMakeVisible (*page);
        page->setSize (width, height);
        return *page;
    }

    // The casts give the three sub pages one common type, which the conditional operator needs. A
    // selection other than Interface or Notes ends at the audio page.
    juce::Component& subPage (GeneralSettingsMenu::Selection s)
    {
        return s == GeneralSettingsMenu::Interface ? static_cast<juce::Component&> (*page->graphicsSub)
               : s == GeneralSettingsMenu::Notes   ? static_cast<juce::Component&> (*page->notesSub)
                                                   : static_cast<juce::Component&> (*page->audioSub);
    }

    // Looks at direct children only and skips those that are not buttons. It throws instead of
    // returning null, so a wrong label ends the test with its name and callers can use the result
    // unchecked.
    juce::Button& switchNamed (GeneralSettingsMenu::Selection s, const juce::String& name)
    {
        for (auto* child : subPage (s).getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getName() == name)
                return *b;
        throw std::runtime_error ("no switch " + name.toStdString());
    }

    // A key that matches none of the three names falls through to the spectrum resolution box, so
    // a row with a new key needs a branch of its own here.
    juce::ComboBox& comboFor (const juce::String& key)
    {
        if (key == "octaveOffset")
            return *page->notesSub->octaveOffset.comboBox;
        if (key == "tuningScale")
            return *page->notesSub->tuningScale.comboBox;
        if (key == "phaseResetMode")
            return *page->notesSub->phaseReset.comboBox;
        return *page->graphicsSub->spectrumResolution.comboBox;
    }

    std::unique_ptr<juce::Component> window;
    std::unique_ptr<GeneralSettings> page;
};
} // namespace

TEST_F (GeneralSettingsTest, EverySwitchWritesItsSettingAndActsOnTheEngine)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    auto& general = make();

    for (const auto& c : switchCases)
    {
        SCOPED_TRACE (c.label);
        // The switch sits on a sub page that is hidden until its menu button is clicked. The
        // ASSERT stops the test here, before a click on a hidden switch gives misleading failures.
        click (general.menu->getButton (c.page));
        ASSERT_TRUE (subPage (c.page).isVisible());
        auto& toggle = switchNamed (c.page, c.label);

        // Two rounds cover both directions, whichever state the switch starts in.
        for (int round = 0; round < 2; ++round)
        {
            click (toggle);
            // The expected value is read from the button after the click, so neither the starting
            // state nor the order of the rows matters.
            const bool on = toggle.getToggleState();
            const auto written = settings()[juce::Identifier (c.key)];
            // The type is checked along with the value, because a 1 stored as an int would also
            // convert to true.
            if (c.writtenAsText)
            {
                EXPECT_TRUE (written.isString());
                EXPECT_EQ (written.toString(), on ? "1" : "0");
            }
            else
            {
                EXPECT_TRUE (written.isBool());
                EXPECT_EQ ((bool)written, on);
            }
            // Rows without a probe end at the setting. A mixed answer of -1 fails in both rounds,
            // since the expected value is 1 or 0.
            if (c.engine != nullptr)
            {
                EXPECT_EQ (c.engine (processor()), on ? 1 : 0);
            }
        }
    }
}

TEST_F (GeneralSettingsTest, EveryComboWritesItsSettingActsOnTheEngineAndIgnoresTheSameItem)
{
    make();
    pump (30); // the stored spectrum resolution arrives once
    for (const auto& c : comboCases)
    {
        SCOPED_TRACE (c.item);
        auto& box = comboFor (c.key);
        // Ties the id to the text on screen; otherwise a renumbered box could write the right
        // number under the wrong label.
        EXPECT_EQ (box.getItemText (box.indexOfItemId (c.id)), c.item);

        // The synchronous notification runs the box's handler before the call returns, so the
        // checks below need no pump.
        box.setSelectedId (c.id, juce::sendNotificationSync);
        const auto written = settings()[juce::Identifier (c.key)];
        EXPECT_TRUE (written.isInt());
        EXPECT_EQ ((int)written, c.written);
        EXPECT_TRUE (c.engine (processor()));

        // The same item again: nothing written, the engine untouched.
        ChangeCounter counter;
        // JUCE registers a listener with one ValueTree object, not with the data it shares, so the
        // same local has to serve for adding and removing.
        auto tree = settings();
        tree.addListener (&counter);
        for (auto* m : processor().getSynthManager().getGraph().getModuleList())
        {
            // A ValueTree reports a write only when the value or its type changes, so the counter
            // misses an equal value written again. These marker values show a repeated handler run
            // instead, as it would overwrite them.
            m->setPhaseResetMode (7);
            m->setTuningScale (1.5f);
        }
        box.setSelectedId (c.id, juce::sendNotificationSync);
        tree.removeListener (&counter);
        EXPECT_EQ (counter.count, 0);
        // Still 7 means that no handler pushed a phase mode to this module again. front() needs at
        // least one module in the list.
        EXPECT_EQ (processor().getSynthManager().getGraph().getModuleList().front()->getPhaseResetMode(), 7);
        // Puts the real mode and scale back over the markers, so that they do not leak into the
        // next row.
        processor().getSettingsManager().applyPhaseResetMode();
        processor().getSettingsManager().applyTuningScale();
    }
}

TEST_F (GeneralSettingsTest, StoredValuesAreShownWhenThePageIsBuilt)
{
    // The properties have to be in place before make(), because the page reads them while it is
    // built. The phase mode counts from 0, so 0 shows the first item, while octave offset 3 is the
    // item id and shows "-2 Octaves", one step short of id 4, "-3 Octaves".
    settings().setProperty (SettingsIDs::phaseResetMode, 0, nullptr);
    settings().setProperty (SettingsIDs::octaveOffset, 3, nullptr);
    settings().setProperty (SettingsIDs::tuningScale, 6, nullptr);
    settings().setProperty (SettingsIDs::copyImportedSamples, "true", nullptr); // only "1" counts
    settings().setProperty (SettingsIDs::noteVelocityOn, "1", nullptr);
    settings().setProperty (SettingsIDs::declickAttack, true, nullptr);
    auto& general = make();
    EXPECT_EQ (general.notesSub->phaseReset.comboBox->getText(), "No Reset");
    EXPECT_EQ (general.notesSub->octaveOffset.comboBox->getText(), "-2 Octaves");
    EXPECT_EQ (general.notesSub->tuningScale.comboBox->getText(), "Alpha");
    EXPECT_FALSE (general.audioSub->copyImportedSamples.getToggleState());
    EXPECT_TRUE (general.notesSub->noteVelocity.getToggleState());
    EXPECT_TRUE (general.audioSub->declickAttack.getToggleState());
    // Reading the settings wrote nothing back.
    EXPECT_EQ (settings()[SettingsIDs::copyImportedSamples].toString(), "true");
    // A click would have stored a bool here, so the text "1" proves that building the page leaves
    // the type alone as well.
    EXPECT_EQ (settings()[SettingsIDs::noteVelocityOn].toString(), "1");
    EXPECT_TRUE (settings()[SettingsIDs::noteVelocityOn].isString());
}

TEST_F (GeneralSettingsTest, TectraParameterSwitchesFollowTheirParameters)
{
    auto& audio = *make().audioSub;
    // ASSERT, because the loop dereferences both pointers.
    ASSERT_NE (audio.phaseOptParameter, nullptr);
    ASSERT_NE (audio.softClipParameter, nullptr);
    for (auto [parameter, toggle] : {std::pair{audio.phaseOptParameter, &audio.optimizeTectraPhase},
                                     std::pair{audio.softClipParameter, &audio.softClipTectra}})
    {
        SCOPED_TRACE (toggle->getName());
        // Parameter to button takes a run of the message loop, hence the pump. The way back, from
        // button to parameter, is expected to be complete when setToggleState returns.
        parameter->setValueNotifyingHost (1.0f);
        pump (30);
        EXPECT_TRUE (toggle->getToggleState());
        toggle->setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (parameter->getValue(), 0.0f);
    }
}

TEST_F (GeneralSettingsTest, LayoutOfTheMenuAndTheSubPages)
{
    auto& general = make (600, 500);
    EXPECT_EQ (general.menu->getBounds(), juce::Rectangle<int> (0, 0, 100, 500));
    // The menu takes 100 px on the left. The rest is inset by 30 px at the sides and 20 px above
    // and below: x = 100 + 30 = 130, width = 600 - 100 - 60 = 440, height = 500 - 40 = 460.
    for (auto* sub : {&subPage (GeneralSettingsMenu::Interface), &subPage (GeneralSettingsMenu::Notes),
                      &subPage (GeneralSettingsMenu::Audio)})
        EXPECT_EQ (sub->getBounds(), juce::Rectangle<int> (130, 20, 440, 460));
    // Each button is 30 px tall with a gap of 5 px, which puts them at y = 15, 50 and 85.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (general.menu->getButton (i).getBounds(), juce::Rectangle<int> (0, 15 + 35 * i, 100, 30));

    // By the same sum these widths would give 72 - 160 = -88 and 40 - 160 = -120, so the sub page
    // has to stop at 0.
    for (int width : {72, 40})
    {
        general.setSize (width, 500);
        EXPECT_EQ (subPage (GeneralSettingsMenu::Notes).getWidth(), 0);
    }

    // Rows stacked from the top with 16 px gaps.
    general.setSize (866, 560);
    // A 54 px row plus the gap makes a step of 70, hence y = 0, 70 and 140.
    auto& g = *general.graphicsSub;
    EXPECT_EQ (g.zoom.getBounds(), juce::Rectangle<int> (0, 0, 144, 54));
    EXPECT_EQ (g.spectrumResolution.getBounds(), juce::Rectangle<int> (0, 70, 144, 54));
    EXPECT_EQ (g.playSamplePreviews.getBounds(), juce::Rectangle<int> (0, 140, 300, 40));
    auto& n = *general.notesSub;
    // The step depends on the height of the row: 43 + 16 = 59 for the tuning fields, 54 + 16 = 70
    // for the boxes and 40 + 16 = 56 for the switches. So octaveOffset starts at 118 + 59 = 177
    // and noteVelocity at 317 + 70 = 387.
    const std::pair<juce::Component*, juce::Rectangle<int>> notes[] = {
        {n.globalTune.get(), {0, 0, 80, 43}}, {n.fineTune.get(), {0, 59, 80, 43}}, {n.a2InHz.get(), {0, 118, 80, 43}},
        {&n.octaveOffset, {0, 177, 144, 54}}, {&n.tuningScale, {0, 247, 144, 54}}, {&n.phaseReset, {0, 317, 144, 54}},
        {&n.noteVelocity, {0, 387, 300, 40}}, {&n.tectraGlide, {0, 443, 300, 40}}};
    for (auto& [component, bounds] : notes)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
    // Goes through the children in the order of the child list, so that order has to match the
    // rows from top to bottom.
    int y = 0;
    for (auto* toggle : general.audioSub->getChildren())
    {
        EXPECT_EQ (toggle->getBounds(), juce::Rectangle<int> (0, y, 300, 40)) << toggle->getName();
        y += 56;
    }
    // Also counts the rows: an added or missing switch fails here even when the others are in
    // place.
    EXPECT_EQ (y, 9 * 56);
}

TEST_F (GeneralSettingsTest, MenuShowsOneSubPageEvenWhenClickedTwice)
{
    if (!hasDisplay())
        GTEST_SKIP() << "needs a display";
    auto& general = make();
    // The interface page is on show before anything has been clicked.
    EXPECT_TRUE (general.graphicsSub->isVisible());
    EXPECT_FALSE (general.notesSub->isVisible());
    EXPECT_FALSE (general.audioSub->isVisible());

    auto& menu = *general.menu;
    int calls = 0;
    // The page's own callback is kept and called from the wrapper; without it the clicks would be
    // counted but no sub page would change.
    auto original = menu.selectionCallback;
    menu.selectionCallback = [&] (GeneralSettingsMenu::Selection s)
    {
        ++calls;
        original (s);
    };
    // The second click hits a button that is already on. It must neither switch that button off
    // nor hide the page.
    for (int twice = 0; twice < 2; ++twice)
    {
        click (menu.getButton (2));
        EXPECT_EQ (menu.currentSelection, 2);
        EXPECT_TRUE (general.audioSub->isVisible());
        EXPECT_FALSE (general.graphicsSub->isVisible());
        EXPECT_TRUE (menu.getButton (2).getToggleState());
        EXPECT_FALSE (menu.getButton (0).getToggleState());
    }
    // The repeated click reaches the callback as well, so the callback has to cope with the
    // current selection.
    EXPECT_EQ (calls, 2);
}

TEST_F (GeneralSettingsTest, ThreeOctavesDownPlaysNoteSixtyAsTwentyFour)
{
    auto& box = *make().notesSub->octaveOffset.comboBox;
    auto& keyFollow = *processor().getSynthManager().getKeyFollow();
    // Prepared once before the first render, with the same 256 and 2 that the renders use.
    OfflineRender::prepare (processor(), 48000.0, 256, 2);

    struct Case
    {
        int id;
        int played;
    };
    // Three octaves are 36 semitones, so note 60 becomes 60 - 36 = 24. The second case goes back
    // to no offset and shows that nothing of the first remains.
    for (auto c : {Case{4, 24}, Case{1, 60}})
    {
        // Item ids start at 1 and indices at 0, hence id - 1.
        SCOPED_TRACE (box.getItemText (c.id - 1));
        box.setSelectedId (c.id, juce::sendNotificationSync);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
        OfflineRender::render (processor(), midi, 512, 256, 2);
        EXPECT_EQ (keyFollow.getPlayingNote(), c.played);
        // The buffer is emptied so the note-on is not sent again, and the note is released before
        // the next case changes the offset.
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        OfflineRender::render (processor(), midi, 512, 256, 2);
    }
}
