/*
 * Drives a real sample editor, alone or inside its tab, over a processor whose sample library
 * holds short generated WAV files, and checks controls, parameters, messages and drawn pixels. A
 * test usually adds library rows, reloads the list, loads a row through the synth and then reads
 * the editor's public parts or acts on them with simulated input. The processor's parameters and
 * the stored waveform range live outside the editor, so they are put back before and after each
 * test. Some effects arrive within the triggering call and are checked at once, while others need
 * the message loop to be pumped first. Where a test checks which of the two applies, adding or
 * moving a pump changes what it proves.
 */
#include "support/WavTestFile.h"
#include "SampleLibraryFixture.h"

#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/SettingsManager.h"
#include "library/PresetManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/main/MainWindow.h"
#include "ui/samples/LoadSampleDialog.h"
#include "ui/samples/SampleEditor.h"
#include "ui/synth/SampleTab.h"

#include <map>
#include <thread>

using rumblix::test::SampleLibraryFixture;

namespace
{
/** The parameters the editor binds or resets, with an edit that differs from the
    starting value a new sample gets. */
struct Edited
{
    // Full parameter path, used both for the lookup and as the key of the map that applyEdits
    // returns.
    const char* id;
    // Normalised value from 0 to 1, as setValueNotifyingHost takes it, not a value in the
    // parameter's own units.
    float edit;
};

// The order matters: loop_on comes last, so the markers are written while looping is still off.
// The marker edits are also nested, start 0.2, loop start 0.3, loop end 0.7, end 0.8, so turning
// the loop on finds the loop inside the played part and has no reason to move a marker.
const Edited editedParameters[] = {
    { "synth0-voice0-Sampler1-start", 0.2f },       { "synth0-voice0-Sampler1-end", 0.8f },
    { "synth0-voice0-Sampler1-attack", 0.3f },      { "synth0-voice0-Sampler1-decay", 0.6f },
    { "synth0-voice0-Sampler1-loop_start", 0.3f },  { "synth0-voice0-Sampler1-loop_end", 0.7f },
    { "synth0-voice0-Sampler1-cross_fade_amt", 0.4f }, { "synth0-voice0-Sampler1-reverse", 1.0f },
    { "synth0-voice0-Sampler1-pitch", 0.8f },       { "synth0-voice0-Eq1-low_cut", 0.7f },
    { "synth0-voice0-Eq1-high_cut", 0.2f },         { "synth0-voice0-Limiter2-threshold", 0.3f },
    { "synth0-voice0-KeyFollow1-trigger_delay_time", 0.6f }, { "synth0-voice0-Sampler1-loop_on", 1.0f },
};
} // namespace

// Owns the component under test and returns the shared state to a known point around it. A test
// works either with a free-standing editor from makeEditor or with a tab, which brings an editor
// of its own.
class SampleEditorTest : public SampleLibraryFixture
{
protected:
    void SetUp() override
    {
        restoreParameters();
        processor().getSettingsManager().state.setProperty (SettingsIDs::playSamplePreviews, 0, nullptr);
        // The range belongs to the sample manager and outlives an editor, so one left set would
        // make the next editor open zoomed in.
        samples().waveformRange = {};
    }

    // The components go first, so that no editor reacts while the sample is cleared and the
    // parameters are restored. The base class comes last, because the steps before it still use
    // the processor.
    void TearDown() override
    {
        tab.reset();
        sampleEditor.reset();
        samples().stopPreview();
        // Messages keep running during the wait, so a pool job that needs the message thread can
        // finish. The second stopPreview covers a preview that begins in the meantime.
        pumpUntil ([&] { return samples().getNumPoolJobs() == 0; });
        samples().stopPreview();
        synth().clearSample();
        samples().waveformRange = {};
        restoreParameters();
        SampleLibraryFixture::TearDown();
    }

    juce::RangedAudioParameter* param (const juce::String& id) { return processor().getParamManager().getParameter (id); }

    // Loop-on is turned off before the loop over the table, because with looping on a new start
    // value could drag the loop start along and spoil the default just written. The table then
    // sets loop_on once more, to its own default.
    void restoreParameters()
    {
        param ("synth0-voice0-Sampler1-loop_on")->setValueNotifyingHost (0.0f);
        for (auto& e : editedParameters)
            param (e.id)->setValueNotifyingHost (param (e.id)->getDefaultValue());
    }

    /** Loop off first so that the marker rules leave the edits as written. */
    std::map<juce::String, float> applyEdits()
    {
        // Expects looping to be off on entry, which restoreParameters provides. The map holds what
        // each parameter reports after the write, not the number in the table, so a parameter that
        // rounds to its own steps still compares equal later.
        std::map<juce::String, float> values;
        for (auto& e : editedParameters)
        {
            param (e.id)->setValueNotifyingHost (e.edit);
            values[e.id] = param (e.id)->getValue();
        }
        return values;
    }

