/*
 * Runs the complete processor the way a host does: it prepares it, renders blocks with MIDI, saves
 * and restores states, and measures what comes out. The helpers at the top turn audio into pitch,
 * level and onset, while CodeLog and TriggerLog listen to preset messages and voice triggers. A
 * requested preset load needs rendered blocks for its fade and then the message loop to be
 * applied, whereas restoring a saved state is complete when the call returns. Some tests therefore
 * pump messages and others deliberately do not. Global settings can outlive a processor, which is
 * why some tests put them back.
 */
#include "OfflineRender.h"
#include "engine/graph/Node.h"
#include "engine/graph/NodeManager.h"
#include "engine/processor/AudioRecorder.h"
#include "engine/processor/FXManager.h"
#include "engine/processor/GuiFactories.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"
#include "engine/processor/VisualiserSink.h"
#include "engine/voice/Sample.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "support/AllocationCounter.h"
#include "support/AudioCallbackThread.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
// Delivers what is queued for the message thread, so it has to be called on that thread. The tests
// call it before they look at anything that arrives by message.
void pump (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Copies the samples from "from" up to but not including "to"; a negative "to" stands for the end
// of the buffer. The range is not checked, so the caller must keep it inside the buffer.
std::vector<float> channel (const juce::AudioBuffer<float>& audio, int ch, int from = 0, int to = -1)
{
    to = to < 0 ? audio.getNumSamples() : to;
    return { audio.getReadPointer (ch) + from, audio.getReadPointer (ch) + to };
}

/** Fundamental by normalised autocorrelation between 25 and 1000 Hz. */
double autocorrelationPitch (const std::vector<float>& x, double rate)
{
    // A period is searched as a lag in samples. At 48 kHz the lags run from 48, which is 1000 Hz,
    // to 1920, which is 25 Hz.
    const int minLag = (int) (rate / 1000.0), maxLag = (int) (rate / 25.0);
    const int n = (int) x.size() - maxLag;
    double best = -1.0;
    int bestLag = 0;
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    for (int lag = minLag; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0, e0 = 0.0, e1 = 0.0;
        for (int i = 0; i < n; ++i)
        {
            sum += (double) x[(size_t) i] * x[(size_t) (i + lag)];
            e0 += (double) x[(size_t) i] * x[(size_t) i];
            e1 += (double) x[(size_t) (i + lag)] * x[(size_t) (i + lag)];
        }
        // Dividing by the energy of both stretches makes the value independent of loudness: it
        // comes close to 1 when the signal repeats after this lag. The tiny addend makes silence
        // give 0 instead of a division by zero.
        r[(size_t) lag] = sum / std::sqrt (e0 * e1 + 1e-30);
    }
    // The first strong peak, not a multiple of the period.
    for (int lag = minLag + 1; lag <= maxLag; ++lag)
        if (r[(size_t) lag] > 0.9 && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
        {
            // The search ends at the first local maximum above 0.9. Twice the period correlates
            // just as well, so taking the highest peak overall could report a pitch an octave too
            // low.
            bestLag = lag;
            best = r[(size_t) lag];
            break;
        }
    // A lag of 0 marks that no peak was found. The strongest correlation is then reported to help
    // with the diagnosis, and the pitch of 0 fails the caller's comparison as well.
    if (bestLag == 0)
    {
        double top = 0.0;
        int topLag = 0;
        for (int lag = minLag; lag <= maxLag; ++lag)
            if (r[(size_t) lag] > top)
            {
                top = r[(size_t) lag];
                topLag = lag;
            }
        ADD_FAILURE() << "no periodic peak; best r " << top << " at " << rate / topLag << " Hz";
        return 0.0;
    }
    // Parabolic refinement.
    const double a = r[(size_t) bestLag - 1], b = best, c = r[(size_t) bestLag + 1];
    // Lays a parabola through the peak and its neighbours and takes its top, since a true period
    // is rarely a whole number of samples. With a = 0.98, b = 1.0 and c = 0.99 the shift is 0.5 *
    // -0.01 / -0.03, about 0.17 towards the higher neighbour. At 48 kHz, 110 Hz has a period of
    // 436.36 samples, and the whole lag 436 alone would give 110.09 Hz.
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return rate / (bestLag + shift);
}

// Adds up in double so that long stretches lose no precision. An empty range gives 0 instead of a
// division by zero.
float rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    return x.empty() ? 0.0f : (float) std::sqrt (sum / (double) x.size());
}

/** Sample index of the first sample above a small threshold, or -1. */
int onset (const juce::AudioBuffer<float>& audio)
{
    // Looks at the left channel only. The threshold of 0.0001 is -80 dB, low enough to catch the
    // very start of a note.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (audio.getSample (0, i)) > 1.0e-4f)
            return i;
    return -1;
}

// Keeps the message ids in the order of arrival, so a test can count the loads begun and applied.
// A log declared after the processor dies before it, so the tests remove it from the listeners
// before they end.
struct CodeLog : orv::MessageListener
{
    void handleMessage (const orv::Message& m) override { codes.push_back (m.id); }
    std::vector<int> codes;
};

/** Notes whose trigger the voice received, in order: after every sub-block, reads the
    key follow's "trigger" and "midinote" outputs through the recorder's hook. */
struct TriggerLog
{
    // Takes over the synth's recorder hook, so whatever was set there is no longer called. The
    // hook captures this object, which must therefore live as long as audio is rendered. The
    // buffer pointers are fetched before the tests call prepare and are used afterwards, so they
    // rely on prepare keeping the same buffers.
    explicit TriggerLog (RumblixAudioProcessor& processor)
    {
        auto& synth = processor.getSynthManager();
        trigger = synth.getOutputBuffer ("synth0-voice0-KeyFollow1-trigger");
        midinote = synth.getOutputBuffer ("synth0-voice0-KeyFollow1-midinote");
        synth.recorderCallback = [this] (orv::AudioBuffer*, int) {
            // A trigger is a single sample equal to 3. The note is read at that same index, so
            // several notes within one sub-block are told apart and come out in playing order.
            for (int i = 0; i < trigger->getNumSamples(); ++i)
                if (trigger->getSample (0, i) == 3.0f)
                    notes.push_back ((int) midinote->getSample (0, i));
            trigger->clear(); // counted once: an idle voice leaves it as it is
        };
    }

    orv::AudioBuffer* trigger = nullptr;
    orv::AudioBuffer* midinote = nullptr;
    std::vector<int> notes;
};
} // namespace

