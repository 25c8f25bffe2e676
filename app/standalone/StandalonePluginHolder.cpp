/*
 * Runs the audio processor behind a sound card. The constructor builds the processor, opens the
 * devices, restores the saved state and only then hands the processor to the player. Device
 * callbacks arrive here first, get silent input while muted, and go on to the player, which calls
 * the processor. The mute switch travels from a Value on the message thread to an atomic flag that
 * the audio callback reads. Destruction detaches the processor, stores the device setup and
 * removes the callbacks; the processor state is stored only by savePluginState. The settings
 * dialog works on the same device manager and follows its change messages.
 */
#include "StandalonePluginHolder.h"

#include "StandaloneSettingsFile.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/PluginEntry.h"

#include <iostream>
#include <limits>

namespace
{
// String copies of the keys, built once. A StandaloneSettingsFile drops keys missing from its own
// table when it reads, so a new key used here has to be added there too or its value is lost at
// the next start.
const juce::String audioSetupKey { StandaloneSettingsFile::audioSetupKey };
const juce::String shouldMuteInputKey { StandaloneSettingsFile::shouldMuteInputKey };
const juce::String filterStateKey { StandaloneSettingsFile::filterStateKey };
const juce::String lastStateFileKey { StandaloneSettingsFile::lastStateFileKey };
} // namespace

StandalonePluginHolder::StandalonePluginHolder (juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<PluginInOuts>& channels, bool shouldAutoOpenMidiDevices)
    : settings (settingsToUse, takeOwnershipOfSettings),
      channelConfiguration (channels),
      autoOpenMidiDevices (shouldAutoOpenMidiDevices)
{
    // Value tells its listeners asynchronously, so valueChanged runs later from the message loop.
    // Until then muteInput keeps its initial true and the input stays silent while the devices
    // open.
    shouldMuteInput.addListener (this);
    shouldMuteInput = true;

    if (preferredSetupOptions != nullptr)
        options = std::make_unique<juce::AudioDeviceManager::AudioDeviceSetup> (*preferredSetupOptions);

    // Comes before the device setup because both channel counts are 0 without a processor. A
    // virtual call from a constructor runs this class's version, not an override.
    createPlugin();

    const bool inputNeeded = getNumInputChannels() > 0;
    setupAudioDevices (inputNeeded, preferredDefaultDeviceName, options.get());
    // The state is restored before startPlaying, so the audio thread never runs the processor
    // while its saved state is being loaded. The device is already open by then, and the player
    // gives silence until it has a processor.
    reloadPluginState();
    startPlaying();

    if (autoOpenMidiDevices)
        startTimer (500);
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    // The processor goes first, and savePluginState does nothing without one, so a caller that
    // wants the state kept has to call it before destruction.
    stopTimer();
    deletePlugin();
    shutDownAudioDevices();
}

//==============================================================================
void StandalonePluginHolder::createPlugin()
{
    // The processor learns it runs as the standalone program before its constructor runs.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    registerEditorFactories();
    processor = std::make_unique<RumblixAudioProcessor>();
    // Resets the type so that a processor created later is not taken for the standalone one.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // With the other buses off, the main bus alone decides the channel counts used below.
    processor->disableNonMainBuses();
    // Provisional values; the player sets the real rate and block size once it has both a device
    // and the processor.
    processor->setRateAndBufferSizeDetails (44100.0, 512);
    // Sound can loop from output to input only when both exist: 0 in and 2 out gives false, 2 in
    // and 2 out gives true.
    processorHasPotentialFeedbackLoop = getNumInputChannels() > 0 && getNumOutputChannels() > 0;
}

void StandalonePluginHolder::deletePlugin()
{
    // The player holds a plain pointer to the processor, so it has to let go before the processor
    // is destroyed.
    stopPlaying();
    processor = nullptr;
}

RumblixAudioProcessor* StandalonePluginHolder::getRumblixProcessor() const noexcept
{
    return dynamic_cast<RumblixAudioProcessor*> (processor.get());
}

void StandalonePluginHolder::startPlaying()
{
    player.setProcessor (processor.get());
}

void StandalonePluginHolder::stopPlaying()
{
    player.setProcessor (nullptr);
}

int StandalonePluginHolder::getNumInputChannels() const
{
    // Without a processor the count is 0 even when a configuration was given. Otherwise the first
    // configuration entry overrides the main bus, and later entries are not looked at.
    if (processor == nullptr)
        return 0;
    return channelConfiguration.size() > 0 ? channelConfiguration[0].numIns
                                           : processor->getMainBusNumInputChannels();
}

