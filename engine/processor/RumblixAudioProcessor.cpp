#include "RumblixAudioProcessor.h"

#include "AudioRecorder.h"
#include "DefaultConnections.h"
#include "FXManager.h"
#include "FilterResponseManager.h"
#include "GuiFactories.h"
#include "MacroManager.h"
#include "MessageId.h"
#include "ModulationManager.h"
#include "ParamManager.h"
#include "SettingsManager.h"
#include "SynthManager.h"
#include "TableWarmup.h"
#include "VisualiserSink.h"
#include "engine/graph/Delay.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/NodeManager.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/voice/ADSR.h"
#include "engine/voice/KeyFollow.h"
#include "shared/files/GuardedXmlReader.h"
#include "library/PackExporter.h"
#include "library/PackImporter.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"

namespace
{
// The lag of the time-aligned signals, which the host compensates for.
int latencyAt (double sampleRate)
{
    return Delay::samplesFor (0.005f, sampleRate);
}

float sanitisedTempo (double bpm)
{
    return std::isfinite (bpm) && bpm > 0.0 ? static_cast<float> (bpm) : 120.0f;
}
} // namespace

juce::AudioProcessorEditor* RumblixAudioProcessor::createEditor()
{
    return GuiFactories::makeEditor (*this);
}

bool RumblixAudioProcessor::hasEditor() const
{
    return GuiFactories::hasEditor();
}

RumblixAudioProcessor::RumblixAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The big tables build beside the graph; everything built below finds them ready.
    auto warmup = std::make_unique<TableWarmup>();
    paramManager = std::make_unique<ParamManager> (*this);
    nodeManager = std::make_unique<NodeManager>();
    nodeManager->createNodes();
    presetManager = std::make_unique<PresetManager>();
    sampleManager = std::make_unique<SampleManager>();
    synthManager = std::make_unique<SynthManager> (*paramManager, *nodeManager, presetManager.get(), sampleManager.get());
    visualiserSink = GuiFactories::makeVisualiserSink (*this);
    macroManager = std::make_unique<MacroManager> (*paramManager);

    presetManager->addListener (synthManager.get(), false);
    settingsManager = std::make_unique<SettingsManager> (*paramManager, synthManager->getGraph(), *synthManager);
    presetManager->addListener (&settingsManager->getPresetListener(), false);
    sampleManager->setEngine ({ synthManager.get(), settingsManager.get(), presetManager.get() });

    fxManager = std::make_unique<FXManager> (*paramManager, *nodeManager, synthManager->getGraph(), *macroManager,
                                             [this] { return isAudioRunning(); });
    modulationManager = std::make_unique<ModulationManager> (*paramManager, *nodeManager, synthManager->getGraph());
    presetManager->addListener (modulationManager.get(), false);
    fxManager->addListener (modulationManager.get(), true);

    filterResponseManager = std::make_unique<FilterResponseManager> (this, paramManager->getValueTreeState());
    audioRecorder = std::make_unique<AudioRecorder> (*synthManager, [this] {
        const auto name = presetManager->getCurrentPresetName();
        return name.isNotEmpty() ? name : juce::String ("no preset loaded");
    });
    audioRecorder->setAudioRunningCheck ([this] { return isAudioRunning(); });

    presetManager->setEngine ({ paramManager.get(), nodeManager.get(), fxManager.get(), macroManager.get(),
                                synthManager.get() });
    presetManager->setAudioRunningCheck ([this] { return isAudioRunning(); });

    packImporter = std::make_unique<PackImporter> (*this);
    packExporter = std::make_unique<PackExporter> (*this);

    DefaultConnections::makeDefaultConnections (*nodeManager);

    // The library is scanned and the first preset applied; it needs no fade-in.
    presetManager->initialise();
    appliedPresetCount = presetManager->presetsApplied.load();

    subBlockOutput = std::make_unique<orv::AudioBuffer> (2, subBlockSize);
    outputLeft = synthManager->getOutputBuffer ("master2-master0-Output1-out0");
    outputRight = synthManager->getOutputBuffer ("master2-master0-Output1-out1");
    macroA = dynamic_cast<MacroAudioParameter*> (paramManager->getParameter ("macroA"));
    keyFollow = synthManager->getKeyFollow();
    auto& graph = synthManager->getGraph();
    renderedLevels = { graph.getLevel ("synth0"), graph.getLevel ("fx1"), graph.getLevel ("master2") };
    masterEqOut0 = synthManager->getOutputBuffer ("master2-master0-MasterEQ1-out0");
    masterEqOut2 = synthManager->getOutputBuffer ("master2-master0-MasterEQ1-out2");
    masterEqOut4 = synthManager->getOutputBuffer ("master2-master0-MasterEQ1-out4");
    liveValuesOut0 = synthManager->getOutputBuffer ("master2-livevalues1-LiveValues1-out0");
    liveValuesOut2 = synthManager->getOutputBuffer ("master2-livevalues1-LiveValues1-out2");
    outputLevelParam = paramManager->getParameter ("master2-master0-Output1-level");
    ModuleBinder::reportMissingBindings (graph);
    warmup.reset();

    setLatencySamples (latencyAt (44100.0));
}