TEST (RumblixAudioProcessor, ConstructionBuildsTheEngineInItsStartingState)
{
    RumblixAudioProcessor processor;
    auto& nodes = processor.getNodeManager();
    EXPECT_EQ (nodes.state.getNumChildren(), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (processor.getFXManager().state["slot_" + juce::String (k)].toString(), "fx1-fx0-Bypass");

    const auto& params = processor.getParameters();
    // The count is asserted because the next lines index up to 390: the two macros are the last of
    // the 391 parameters.
    ASSERT_EQ (params.size(), 391);
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[389])->getParameterID(), "macroA");
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[390])->getParameterID(), "macroB");

    EXPECT_EQ (nodes.findNode ("fx1-fx0-SlotNode1-in0")->connections.size(), 8u);
    EXPECT_EQ (nodes.findNode ("master2-master0-Limiter1-in1")->connections.size(), 3u);
    // This port has a connection although the node manager's state was empty above, so a link the
    // engine makes for itself is not listed there as a modulation.
    EXPECT_EQ (nodes.findNode ("synth0-voice0-AnalogFilter1-cutoffModIn")->connections.size(), 1u);

    // The latency is the delay of the time-aligned signals at the running rate.
    EXPECT_EQ (processor.getLatencySamples(), 220);
    // 239 samples at 48 kHz and 479 at 96 kHz are both just under 5 ms. The time stays and the
    // number of samples follows the rate, so it has to be worked out again at each prepare.
    OfflineRender::prepare (processor, 48000.0, 512, 2);
    EXPECT_EQ (processor.getLatencySamples(), 239);
    OfflineRender::prepare (processor, 96000.0, 512, 2);
    EXPECT_EQ (processor.getLatencySamples(), 479);
}

TEST (RumblixAudioProcessor, NotesSoundAtTheirPitchAndFallSilentAfterRelease)
{
    // The frequencies are those of equal temperament with note 69 at 440 Hz. Note 45 lies 24
    // semitones lower, so 440 / 4 = 110.
    const std::pair<int, double> notes[] = { { 36, 65.406 }, { 45, 110.0 }, { 48, 130.813 } };
    for (const auto& [note, hertz] : notes)
    {
        RumblixAudioProcessor processor;
        // The sub-oscillator plays its own (folded) pitch: hear the synth oscillator alone,
        // through an open filter and without the pitch envelope.
        auto& params = processor.getParamManager();
        params.getParameter ("synth0-voice0-Mixer1-muteCh2")->setValueNotifyingHost (1.0f);
        params.getParameter ("synth0-voice0-AnalogFilter1-cutoff")->setValueNotifyingHost (1.0f);
        params.getParameter ("synth0-voice0-ADSR3-level")->setValueNotifyingHost (0.0f);

        OfflineRender::NoteRequest request;
        request.note = note;
        request.holdSeconds = 1.0;
        request.totalSeconds = 4.0;
        const auto audio = OfflineRender::renderNote (processor, request);

        // At 48 kHz this is the stretch from 0.5 s to 0.83 s: the attack is over and the key, held
        // for one second, is still down.
        const auto held = channel (audio, 0, 24000, 40000);
        EXPECT_GT (rms (held), 0.01f) << note;
        // Half a percent is about 9 cents. A neighbouring semitone is almost 6 percent away, so a
        // wrong note cannot pass.
        EXPECT_NEAR (autocorrelationPitch (held, 48000.0), hertz, hertz * 0.005) << note;

        // The last tenth of a second begins 2.9 s after the key went up, long enough for the
        // release to run out.
        const auto tail = channel (audio, 0, audio.getNumSamples() - 4800);
        EXPECT_LT (rms (tail), 1.0e-4f) << note;
        // An assertion, so that the first bad sample ends the test instead of reporting thousands.
        for (int ch = 0; ch < 2; ++ch)
            for (float v : channel (audio, ch))
                ASSERT_TRUE (std::isfinite (v));
    }
}

namespace
{
// Counts what the processor feeds its visualisers.
struct RecordingSink : VisualiserSink
{
    double preparedRate = 0.0;
    int spectrumPushes = 0;
    int oscilloscopePushes = 0;

    void prepare (double sampleRate) override { preparedRate = sampleRate; }
    // The comparison adds 1 when samples are handed over and 0 for a null pointer, so only pushes
    // that bring data are counted.
    void pushSynthSpectrum (const float* samples, int) noexcept override { spectrumPushes += samples != nullptr; }
    void pushSamplerSpectrum (const float*, int) noexcept override {}
    void pushTectraSpectrum (const float*, int) noexcept override {}
    void pushOscilloscope (const float* signal, const float*, int) noexcept override
    {
        oscilloscopePushes += signal != nullptr;
    }
};

// Registers the given factories for one test and takes them away again.
struct ScopedGuiFactories
{
    // Factories are process-wide, and they have to be in place before the processor is
    // constructed. Declared above it, this object also takes them away only after the processor is
    // gone.
    ScopedGuiFactories (GuiFactories::EditorFactory editor, GuiFactories::VisualiserSinkFactory sink)
    {
        GuiFactories::set (std::move (editor), std::move (sink));
    }
    // Empty factories must replace the registered ones because those may capture local variables
    // of the test by reference, and because a later test expects to find no GUI.
    ~ScopedGuiFactories() { GuiFactories::set ({}, {}); }
};

// The render stops when the key goes up, so the whole result is held note with no release in it.
OfflineRender::NoteRequest shortNote()
{
    OfflineRender::NoteRequest request;
    request.note = 36;
    request.holdSeconds = 0.5;
    request.totalSeconds = 0.5;
    return request;
}
} // namespace

TEST (RumblixAudioProcessor, WithoutTheGuiLibraryItHasNoEditorAndStillSounds)
{
    RumblixAudioProcessor processor;
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditorIfNeeded(), nullptr);

    const auto audio = OfflineRender::renderNote (processor, shortNote());
    EXPECT_GT (audio.getMagnitude (0, 0, audio.getNumSamples()), 0.01f);
}