int StandalonePluginHolder::getNumOutputChannels() const
{
    if (processor == nullptr)
        return 0;
    return channelConfiguration.size() > 0 ? channelConfiguration[0].numOuts
                                           : processor->getMainBusNumOutputChannels();
}

//==============================================================================
void StandalonePluginHolder::savePluginState()
{
    // Returning here leaves the stored state as it was instead of replacing it with an empty one.
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    // This is JUCE's own encoding, a byte count and a dot before the characters, so
    // fromBase64Encoding has to read it back rather than a standard Base64 decoder.
    settings->setValue (filterStateKey, data.toBase64Encoding());
}

void StandalonePluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    // Text that does not decode is ignored; bytes that are not a state are refused by
    // the processor, which then keeps its constructed state.
    juce::MemoryBlock data;
    // The size check passes over text that decodes properly but to no bytes, such as "0.".
    if (data.fromBase64Encoding (settings->getValue (filterStateKey)) && data.getSize() > 0)
        processor->setStateInformation (data.getData(), (int) data.getSize());
}

void StandalonePluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // The XML is null while no device setup has been chosen explicitly. An empty value is stored
    // then, and the next start takes the default device without a report.
    const auto xml = deviceManager.createStateXml();
    settings->setValue (audioSetupKey, xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                      : juce::String());
    settings->setValue (shouldMuteInputKey, (bool) shouldMuteInput.getValue());
}

void StandalonePluginHolder::reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                                     const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    std::unique_ptr<juce::XmlElement> savedState;

    if (settings != nullptr)
    {
        juce::String problem;
        const auto text = settings->getValue (audioSetupKey);
        savedState = GuardedXmlReader::parse (text, &problem);
        // Missing or empty text is normal on a first start, so only text that was refused is
        // reported. Either way the null state makes initialise fall back to the default device.
        if (savedState == nullptr && text.isNotEmpty())
            GuardedXmlReader::report ("ignored the saved audio device setup", problem);
        // A missing flag counts as muted, so a first start does not send a microphone straight to
        // the speakers.
        shouldMuteInput.setValue (settings->getBoolValue (shouldMuteInputKey, true));
    }

    const int inputChannels = enableAudioInput ? getNumInputChannels() : 0;
    // The true argument lets the manager try a default device when the saved one cannot be opened.
    deviceError = deviceManager.initialise (inputChannels, getNumOutputChannels(), savedState.get(), true,
                                            preferredDefaultDeviceName, preferredSetupOptions);

    // initialise can return no error and still leave no device open, so that case gets a text of
    // its own. The program then runs on without sound.
    if (deviceError.isEmpty() && deviceManager.getCurrentAudioDevice() == nullptr)
        deviceError = "no output device found";

    if (deviceError.isNotEmpty())
        std::cerr << "Rumblix: no audio device (" << deviceError << "); choose one in Options > Audio & Midi Settings"
                  << std::endl;
}

void StandalonePluginHolder::setupAudioDevices (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    // Both callbacks are registered before a device opens, so audioDeviceAboutToStart prepares the
    // player as part of the opening. The empty identifier on the next call means every enabled
    // MIDI input.
    deviceManager.addAudioCallback (this);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    reloadAudioDeviceState (enableAudioInput, preferredDefaultDeviceName, preferredSetupOptions);
}

void StandalonePluginHolder::shutDownAudioDevices()
{
    saveAudioDeviceState();
    // The identifier and callback have to match those given in setupAudioDevices. Both removals
    // are needed here because player and emptyBuffer are declared after deviceManager and so are
    // destroyed before it.
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    deviceManager.removeAudioCallback (this);
}

//==============================================================================
void StandalonePluginHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                               float* const* outputChannelData, int numOutputChannels,
                                                               int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Only the input is swapped for silence; the processor still runs and its output is heard. The
    // flag is atomic because the message thread may change it during a callback.
    if (muteInput.load())
    {
        emptyBuffer.clear();
        inputChannelData = emptyBuffer.getArrayOfReadPointers();
    }

    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData, numOutputChannels,
                                             numSamples, context);
}

void StandalonePluginHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    emptyBuffer.setSize (device->getActiveInputChannels().countNumberOfSetBits(), device->getDefaultBufferSize());
    emptyBuffer.clear();

    player.audioDeviceAboutToStart (device);
    // The device manager owns the MIDI output and may have none, giving null. The player only
    // borrows it, from each device start until audioDeviceStopped.
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void StandalonePluginHolder::audioDeviceStopped()
{
    player.setMidiOutput (nullptr);
    player.audioDeviceStopped();
    emptyBuffer.setSize (0, 0);
}

void StandalonePluginHolder::valueChanged (juce::Value& value)
{
    // Only shouldMuteInput is listened to, so the source needs no check. Copying it into the
    // atomic keeps the audio thread away from the Value.
    muteInput = (bool) value.getValue();
}

void StandalonePluginHolder::timerCallback()
{
    const auto devices = juce::MidiInput::getAvailableDevices();
    // The list starts empty, so the first tick enables every input present. Later ticks act only
    // on differences: from {A, B} to {B, C}, A is disabled, C is enabled and B is left alone, even
    // if the user switched it off.
    if (devices == lastMidiDevices)
        return;

    // Disabling comes before enabling because devices are compared by name and identifier. A
    // renamed input counts as both gone and new under one identifier, and this order leaves it
    // enabled.
    for (const auto& old : lastMidiDevices)
        if (! devices.contains (old))
            deviceManager.setMidiInputDeviceEnabled (old.identifier, false);

    for (const auto& now : devices)
        if (! lastMidiDevices.contains (now))
            deviceManager.setMidiInputDeviceEnabled (now.identifier, true);

    lastMidiDevices = devices;
}

//==============================================================================
void StandalonePluginHolder::showAudioSettingsDialog()
{
    // The minimum starts at the largest int so that the first folded count replaces it. A
    // configuration with 0 inputs and a bus with a default of 2 give a range of 0 to 2.
    int minIn = std::numeric_limits<int>::max(), maxIn = 0;
    int minOut = std::numeric_limits<int>::max(), maxOut = 0;
    const auto fold = [] (int channels, int& minimum, int& maximum) {
        minimum = juce::jmin (minimum, channels);
        maximum = juce::jmax (maximum, channels);
    };

    if (channelConfiguration.size() > 0)
    {
        fold (channelConfiguration[0].numIns, minIn, maxIn);
        fold (channelConfiguration[0].numOuts, minOut, maxOut);
    }

    if (processor != nullptr)
    {
        if (auto* bus = processor->getBus (true, 0))
            fold (bus->getDefaultLayout().size(), minIn, maxIn);
        if (auto* bus = processor->getBus (false, 0))
            fold (bus->getDefaultLayout().size(), minOut, maxOut);
    }

    // When nothing was folded the minimum is still the largest int and the maximum 0; this brings
    // the range to 0 to 0.
    minIn = juce::jmin (minIn, maxIn);
    minOut = juce::jmin (minOut, maxOut);

    auto* content = new SettingsComponent (*this, deviceManager, minIn, maxIn, minOut, maxOut);
    content->setSize (500, 300);

    juce::DialogWindow::LaunchOptions o;
    // The dialog takes ownership and deletes the content when it closes. launchAsync returns at
    // once and the content refers to this holder, so the holder has to outlive the dialog.
    o.content.setOwned (content);
    o.dialogTitle = "Audio/MIDI Settings";
    o.dialogBackgroundColour = content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    o.escapeKeyTriggersCloseButton = true;
    o.useNativeTitleBar = true;
    o.resizable = false;
    o.launchAsync();
}

juce::String StandalonePluginHolder::getFilePatterns (const juce::String& fileSuffix)
{
    if (fileSuffix.isEmpty())
        return {};
    // Accepts the suffix with or without its dot: ".xml" and "xml" both give "*.xml".
    return (fileSuffix.startsWith (".") ? "*" : "*.") + fileSuffix;
}