RumblixAudioProcessor::~RumblixAudioProcessor()
{
    presetManager->removeListener (synthManager.get());
    presetManager->removeListener (&settingsManager->getPresetListener());
    presetManager->removeListener (modulationManager.get());
    fxManager->removeListener (modulationManager.get());

    // Everything that listens to parameters or refers to modules goes first: the
    // modules (with the synth manager) before the parameters and nodes they use.
    packExporter.reset();
    packImporter.reset();
    audioRecorder.reset();
    filterResponseManager.reset();
    modulationManager.reset();
    fxManager.reset();
    settingsManager.reset(); // writes "settings.xml"
    visualiserSink.reset();
    macroManager.reset();
    synthManager.reset();
    presetManager.reset();
    sampleManager.reset();
    nodeManager.reset();
    paramManager.reset();
}

bool RumblixAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

bool RumblixAudioProcessor::isAudioRunning() const noexcept
{
    return prepared.load() && juce::Time::getMillisecondCounter() - lastCallbackMs.load() < 100;
}

void RumblixAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const int block = juce::jmax (1, samplesPerBlock);

    for (auto* module : synthManager->getGraph().getModuleList())
    {
        const int factor = module->getOversamplingFactor();
        if (factor >= 1)
            module->prepare (static_cast<double> (static_cast<float> (currentSampleRate) * (float) factor),
                             block * factor);
        else
            module->prepare (currentSampleRate, block);
    }

    audioRecorder->setSampleRate (currentSampleRate);
    if (visualiserSink != nullptr)
        visualiserSink->prepare (currentSampleRate);
    if (previewBuffer.getNumSamples() != block)
        previewBuffer.setSize (2, block);
    synthManager->discardKeyboardNotes(); // keys pressed while no audio ran must not all sound now
    setLatencySamples (latencyAt (currentSampleRate));
    prepared = true;
}

void RumblixAudioProcessor::pushVisualisers (int numSamples) noexcept
{
    if (visualiserSink == nullptr)
        return;

    // The spectra show the master section's three signals at the output level; they are
    // scaled into a scratch block so the modules' own buffers stay as they were.
    const float level = outputLevelParam != nullptr ? outputLevelParam->getValue() : 1.0f;
    const int n = juce::jmin (numSamples, static_cast<int> (visualiserScratch.size()));
    auto scaled = [&] (const orv::AudioBuffer* port) -> const float* {
        if (port == nullptr)
            return nullptr;
        juce::FloatVectorOperations::multiply (visualiserScratch.data(), port->getReadPointer (0), level, n);
        return visualiserScratch.data();
    };

    visualiserSink->pushSynthSpectrum (scaled (masterEqOut0), n);
    visualiserSink->pushSamplerSpectrum (scaled (masterEqOut2), n);
    visualiserSink->pushTectraSpectrum (scaled (masterEqOut4), n);

    if (liveValuesOut0 != nullptr && liveValuesOut2 != nullptr)
    {
        // Their readers must see the samples, cleared or not.
        liveValuesOut0->setNotClear();
        liveValuesOut2->setNotClear();
        visualiserSink->pushOscilloscope (liveValuesOut0->getReadPointer (0), liveValuesOut2->getReadPointer (0), n);
    }
}

