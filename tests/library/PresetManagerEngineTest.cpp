/*
 * Drives preset loading, saving and restoring through a complete processor, rendering audio where
 * a fade is involved. Tests write library files from the processor's own state, move parameters
 * away from what was written, then let a choice, a save or a restored state act and read the
 * engine and the files back. While audio runs, a choice stays pending until rendered blocks have
 * faded the sound out, then becomes a load that finishes once the message loop is pumped. The
 * order of rendering and pumping therefore decides which stage a test observes.
 */
#include "OfflineRender.h"
#include "PresetLibraryFolder.h"
#include "engine/graph/Node.h"
#include "engine/graph/NodeManager.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ModulationManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "library/PresetManager.h"
#include "support/AudioCallbackThread.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{
// The parameter and its modulation input are separate ids: modulation and macros are assigned to
// cutoffId, while connections are counted at the node named by cutoffInput.
const juce::String cutoffId { "synth0-voice0-AnalogFilter1-cutoff" };
const juce::String cutoffInput { "synth0-voice0-AnalogFilter1-cutoffModIn" };
const juce::String softClipId { "synth0-voice0-TectraOscillator1-soft_clip" };

// Keeps the id of each message received, in order. It is registered by address as a local, so a
// test has to remove it before it goes out of scope.
struct CodeLog : orv::MessageListener
{
    void handleMessage (const orv::Message& message) override { codes.push_back (message.id); }
    int count (int id) const { return (int) std::count (codes.begin(), codes.end(), id); }
    std::vector<int> codes;
};

/** Records, in order, when each state owner is told about a new state. */
struct OrderLog : XMLProvider::Listener, juce::ValueTree::Listener
{
    // The name becomes the prefix of what is logged: an owner called "CONNS" adds "CONNS-" before
    // its change and "CONNS+" after it.
    explicit OrderLog (juce::String ownerName) : name (std::move (ownerName)) {}
    void stateAboutToChange (const juce::ValueTree&) override { events->add (name + "-"); }
    void stateChanged (const juce::ValueTree&) override { events->add (name + "+"); }
    // JUCE calls this when the ValueTree object listened to is made to refer to another tree. It
    // comes once per replacement, so the parameters log a bare name without "-" or "+".
    void valueTreeRedirected (juce::ValueTree&) override { events->add (name); }
    juce::String name;
    // Has to be set before the log is registered anywhere, because the callbacks use it without
    // checking for null. Several logs share one array, which is what makes the order between
    // owners visible.
    juce::StringArray* events = nullptr;
};

/** A processor with a library of one pack ("Pack") whose presets are written from the
    processor's own state. */
class PresetManagerEngine : public ::testing::Test
{
protected:
    PresetManager& presets() { return processor.getPresetManager(); }
    juce::RangedAudioParameter* param (const juce::String& id) { return processor.getParamManager().getParameter (id); }
    // The node has to exist, since the result of the search is used directly. Tests compare this
    // count with an earlier one and so don't depend on how many connections the cutoff starts
    // with.
    size_t connectionsIntoCutoff() { return processor.getNodeManager().findNode (cutoffInput)->connections.size(); }

    /** Writes the engine's state as a library preset, then rescans. */
    juce::File writeLibraryPreset (const juce::String& name, const std::function<void (juce::ValueTree&)>& edit = {})
    {
        // The preset is captured first, edited in memory and only then saved, so an edit shapes
        // the file and leaves the processor's parameters alone.
        auto preset = presets().createPresetFromCurrentState (name, "Pack");
        if (edit)
            edit (preset->state);
        // The extension is appended to the whole name, so a dot inside the name stays part of it.
        const auto file = pack.getChildFile (name + ".rumx");
        EXPECT_TRUE (preset->saveToFile (file));
        // Both calls are needed before the preset can be chosen by index: the scan finds the file,
        // and the filtered list is what the indices of selectPreset point into.
        presets().scanPresetFolder();
        presets().updateFilteredList();
        return file;
    }