TEST (RumblixAudioProcessor, RegisteredFactoriesMakeTheEditorAndTheFedSink)
{
    // Only watches the sink: ownership goes to the processor with the returned pointer. The sink
    // can be read as long as the processor keeps it alive.
    RecordingSink* sink = nullptr;
    int editorsMade = 0;
    const ScopedGuiFactories factories (
        [&] (RumblixAudioProcessor&) -> juce::AudioProcessorEditor* {
            // Counting the calls is enough to show that the factory is used. The null it returns
            // has to come back unchanged from createEditor().
            ++editorsMade;
            return nullptr;
        },
        [&] (juce::AudioProcessor&) -> std::unique_ptr<VisualiserSink> {
            auto made = std::make_unique<RecordingSink>();
            sink = made.get();
            return made;
        });

    RumblixAudioProcessor processor;
    ASSERT_NE (sink, nullptr);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_EQ (editorsMade, 1);

    const auto request = shortNote();
    OfflineRender::renderNote (processor, request);
    // The rate given to the render must arrive at the sink, and the two counts show that blocks
    // were fed to it as well.
    EXPECT_EQ (sink->preparedRate, request.sampleRate);
    EXPECT_GT (sink->spectrumPushes, 0);
    EXPECT_GT (sink->oscilloscopePushes, 0);
}

TEST (RumblixAudioProcessor, MidiEventsAreSampleAccurateAcrossSubBlocks)
{
    // Host blocks of 100 samples are rendered as 64 + 36; the onset moves with the event.
    int reference = -1;
    // The positions cover the edges: 63 is the last sample of the first sub-block, 64 the first of
    // the second, and 99 the last of the host block. Position 0 has to stay first because it
    // provides the reference.
    for (int position : { 0, 10, 63, 64, 70, 99 })
    {
        RumblixAudioProcessor processor;
        OfflineRender::prepare (processor, 48000.0, 100, 2);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127), position);
        const int start = onset (OfflineRender::render (processor, midi, 4800, 100, 2));
        ASSERT_GE (start, 0) << position;
        // The onset at position 0 contains the latency and the start of the attack. Subtracting it
        // leaves only the event's own offset, so a note-on at 70 must sound exactly 70 samples
        // later than one at 0.
        if (reference < 0)
            reference = start;
        EXPECT_EQ (start - reference, position);
    }
}

TEST (RumblixAudioProcessor, NotesShorterThanASubBlockStillSound)
{
    // Note-on and note-off inside one 64-sample sub-block.
    const std::pair<int, int> notes[] = { { 0, 1 }, { 0, 32 }, { 0, 63 }, { 10, 1 }, { 63, 0 }, { 100, 20 } };
    // The pair 63 and 0 puts both events on the last sample of the first sub-block, 0 and 63 spans
    // that sub-block from end to end, and 100 and 20 lies inside the second, which runs from 64 to
    // 127.
    for (const auto& [position, length] : notes)
    {
        RumblixAudioProcessor processor;
        TriggerLog triggers (processor);
        OfflineRender::prepare (processor, 48000.0, 512, 2);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), position);
        midi.addEvent (juce::MidiMessage::noteOff (1, 36), position + length);
        const auto audio = OfflineRender::render (processor, midi, 24000, 512, 2);

        // Exactly one trigger: the note is neither swallowed by the early note-off nor started
        // twice.
        EXPECT_EQ (triggers.notes.size(), 1u) << position << " + " << length;
        EXPECT_GT (juce::Decibels::gainToDecibels (audio.getMagnitude (0, 0, audio.getNumSamples())), -40.0f)
            << position << " + " << length;
        // It is released again: no stuck note.
        EXPECT_LT (audio.getRMSLevel (0, audio.getNumSamples() - 4800, 4800), 1.0e-4f) << position << " + " << length;
    }
}

TEST (RumblixAudioProcessor, ShortNotesFollowingEachOtherInOneSubBlockEachSound)
{
    RumblixAudioProcessor processor;
    TriggerLog triggers (processor);
    OfflineRender::prepare (processor, 48000.0, 512, 2);
    juce::MidiBuffer midi;
    int position = 3;
    for (int note : { 40, 45, 47, 52 })
    {
        // The notes start at 3, 15, 27 and 39 and end four samples later, so all eight events fall
        // before sample 64 and share one sub-block.
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), position);
        midi.addEvent (juce::MidiMessage::noteOff (1, note), position + 4);
        position += 12;
    }
    OfflineRender::render (processor, midi, 4800, 512, 2);
    // The octave offset setting maps MIDI notes up by 12 by default.
    const int shift = 12 - 12 * processor.getSettingsManager().octaveOffset.load();
    // The shift is taken from the setting in force: an offset of 1 gives 0 and the first note
    // stays 40, an offset of 0 gives 12 and it becomes 52.
    EXPECT_EQ (triggers.notes, (std::vector<int> { 40 + shift, 45 + shift, 47 + shift, 52 + shift }));
}

TEST (RumblixAudioProcessor, QuickComputerKeyboardTapsAllSoundInTheirOrder)
{
    RumblixAudioProcessor processor;
    TriggerLog triggers (processor);
    OfflineRender::prepare (processor, 48000.0, 512, 2);
    auto& synth = processor.getSynthManager();

    // Twenty taps, each key down and up again, all queued before one block.
    std::vector<int> tapped;
    for (int k = 0; k < 20; ++k)
    {
        // Steps of 7 within 24 semitones do not repeat for 24 taps, so the twenty notes all
        // differ: 36, 43, 50, 57, 40 and so on. A lost or swapped tap shows up in the comparison.
        const int note = 36 + (k * 7) % 24;
        // Nothing is rendered between the calls, so the queue has to hold all 40 events. A refused
        // one ends the test here.
        ASSERT_TRUE (synth.queueKeyboardNote (true, note, 0.8f));
        ASSERT_TRUE (synth.queueKeyboardNote (false, note, 0.0f));
        tapped.push_back (note);
    }
    // The taps take 20 * 320 = 6400 samples. The rest of the second gives the last one time to die
    // away before the level at the end is measured.
    const auto audio = OfflineRender::render (processor, {}, 48000, 512, 2);

    // Unlike the MIDI notes above, queued keyboard notes are compared without any octave shift.
    EXPECT_EQ (triggers.notes, tapped);
    // One after the other, each heard on its own: a tap every 320 samples (its 5 ms gate,
    // rounded up to whole sub-blocks), after the output's latency.
    for (int k = 0; k < 20; ++k)
        EXPECT_GT (juce::Decibels::gainToDecibels (
                       audio.getMagnitude (0, processor.getLatencySamples() + k * 320, 320)),
                   -40.0f)
            << k;
    // The last key-up must have reached the voice too, otherwise it would stay held and the end
    // would not be silent.
    EXPECT_FALSE (synth.getVoices().front()->held);
    EXPECT_LT (audio.getRMSLevel (0, 48000 - 4800, 4800), 1.0e-4f);
}

