/*
 * Holds the global settings in one tree and carries them both ways between the settings file, the
 * engine and the tuning parameters. Construction lays the user's values over the embedded
 * defaults, pushes the result into the engine and only then starts listening to the tuning
 * parameters. While a preset loads, listening is off; once it is applied, the settings are written
 * over its tuning, or take the tuning over after a session restore. The destructor writes the tree
 * back unless the user's file could not be read.
 */
#include "SettingsManager.h"

#include "BinaryData.h"
#include "FileManager.h"
#include "MessageId.h"
#include "ParamManager.h"
#include "SynthManager.h"
#include "engine/graph/AudioGraph.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/voice/ADSR.h"
#include "engine/voice/AnalogFilter.h"
#include "engine/voice/Eq.h"
#include "engine/voice/Sampler.h"
#include "engine/voice/TectraOscillator.h"
#include "engine/voice/VCA.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/files/OwnTemporaryFiles.h"
#include "shared/identifiers/SettingsIDs.h"

namespace
{
// A setting as a boolean: numbers other than 0, "true" and "yes" are on.
bool asBool (const juce::var& value, bool whenMissing)
{
    if (value.isVoid())
        return whenMissing;
    if (value.isBool() || value.isInt() || value.isInt64() || value.isDouble())
        return static_cast<double> (value) != 0.0;

    // Text that is neither word counts by its leading number: "0.5" is on, while "0" and "on" are
    // off.
    const auto text = value.toString().trim();
    return text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes") || text.getDoubleValue() != 0.0;
}

int asInt (const juce::var& value, int whenMissing)
{
    // Going through text cuts a fraction off, so "3.7" gives 3. Text without a number gives 0, not
    // whenMissing.
    return value.isVoid() ? whenMissing : value.toString().getIntValue();
}

double asDouble (const juce::var& value, double whenMissing)
{
    return value.isVoid() ? whenMissing : value.toString().getDoubleValue();
}
} // namespace

SettingsManager::SettingsManager (ParamManager& paramManager, AudioGraph& audioGraph, SynthManager& synthManager)
    : XMLProvider ("GlobalSettings"), params (paramManager), graph (audioGraph), synth (synthManager)
{
    // The defaults come first because their keys decide below what is taken from the user's file.
    setState (juce::String::fromUTF8 (BinaryData::settings_xml, BinaryData::settings_xmlSize));

    const auto file = getSettingsFile();
    // What a save killed part-way left beside the file goes (the file itself is whole).
    OwnTemporaryFiles::removeLeftovers (file.getParentDirectory(), { file.getFileName() }, false);
    if (file.exists())
    {
        // The user's file counts only when it reads completely; one that does not is
        // kept as it is for the user to mend, and nothing is saved over it.
        constexpr juce::int64 maxSettingsBytes = 1024 * 1024;
        juce::String problem;
        const auto text = GuardedXmlReader::loadText (file, maxSettingsBytes, problem);
        // Worked out before the checks below can set problem, so that an empty file can still be
        // told from a damaged one.
        const bool blank = problem.isEmpty() && text.trim().isEmpty(); // a first save cut off: nothing to keep
        XMLProvider user ("GlobalSettings");
        // The steps run in order and stop at the first failure: the text is screened before it is
        // parsed, and a problem found earlier keeps its own wording.
        if (problem.isEmpty() && (problem = GuardedXmlReader::findProblem (text)).isEmpty() && ! user.setState (text))
            problem = "not XML, or cut off part-way";
        if (problem.isEmpty() && ! user.state.hasType ("GlobalSettings"))
            problem = "its root is not \"GlobalSettings\"";

        if (problem.isEmpty())
        {
            // Walks the defaults' keys, not the user's: a key missing from the file keeps its
            // default, and one the defaults lack is dropped.
            for (int i = 0; i < state.getNumProperties(); ++i)
            {
                const auto key = state.getPropertyName (i);
                if (user.state.hasProperty (key))
                    state.setProperty (key, user.state[key], nullptr);
            }
        }
        else if (! blank)
        {
            // The destructor checks this flag and skips its save, so changes made in this session
            // are not kept.
            userFileKept = true;
            GuardedXmlReader::report ("cannot read " + file.getFullPathName(),
                                      problem + "; running on the default settings, the file is left as it is and not saved over");
        }
        notifyAfterStateChange();
    }

    // Each lookup may leave a null pointer, so later uses check for it.
    globalTuneParam = params.getParameter ("synth0-voice0-KeyFollow1-global_tune");
    globalFineTuneParam = params.getParameter ("synth0-voice0-KeyFollow1-global_fine_tune");
    a2TuneParam = params.getParameter ("synth0-voice0-KeyFollow1-a2TuneInHz");
    // Applied before listening starts, so that these parameter writes cannot come back through
    // paramValueChanged.
    applySettings();
    listenToTuning();
}

