/*
 * Builds the audio page of the settings: nine switches, seven backed by the settings tree and two
 * by processor parameters. The constructor styles the switches, loads their states, connects the
 * parameters and installs the click handlers last. A click on a settings switch stores the new
 * value and, where the running engine has to follow, calls the matching apply method; phase
 * alignment goes through the synth manager instead. The two parameter switches have no handler
 * here, as their attachments carry changes in both directions.
 */
#include "AudioSub.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/browser/SettingsControls.h"

namespace
{
// Ties a switch to its parameter, without an undo manager. A null parameter is accepted: the
// switch is disabled and the result is null, so the rest of the page still works and the caller
// has nothing to check.
std::unique_ptr<juce::ButtonParameterAttachment> attach (juce::RangedAudioParameter* parameter, juce::Button& button)
{
    if (parameter == nullptr)
    {
        button.setEnabled (false);
        return nullptr;
    }
    return std::make_unique<juce::ButtonParameterAttachment> (*parameter, button, nullptr);
}
} // namespace

AudioSub::AudioSub (RumblixAudioProcessorEditor& owner)
    : editor (owner), copyImportedSamples (&owner, "Copy Imported Samples"),
      bypassAttackSampler (&owner, "Only apply Decay of ADSR to Sampler"),
      crossfadeSample (&owner, "Crossfade to sample start"), phaseAlignEngines (&owner, "Phase Align Engines"),
      optimizeTectraPhase (&owner, "Optimize Tectra Phase"), softClipTectra (&owner, "Soft-clip Tectra"),
      declickAttack (&owner, "Declick Attack"), filterDcFix (&owner, "Filter DC Fix"),
      classicMacros (&owner, "Use Classic Macros")
{
    using SettingsControls::styleSwitch;
    styleSwitch (copyImportedSamples,
                 "Toggles if samples should be copied into the Rumblix library folder when they are imported");
    styleSwitch (bypassAttackSampler,
                 "Bypass the ADS of the envelope to the sampler. This can be help preserve attack of a kick sample");
    styleSwitch (crossfadeSample,
                 "Helps remove clicks in some samples by crossfading to the start of the sample when a "
                 "new note is played");
    styleSwitch (phaseAlignEngines, "Aligns the phase of Sampler, Synth and Tectra Engines.");
    styleSwitch (optimizeTectraPhase,
                 "Optimises the phase of Tectra in relation to the Synth engine for maximum perceived volume");
    styleSwitch (softClipTectra, "Softly rounds off the peaks of Tectra's output instead of letting them clip hard");
    styleSwitch (declickAttack, "Less aggressive attack for short times");
    styleSwitch (filterDcFix, "Removes the filter's DC offset and the pop it adds at note on. Turn off for the 1.0.7 "
                              "filter sound");
    styleSwitch (classicMacros, "Macros set their knobs when a preset loads and stay attached when a knob is edited, "
                                "as in 1.0.7");

    // The two parameter switches are listed without regard to whether their parameter exists, so
    // one that was not found still shows, greyed out by attach().
    for (auto* toggle : {&copyImportedSamples, &bypassAttackSampler, &crossfadeSample, &phaseAlignEngines,
                         &optimizeTectraPhase, &softClipTectra, &declickAttack, &filterDcFix, &classicMacros})
        addAndMakeVisible (*toggle);

    auto& processor = SettingsControls::processorOf (editor);
    auto settings = processor.getSettingsManager().state;

    // Read as text and set with notification before the handlers exist: nothing is written back.
    using SettingsControls::isOneAsText;
    copyImportedSamples.setToggleState (isOneAsText (settings, SettingsIDs::copyImportedSamples),
                                        juce::sendNotification);
    bypassAttackSampler.setToggleState (isOneAsText (settings, SettingsIDs::bypassAttackSampler),
                                        juce::sendNotification);
    crossfadeSample.setToggleState (isOneAsText (settings, SettingsIDs::crossfadeSample), juce::sendNotification);
    phaseAlignEngines.setToggleState (isOneAsText (settings, SettingsIDs::phaseLockEnginesOn), juce::sendNotification);
    // These three are read as booleans, and the second argument decides when the property is
    // absent: off for declickAttack, on for filterDcFix, off for classicMacros. Settings that
    // never stored filterDcFix therefore show it switched on.
    declickAttack.setToggleState ((bool)settings.getProperty (SettingsIDs::declickAttack, false),
                                  juce::dontSendNotification);
    filterDcFix.setToggleState ((bool)settings.getProperty (SettingsIDs::filterDcFix, true),
                                juce::dontSendNotification);
    classicMacros.setToggleState ((bool)settings.getProperty (SettingsIDs::classicMacros, false),
                                  juce::dontSendNotification);

    // Making an attachment also sets the switch from the current parameter value, so these two
    // need no loading from the settings above.
    phaseOptParameter = processor.getParamManager().getParameter ("synth0-voice0-TectraOscillator1-phase_opt");
    phaseOptAttachment = attach (phaseOptParameter, optimizeTectraPhase);
    softClipParameter = processor.getParamManager().getParameter ("synth0-voice0-TectraOscillator1-soft_clip");
    softClipAttachment = attach (softClipParameter, softClipTectra);

    // Stores one value, without undo, and returns the manager so that a handler can chain its
    // apply call. The apply methods are given no value, so the store has to come first. The
    // handlers capture this lambda by copy because the local one is gone when the constructor
    // returns; the copy holds only the page pointer, and the manager is looked up at each click.
    const auto write = [this] (const juce::Identifier& key, const juce::var& value) -> SettingsManager&
    {
        auto& manager = SettingsControls::settingsOf (editor);
        manager.state.setProperty (key, value, nullptr);
        return manager;
    };

    // In JUCE, setting a toggle state with notification also calls onClick. If these handlers were
    // installed before the loading above, opening the page would write loaded values back and run
    // their apply calls. This switch is only stored, as the text "1" or "0", and has nothing to
    // apply.
    copyImportedSamples.onClick = [this, write]
    { write (SettingsIDs::copyImportedSamples, copyImportedSamples.getToggleState() ? "1" : "0"); };
    // Stores a boolean, unlike the handler above. JUCE turns a boolean var into the text "1" or
    // "0", so both forms give the same text when read back as a string.
    bypassAttackSampler.onClick = [this, write]
    { write (SettingsIDs::bypassAttackSampler, bypassAttackSampler.getToggleState()).applyBypassAttackSampler(); };
    crossfadeSample.onClick = [this, write]
    { write (SettingsIDs::crossfadeSample, crossfadeSample.getToggleState()).applyCrossfadeSample(); };
    phaseAlignEngines.onClick = [this]
    {
        // The synth manager passes the option to its modules and stores the setting itself.
        auto& p = SettingsControls::processorOf (editor);
        // The second argument points at the settings manager's own state, not at a copy, so the
        // setting is stored where the other handlers write theirs.
        p.getSynthManager().setPhaseLockEngines (phaseAlignEngines.getToggleState(), &p.getSettingsManager().state);
    };
    declickAttack.onClick = [this, write]
    { write (SettingsIDs::declickAttack, declickAttack.getToggleState()).applyDeclickAttack(); };
    filterDcFix.onClick = [this, write]
    { write (SettingsIDs::filterDcFix, filterDcFix.getToggleState()).applyFilterDcFix(); };
    classicMacros.onClick = [this, write]
    { write (SettingsIDs::classicMacros, classicMacros.getToggleState()).applyClassicMacros(); };
}

// An attachment removes itself from its button's listeners when destroyed, so the button must
// still exist then. Resetting by hand keeps that order whatever the order of the member
// declarations. An attachment left null by attach() is simply skipped.
AudioSub::~AudioSub()
{
    // The attachments go before the switches they are attached to.
    softClipAttachment.reset();
    phaseOptAttachment.reset();
}

void AudioSub::resized()
{
    // The rows follow this list, which is separate from the one that makes the switches visible. A
    // new switch has to be entered in both: without a row here it keeps its initial empty bounds
    // and is not seen.
    SettingsControls::stackRows (getLocalBounds(), {{copyImportedSamples, 300, 40},
                                                    {bypassAttackSampler, 300, 40},
                                                    {crossfadeSample, 300, 40},
                                                    {phaseAlignEngines, 300, 40},
                                                    {optimizeTectraPhase, 300, 40},
                                                    {softClipTectra, 300, 40},
                                                    {declickAttack, 300, 40},
                                                    {filterDcFix, 300, 40},
                                                    {classicMacros, 300, 40}});
}