juce::File StandalonePluginHolder::getLastFile() const
{
    if (settings != nullptr)
    {
        const auto path = settings->getValue (lastStateFileKey);
        // The stored path is not checked for existence; it only sets where the chooser opens.
        if (path.isNotEmpty())
            return juce::File (path);
    }
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

void StandalonePluginHolder::setLastFile (const juce::FileChooser& chooser)
{
    // Call this only after a file was chosen. A cancelled chooser has an empty result, which would
    // overwrite the remembered path.
    if (settings != nullptr)
        settings->setValue (lastStateFileKey, chooser.getResult().getFullPathName());
}

void StandalonePluginHolder::askUserToSaveState (const juce::String& fileSuffix)
{
    juce::FileChooser chooser ("Save current state", getLastFile(), getFilePatterns (fileSuffix), true);
    if (! chooser.browseForFileToSave (true))
        return;

    // The choice is remembered before the write, so a failed save still reopens the chooser at the
    // same place.
    setLastFile (chooser);
    saveStateToFile (chooser.getResult());
}

bool StandalonePluginHolder::saveStateToFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (processor != nullptr)
        processor->getStateInformation (data);

    const auto saved = CompleteFileWriter::writeData (file, data.getData(), data.getSize(),
                                                      CompleteFileWriter::Mode::replace, stateFileOpener);
    // The outcome is kept whole because its problem text goes to standard error, while the message
    // box stays general.
    if (saved)
        return true;

    GuardedXmlReader::report ("could not save " + file.getFullPathName(), saved.problem);
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst saving",
                                            "Couldn't write to the specified file!");
    return false;
}

void StandalonePluginHolder::askUserToLoadState (const juce::String& fileSuffix)
{
    juce::FileChooser chooser ("Load a saved state", getLastFile(), getFilePatterns (fileSuffix), true);
    if (! chooser.browseForFileToOpen())
        return;

    setLastFile (chooser);

    juce::MemoryBlock data;
    // A failed read leaves the processor untouched and shows the warning. setStateInformation
    // returns nothing, so content the processor refuses brings no message here.
    if (chooser.getResult().loadFileAsData (data))
    {
        if (processor != nullptr)
            processor->setStateInformation (data.getData(), (int) data.getSize());
    }
    else
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error whilst loading",
                                                "Couldn't read from the specified file!");
    }
}

//==============================================================================
StandalonePluginHolder::SettingsComponent::SettingsComponent (StandalonePluginHolder& pluginHolder,
                                                              juce::AudioDeviceManager& deviceManagerToUse,
                                                              int minInputChannels, int maxInputChannels,
                                                              int minOutputChannels, int maxOutputChannels)
    : owner (pluginHolder),
      deviceSelector (deviceManagerToUse, minInputChannels, maxInputChannels, minOutputChannels, maxOutputChannels,
                      true, pluginHolder.getProcessor() != nullptr && pluginHolder.getProcessor()->producesMidi(),
                      true, false)
{
    // Opaque promises that paint covers the whole area, which its fillAll does; the two have to
    // change together.
    setOpaque (true);
    addAndMakeVisible (deviceSelector);

    noDeviceNotice.setText (noDeviceText, juce::dontSendNotification);
    noDeviceNotice.setJustificationType (juce::Justification::centred);
    noDeviceNotice.setColour (juce::Label::backgroundColourId, juce::Colour (0xfffafad2));
    noDeviceNotice.setColour (juce::Label::textColourId, juce::Colours::black);
    // Added without being shown; updateNotice decides whether it is visible.
    addChildComponent (noDeviceNotice);

    owner.getDeviceManager().addChangeListener (this);
    // The listener hears only of later changes, so the present device state has to be looked up
    // once here.
    updateNotice();
}

StandalonePluginHolder::SettingsComponent::~SettingsComponent()
{
    // The device manager outlives the dialog and would otherwise call a deleted component.
    owner.getDeviceManager().removeChangeListener (this);
}

void StandalonePluginHolder::SettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::innerPanelBackground);
}

void StandalonePluginHolder::SettingsComponent::resized()
{
    auto area = getLocalBounds();
    // At 500 by 300 a visible notice takes the top 30 pixels and leaves 270 for the selector;
    // hidden, it takes none.
    if (noDeviceNotice.isVisible())
        noDeviceNotice.setBounds (area.removeFromTop (30));
    deviceSelector.setBounds (area);
}

void StandalonePluginHolder::SettingsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateNotice();
}

void StandalonePluginHolder::SettingsComponent::updateNotice()
{
    const bool noDevice = owner.getDeviceManager().getCurrentAudioDevice() == nullptr;
    // Acts only when the device comes or goes, since change messages also arrive for other
    // settings. Showing a child does not lay out its parent, hence the explicit resized call.
    if (noDevice != noDeviceNotice.isVisible())
    {
        noDeviceNotice.setVisible (noDevice);
        resized();
    }
}