    // Replaces the previous editor, so references from an earlier call dangle afterwards. The new
    // editor is built before the old one is destroyed, which means both exist for a moment.
    SampleEditor& makeEditor (int w = 480, int h = 280)
    {
        sampleEditor = std::make_unique<SampleEditor> (ed());
        sampleEditor->setBounds (0, 0, w, h);
        return *sampleEditor;
    }

    /** Library rows a, b, c in "Imported" (ids 1..3), the first a favourite. */
    void addThreeRows()
    {
        // The order of these calls is what the tests count on: a has index 0 and menu id 1, b has
        // 1 and 2, c has 2 and 3. The list is reloaded only after the last row is in.
        addSample ("a", "Imported", true, true);
        addSample ("b", "Imported");
        addSample ("c", "Imported");
        reloadList();
    }

    /** A 0.5 s two-channel WAV (left a sine, right a quieter square) at the file. */
    static void writeStereoWav (const juce::File& file)
    {
        const int length = 22050;
        juce::AudioBuffer<float> data (2, length);
        for (int i = 0; i < length; ++i)
        {
            // 8 Hz over 22050 frames at 44100 Hz gives four whole cycles on the left. The right
            // channel uses three times the phase, so it flips at 24 Hz, and its level of 0.4
            // against 0.8 makes the two channels look different when drawn.
            const auto phase = juce::MathConstants<double>::twoPi * 8.0 * i / 44100.0;
            data.setSample (0, i, 0.8f * (float) std::sin (phase));
            data.setSample (1, i, std::sin (phase * 3.0) > 0.0 ? 0.4f : -0.4f);
        }
        rumblix::test::writeWavFile (file, data, 44100.0);
    }

    // addSample first writes a mono file for the new row, then the stereo data goes to the same
    // path. The row and the clean-up list therefore need no change, but the list must be reloaded
    // before the row can be loaded by index.
    orv::SampleDescriptor addStereoSample (const juce::String& name)
    {
        auto d = addSample (name, "Imported");
        writeStereoWav (samplesFolder().getChildFile ("Imported").getChildFile (d.uuid + ".wav"));
        return d;
    }

    // Needs a loaded sample. The sample lock is held while the record is read, so that it cannot
    // be exchanged between reading the length and the rate. A file from writeWav gives 8820 /
    // 44100 = 0.2 s.
    double loadedLengthSeconds()
    {
        const juce::ScopedLock sl (synth().sampler->getSampleLock());
        const auto& record = synth().sampler->getSampleRecord();
        return record.length / record.sampleRate;
    }

    std::unique_ptr<SampleEditor> sampleEditor;
    std::unique_ptr<SampleTab> tab;
};

//==============================================================================
TEST_F (SampleEditorTest, ControlsSitAtTheirPlacesAtTheNominalSize)
{
    auto& e = makeEditor();
    // Positions are relative to each control's parent. The numbers fit together at 480 wide: the
    // overlay leaves 8 on both sides (8 + 464 = 472), the waveform leaves 22 (22 + 436 = 458), and
    // both end at y 172 (40 + 132 and 55 + 117).
    const std::pair<const char*, std::pair<juce::Component*, juce::Rectangle<int>>> table[] = {
        { "overlay", { e.overlay.get(), { 8, 40, 464, 132 } } },
        { "waveform", { e.waveformView.get(), { 22, 55, 436, 117 } } },
        { "chooser", { e.sampleSelector.get(), { 13, 182, 209, 24 } } },
        { "loop", { &e.loopButton, { 228, 181, 26, 26 } } },
        { "key follow", { &e.keyFollowButton, { 254, 181, 26, 26 } } },
        { "cross-fade", { e.crossFadeSlider.get(), { 288, 178, 48, 32 } } },
        { "attack", { e.attackSlider.get(), { 350, 178, 48, 32 } } },
        { "decay", { e.decaySlider.get(), { 412, 178, 52, 32 } } },
        { "root note", { e.rootNoteButton.get(), { 10, 222, 82, 52 } } },
        { "pitch", { e.pitchSlider.get(), { 100, 226, 64, 44 } } },
        { "cut", { e.cutSlider.get(), { 176, 219, 148, 64 } } },
        { "impact", { e.impactSlider.get(), { 338, 226, 60, 44 } } },
        { "trigger delay", { e.triggerDelaySlider.get(), { 407, 226, 60, 44 } } },
    };
    for (auto& [name, entry] : table)
        EXPECT_EQ (entry.first->getBounds(), entry.second) << name;

    // Squeezed far below its size, nothing gets a negative size.
    e.setSize (40, 30);
    for (auto& [name, entry] : table)
        EXPECT_TRUE (entry.first->getWidth() >= 0 && entry.first->getHeight() >= 0) << name;
}