    // Passes false for the deferred argument, so the choice doesn't wait for a fade, then pumps
    // until the load has ended. A failed ASSERT here returns from this helper only; the calling
    // test goes on.
    void loadAtOnce (int packIndex, int presetIndex)
    {
        presets().selectPreset (packIndex, presetIndex, false);
        ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); }));
    }

    // Declaration order matters. The library empties the folder first, the pack is then written
    // through it, and the processor comes last. Destruction runs backwards, so the processor is
    // gone before the folder is emptied.
    PresetLibraryFolder library;
    juce::File pack = library.makePack ("Pack", "Pack");
    RumblixAudioProcessor processor;
};
} // namespace

// Makes the same choice twice, first with the fade and then without. Both passes have to end with
// one start message, one apply and the same sound; they differ only in when the load begins.
TEST_F (PresetManagerEngine, AChoiceLoadsThroughTheFadeWithAudioAndAtOnceWithout)
{
    // 0.25 goes into the file. Each pass later moves the live value to 0.7, so reading 0.25 again
    // shows that the file was applied.
    param (cutoffId)->setValueNotifyingHost (0.25f);
    const auto target = writeLibraryPreset ("Target");
    const auto targetUuid = presets().findPresetByUuid (Preset (target).getUuid())->getUuid();

    for (const bool withAudio : { true, false })
    {
        param (cutoffId)->setValueNotifyingHost (0.7f);
        presets().loadDefaultPreset();
        ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); }));
        // Set again once the default preset has been applied, so that nothing but the coming
        // choice can bring the cutoff to 0.25.
        param (cutoffId)->setValueNotifyingHost (0.7f);

        // This answer alone tells the two passes apart for the manager: blocks are rendered in
        // both, yet only the first is expected to wait for a fade.
        presets().setAudioRunningCheck ([withAudio] { return withAudio; });
        OfflineRender::prepare (processor, 48000.0, 480, 2);
        juce::MidiBuffer noteOn;
        noteOn.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
        const juce::MidiBuffer none;
        // Ten blocks with a held note, so there is sound for the fade-out to act on. Without it
        // the check for a signal at the start of the fade would fail.
        OfflineRender::render (processor, noteOn, 4800, 480, 2);

        CodeLog log;
        presets().addListener (&log, false);
        int applies = 0;
        // Counts finished state changes at one owner, the FX manager, as evidence independent of
        // the preset manager's own counter and messages.
        struct Counter : XMLProvider::Listener
        {
            int& n;
            explicit Counter (int& count) : n (count) {}
            void stateChanged (const juce::ValueTree&) override { ++n; }
        } counter (applies);
        processor.getFXManager().listeners.add (&counter);
        // Read after the default preset has loaded, so the expected increase of one belongs to the
        // choice alone.
        const int appliedBefore = presets().presetsApplied.load();

        presets().selectPreset (0, 0, true);
        if (withAudio)
        {
            // Nothing has been rendered since the choice, so it is merely pending and listeners
            // haven't been told of any load.
            EXPECT_TRUE (presets().selectionPending.load());
            EXPECT_EQ (log.count (MessageId::presetLoadStarted), 0);

            // At 48 kHz with 480-sample blocks a fade takes two blocks, then silence.
            const auto fadingOut = OfflineRender::render (processor, none, 960, 480, 2);
            // The first 100 samples still carry the note, and sample 959, the last of the two fade
            // blocks, is close to zero.
            EXPECT_GT (fadingOut.getMagnitude (0, 0, 100), 0.001f);
            EXPECT_LT (std::abs (fadingOut.getSample (0, 959)), 0.01f);
            // The third block is exactly zero. After it the choice has turned from pending into
            // loading, but no owner has a new state yet, because the message loop hasn't been
            // pumped.
            const auto silent = OfflineRender::render (processor, none, 480, 480, 2);
            EXPECT_EQ (silent.getMagnitude (0, 480), 0.0f);
            EXPECT_TRUE (presets().isLoading());
            EXPECT_FALSE (presets().selectionPending.load());
            EXPECT_EQ (applies, 0);
        }

        ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); })) << withAudio;
        EXPECT_EQ (log.count (MessageId::presetLoadStarted), 1) << withAudio;
        EXPECT_EQ (log.count (MessageId::presetApplied), 1) << withAudio;
        EXPECT_EQ (applies, 1) << withAudio;
        EXPECT_EQ (presets().presetsApplied.load(), appliedBefore + 1) << withAudio;
        EXPECT_EQ (presets().getCurrentPreset()->getUuid(), targetUuid) << withAudio;
        EXPECT_NEAR (param (cutoffId)->getValue(), 0.25f, 1e-4f) << withAudio;

        // The next block fades in from silence over two blocks.
        OfflineRender::render (processor, noteOn, 480, 480, 2);
        const auto playing = OfflineRender::render (processor, none, 4800, 480, 2);
        EXPECT_GT (playing.getRMSLevel (0, 0, 4800), 0.001f) << withAudio;

        // The counter and the log live for one pass only, so both are unregistered before the next
        // pass creates new ones.
        processor.getFXManager().listeners.remove (&counter);
        presets().removeListener (&log);
        // An empty selection lists all packs that hold matching presets, so (0, 0) names "Target"
        // again in the next pass.
        presets().selectedPackNames = {};
    }
}