TEST (RumblixAudioProcessor, TheDefaultNoteIsEquallyLoudAtLowAndHighRates)
{
    // The filter's highest cutoff lies above the Nyquist frequency at the low rates.
    auto levelAt = [] (double rate) {
        // A fresh processor for each rate, so no envelope or filter state is carried from one
        // measurement into the next. The key is held to the very end, which keeps the release out
        // of the average.
        RumblixAudioProcessor processor;
        OfflineRender::NoteRequest request;
        request.sampleRate = rate;
        request.holdSeconds = 1.0;
        request.totalSeconds = 1.0;
        const auto audio = OfflineRender::renderNote (processor, request);
        EXPECT_TRUE (SignalMeasures::allFinite (channel (audio, 0))) << rate;
        return juce::Decibels::gainToDecibels (audio.getRMSLevel (0, 0, audio.getNumSamples()));
    };

    const float reference = levelAt (48000.0);
    // A floor for the reference itself. Without it, silence at every rate would count as equally
    // loud.
    EXPECT_GT (reference, -20.0f);
    for (double rate : { 8000.0, 9000.0, 11025.0, 22050.0, 96000.0 })
        EXPECT_NEAR (levelAt (rate), reference, 3.0f) << rate;
}

TEST (RumblixAudioProcessor, MidiMappingTable)
{
    RumblixAudioProcessor processor;
    OfflineRender::prepare (processor, 48000.0, 64, 2);
    auto& synth = processor.getSynthManager();
    auto* macroA = processor.getParamManager().getParameter ("macroA");

    // One event at the start of a single 64-sample block: it has been handled when the call
    // returns, so its effect can be checked straight away.
    auto play = [&] (const juce::MidiMessage& m) {
        juce::MidiBuffer midi;
        midi.addEvent (m, 0);
        OfflineRender::render (processor, midi, 64, 64, 2);
    };

    play (juce::MidiMessage::controllerEvent (1, 1, 127));
    EXPECT_FLOAT_EQ (macroA->getValue(), 1.0f);
    // The second controller is sent with the lowest value, so if it were mapped to the macro as
    // well, the macro would fall from 1 to 0.
    play (juce::MidiMessage::controllerEvent (1, 2, 0));
    EXPECT_FLOAT_EQ (macroA->getValue(), 1.0f);

    // Octave offset 1 leaves notes unchanged; 0 raises them by 12 up to 132; 3 lowers by 24.
    const std::tuple<int, int, int> notes[] = { { 1, 60, 60 }, { 0, 60, 72 }, { 0, 127, 132 }, { 3, 5, 0 } };
    // The last two rows test the limits: 127 + 12 would be 139 and stops at 132, and 5 - 24 would
    // be -19 and stops at 0.
    for (const auto& [offset, in, expected] : notes)
    {
        processor.getSettingsManager().octaveOffset = offset;
        play (juce::MidiMessage::noteOn (1, in, (juce::uint8) 100));
        EXPECT_EQ (synth.getVoices().front()->note, expected) << offset << " " << in;
        play (juce::MidiMessage::noteOn (1, in, (juce::uint8) 0)); // velocity 0 is a note-off
        EXPECT_FALSE (synth.getVoices().front()->held);
    }
}

TEST (RumblixAudioProcessor, StateRoundTripsAndDamagedStatesAreRefused)
{
    RumblixAudioProcessor processor;
    auto* cutoff = processor.getParamManager().getParameter ("synth0-voice0-AnalogFilter1-cutoff");
    cutoff->setValueNotifyingHost (0.3f);
    // An added effect makes the state hold more than parameter values, so the round trip also has
    // to rebuild the effect chain.
    processor.getFXManager().pushStack ({ "fx1-fx0-Crusher1" }, { StackActionMeta::add, "fx1-fx0-Crusher1", {} });

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // A host reads and saves right after restoring, without running the message loop.
    RumblixAudioProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FALSE (restored.getPresetManager().isLoading());
    EXPECT_NEAR (restored.getParamManager().getParameter ("synth0-voice0-AnalogFilter1-cutoff")->getValue(), 0.3f, 1e-4f);
    // The effect was added with its number, while the slot answers the name without it.
    EXPECT_EQ (restored.getFXManager().getSlotName (0), "fx1-fx0-Crusher");

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // The blocks are first turned into text so that a difference is shown line by line. The
    // comparison of the bytes afterwards remains the real requirement.
    const auto a = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize())->toString();
    const auto b = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize())->toString();
    if (a != b)
    {
        juce::StringArray la, lb;
        la.addLines (a);
        lb.addLines (b);
        for (int i = 0; i < juce::jmin (la.size(), lb.size()); ++i)
            if (la[i] != lb[i])
                ADD_FAILURE() << la[i] << "\n" << lb[i];
    }
    EXPECT_TRUE (saved == again);

    // Truncated, empty and random data leave the state as it was.
    juce::Random random (7);
    // Half a state keeps its valid beginning and loses its end, the empty block hands over no data
    // with size 0, and the third is four zero bytes. The noise added below comes from a fixed
    // seed, so each run gets the same bytes.
    std::vector<juce::MemoryBlock> damaged { juce::MemoryBlock (saved.getData(), saved.getSize() / 2),
                                             juce::MemoryBlock(), juce::MemoryBlock (4, true) };
    juce::MemoryBlock noise (300);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    damaged.push_back (noise);
    // All blocks go to the same processor one after the other, so the restored values must survive
    // the whole row.
    for (const auto& data : damaged)
    {
        restored.setStateInformation (data.getData(), (int) data.getSize());
        EXPECT_FALSE (restored.getPresetManager().isLoading());
        EXPECT_EQ (restored.getFXManager().getSlotName (0), "fx1-fx0-Crusher");
        EXPECT_NEAR (restored.getParamManager().getParameter ("synth0-voice0-AnalogFilter1-cutoff")->getValue(), 0.3f,
                     1e-4f);
    }
}