void RumblixAudioProcessor::resetVoices() noexcept
{
    synthManager->resetVoices();
}

void RumblixAudioProcessor::handleMidi (const juce::MidiMessage& message, int offset) noexcept
{
    const int octaveOffset = settingsManager->octaveOffset.load();
    auto mapNote = [octaveOffset] (int note) { return juce::jlimit (0, 132, note + 12 - 12 * octaveOffset); };

    if (message.isController() && message.getControllerNumber() == 1)
    {
        if (macroA != nullptr)
            macroA->setValueNotifyingHost (static_cast<float> (message.getControllerValue()) / 127.0f);
    }
    else if (message.isNoteOn())
    {
        synthManager->noteOn (message.getChannel(), mapNote (message.getNoteNumber()), offset,
                              static_cast<float> (message.getVelocity()) / 127.0f);
    }
    else if (message.isNoteOff())
    {
        synthManager->noteOff (mapNote (message.getNoteNumber()), offset);
    }
    else if (message.isPitchWheel())
    {
        if (keyFollow != nullptr)
            keyFollow->setBendInput (static_cast<float> (message.getPitchWheelValue()) / 16384.0f * 2.0f - 1.0f);
    }
}

void RumblixAudioProcessor::renderSubBlock (int numSamples, bool voiceActive) noexcept
{
    // The voice, the effect level, then the master level; the settings level never runs.
    for (auto* level : renderedLevels)
        if (level != nullptr)
            synthManager->processGraph (*level, numSamples, voiceActive);
}

void RumblixAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    lastCallbackMs = juce::Time::getMillisecondCounter();

    const int numSamples = buffer.getNumSamples();
    const int outputChannels = juce::jmin (2, buffer.getNumChannels());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (! juce::JUCEApplicationBase::isStandaloneApp())
    {
        if (auto* head = getPlayHead())
        {
            const auto position = head->getPosition();
            const auto samples = position.hasValue() ? position->getTimeInSamples().orFallback (0) : 0;
            const bool playing = position.hasValue() && position->getIsPlaying();
            const float bpm = sanitisedTempo (position.hasValue() ? position->getBpm().orFallback (120.0) : 120.0);
            for (auto* module : synthManager->getGraph().getModuleList())
            {
                module->setHostPosition (samples, playing);
                module->setTempo (bpm);
            }
        }
    }

    if (outputFadeState == 0 && presetManager->selectionPending.load())
    {
        outputFadeState = 1;
        outputFadeGain = 1.0f;
    }
    const float step = juce::jmin (static_cast<float> (numSamples) / juce::jmax (0.02f * (float) currentSampleRate, 1.0f),
                                   1.0f);

    // While a preset loads the message thread rebuilds the engine's state: nothing of
    // the graph or the voices is touched then, and the output stays silent.
    const bool rendering = presetManager->tryBeginRender();

    if (const int applied = presetManager->presetsApplied.load(); rendering && applied != appliedPresetCount)
    {
        appliedPresetCount = applied;
        resetVoices();
        for (auto* module : synthManager->getGraph().getModuleList())
            module->reset();
        outputFadeGain = 0.0f;
        outputFadeState = 3;
    }

    auto midiIterator = midi.cbegin();
    for (int start = 0, n = 0; rendering && start < numSamples; start += n)
    {
        n = juce::jmin (subBlockSize, numSamples - start);

        // Computer-keyboard notes first, in order (while a preset loads they stay queued).
        synthManager->drainKeyboardNotes();

        for (; midiIterator != midi.cend(); ++midiIterator)
        {
            const auto event = *midiIterator;
            if (event.samplePosition >= start + n)
                break;
            const int offset = juce::jmax (0, event.samplePosition - start);
            const auto message = event.getMessage();
            // A note released before it sounded would be replaced by a further note-on in
            // the same sub-block: the sub-block ends there and the note-on starts the next.
            if (offset > 0 && message.isNoteOn() && synthManager->isShortNotePending())
            {
                n = offset;
                break;
            }
            handleMidi (message, offset);
        }

        const bool voiceActive = synthManager->isFirstVoiceActive();
        renderSubBlock (n, voiceActive);

        subBlockOutput->clear();
        if (outputLeft != nullptr && ! outputLeft->hasBeenCleared())
            subBlockOutput->copyFrom (0, 0, *outputLeft, 0, 0, n);
        if (outputRight != nullptr && ! outputRight->hasBeenCleared())
            subBlockOutput->copyFrom (1, 0, *outputRight, 0, 0, n);

        if (synthManager->recorderCallback)
            synthManager->recorderCallback (subBlockOutput.get(), outputChannels);

        if (synthManager->adsr1 != nullptr)
        {
            const bool finished = synthManager->adsr1->getStage() == orv::ADSR::ReleaseHold;
            if (finished && ! envelopeWasFinished)
                synthManager->sendDirect (orv::Message (MessageId::amplitudeEnvelopeEnded));
            envelopeWasFinished = finished;
        }

        const bool anyActive = synthManager->isFirstVoiceActive();
        if (anyActive)
            voicesWereActive = true;
        else if (voicesWereActive)
        {
            synthManager->sendDirect (orv::Message (MessageId::allVoicesIdle));
            voicesWereActive = false;
        }

        for (int ch = 0; ch < outputChannels; ++ch)
            if (! subBlockOutput->hasBeenCleared())
                buffer.copyFrom (ch, start, *subBlockOutput, ch, 0, n);

        pushVisualisers (n);
    }

    if (outputFadeState == 3 || outputFadeState == 1)
    {
        const float from = outputFadeGain;
        float to = outputFadeState == 3 ? from + step : from - step;
        if (outputFadeState == 3 && to >= 1.0f)
        {
            to = 1.0f;
            outputFadeState = 0;
        }
        else if (outputFadeState == 1 && to <= 0.0f)
        {
            to = 0.0f;
            outputFadeState = 2;
        }
        for (int ch = 0; ch < outputChannels; ++ch)
            buffer.applyGainRamp (ch, 0, numSamples, from, to);
        outputFadeGain = to;
    }
    else if (outputFadeState == 2)
    {
        buffer.clear();
        if (rendering)
            resetVoices();
        // Begins the chosen load; retried each silent block while another load runs.
        if (presetManager->selectionPending.load())
            presetManager->loadPendingPreset();
    }

    if (! rendering)
        buffer.clear();
    presetManager->endRender();

    // A sample preview is mixed in last, over the instrument.
    sampleManager->mixPreview (buffer, previewBuffer, currentSampleRate);
}

void RumblixAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = presetManager->createPresetFromCurrentState().createXml())
        copyXmlToBinary (*xml, destData);
}

void RumblixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    // A host may restore on its own thread while the message thread runs (a plug-in's
    // message loop on a thread of its own): the tuning settings and the hidden envelope
    // take no parameter change from the message thread until the restore has ended, so
    // none queued before it lands half-way or puts an older value back afterwards.
    const orv::ParamListener::ScopedDeliveryHold settingsHold (*settingsManager), synthHold (*synthManager);

    // The one place where the host's bytes are parsed. A state holds a preset's tree:
    // it is bounded as a preset file is.
    const auto xml = GuardedXmlReader::parseStateBlock (data, sizeInBytes, "a saved state", Preset::maxFileBytes);
    if (xml == nullptr)
        return; // a damaged state must not wipe the current one (reported by the reader)
    if (! xml->hasTagName ("PRESET"))
    {
        GuardedXmlReader::report ("refused a saved state", "not an instrument state");
        return;
    }

    // Applied on this thread before returning; the audio callback stays silent
    // meanwhile and fades the restored sound in.
    // Getting a state and setting it again restores every parameter, the tuning
    // included (which the settings then follow), whatever changed in between.
    settingsManager->takeTuningFromNextRestore();
    presetManager->restoreState (juce::ValueTree::fromXml (*xml));
    settingsManager->forgetRestore();
}