TEST_F (SampleEditorTest, ControlsAreBoundToTheSamplerPathAndNamed)
{
    auto& e = makeEditor();
    EXPECT_EQ (e.sampleSelector->getName(), "Sample Selector");
    EXPECT_EQ (e.impactSlider->getDisplayName(), "Impact");
    EXPECT_EQ (e.cutSlider->getLowNameLabel().getText(), "Low Cut");
    EXPECT_EQ (e.cutSlider->getHighNameLabel().getText(), "High Cut");
    EXPECT_TRUE (e.cutSlider->getLowNameLabel().isVisible() && e.cutSlider->getHighNameLabel().isVisible());
    const std::pair<NumberParamSlider*, const char*> sliders[] = {
        { e.attackSlider.get(), "synth0-voice0-Sampler1-attack" },
        { e.decaySlider.get(), "synth0-voice0-Sampler1-decay" },
        { e.crossFadeSlider.get(), "synth0-voice0-Sampler1-cross_fade_amt" },
        { e.pitchSlider.get(), "synth0-voice0-Sampler1-pitch" },
        { e.impactSlider.get(), "synth0-voice0-Limiter2-threshold" },
        { e.triggerDelaySlider.get(), "synth0-voice0-KeyFollow1-trigger_delay_time" },
    };
    // Compares addresses, so the slider must hold the processor's own parameter object and not
    // just one with an equal value.
    for (auto [slider, id] : sliders)
        EXPECT_EQ (slider->getParameter(), param (id)) << id;

    // The toggles write their parameters.
    for (auto [button, id] : { std::pair<juce::Button*, const char*> { &e.keyFollowButton, "synth0-voice0-Sampler1-keyfollow" },
                               { &e.loopButton, "synth0-voice0-Sampler1-loop_on" } })
    {
        // The starting state is read rather than assumed, since key follow is not among the
        // parameters the fixture resets. Two clicks must lead to the opposite value and back,
        // which also leaves the parameter as it was found.
        const auto before = param (id)->getValue();
        click (*button);
        EXPECT_EQ (param (id)->getValue(), before != 0.0f ? 0.0f : 1.0f) << id;
        click (*button);
        EXPECT_EQ (param (id)->getValue(), before) << id;
    }

    // The fade sliders light their shapes on the overlay while the pointer is over them.
    const std::pair<NumberParamSlider*, bool SampleEditorOverlay::*> hovers[] = {
        { e.attackSlider.get(), &SampleEditorOverlay::attackHovered },
        { e.decaySlider.get(), &SampleEditorOverlay::decayHovered },
        { e.crossFadeSlider.get(), &SampleEditorOverlay::crossFadeHovered },
    };
    // The cross-fade slider is hidden while looping is off, so it has to appear before the pointer
    // can be placed on it.
    param ("synth0-voice0-Sampler1-loop_on")->setValueNotifyingHost (1.0f);
    pumpUntil ([&] { return e.crossFadeSlider->isVisible(); }, 2000);
    for (auto [slider, flag] : hovers)
    {
        hover (*slider);
        EXPECT_TRUE ((*e.overlay).*flag) << slider->getDisplayName();
        // Moving to the pitch slider takes the pointer off the tested one, and the flag must drop
        // again. Without this step a flag that stays lit would pass.
        hover (*e.pitchSlider);
        EXPECT_FALSE ((*e.overlay).*flag) << slider->getDisplayName();
    }
}