// A load that fails after the fade-out must still give the sound back, with the earlier preset in
// place.
TEST_F (PresetManagerEngine, ARefusedLoadWhileAudioRunsEndsTheSilence)
{
    const auto file = writeLibraryPreset ("Broken");
    presets().loadDefaultPreset();
    ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); }));
    const auto currentUuid = presets().getCurrentPreset()->getUuid();

    presets().setAudioRunningCheck ([] { return true; });
    OfflineRender::prepare (processor, 48000.0, 480, 2);
    const juce::MidiBuffer none;
    OfflineRender::render (processor, none, 1440, 480, 2); // the default preset's fade-in
    const auto applied = presets().presetsApplied.load();

    // The preset is already listed, so it can be chosen. The text breaks off inside PARAMS, which
    // makes the failure appear only when the file is read, after the fade.
    file.replaceWithText ("<PRESET><PARAMS>");
    presets().selectPreset (0, 0, true);
    OfflineRender::render (processor, none, 1440, 480, 2); // fade-out, then silence: the load begins
    EXPECT_TRUE (presets().isLoading());
    ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); }));
    EXPECT_EQ (presets().getCurrentPreset()->getUuid(), currentUuid);
    // The counter goes up for a refused load as well, so it counts loads that ended and not
    // changes of preset. The unchanged uuid is what shows the refusal.
    EXPECT_EQ (presets().presetsApplied.load(), applied + 1);

    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    // This block leaves room for the fade back in; the level is measured on the ten blocks after
    // it.
    OfflineRender::render (processor, noteOn, 480, 480, 2);
    EXPECT_GT (OfflineRender::render (processor, none, 4800, 480, 2).getRMSLevel (0, 0, 4800), 0.001f);
}