TEST (RumblixAudioProcessor, ARestoredStateBringsItsTuningBackAndTheSettingsFollow)
{
    // The tuning parameters mirror global settings; a host that changes them after
    // saving (and the change reached the settings) still gets the saved tuning back.
    RumblixAudioProcessor processor;
    auto& params = processor.getParamManager();
    auto& settings = processor.getSettingsManager().state;
    // A deep copy is needed: "settings" refers to the live tree, whose values change with the
    // parameters below.
    const auto settingsBefore = settings.createCopy();
    const struct { const char* id; const char* setting; } tuning[] = {
        { "synth0-voice0-KeyFollow1-global_tune", "globalTune" },
        { "synth0-voice0-KeyFollow1-global_fine_tune", "globalFineTune" },
        { "synth0-voice0-KeyFollow1-a2TuneInHz", "a2TuneInHz" } };

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    std::vector<float> savedValues, savedSettings;
    for (const auto& t : tuning)
    {
        auto* p = params.getParameter (t.id);
        ASSERT_NE (p, nullptr) << t.id;
        savedValues.push_back (p->getValue());
        savedSettings.push_back ((float) (double) settings[t.setting]);
        // Moves the value to the other side of the range, by at least 0.4: one below 0.5 goes to
        // 0.9, the others go to 0.1.
        p->setValueNotifyingHost (p->getValue() < 0.5f ? 0.9f : 0.1f);
        // Proves that the change reached the settings without the message loop. If it had not, the
        // check after the restore would pass without the settings ever having followed.
        ASSERT_NE ((float) (double) settings[t.setting], savedSettings.back()) << t.setting << " was not mirrored";
    }

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    for (size_t i = 0; i < std::size (tuning); ++i)
    {
        EXPECT_NEAR (params.getParameter (tuning[i].id)->getValue(), savedValues[i], 1.0e-3f) << tuning[i].id;
        EXPECT_NEAR ((float) (double) settings[tuning[i].setting], savedSettings[i], 1.0e-3f) << tuning[i].setting;
    }

    // Any other apply of a preset returns to the settings, as before.
    auto other = processor.getPresetManager().createPresetFromCurrentState();
    auto* tune = params.getParameter (tuning[0].id);
    tune->setValueNotifyingHost (0.75f);
    // The preset was taken before the tuning moved to 0.75 and still holds the old value. The
    // tuning must stay at 0.75, because on this path the settings win, whereas setStateInformation
    // lets the saved value win.
    processor.getPresetManager().restoreState (other);
    EXPECT_NEAR (tune->getValue(), 0.75f, 1.0e-3f);

    // The settings are shared beyond this processor, so the values from before the test are put
    // back.
    settings.copyPropertiesFrom (settingsBefore, nullptr);
}

TEST (RumblixAudioProcessor, ARestoredStateSoundsWithinTheFadeInWithoutTheMessageLoop)
{
    RumblixAudioProcessor source;
    source.getParamManager().getParameter ("synth0-voice0-AnalogFilter1-cutoff")->setValueNotifyingHost (0.3f);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    RumblixAudioProcessor processor;
    OfflineRender::prepare (processor, 48000.0, 480, 2);
    const juce::MidiBuffer none;
    OfflineRender::render (processor, none, 4800, 480, 2); // the host is playing
    const int appliedBefore = processor.getPresetManager().presetsApplied.load();

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    // The counter has risen by the time the call returns, with no message pumped in between: the
    // restore does not wait for the loop.
    EXPECT_EQ (processor.getPresetManager().presetsApplied.load(), appliedBefore + 1);

    // A key held from the first block after the restore sounds inside the 20 ms fade-in.
    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    // 960 samples at 48 kHz are the 20 ms of the fade-in. A key struck on the first sample must
    // already be heard in them, though still quietly, hence the low threshold.
    const auto fadeIn = OfflineRender::render (processor, noteOn, 960, 480, 2);
    EXPECT_GT (fadeIn.getMagnitude (0, 0, 960), 0.001f);
    // No new key is struck here, so this level shows that the first one is still held after the
    // fade has ended.
    EXPECT_GT (OfflineRender::render (processor, none, 4800, 480, 2).getRMSLevel (0, 0, 4800), 0.001f);
}

namespace
{
/** Two different saved states: A with the filter low and a crusher in the first slot,
    B with the filter high and a compressor there. */
struct TwoStates
{
    // Both states come from one source processor, the second by changing the first. They differ
    // only in the cutoff and the first slot, so a mixture of the two can be recognised.
    TwoStates()
    {
        RumblixAudioProcessor source;
        auto* cutoff = source.getParamManager().getParameter (cutoffId);
        cutoff->setValueNotifyingHost (0.2f);
        source.getFXManager().pushStack ({ "fx1-fx0-Crusher1" }, { StackActionMeta::add, "fx1-fx0-Crusher1", {} });
        source.getStateInformation (a);
        cutoff->setValueNotifyingHost (0.7f);
        source.getFXManager().pushStack ({ "fx1-fx0-Compressor1" },
                                         { StackActionMeta::replace, "fx1-fx0-Crusher1", "fx1-fx0-Compressor1" });
        source.getStateInformation (b);
    }

    static inline const juce::String cutoffId { "synth0-voice0-AnalogFilter1-cutoff" };
    juce::MemoryBlock a, b;
};

struct RestoreOrderCase
{
    bool withAudio;
    bool fromWorkerThread;
};
} // namespace

class RumblixAudioProcessorRestoreOrder : public ::testing::TestWithParam<RestoreOrderCase>
{
};