//==============================================================================
TEST_F (SampleEditorTest, AChoiceResetsTheSampleParametersOnlyWhenItSetADifferentSample)
{
    addThreeRows();
    // Names that do not exist yet keep the test from overwriting a file in the shared temporary
    // folder. Both files also enter writtenFiles, so they are deleted even if an assertion ends
    // the test early.
    const auto readable = writeWav (juce::File::getSpecialLocation (juce::File::tempDirectory)
                                        .getNonexistentChildFile ("editor-import", ".wav"));
    const auto unreadable = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("not-audio", ".wav");
    unreadable.replaceWithText ("plain text");
    writtenFiles.add (unreadable);

    enum Action { row2, sameAsFavourite, clear, importCancelled, importReadable, importUnreadable, arrowDown };
    const struct Case
    {
        const char* name;
        Action action;
        // Whether the action is expected to put a different sample in the sampler, and so to reset
        // the parameters.
        bool resets;
    } cases[] = {
        { "another library row", row2, true },
        { "the loaded sample again, as a favourite", sameAsFavourite, false },
        { "Clear Current Sample", clear, false },
        { "import, dialog cancelled", importCancelled, false },
        { "import of a readable file", importReadable, true },
        { "import of a file that is not audio", importUnreadable, false },
        { "arrow key to the next row", arrowDown, true },
    };

    auto& e = makeEditor();
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restoreParameters();
        // Each case starts from sample a, whatever the case before it loaded. The load has to come
        // before applyEdits, because setting a different sample resets parameters and would wipe
        // the edits.
        ASSERT_TRUE (synth().loadSampleByIndex (0));
        auto& box = *e.sampleSelector;
        // An import in an earlier case adds a row, so the menu is rebuilt before its ids and the
        // favourite count are used.
        box.rebuildMenu();
        const auto edited = applyEdits();
        const auto uuidBefore = loadedUuid();

        juce::Array<juce::File> chosen;
        box.chooseFiles = [&chosen] (std::function<void (const juce::Array<juce::File>&)> done) { done (chosen); };
        switch (c.action)
        {
            case row2: box.setSelectedId (2, juce::sendNotificationSync); break;
            // The only favourite is a, which is already loaded. The menu id differs from 1 but
            // leads to the same uuid, so this shows that the reset depends on the sample and not
            // on the chosen id.
            case sameAsFavourite: ASSERT_EQ (box.favouriteCount, 1); box.setSelectedId (box.favouriteStartId, juce::sendNotificationSync); break;
            case clear: box.setSelectedId (box.clearItemId, juce::sendNotificationSync); break;
            case importCancelled: box.setSelectedId (box.importItemId, juce::sendNotificationSync); break;
            case importReadable: chosen = { readable }; box.setSelectedId (box.importItemId, juce::sendNotificationSync); break;
            case importUnreadable: chosen = { unreadable }; box.setSelectedId (box.importItemId, juce::sendNotificationSync); break;
            case arrowDown:
                // The key moves on from the selected item, so id 1 must be selected for the next
                // row to be b. Unlike the menu choices, this load is waited for with the message
                // loop running.
                ASSERT_EQ (box.getSelectedId(), 1);
                ASSERT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
                ASSERT_TRUE (pumpUntil ([&] { return loadedUuid() != uuidBefore; }, 2000));
                break;
        }

        // Clearing also changes the uuid, but to an empty one, and so must not count as a
        // different sample. The check keeps a case from passing merely because its action had no
        // effect.
        EXPECT_EQ (loadedUuid() != uuidBefore && loadedUuid().isNotEmpty(), c.resets) << "the case's own premise";
        // Normalised values written out for the parameters whose reset value the test fixes.
        // Pitch, both cut frequencies and the trigger delay are not listed and are expected at
        // their defaults, and reverse is handled separately below.
        const std::map<juce::String, float> afterReset = {
            { "synth0-voice0-Sampler1-start", 0.0f },       { "synth0-voice0-Sampler1-end", 1.0f },
            { "synth0-voice0-Sampler1-attack", 0.0f },      { "synth0-voice0-Sampler1-decay", 1.0f },
            { "synth0-voice0-Sampler1-loop_on", 0.0f },     { "synth0-voice0-Sampler1-loop_start", 0.0f },
            { "synth0-voice0-Sampler1-loop_end", 1.0f },    { "synth0-voice0-Sampler1-cross_fade_amt", 0.0f },
            { "synth0-voice0-Limiter2-threshold", 1.0f },
        };
        for (auto& [id, value] : edited)
        {
            // Without a reset every edit must survive. The cross-fade amount, for example, is
            // edited to 0.4: it stays 0.4 when the import is cancelled and becomes 0 when row b is
            // chosen.
            float expected = value;
            if (c.resets)
            {
                if (id == "synth0-voice0-Sampler1-reverse")
                    expected = value; // the play direction stays
                else if (auto it = afterReset.find (id); it != afterReset.end())
                    expected = it->second;
                else
                    expected = param (id)->getDefaultValue();
            }
            EXPECT_NEAR (param (id)->getValue(), expected, 1.0e-6f) << id;
        }
        if (c.resets)
        {
            // The threshold resets to 1, its upper end, which the reversed impact scale shows as 0
            // %. The view must also cover the new sample from 0 to its full length.
            EXPECT_EQ (e.impactText(), "0 %");
            EXPECT_EQ (e.overlay->visibleStart, 0.0f);
            EXPECT_EQ (e.overlay->zoom, 1.0f);
            EXPECT_NEAR (e.overlay->visibleEnd, loadedLengthSeconds(), 1.0e-4);
        }
    }

    // The imported rows go with the library at the end; the source files here.
    readable.deleteFile();
    // Rows are recognised by the name taken from the temporary source file. The leading slash is
    // trimmed because getChildFile would treat such a path as absolute on some platforms and look
    // outside the samples folder. This has to run while the library still holds the rows.
    for (int i = 0; i < samples().getNumSamples(); ++i)
        if (samples().getSample (i).name.startsWith ("editor-import"))
            samplesFolder().getChildFile (samples().getSample (i).local_path.trimCharactersAtStart ("/")).deleteFile();
}