// Builds one state that mixes valid entries with unknown or unusable ones, moves the engine away
// from it and restores it. Valid entries have to come back, the others must have no effect, and
// the owners must hear of it in a fixed order.
TEST_F (PresetManagerEngine, ApplyingTellsTheOwnersInOrderAndSkipsWhatTheEngineDoesNotKnow)
{
    auto& macros = processor.getMacroManager();
    auto& nodes = processor.getNodeManager();
    const auto connectionsBefore = connectionsIntoCutoff();
    processor.getModulationManager().addModulation ("synth0-voice0-LFO1", "out1", cutoffId);
    ASSERT_EQ (connectionsIntoCutoff(), connectionsBefore + 1);
    ASSERT_NE (macros.assignParameterToMacro (cutoffId, "macroA"), nullptr);
    param (cutoffId)->setValueNotifyingHost (0.25f);

    const auto vcaId = juce::String ("synth0-voice0-VCA1-level");
    const auto newerId = juce::String ("synth0-voice0-AnalogOscillator1-classic_model");
    const auto olderId = juce::String ("synth0-voice0-SineOsc1-on");
    ASSERT_NE (param (newerId), nullptr);
    // The two parameters lie on either side of version hint 5, and both are removed from the state
    // below. The one at 5 or above then goes to its default, while the one below 5 keeps its live
    // value.
    ASSERT_GE (param (newerId)->getVersionHint(), 5);
    ASSERT_LT (param (olderId)->getVersionHint(), 5);

    auto tree = presets().createPresetFromCurrentState();
    auto params = tree.getChildWithName ("PARAMS");
    params.removeChild (params.getChildWithProperty ("id", newerId), nullptr);
    params.removeChild (params.getChildWithProperty ("id", olderId), nullptr);
    // A value that isn't a finite number counts as unusable: the parameter is expected at its
    // default afterwards.
    params.getChildWithProperty ("id", vcaId).setProperty ("value", "nan", nullptr);
    params.appendChild (juce::ValueTree ("PARAM", { { "id", "no-such-parameter" }, { "value", 1.0 } }), nullptr);
    tree.getChildWithName ("CONNS").appendChild (
        juce::ValueTree ("CONN", { { "id", juce::Uuid().toDashedString() }, { "out", "synth0-voice0-Nope1-out1" }, { "in", cutoffInput } }),
        nullptr);
    // One slot gets a name the engine knows and the next gets one it doesn't. The unknown name has
    // to end as "fx1-fx0-Bypass" without disturbing the slot before it.
    tree.getChildWithName ("FXSLOTS").setProperty ("slot_0", "fx1-fx0-Crusher", nullptr);
    tree.getChildWithName ("FXSLOTS").setProperty ("slot_1", "fx1-fx0-Nonsense", nullptr);
    auto macroA = tree.getChildWithName ("MACROS").getChildWithProperty ("parameterID", "macroA");
    // Copied from the real cutoff mapping, so only its target is wrong. The macro must end with
    // one mapping, not two.
    auto unknownMapping = macroA.getChild (0).createCopy();
    unknownMapping.setProperty ("targetParamID", "no-such-parameter", nullptr);
    macroA.appendChild (unknownMapping, nullptr);

    // Undo everything, so that the apply has to bring it back.
    processor.getModulationManager().removeModulationsFrom ("synth0-voice0-LFO1", "out1");
    macros.removeParameterFromMacro (cutoffId, "macroA");
    param (cutoffId)->setValueNotifyingHost (0.8f);
    // With both at 1.0 the outcomes differ visibly: the newer parameter has to drop to its default
    // and the older one has to stay at 1.0.
    param (newerId)->setValueNotifyingHost (1.0f);
    param (olderId)->setValueNotifyingHost (1.0f);

    juce::StringArray events;
    OrderLog paramsLog ("PARAMS"), connsLog ("CONNS"), fxLog ("FXSLOTS"), macrosLog ("MACROS"), synthLog ("SYNTH");
    auto& apvts = processor.getParamManager().getValueTreeState();
    for (auto* l : { &paramsLog, &connsLog, &fxLog, &macrosLog, &synthLog })
        l->events = &events;
    // Registered on the state member itself, since JUCE keeps listeners per ValueTree object: a
    // listener on a copy wouldn't hear the member being redirected.
    apvts.state.addListener (&paramsLog);
    nodes.listeners.add (&connsLog);
    processor.getFXManager().listeners.add (&fxLog);
    macros.listeners.add (&macrosLog);
    processor.getSynthManager().listeners.add (&synthLog);

    ASSERT_TRUE (presets().restoreState (tree));
    ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); }));

    // Each owner finishes before the next begins: parameters, connections, FX slots, macros, then
    // synth. A change to the apply order shows up here as a different string.
    EXPECT_EQ (events.joinIntoString (" "), "PARAMS CONNS- CONNS+ FXSLOTS- FXSLOTS+ MACROS- MACROS+ SYNTH- SYNTH+");
    EXPECT_NEAR (param (cutoffId)->getValue(), 0.25f, 1e-4f);
    EXPECT_EQ (param (vcaId)->getValue(), param (vcaId)->getDefaultValue());
    EXPECT_EQ (param (newerId)->getValue(), param (newerId)->getDefaultValue());
    EXPECT_EQ (param (olderId)->getValue(), 1.0f);
    // One more than at the start: the LFO connection is back, and the one from the unknown node
    // has added nothing.
    EXPECT_EQ (connectionsIntoCutoff(), connectionsBefore + 1);
    EXPECT_EQ (processor.getFXManager().getSlotName (0), "fx1-fx0-Crusher");
    EXPECT_EQ (processor.getFXManager().getSlotName (1), "fx1-fx0-Bypass");
    EXPECT_EQ (macros.getNumMappings ("macroA"), 1);
    EXPECT_TRUE (macros.isMappedToMacro (cutoffId, "macroA"));

    // The current preset's parameters are the live parameter state, the newer one added.
    const auto currentParams = presets().getCurrentPreset()->state.getChildWithName ("PARAMS");
    // For ValueTree, == asks whether both refer to the same underlying tree, not whether their
    // contents match. A later parameter change is therefore part of the current preset without
    // copying.
    EXPECT_TRUE (currentParams == apvts.state);
    EXPECT_TRUE (currentParams.getChildWithProperty ("id", newerId).isValid());

    // The logs are locals, so each is taken off its owner before the test returns.
    apvts.state.removeListener (&paramsLog);
    nodes.listeners.remove (&connsLog);
    processor.getFXManager().listeners.remove (&fxLog);
    macros.listeners.remove (&macrosLog);
    processor.getSynthManager().listeners.remove (&synthLog);
}