SettingsManager::~SettingsManager()
{
    // No parameter change may reach the tree while it is being saved or the members are going.
    stopListeningToParams();
    const auto file = getSettingsFile();
    if (userFileKept || file == juce::File())
        return;
    if (const auto saved = saveToFile (file); ! saved && ! FileManager::isBelowMissingDataFolder (file))
        GuardedXmlReader::report ("could not save " + file.getFullPathName(), saved.problem);
}

juce::File SettingsManager::getSettingsFile()
{
    auto* files = FileManager::getInstance();
    // Without a file manager the result is an empty File, which the destructor takes as nothing to
    // save to.
    return files != nullptr ? files->dataFolder.getChildFile ("settings").withFileExtension (".xml") : juce::File();
}

bool SettingsManager::isPlaySamplePreviewsOn (const juce::ValueTree& settings)
{
    return asBool (settings[SettingsIDs::playSamplePreviews], true);
}

float SettingsManager::tuningScaleRatio (int value) noexcept
{
    // Values not listed, 0 and 1 among them, use the default ratio. Steps multiply: two steps at
    // value 4 give 1.0204802 squared, about 1.0414.
    switch (value)
    {
        case 2:
        case 3: return 1.0881822f;
        case 4: return 1.0204802f;
        case 5: return 1.0375482f;
        case 6: return 1.0460819f;
        default: return 1.0594631f;
    }
}

void SettingsManager::listenToTuning()
{
    listenToParam (globalTuneParam);
    listenToParam (globalFineTuneParam);
    listenToParam (a2TuneParam);
}

void SettingsManager::applySettings()
{
    applyTectraMode();
    applyOctaveOffset();
    applyPhaseResetMode();
    applyTuningScale();
    applyTuning();
    applyBypassAttackSampler();
    applyCrossfadeSample();
    applyTectraGlide();
    applyPhaseLockEngines();
    applyDeclickAttack();
    applyFilterDcFix();
    applyClassicMacros();
    applyNoteVelocity();
}

void SettingsManager::applyTectraMode()
{
    SynthManager::setParameterById (params, "synth0-voice0-TectraOscillator1-type",
                                    (float) asDouble (state[SettingsIDs::tectraMode], 0.0));
}

void SettingsManager::applyOctaveOffset()
{
    octaveOffset = asInt (state[SettingsIDs::octaveOffset], 1);
}

void SettingsManager::applyPhaseResetMode()
{
    // A missing key gives 0 here, although the member itself starts at 1.
    const int resetMode = asInt (state[SettingsIDs::phaseResetMode], 0);
    phaseResetMode = resetMode;
    for (auto* module : graph.getModuleList())
        module->setPhaseResetMode (resetMode);
}

void SettingsManager::applyTuningScale()
{
    const int scale = asInt (state[SettingsIDs::tuningScale], 0);
    tuningScale = scale;
    const float ratio = tuningScaleRatio (scale);
    for (auto* module : graph.getModuleList())
        module->setTuningScale (ratio);
}

// The two global tunes are stored normalised, as paramValueChanged writes them, and go to their
// parameters unchanged. The A2 tuning is stored in hertz and has to be converted first.
void SettingsManager::applyTuning()
{
    SynthManager::setParameterById (params, "synth0-voice0-KeyFollow1-global_tune",
                                    (float) asDouble (state[SettingsIDs::globalTune], 0.0));
    SynthManager::setParameterById (params, "synth0-voice0-KeyFollow1-global_fine_tune",
                                    (float) asDouble (state[SettingsIDs::globalFineTune], 0.0));

    if (a2TuneParam != nullptr)
    {
        // Snapping comes before the conversion, so a value outside the parameter's range becomes
        // the nearest end of it.
        const auto hz = (float) asDouble (state[SettingsIDs::a2TuneInHz], 0.0);
        SynthManager::setParameterById (params, "synth0-voice0-KeyFollow1-a2TuneInHz",
                                        a2TuneParam->convertTo0to1 (a2TuneParam->getNormalisableRange().snapToLegalValue (hz)));
    }
    // Modules get whole hertz while the parameter keeps the fraction its range allows: a stored
    // 110.8 reaches them as 110.
    const int a2 = asInt (state[SettingsIDs::a2TuneInHz], 0);
    for (auto* module : graph.getModuleList())
        module->setTuneInHz ((float) a2);
}