TEST_P (RumblixAudioProcessorRestoreOrder, ConcurrentBackToBackRestoresEndInTheLaterOne)
{
    const auto [withAudio, fromWorkerThread] = GetParam();
    // Built once and shared by the cases, because making the states takes a processor of its own.
    static const TwoStates states;

    RumblixAudioProcessor processor;
    OfflineRender::prepare (processor, 48000.0, 480, 2);
    auto& presets = processor.getPresetManager();
    CodeLog log;
    presets.addListener (&log, false);
    std::unique_ptr<AudioCallbackThread> audio;
    // The callback thread keeps calling the processor during the restores. It is declared after
    // the processor and so ends before it.
    if (withAudio)
        audio = std::make_unique<AudioCallbackThread> (processor, 480);

    struct Order
    {
        const juce::MemoryBlock& first;
        const juce::MemoryBlock& second;
        float cutoff;
        const char* slot;
    };
    // Both orders are tried so that the test asks for the later state and not for a particular
    // one. The second round starts from what the first left behind: B is restored again and A
    // follows.
    for (const auto& order : { Order { states.a, states.b, 0.7f, "fx1-fx0-Compressor" },
                               Order { states.b, states.a, 0.2f, "fx1-fx0-Crusher" } })
    {
        const auto applied = presets.presetsApplied.load();
        auto restoreBoth = [&] {
            processor.setStateInformation (order.first.getData(), (int) order.first.getSize());
            processor.setStateInformation (order.second.getData(), (int) order.second.getSize());
        };
        // The join keeps the message thread from handling anything until both restores are done. A
        // restore that waited for a message to be delivered would never return.
        if (fromWorkerThread)
            std::thread (restoreBoth).join(); // the message thread is blocked meanwhile
        else
            restoreBoth();

        EXPECT_FALSE (presets.isLoading());
        EXPECT_EQ (presets.presetsApplied.load(), applied + 2);
        // The state keeps plain values as text: a few steps in 10000 of rounding.
        EXPECT_NEAR (processor.getParamManager().getParameter (TwoStates::cutoffId)->getValue(), order.cutoff, 1e-3f);
        EXPECT_EQ (processor.getFXManager().getSlotName (0), order.slot);
        juce::MemoryBlock now;
        processor.getStateInformation (now);
        // The state saved now must equal the later one byte for byte, so nothing of the earlier
        // one may remain, even in places the checks above do not look at.
        EXPECT_TRUE (now == order.second);
    }

    // Every begun load ended, and the audio callback never allocated meanwhile.
    EXPECT_EQ (std::count (log.codes.begin(), log.codes.end(), (int) MessageId::presetLoadStarted), 4);
    // Two orders with two restores each make four loads. As many applied as started means that
    // none was dropped or merged with its neighbour.
    EXPECT_EQ (std::count (log.codes.begin(), log.codes.end(), (int) MessageId::presetApplied), 4);
    if (audio != nullptr)
    {
        // This result is thrown away, so the next one covers only the 200 ms after the last
        // restore and not the sound from before it.
        audio->takePeak();
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
        EXPECT_GT (audio->takePeak(), 0.001f); // the later state plays
        // The thread is stopped before its allocation count is read, so the number is final.
        audio->stop();
        EXPECT_EQ (audio->allocations(), 0u);
    }
    presets.removeListener (&log);
}

INSTANTIATE_TEST_SUITE_P (RumblixAudioProcessor, RumblixAudioProcessorRestoreOrder,
                          ::testing::Values (RestoreOrderCase { false, false }, RestoreOrderCase { false, true },
                                             RestoreOrderCase { true, false }, RestoreOrderCase { true, true }),
                          [] (const auto& info) {
                              // Joins the two flags into names such as WithAudioFromAWorkerThread.
                              // The names must differ within a suite, and the four combinations
                              // do.
                              return std::string (info.param.withAudio ? "WithAudio" : "WithoutAudio")
                                     + (info.param.fromWorkerThread ? "FromAWorkerThread" : "FromTheMessageThread");
                          });

TEST (RumblixAudioProcessor, APresetLoadFadesOutLoadsInSilenceAndFadesIn)
{
    RumblixAudioProcessor processor;
    OfflineRender::prepare (processor, 48000.0, 480, 2);
    CodeLog log;
    processor.getPresetManager().addListener (&log, false);

    juce::MidiBuffer noteOn;
    noteOn.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    // A held note provides the sound that the fade can take away. Without it, the silence checked
    // below would prove nothing.
    OfflineRender::render (processor, noteOn, 4800, 480, 2);

    auto preset = processor.getPresetManager().createPresetFromCurrentState();
    // This only asks for the load. The fade is carried out by the blocks rendered next, and the
    // preset is applied after that.
    processor.getPresetManager().requestPresetLoad (preset);

    // At 48 kHz with 480-sample blocks a fade takes two blocks.
    const juce::MidiBuffer none;
    const auto fadingOut = OfflineRender::render (processor, none, 960, 480, 2);
    EXPECT_LT (std::abs (fadingOut.getSample (0, 959)), 0.01f);
    const auto silent = OfflineRender::render (processor, none, 480, 480, 2);
    // Exactly zero, not merely quiet: once the fade is over the output stays mute until the preset
    // has been applied.
    EXPECT_EQ (silent.getMagnitude (0, 480), 0.0f);

    pump(); // the load is announced and applied on the message thread
    EXPECT_EQ (std::count (log.codes.begin(), log.codes.end(), MessageId::presetLoadStarted), 1);
    EXPECT_EQ (std::count (log.codes.begin(), log.codes.end(), MessageId::presetApplied), 1);
    EXPECT_FALSE (processor.getPresetManager().isLoading());

    // The key is struck again after the load. These ten blocks take in the fade-in, and the level
    // is measured in the ten that follow.
    OfflineRender::render (processor, noteOn, 4800, 480, 2);
    const auto playing = OfflineRender::render (processor, none, 4800, 480, 2);
    EXPECT_GT (playing.getRMSLevel (0, 0, 4800), 0.001f);
    processor.getPresetManager().removeListener (&log);
}

TEST (RumblixAudioProcessor, RenderingAfterTheFirstBlockAllocatesNothing)
{
    RumblixAudioProcessor processor;
    OfflineRender::prepare (processor, 48000.0, 256, 2);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    // The first block runs before anything is counted, so buffers may still be set up in it.
    processor.processBlock (block, midi);

    std::vector<juce::MidiMessage> events { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100),
                                            juce::MidiMessage::pitchWheel (1, 12000),
                                            juce::MidiMessage::controllerEvent (1, 1, 64),
                                            juce::MidiMessage::noteOn (1, 43, (juce::uint8) 90),
                                            juce::MidiMessage::noteOff (1, 43),
                                            juce::MidiMessage::noteOff (1, 36) };
    auto preset = processor.getPresetManager().createPresetFromCurrentState();

    for (int b = 0; b < 200; ++b)
    {
        midi.clear();
        // An event every tenth block walks through the list of six and starts again at block 60,
        // so notes, bend and controller are each handled several times.
        if (b % 10 == 0)
            midi.addEvent (events[(size_t) (b / 10) % events.size()], 17);
        // From here the armed blocks include the fade-out and the silence after it. No message
        // loop runs in this test, so the load itself stays pending and its allocations do not
        // enter the count.
        if (b == 100)
            processor.getPresetManager().requestPresetLoad (preset);

        // Armed only after the event and the request have been added, so the test's own
        // allocations are left out. The count starts anew for each block, and a failure names the
        // block.
        AllocationCounter::ScopedArm arm;
        processor.processBlock (block, midi);
        ASSERT_EQ (arm.count(), 0u) << "block " << b;
    }
}