TEST_F (PresetManagerEngine, SavingKeepsIdentityUnderTheSameNameAndNeverOverwritesAnotherPreset)
{
    writeLibraryPreset ("Lib");
    loadAtOnce (0, 0);
    // Fetched from the library by uuid, because the favourite is set on the listed preset and the
    // current preset is a separate object.
    auto lib = presets().findPresetByUuid (presets().getCurrentPreset()->getUuid());
    ASSERT_NE (lib, nullptr);
    ASSERT_TRUE (presets().setPresetFavorited (lib.get(), true).wasOk());

    // Same name and pack as the current preset: uuid and favourite carry over. Under another name
    // it becomes a new preset with its own 32-character uuid and no favourite.
    const auto same = presets().createPresetFromCurrentState ("Lib", "Pack");
    EXPECT_EQ (same->getUuid(), lib->getUuid());
    EXPECT_TRUE (same->isFavorited());
    const auto other = presets().createPresetFromCurrentState ("Other", "Pack");
    EXPECT_NE (other->getUuid(), lib->getUuid());
    EXPECT_EQ (other->getUuid().length(), 32);
    EXPECT_FALSE (other->isFavorited());

    // The dot must not be taken for the start of an extension, which would shorten the file name
    // to "Mid.rumx".
    ASSERT_TRUE (presets().savePreset ("Mid.Bass", "Pack", false).wasOk());
    const auto saved = pack.getChildFile ("Mid.Bass.rumx");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (presets().getCurrentPresetName(), "Mid.Bass");
    EXPECT_EQ (presets().getCurrentPreset()->presetFile, saved);
    const auto savedUuid = presets().getCurrentPreset()->getUuid();
    EXPECT_NE (savedUuid, lib->getUuid());
    EXPECT_EQ (presets().findPresetByUuid (savedUuid)->presetFile, saved);
    EXPECT_TRUE (pack.getChildFile ("Lib.rumx").existsAsFile());

    // Saving again over itself keeps the identity; over another preset only when asked.
    ASSERT_TRUE (presets().savePreset ("Mid.Bass", "Pack", false).wasOk());
    EXPECT_EQ (Preset (saved).getUuid(), savedUuid);
    // The text is compared before and after, so a refused save that still touched the file would
    // be noticed.
    const auto libText = pack.getChildFile ("Lib.rumx").loadFileAsString();
    EXPECT_TRUE (presets().savePreset ("Lib", "Pack", false).failed());
    EXPECT_EQ (pack.getChildFile ("Lib.rumx").loadFileAsString(), libText);
    EXPECT_TRUE (presets().savePreset ("Lib", "Pack", true).wasOk());

    // Names that are empty or mean a directory are refused, for the preset as well as for the
    // pack; ".." as a pack would lead out of the presets folder.
    for (const auto& [name, packName] : std::vector<std::pair<juce::String, juce::String>> {
             { "", "Pack" }, { "..", "Pack" }, { ".", "Pack" }, { "Bass", ".." }, { "Bass", "" } })
        EXPECT_TRUE (presets().savePreset (name, packName, false).failed()) << name << " / " << packName;

    // The slash is dropped, so "a/b" becomes the single folder "ab", and 300 letters have to be
    // shortened to fit a file name. The pack didn't exist, so its manifest is created too.
    ASSERT_TRUE (presets().savePreset (juce::String::repeatedString ("z", 300), "a/b", false).wasOk());
    const auto made = library.root().getChildFile ("ab");
    EXPECT_TRUE (made.getChildFile ("pack.xml").existsAsFile());
    EXPECT_EQ (made.findChildFiles (juce::File::findFiles, false, "*.rumx").size(), 1);
    EXPECT_TRUE (Preset::isApplicable (Preset (made.findChildFiles (juce::File::findFiles, false, "*.rumx")[0]).state));
    // "Pack" and "ab" only: none of the refused names above has left a folder behind.
    EXPECT_EQ (library.root().findChildFiles (juce::File::findDirectories, false).size(), 2);

    // A save that cannot be written fails, keeps what is there and says so in one line.
    const auto blocker = library.root().getChildFile ("Blocked");
    ASSERT_TRUE (blocker.replaceWithText ("a file where the pack folder would go"));
    std::ostringstream captured;
    // The stream buffer is put back right after the save, before any check can return early and
    // leave std::cerr writing into a local that is gone.
    auto* previous = std::cerr.rdbuf (captured.rdbuf());
    const auto blocked = presets().savePreset ("Bass", "Blocked", false);
    std::cerr.rdbuf (previous);
    EXPECT_TRUE (blocked.failed());
    EXPECT_EQ (blocker.loadFileAsString(), "a file where the pack folder would go");
    const auto lines = juce::StringArray::fromLines (juce::String (captured.str()).trim());
    ASSERT_EQ (lines.size(), 1) << captured.str();
    EXPECT_TRUE (lines[0].startsWith ("Rumblix: ") && lines[0].contains (blocker.getFullPathName())) << lines[0];
}