//==============================================================================
TEST_F (SampleEditorTest, ImpactTextIsTheThresholdReversedInPercent)
{
    auto& e = makeEditor();
    auto* threshold = param ("synth0-voice0-Limiter2-threshold");
    const struct
    {
        // The cases cover values beyond both ends, which are clamped, a fraction with a percent
        // sign, which is rounded (37.6 to 38), and text without a number, which counts as 0.
        const char* typed;
        const char* shown;
        float normalised; // < 0: not checked
    } cases[] = {
        { "150", "100 %", 0.0f }, { "-5", "0 %", 1.0f }, { "100", "100 %", 0.0f }, { "0", "0 %", 1.0f },
        { "25", "25 %", -1.0f },  { "37.6 %", "38 %", -1.0f }, { "abc", "0 %", 1.0f },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Starting from the middle means that a result of 0 or 1 can only come from the typed
        // text.
        threshold->setValueNotifyingHost (0.5f);
        // Shift-click opens the value label's editor; Return commits the typed text.
        press (*e.impactSlider, {}, Mods::shiftModifier);
        release (*e.impactSlider, {}, Mods::shiftModifier);
        auto* textEditor = e.impactSlider->getValueLabel().getCurrentTextEditor();
        // The editor exists only while the label is being edited, so a missing one means that the
        // shift-click did not open it.
        ASSERT_NE (textEditor, nullptr);
        textEditor->setText (c.typed);
        key (*textEditor, juce::KeyPress (juce::KeyPress::returnKey));
        pump (30); // the text editor reports Return through its message queue

        EXPECT_EQ (e.impactText(), c.shown);
        EXPECT_EQ (e.impactSlider->getTextFromValue (e.impactSlider->getValue()), c.shown);
        if (c.normalised >= 0.0f)
        {
            EXPECT_FLOAT_EQ (threshold->getValue(), c.normalised);
        }
    }

    // The slider runs the other way round: its top is the lowest threshold.
    const auto range = threshold->getNormalisableRange();
    EXPECT_NEAR (e.impactSlider->valueToProportionOfLength (range.start), 1.0, 1.0e-6);
    EXPECT_NEAR (e.impactSlider->valueToProportionOfLength (range.end), 0.0, 1.0e-6);
    // A quarter of the way up the slider is three quarters of the way up the threshold: 1 - 0.25 =
    // 0.75, converted to the parameter's own units.
    EXPECT_NEAR (e.impactSlider->proportionOfLengthToValue (0.25), range.convertFrom0to1 (0.75f), 1.0e-4);
}

//==============================================================================
TEST_F (SampleEditorTest, CrossFadeSliderFollowsLoopOnWithAFade)
{
    auto* loopOn = param ("synth0-voice0-Sampler1-loop_on");
    auto& animator = juce::Desktop::getInstance().getAnimator();

    // At construction the slider follows loop-on at once, without animation.
    for (bool on : { true, false })
    {
        // Set before the editor is built, so the constructor has to read the current value and
        // cannot rely on a change notice. The second pass has looping off, which leaves a hidden
        // slider for the fade-in below.
        loopOn->setValueNotifyingHost (on ? 1.0f : 0.0f);
        auto& e = makeEditor();
        EXPECT_EQ (e.crossFadeSlider->isVisible(), on);
        EXPECT_FALSE (animator.isAnimating (e.crossFadeSlider.get()));
        pump (30);
        EXPECT_EQ (e.crossFadeSlider->isVisible(), on) << "the first delivery of the current value changes nothing";
    }

    auto& e = *sampleEditor;
    auto& slider = *e.crossFadeSlider;
    loopOn->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return slider.isVisible(); }, 2000));
    EXPECT_TRUE (animator.isAnimating (&slider)) << "fades in";
    // Has to be read as soon as the slider becomes visible. More pumping here could let the fade
    // finish and the alpha reach 1.
    EXPECT_LT (slider.getAlpha(), 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return slider.getAlpha() == 1.0f && ! animator.isAnimating (&slider); }, 3000));

    loopOn->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ! slider.isVisible(); }, 2000)) << "fades out through a proxy and hides";
}