void SettingsManager::applyBypassAttackSampler()
{
    const bool decayOnly = asBool (state[SettingsIDs::bypassAttackSampler], false);
    if (synth.vca != nullptr)
        synth.vca->setSampleDecayOnly (decayOnly);
    if (synth.analogFilter != nullptr)
        synth.analogFilter->setSampleDecayOnly (decayOnly);
    if (synth.eq != nullptr)
        synth.eq->setBypassWhenFlat (decayOnly);
    // The sampler follows adsr4 when the setting is on and adsr1 when it is off, in step with the
    // flags set above.
    if (synth.sampler != nullptr)
        synth.sampler->setEnvelopeReference (decayOnly ? synth.adsr4 : synth.adsr1);
}

void SettingsManager::applyCrossfadeSample()
{
    if (synth.sampler != nullptr)
        synth.sampler->setCrossfadeSample (asBool (state[SettingsIDs::crossfadeSample], false));
}

void SettingsManager::applyTectraGlide()
{
    if (synth.tectraOscillator != nullptr)
        synth.tectraOscillator->setGlideWithSynth (asBool (state[SettingsIDs::tectraGlideOn], false));
}

void SettingsManager::applyPhaseLockEngines()
{
    synth.setPhaseLockEngines (asBool (state[SettingsIDs::phaseLockEnginesOn], false));
}

void SettingsManager::applyDeclickAttack()
{
    const bool declick = asBool (state[SettingsIDs::declickAttack], false);
    for (auto* env : { synth.adsr1, synth.adsr4, synth.adsr2, synth.adsr3 })
        if (env != nullptr)
            env->setDeclickAttack (declick);
}

void SettingsManager::applyFilterDcFix()
{
    // On when the key is missing, like note velocity and unlike the other switches applied here.
    if (synth.analogFilter != nullptr)
        synth.analogFilter->setDcFix (asBool (state[SettingsIDs::filterDcFix], true));
}

void SettingsManager::applyClassicMacros()
{
    // This flag belongs to the class, not to one manager, so it holds for every macro parameter in
    // the process.
    MacroAudioParameter::useClassicMacros = asBool (state[SettingsIDs::classicMacros], false);
}

void SettingsManager::applyNoteVelocity()
{
    synth.setNoteVelocityOn (asBool (state[SettingsIDs::noteVelocityOn], true));
}

// Mirrors a tuning change into the tree, so that the next applySettings writes the same value back
// instead of an older one. handleMessage also calls it directly to take over restored values.
void SettingsManager::paramValueChanged (juce::RangedAudioParameter* parameter, float normalisedValue)
{
    // A null argument would otherwise match a tuning pointer whose lookup found nothing.
    if (parameter == nullptr)
        return;

    if (parameter == globalTuneParam)
    {
        state.setProperty (SettingsIDs::globalTune, normalisedValue, nullptr);
    }
    else if (parameter == globalFineTuneParam)
    {
        state.setProperty (SettingsIDs::globalFineTune, normalisedValue, nullptr);
    }
    else if (parameter == a2TuneParam)
    {
        // The tree holds this one in hertz, so the normalised value is converted before it is
        // stored.
        const float hz = parameter->convertFrom0to1 (normalisedValue);
        state.setProperty (SettingsIDs::a2TuneInHz, hz, nullptr);
        for (auto* module : graph.getModuleList())
            module->setTuneInHz ((float) (int) hz);
    }
}

void SettingsManager::handleMessage (const orv::Message& message)
{
    if (message.id == MessageId::presetLoadStarted)
    {
        // The preset's tuning values must not reach the settings.
        stopListeningToParams();
    }
    else if (message.id == MessageId::presetApplied)
    {
        // The exchange reads and clears the mark in one step, so it counts for one preset only.
        // The copy must come before applySettings: with 0.5 in the tree and a restored global tune
        // of 0.3, the tree becomes 0.3 and that is written back. Without the mark, 0.5 would
        // replace the preset's 0.3.
        if (tuningFromRestore.exchange (false))
            for (auto* parameter : { globalTuneParam, globalFineTuneParam, a2TuneParam })
                paramValueChanged (parameter, parameter != nullptr ? parameter->getValue() : 0.0f);
        applySettings();
        // Listening resumes last, once the parameters and the tree agree again.
        listenToTuning();
    }
}