TEST_F (PresetManagerEngine, OfTwoInstancesSavingOneNameAtOnceTheSecondIsToldAsOneInstanceIs)
{
    writeLibraryPreset ("Lib");
    loadAtOnce (0, 0);
    const auto current = presets().getCurrentPreset()->getUuid();

    // Another instance on the same library saves "Bass" while this one writes it.
    PresetManager other;
    other.scanPresetFolder();
    const auto bass = pack.getChildFile ("Bass.rumx");
    // Runs in the middle of this instance's save. "Bass" is free when the save starts and taken
    // when it wants to finish, so a check made only at the start couldn't notice.
    presets().openStream = [&] (const juce::File& temporaryFile)
    {
        EXPECT_TRUE (other.savePresetInPack ("Bass", *other.allPacks.front(), false).wasOk());
        return CompleteFileWriter::openFileStream (temporaryFile);
    };
    const auto raced = presets().savePresetInPack ("Bass", *presets().allPacks.front(), false);
    // Reset because the hook refers to locals, and because the later save would otherwise trigger
    // the other instance again.
    presets().openStream = nullptr;

    ASSERT_TRUE (bass.existsAsFile());
    const auto theirs = Preset (bass).getUuid();
    EXPECT_TRUE (raced.failed());
    EXPECT_EQ (raced.getErrorMessage(), "A preset named \"Bass\" exists already in this pack");
    EXPECT_NE (theirs, current);
    EXPECT_EQ (presets().getCurrentPreset()->getUuid(), current);
    // The losing save changes neither the current preset nor its file; it still points at "Lib".
    EXPECT_EQ (presets().getCurrentPreset()->presetFile, pack.getChildFile ("Lib.rumx"));
    EXPECT_EQ (pack.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << "no temporary file stays";

    // As for one instance, replacing it is a choice made afterwards.
    ASSERT_TRUE (presets().savePresetInPack ("Bass", *presets().allPacks.front(), true).wasOk());
    // A different uuid shows that the file now holds this instance's preset and no longer the
    // other's.
    EXPECT_NE (Preset (bass).getUuid(), theirs);
}

TEST_F (PresetManagerEngine, ATectraSwitchRewritesOnlyItsParamInTheLibraryFile)
{
    // The parameter is removed from the file beforehand, so its appearance later can only come
    // from the switch.
    const auto file = writeLibraryPreset ("Lib", [] (juce::ValueTree& tree) {
        auto params = tree.getChildWithName ("PARAMS");
        params.removeChild (params.getChildWithProperty ("id", softClipId), nullptr);
    });
    loadAtOnce (0, 0);
    const auto before = Preset::readTree (file);

    param (softClipId)->setValueNotifyingHost (1.0f);
    // Waits for the file itself, since the write follows the parameter change at some later turn
    // of the message loop.
    ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([&] {
        return Preset::readTree (file).getChildWithName ("PARAMS").getChildWithProperty ("id", softClipId).isValid();
    }));
    auto after = Preset::readTree (file);
    auto afterParams = after.getChildWithName ("PARAMS");
    EXPECT_EQ ((float) afterParams.getChildWithProperty ("id", softClipId)["value"], 1.0f);
    // Taking the one new entry out again must give back the earlier tree, which shows that no
    // other value was written along with it.
    afterParams.removeChild (afterParams.getChildWithProperty ("id", softClipId), nullptr);
    EXPECT_TRUE (after.isEquivalentTo (before));

    // With the default preset current no file is written.
    presets().loadDefaultPreset();
    ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); }));
    const auto text = file.loadFileAsString();
    param (softClipId)->setValueNotifyingHost (0.0f);
    // There is no event to wait for when nothing should happen, so the loop gets 300 ms in which
    // an unwanted write would show.
    PresetLibraryFolder::pump (300);
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (library.root().findChildFiles (juce::File::findFiles, true, "*.rumx").size(), 1);
}