//==============================================================================
TEST_F (SampleEditorTest, RefreshShowsTheSamplersSampleAndRestoresAStoredViewRange)
{
    addThreeRows();
    // Loaded before the editor exists, so the editor must pick the sample up from the sampler
    // during construction.
    ASSERT_TRUE (synth().loadSampleByIndex (1));
    const double length = loadedLengthSeconds();

    // A rebuilt editor opens at the range the view stored.
    samples().waveformRange.zoom = 0.5f;
    // The values agree with each other for a 0.2 s file: 0.05 to 0.15 shows 0.1 s, which is half
    // the sample and matches the zoom of 0.5.
    samples().waveformRange.start = 0.05f;
    samples().waveformRange.end = 0.15f;
    samples().waveformRange.set = true;
    auto& e = makeEditor();
    EXPECT_EQ (e.sampleSelector->getText(), "b");
    EXPECT_EQ (e.sampleSelector->getSelectedId(), 2);
    EXPECT_TRUE (e.overlay->isVisible());
    EXPECT_EQ (e.waveformView->thumbnail.getNumChannels(), 1);
    EXPECT_NEAR (e.waveformView->thumbnail.getTotalLength(), length, 1.0e-3);
    EXPECT_FLOAT_EQ (e.waveformView->zoom, 0.5f);
    EXPECT_FLOAT_EQ (e.waveformView->visibleStart, 0.05f);
    EXPECT_FLOAT_EQ (e.waveformView->visibleEnd, 0.15f);
    EXPECT_NEAR (e.waveformView->visibleLength, 0.1f, 1.0e-6);
    EXPECT_FLOAT_EQ (e.overlay->zoom, 0.5f) << "message 18 reached the overlay";
    EXPECT_NEAR (e.overlay->totalLength, length, 1.0e-4);
    EXPECT_EQ (e.rootNoteButton->getNoteText(), "C2") << "bound to the sample's note 36";

    // A newly set sample shows whole at zoom 1.
    ASSERT_TRUE (synth().loadSampleByIndex (2));
    EXPECT_EQ (e.sampleSelector->getText(), "c");
    EXPECT_FLOAT_EQ (e.waveformView->zoom, 1.0f);
    EXPECT_FLOAT_EQ (e.waveformView->visibleStart, 0.0f);
    EXPECT_NEAR (e.waveformView->visibleEnd, loadedLengthSeconds(), 1.0e-4);
    EXPECT_FLOAT_EQ (e.overlay->zoom, 1.0f);
}

TEST_F (SampleEditorTest, StereoFlagFollowsTheChannelCountOfTheCurrentSample)
{
    addSample ("mono", "Imported");
    addStereoSample ("stereo");
    reloadList();
    auto& e = makeEditor();
    EXPECT_FALSE (e.overlay->isStereo);

    // The steps go to stereo, load the same stereo sample again and return to mono, so the flag
    // has to hold on a repeat and also clear.
    const struct
    {
        int index;
        bool stereo;
    } steps[] = { { 0, false }, { 1, true }, { 1, true }, { 0, false } };
    for (auto& s : steps)
    {
        ASSERT_TRUE (synth().loadSampleByIndex (s.index));
        EXPECT_EQ (e.overlay->isStereo, s.stereo);
        EXPECT_EQ (e.overlay->stereoLabel.isVisible(), s.stereo);
        EXPECT_EQ (e.waveformView->thumbnail.getNumChannels(), s.stereo ? 2 : 1);
    }

}

TEST_F (SampleEditorTest, StereoLabelStandsOverTheUpperRightOfTheWaveform)
{
    addStereoSample ("stereo");
    reloadList();
    auto& e = makeEditor();
    ASSERT_TRUE (synth().loadSampleByIndex (0));
    ASSERT_TRUE (e.overlay->stereoLabel.isVisible());
    pump (50);

    // The label's pixels are where the editor's picture changes when it hides.
    const auto shown = snapshot (e, "sample-editor-stereo-label");
    // Hiding only the label leaves it as the one intended difference between the two pictures. It
    // is shown again before the checks, which need only the images.
    e.overlay->stereoLabel.setVisible (false);
    const auto hidden = render (e);
    e.overlay->stereoLabel.setVisible (true);
    // Starts empty and grows by one pixel at a time into the bounding box of all differences,
    // since a union with an empty rectangle returns the other one. If it stays empty, the label
    // drew nothing.
    juce::Rectangle<int> text;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            if (shown.getPixelAt (x, y) != hidden.getPixelAt (x, y))
                text = text.getUnion ({ x, y, 1, 1 });

    const auto wave = e.waveformView->getBounds();
    ASSERT_FALSE (text.isEmpty());
    EXPECT_TRUE (wave.contains (text)) << text.toString() << " in " << wave.toString();
    EXPECT_LT (text.getBottom(), wave.getCentreY()) << text.toString();
    EXPECT_GT (text.getX(), wave.getCentreX()) << text.toString();
}