TEST (RumblixAudioProcessor, AnArmedRecorderWritesThePlayedNote)
{
    RumblixAudioProcessor processor;
    auto& recorder = processor.getAudioRecorder();
    OfflineRender::prepare (processor, 44100.0, 512, 2);
    OfflineRender::render (processor, {}, 512, 512, 2); // audio runs: the recorder arms
    recorder.toggleArmed();
    ASSERT_TRUE (recorder.isArmed());

    OfflineRender::NoteRequest request;
    request.note = 48;
    request.holdSeconds = 0.5;
    // The 2.5 s after the key goes up let the note fade away, so that the take can end during the
    // render.
    request.totalSeconds = 3.0;
    OfflineRender::renderNote (processor, request);

    // The take is finished and renamed on the recorder's own thread.
    for (int i = 0; i < 100 && ! recorder.getLastRecording().existsAsFile(); ++i)
        pump (20);

    // The loop above waits at most 100 * 20 ms, two seconds. If the file has not appeared by then,
    // the assertion below fails instead of the test hanging.
    const auto file = recorder.getLastRecording();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Recordings");
    // The file is named after the played note: 48 is C3 when 60 is C4.
    EXPECT_TRUE (file.getFileName().startsWith ("C3")) << file.getFileName();

    juce::WavAudioFormat wav;
    // release() hands the stream over to the reader. The second argument has it deleted as well if
    // no reader can be made from it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_GT (reader->lengthInSamples, 24000); // longer than the held half second
    file.deleteFile();
}

TEST (RumblixAudioProcessor, ASamplePreviewIsMixedInAndFadesOut)
{
    RumblixAudioProcessor processor;
    OfflineRender::prepare (processor, 48000.0, 256, 2);
    auto& samples = processor.getSampleManager();

    auto preview = std::make_unique<orv::Sample>();
    // One channel of a constant value: at any position the output shows directly which gain was
    // applied, and a gap would read as 0.
    preview->audio = std::make_unique<juce::AudioBuffer<float>> (1, 48000);
    for (int i = 0; i < 48000; ++i)
        preview->audio->setSample (0, i, 0.25f);
    preview->length = 48000;
    samples.startPreview (std::move (preview));

    const juce::MidiBuffer none;
    // Longer blocks than prepared still play the preview whole.
    const auto first = OfflineRender::render (processor, none, 1024, 1024, 2);
    // The position lies beyond three prepared blocks of 256 samples, in the part of the host block
    // that exceeds what was prepared.
    EXPECT_FLOAT_EQ (first.getSample (0, 1000), 0.25f);
    EXPECT_FLOAT_EQ (first.getSample (1, 10), 0.25f); // a mono preview on both sides

    // This only starts the fade. It is carried out by the next blocks, whose first 480 samples are
    // its 10 ms.
    samples.fadeOutPreview();
    const auto fading = OfflineRender::render (processor, none, 960, 480, 2);
    EXPECT_LT (fading.getSample (0, 479), 0.01f); // 10 ms fade, then silence
    // Once the fade has run out, the preview is no longer held for playback, and the following
    // block is exactly silent.
    EXPECT_EQ (samples.previewSample.load(), nullptr);

    const auto after = OfflineRender::render (processor, none, 480, 480, 2);
    EXPECT_EQ (after.getMagnitude (0, 480), 0.0f);
}

TEST (RumblixAudioProcessorConcurrent, RestoreFromHostThreadWhileMessageLoopRuns)
{
    // A plug-in host with no editor open: its own thread sets parameters and restores
    // states while the plug-in's message loop runs on another (this test's) thread.
    RumblixAudioProcessor processor;
    auto& params = processor.getParamManager();
    auto* cutoff = params.getParameter ("synth0-voice0-AnalogFilter1-cutoff");
    auto* tune = params.getParameter ("synth0-voice0-KeyFollow1-global_tune");
    auto* release = params.getParameter ("synth0-voice0-ADSR1-release");
    auto* hiddenRelease = params.getParameter ("synth0-voice0-ADSR4-release");
    ASSERT_TRUE (cutoff != nullptr && tune != nullptr && release != nullptr && hiddenRelease != nullptr);

    cutoff->setValueNotifyingHost (0.3f);
    release->setValueNotifyingHost (0.4f);
    // Delivers the changes queued so far, so the values read next are settled and can serve as the
    // expected ones.
    pump();
    const float savedCutoff = cutoff->getValue(), savedRelease = release->getValue();

    // The restore brings the saved tuning back too, and the settings follow it.
    tune->setValueNotifyingHost (tune->convertTo0to1 (3.0f));
    pump();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const float savedTune = tune->getValue();
    auto& settings = processor.getSettingsManager().state;
    const auto settingsBefore = settings[SettingsIDs::globalTune];
    auto tuneOfSettings = [&] { return (float) (double) settings[SettingsIDs::globalTune]; };

    std::atomic<bool> done { false };
    std::mutex failuresLock;
    juce::StringArray failures;
    // Called on the host thread, so it only collects texts under the lock. The test's own thread
    // reports them after the join.
    auto check = [&] (int round, const char* what, float actual, float expected) {
        if (std::abs (actual - expected) > 1.0e-3f)
        {
            const std::lock_guard<std::mutex> lock (failuresLock);
            failures.add ("round " + juce::String (round) + ": " + what + " " + juce::String (actual) + ", expected "
                          + juce::String (expected));
        }
    };

    std::thread host ([&] {
        juce::Random random (49);
        for (int round = 0; round < 60; ++round)
        {
            // Changes as the host's wrapper makes them, each queued for the message thread.
            for (auto* p : { tune, release, cutoff })
                p->setValueNotifyingHost (random.nextFloat());
            // A random pause of up to 2 ms in every third round shifts the two threads against
            // each other, so the restore meets the message loop at different moments.
            if (round % 3 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (2000)));

            // The changes just made may still be queued for the message thread. The restored
            // values must hold right after the call, and none of those older changes may overwrite
            // them later.
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            check (round, "cutoff", cutoff->getValue(), savedCutoff);
            check (round, "release", release->getValue(), savedRelease);
            // Compared with the current release and not with a saved number, because this envelope
            // has to follow the audible one.
            check (round, "hidden release", hiddenRelease->getValue(), release->getValue());
            check (round, "global tune", tune->getValue(), savedTune);

            // Saving between restores adds another path that runs against the message loop. Its
            // result is not compared here.
            if (round % 4 == 0)
            {
                juce::MemoryBlock now;
                processor.getStateInformation (now);
            }
        }
        done = true;
    });
    // This thread plays the message loop until the host is done. Simply joining would leave the
    // queued messages lying and the two threads would never meet.
    while (! done)
        pump (1);
    host.join();
    // Gives late messages time to arrive. A stale change delivered now would show in the final
    // checks below.
    pump (200);

    EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString ("\n");
    EXPECT_FALSE (processor.getPresetManager().isLoading());
    EXPECT_NEAR (tune->getValue(), savedTune, 1.0e-3f);
    EXPECT_NEAR (tuneOfSettings(), savedTune, 1.0e-3f);
    EXPECT_NEAR (hiddenRelease->getValue(), release->getValue(), 1.0e-3f);
    EXPECT_NEAR (cutoff->getValue(), savedCutoff, 1.0e-3f);

    // The settings file the next tests read is given back its tuning.
    settings.setProperty (SettingsIDs::globalTune, settingsBefore, nullptr);
}