namespace
{
/** A host state that differs from both the default preset and the library's "Target":
    the filter at 0.6 and a crusher in the first slot. */
juce::MemoryBlock makeHostState (RumblixAudioProcessor& processor)
{
    // 0.6 is neither the 0.25 in "Target" nor the 0.9 set before each choice, so the final cutoff
    // tells which state won.
    processor.getParamManager().getParameter (cutoffId)->setValueNotifyingHost (0.6f);
    // The module is pushed as "fx1-fx0-Crusher1", whereas getSlotName later reports the slot as
    // "fx1-fx0-Crusher", without the number.
    processor.getFXManager().pushStack ({ "fx1-fx0-Crusher1" }, { StackActionMeta::add, "fx1-fx0-Crusher1", {} });
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
} // namespace

// Brings a choice or a default load to a given stage, restores a host state on top and checks
// twice: right after the call, then again once anything still queued has had time to run.
TEST_F (PresetManagerEngine, ARestoreTakesOverEveryWaitingOrRunningLoadAndEndsIt)
{
    param (cutoffId)->setValueNotifyingHost (0.25f);
    writeLibraryPreset ("Target");
    const auto hostState = makeHostState (processor);
    const auto hostUuid = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize())
                              ->getStringAttribute ("uuid");
    OfflineRender::prepare (processor, 48000.0, 480, 2);
    const juce::MidiBuffer none;

    struct Case
    {
        const char* what;
        bool withAudio;
        // Leaves the load unfinished at the stage that "what" names. None of these functions pumps
        // the message loop, since that could let the load complete.
        std::function<void()> start;
    } cases[] = {
        { "a choice waiting for the fade-out", true, [this] { presets().selectPreset (0, 0, true); } },
        { "a choice the audio callback began", true,
          [&, this] {
              presets().selectPreset (0, 0, true);
              OfflineRender::render (processor, none, 1440, 480, 2); // fade-out, then the load begins
              EXPECT_TRUE (presets().isLoading());
          } },
        { "a choice read on the pool", false,
          [this] {
              presets().selectPreset (0, 0, true);
              juce::Thread::sleep (50); // the file is read and handed over by now
          } },
        { "a direct choice waiting to be applied", false, [this] { presets().selectPreset (0, 0, false); } },
        { "the default preset waiting to be applied", false, [this] { presets().loadDefaultPreset(); } },
    };