//==============================================================================
TEST_F (SampleEditorTest, MessagesRefreshOnTheMessageThreadAndPresetLoadsDetachTheLoopOrderListener)
{
    addThreeRows();
    ASSERT_TRUE (synth().loadSampleByIndex (0));
    auto& e = makeEditor();
    EXPECT_EQ (e.sampleSelector->getText(), "a");

    // A direct delivery from a pool thread is handed over to the message thread.
    e.sampleSelector->menuOutOfDate = false;
    std::thread pool ([this] { samples().sendDirect (orv::Message (MessageId::sampleListLoaded)); });
    // After the join the delivery has returned, but no message has been pumped yet. A flag already
    // set at this point would mean the chooser was changed from the pool thread.
    pool.join();
    EXPECT_FALSE (e.sampleSelector->menuOutOfDate) << "nothing changed off the message thread";
    EXPECT_TRUE (pumpUntil ([&] { return e.sampleSelector->menuOutOfDate; }, 2000));

    // Loop order: attached from the start, detached while a preset loads and attached
    // again once it is applied.
    auto* start = param ("synth0-voice0-Sampler1-start");
    auto* loopStart = param ("synth0-voice0-Sampler1-loop_start");
    auto* loopOn = param ("synth0-voice0-Sampler1-loop_on");
    // Builds a conflict and returns how it ends. With looping off, loop start is put at 0 and
    // start at 0.5. Turning the loop on lets an attached listener raise the loop start to 0.5,
    // while without one it stays at 0. Nothing is pumped, so the listener must act within the
    // parameter change.
    auto switchLoopOnWithStartAfterLoopStart = [&]
    {
        loopOn->setValueNotifyingHost (0.0f);
        loopStart->setValueNotifyingHost (0.0f);
        start->setValueNotifyingHost (0.5f);
        loopOn->setValueNotifyingHost (1.0f);
        return loopStart->getValue();
    };
    auto& presets = processor().getPresetManager();
    EXPECT_FLOAT_EQ (switchLoopOnWithStartAfterLoopStart(), 0.5f) << "attached at construction";
    presets.sendDirect (orv::Message (MessageId::presetLoadStarted));
    EXPECT_FLOAT_EQ (switchLoopOnWithStartAfterLoopStart(), 0.0f) << "detached while a preset loads";
    presets.sendDirect (orv::Message (MessageId::presetApplied));
    EXPECT_FLOAT_EQ (switchLoopOnWithStartAfterLoopStart(), 0.5f) << "attached: loop start pulled to the start";
    presets.sendDirect (orv::Message (MessageId::presetApplied));
    presets.sendDirect (orv::Message (MessageId::presetLoadStarted));
    EXPECT_FLOAT_EQ (switchLoopOnWithStartAfterLoopStart(), 0.0f) << "detached once, even after two attaches";

    // The editor goes while a hop is pending: the hop finds it gone.
    std::thread late ([this] { samples().sendDirect (orv::Message (MessageId::sampleListLoaded)); });
    late.join();
    // No pump may come between the join and this reset, or the pending call would run while the
    // editor still exists. The pump afterwards is what delivers it.
    sampleEditor.reset();
    pump (50);
}

//==============================================================================
TEST_F (SampleEditorTest, RootNoteButtonOpensThePickerAndAPopupClickOpensTheEditMenu)
{
    addThreeRows();
    ASSERT_TRUE (synth().loadSampleByIndex (0));
    tab = std::make_unique<SampleTab> (ed());
    tab->setBounds (0, 0, 480, 280);
    // The picker's call-out box is looked for among the main window's children, so the tab has to
    // be part of that window. The window does not take ownership, and the tab is removed again at
    // the end.
    ed().getMainWindow().addAndMakeVisible (*tab);
    auto& e = tab->getSampleEditor();
    ASSERT_TRUE (e.isVisible());

    auto callOutBoxes = [this]
    {
        int n = 0;
        for (auto* c : ed().getMainWindow().getChildren())
            n += dynamic_cast<juce::CallOutBox*> (c) != nullptr ? 1 : 0;
        return n;
    };
    click (*e.rootNoteButton);
    EXPECT_TRUE (pumpUntil ([&] { return callOutBoxes() == 1; }, 2000));
    EXPECT_TRUE (e.rootNoteButton->pickerOpen);
    // In JUCE dismiss only posts a command, so the list of children does not change during this
    // loop. The box closes later, which is why pickerOpen is awaited below.
    for (auto* c : ed().getMainWindow().getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (c))
            box->dismiss();
    EXPECT_TRUE (pumpUntil ([&] { return ! e.rootNoteButton->pickerOpen; }, 2000));

    const auto at = e.overlay->getLocalBounds().getCentre().toFloat();
    press (*e.overlay, at, {}, Mods::rightButtonModifier);
    release (*e.overlay, at);
    ASSERT_NE (e.editMenu, nullptr);
    // The iterator visits the top level only, so the list holds the header and the direct entries
    // in the order they are shown.
    std::vector<juce::String> texts;
    for (juce::PopupMenu::MenuItemIterator it (*e.editMenu); it.next();)
        texts.push_back (it.getItem().text);
    EXPECT_EQ (texts, (std::vector<juce::String> { "Edit:", "Play Reverse", "Edit Sample Metadata", "Show in File Manager" }));
    // The menu may open only after some messages have run, so dismissing is repeated until it
    // reports that a menu was active.
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 2000)) << "the menu was shown";
    pump (30);
    ed().getMainWindow().removeChildComponent (tab.get());
}