namespace
{
/** A steady 220 Hz tone of 0.25 as a sample record, four seconds long, root note 57. */
std::unique_ptr<orv::Sample> steadyTone (double rate)
{
    // The buffer is four samples longer than the stated length and the tone runs on into them, so
    // a read just past the end meets no jump. Note 57 is 220 Hz, so at its root the sample plays
    // at its own speed.
    const int length = (int) (4.0 * rate);
    auto sample = std::make_unique<orv::Sample>();
    sample->audio = std::make_unique<juce::AudioBuffer<float>> (2, length + 4);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length + 4; ++i)
            sample->audio->setSample (c, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate));
    sample->length = length;
    sample->sampleRate = rate;
    sample->setRootNote (57);
    sample->descriptor.name = "Tone";
    sample->descriptor.uuid = "steady-tone";
    sample->descriptor.midiNote = "57";
    return sample;
}

/** The sampler alone (synth and Tectra muted, the filter dry on the sampler pair)
    playing the tone for a second, with "Only apply Decay of ADSR to Sampler" on or off.
    The amplitude envelope has the hidden envelope's shape (no attack or decay, full
    sustain, the same release) and both are delayed alike (phase-aligned engines).
    Answers the left channel's level in 50 ms windows from 0.9 s to 1.5 s, in dB. */
std::vector<float> sampleLevelsAroundTheRelease (bool decayOnly)
{
    RumblixAudioProcessor processor;
    auto& params = processor.getParamManager();
    const auto set = [&] (const char* id, float normalised) { params.getParameter (id)->setValueNotifyingHost (normalised); };
    set ("synth0-voice0-Mixer1-muteCh0", 1.0f);
    set ("synth0-voice0-Mixer1-muteCh2", 1.0f);
    set ("synth0-voice0-AnalogFilter1-drywetCh1", 0.0f);
    set ("synth0-voice0-ADSR1-attack", 0.0f);
    set ("synth0-voice0-ADSR1-decay", 0.0f);
    set ("synth0-voice0-ADSR1-sustain", 1.0f);
    // Copied from the hidden envelope instead of being set to a number, so both releases have the
    // same shape. The test's ratio of two depends on that.
    set ("synth0-voice0-ADSR1-release", params.getParameter ("synth0-voice0-ADSR4-release")->getValue());
    const auto tone = steadyTone (48000.0);
    EXPECT_TRUE (processor.getSynthManager().setSample (tone.get(), false));

    auto& settings = processor.getSettingsManager();
    const auto settingsBefore = settings.state.createCopy();
    // Writing the property alone is not relied on: each of the two settings is followed by the
    // call that applies it. This has to happen before the render.
    settings.state.setProperty ("bypassAttackSampler", decayOnly, nullptr);
    settings.applyBypassAttackSampler();
    settings.state.setProperty ("phaseLockEnginesOn", true, nullptr);
    settings.applyPhaseLockEngines();

    OfflineRender::NoteRequest request;
    request.note = 57 - 12; // the octave offset of 1 plays it at the sample's root
    request.holdSeconds = 1.0;
    request.totalSeconds = 1.5;
    const auto audio = OfflineRender::renderNote (processor, request);
    std::vector<float> levels;
    // Windows of 2400 samples, 50 ms at 48 kHz, from 0.9 s: (72000 - 43200) / 2400 gives 12, and
    // window k starts at 0.9 + 0.05 * k seconds. The floor of -200 dB lies well below the default
    // of -100, so a deep release is not cut off and its slope stays true.
    for (int from = 43200; from + 2400 <= 72000; from += 2400)
        levels.push_back (juce::Decibels::gainToDecibels (rms (channel (audio, 0, from, from + 2400)), -200.0f));

    // Puts the values back and applies them all, since both properties changed above are global
    // settings.
    settings.state.copyPropertiesFrom (settingsBefore, nullptr);
    settings.applySettings();
    return levels;
}
} // namespace

TEST (RumblixAudioProcessor, OnlyDecayOfTheEnvelopeOnTheSamplerLeavesTheSampleOneEnvelopeInsteadOfTwo)
{
    // Off, the sample passes the voice EQ's gain (the hidden envelope) and the
    // amplifier's (the amplitude envelope). On, the EQ at its flat defaults passes it
    // untouched and the amplifier follows the hidden envelope: one of the two same
    // envelopes, so the release falls by half as many dB.
    const auto off = sampleLevelsAroundTheRelease (false);
    const auto on = sampleLevelsAroundTheRelease (true);
    // Asserted because the windows are indexed below.
    ASSERT_EQ (on.size(), 12u);
    const size_t held = 1; // 0.95 s to 1.0 s, just before the key goes up
    EXPECT_NEAR (on[held], off[held], 0.1f) << "the held note sounds alike";
    EXPECT_GT (on[held], -30.0f);

    // Skips window 2, from 1.0 s to 1.05 s, in which the release only begins, and leaves out the
    // last one.
    for (size_t k = held + 2; k < on.size() - 1; ++k) // 1.05 s to 1.45 s
    {
        // Measured against the held window, so a difference in overall level cancels out. If the
        // release lowers the sound by 6 dB with one envelope, two equal ones lower it by 12 dB, a
        // ratio of 2.
        const float dropOn = on[k] - on[held], dropOff = off[k] - off[held];
        // The drop is the divisor of the next check. Requiring more than 1 dB keeps the ratio from
        // being formed out of values close to zero.
        EXPECT_LT (dropOn, -1.0f) << "window " << k;
        EXPECT_NEAR (dropOff / dropOn, 2.0f, 0.25f) << "window " << k << ": " << dropOn << " dB on, " << dropOff << " dB off";
    }
}