    for (const auto& c : cases)
    {
        presets().loadDefaultPreset();
        ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); }));
        // The default preset empties the slot, so a crusher found there later must come from the
        // restore.
        ASSERT_EQ (processor.getFXManager().getSlotName (0), "fx1-fx0-Bypass");
        param (cutoffId)->setValueNotifyingHost (0.9f);
        presets().setAudioRunningCheck ([withAudio = c.withAudio] { return withAudio; });
        OfflineRender::render (processor, none, 1440, 480, 2);

        CodeLog log;
        presets().addListener (&log, false);
        c.start();
        // Which flag is set depends on the stage: a choice still waiting for the fade is pending,
        // a begun load is loading.
        EXPECT_TRUE (presets().selectionPending.load() || presets().isLoading()) << c.what;

        // Takes effect before it returns: the flags, the cutoff and the slot are checked next
        // without pumping the loop.
        processor.setStateInformation (hostState.getData(), (int) hostState.getSize());
        EXPECT_FALSE (presets().isLoading()) << c.what;
        EXPECT_FALSE (presets().selectionPending.load()) << c.what;
        EXPECT_NEAR (param (cutoffId)->getValue(), 0.6f, 1e-4f) << c.what;
        EXPECT_EQ (processor.getFXManager().getSlotName (0), "fx1-fx0-Crusher") << c.what;

        // Whatever the older load left queued changes nothing later.
        PresetLibraryFolder::pump (200);
        // Rendering comes between two pumps: the first runs what was queued, the blocks let the
        // audio side act on anything left pending, and the second runs what that might have
        // queued.
        OfflineRender::render (processor, none, 4800, 480, 2);
        PresetLibraryFolder::pump (100);
        EXPECT_FALSE (presets().isLoading()) << c.what;
        EXPECT_NEAR (param (cutoffId)->getValue(), 0.6f, 1e-4f) << c.what;
        EXPECT_EQ (processor.getFXManager().getSlotName (0), "fx1-fx0-Crusher") << c.what;
        EXPECT_EQ (presets().getCurrentPreset()->getUuid(), hostUuid) << c.what;
        EXPECT_GE (log.count (MessageId::presetApplied), 1) << c.what;
        // Each announced start needs its matching end, including the load that was overtaken; a
        // listener that follows the pair would otherwise go on showing a load.
        EXPECT_EQ (log.count (MessageId::presetLoadStarted), log.count (MessageId::presetApplied)) << c.what;

        juce::MidiBuffer noteOn;
        noteOn.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
        EXPECT_GT (OfflineRender::render (processor, noteOn, 4800, 480, 2).getRMSLevel (0, 0, 4800), 0.001f) << c.what;
        presets().removeListener (&log);
    }
}

// Repeats the overtaking with a real second thread, where the stage reached can't be fixed in
// advance and is varied by delay.
TEST_F (PresetManagerEngine, ConcurrentABrowserChoiceThenARestoreEndsInTheRestoredState)
{
    param (cutoffId)->setValueNotifyingHost (0.25f);
    writeLibraryPreset ("Target");
    const auto hostState = makeHostState (processor);
    OfflineRender::prepare (processor, 48000.0, 480, 2);
    AudioCallbackThread audio (processor, 480);

    // The restore meets the choice at every stage: waiting for the fade, begun by the
    // audio callback, read on the pool, handed to the message thread.
    for (const int delayMs : { 0, 1, 3, 6, 10, 20, 40 })
    {
        // A block of 480 samples is 10 ms at 48 kHz, so the two-block fade covers 20 ms of audio.
        // The delays reach from before it to beyond it.
        presets().loadDefaultPreset();
        ASSERT_TRUE (PresetLibraryFolder::pumpUntil ([this] { return ! presets().isLoading(); }));
        param (cutoffId)->setValueNotifyingHost (0.9f);

        CodeLog log;
        presets().addListener (&log, false);
        presets().selectPreset (0, 0, true);
        PresetLibraryFolder::pump (delayMs);
        processor.setStateInformation (hostState.getData(), (int) hostState.getSize());
        EXPECT_FALSE (presets().isLoading()) << delayMs;
        EXPECT_NEAR (param (cutoffId)->getValue(), 0.6f, 1e-4f) << delayMs;

        PresetLibraryFolder::pump (150);
        EXPECT_FALSE (presets().isLoading()) << delayMs;
        EXPECT_FALSE (presets().selectionPending.load()) << delayMs;
        EXPECT_NEAR (param (cutoffId)->getValue(), 0.6f, 1e-4f) << delayMs;
        EXPECT_EQ (processor.getFXManager().getSlotName (0), "fx1-fx0-Crusher") << delayMs;
        EXPECT_EQ (log.count (MessageId::presetLoadStarted), log.count (MessageId::presetApplied)) << delayMs;
        presets().removeListener (&log);
    }

    audio.takePeak();
    PresetLibraryFolder::pump (200);
    EXPECT_GT (audio.takePeak(), 0.001f);
    // Stopped before the count is read, so that no callback can still add to it. The audio side
    // must get through all these loads without allocating.
    audio.stop();
    EXPECT_EQ (audio.allocations(), 0u);
}