//==============================================================================
TEST_F (SampleEditorTest, SampleTabShowsTheEditorWithALoadedStereoSample)
{
    addStereoSample ("Stereo Loop");
    reloadList();
    tab = std::make_unique<SampleTab> (ed());
    tab->setSize (480, 280);
    // With nothing loaded the tab must not show the editor. The load below has to switch it over
    // without any pumping.
    EXPECT_FALSE (tab->getSampleEditor().isVisible());

    ASSERT_TRUE (synth().loadSampleByIndex (0));
    auto& e = tab->getSampleEditor();
    EXPECT_TRUE (e.isVisible());
    EXPECT_FALSE (tab->getLoadDialog().isVisible());
    EXPECT_EQ (e.getBounds(), tab->getLocalBounds());

    // An end at 0.85 lies near x = 22 + 0.85 * 436, about 393. That leaves the area from x 410 to
    // the waveform's right edge clear of the end handle for the pixel count below.
    param ("synth0-voice0-Sampler1-start")->setValueNotifyingHost (0.1f);
    param ("synth0-voice0-Sampler1-end")->setValueNotifyingHost (0.85f);
    pump (50);
    const auto image = snapshot (*tab, "sample-editor");

    // Both channels drawn between the markers; the "Stereo" label over the waveform.
    const auto wave = e.waveformView->getBoundsInParent().translated (e.getX(), e.getY());
    // The right channel's strip, past the end handle.
    const auto upper = image.getClippedImage (juce::Rectangle<int>::leftTopRightBottom (410, wave.getY() + 5, wave.getRight(), wave.getY() + wave.getHeight() / 4));
    const auto lower = image.getClippedImage (wave.withTrimmedTop (wave.getHeight() / 3));
    EXPECT_GT (countPixelsUnlike (upper, ThemePalette::panelBackground, 0.1f), 20) << "the right channel";
    EXPECT_GT (countPixelsNear (lower, ThemePalette::sampleStartMarker, 40), 250) << "the left channel";
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 380, 40, 90, 20 }), ThemePalette::samplerChannel, 60), 10)
        << "\"Stereo\"";
    EXPECT_GT (countPixelsUnlike (image.getClippedImage (e.sampleSelector->getBounds()), ThemePalette::panelBackground), 20)
        << "the sample's name in the chooser";

    // Looping on: the cross-fade slider and the loop handles show.
    param ("synth0-voice0-Sampler1-loop_start")->setValueNotifyingHost (0.3f);
    param ("synth0-voice0-Sampler1-loop_end")->setValueNotifyingHost (0.7f);
    param ("synth0-voice0-Sampler1-cross_fade_amt")->setValueNotifyingHost (0.3f);
    param ("synth0-voice0-Sampler1-loop_on")->setValueNotifyingHost (1.0f);
    // Being visible is not enough: during the fade the text is blended with the background and its
    // pixels could miss the colour that is counted.
    ASSERT_TRUE (pumpUntil ([&] { return e.crossFadeSlider->isVisible() && e.crossFadeSlider->getAlpha() == 1.0f; }, 3000));
    tick (1.0); // the loop toggle's own animation
    const auto looping = snapshot (*tab, "sample-editor-loop");
    EXPECT_GT (countPixelsNear (looping.getClippedImage (e.crossFadeSlider->getBounds().translated (e.getX(), e.getY())),
                                ThemePalette::samplerChannel, 60),
               10)
        << "the cross-fade value";
    EXPECT_TRUE (e.overlay->loopStartHandle.isVisible());
}
