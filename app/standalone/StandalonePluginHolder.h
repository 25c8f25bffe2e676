#pragma once

#include "shared/files/CompleteFileWriter.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>

class RumblixAudioProcessor;

/** Turns the processor into a desktop program: creates the one RumblixAudioProcessor,
    opens the audio and MIDI devices (ALSA, or JACK where a server runs), drives the
    processor from the device callback through a juce::AudioProcessorPlayer, and keeps
    the processor state ("filterState") and the device state ("audioSetup",
    "shouldMuteInput") in the standalone properties file. Also offers the audio/MIDI
    settings dialog and saving and loading the processor state to a chosen file.

    With no sound card the holder still runs: no device is open, the callback never
    runs, and the settings dialog says so.

    Threads: the device callbacks run on the audio device thread and share only
    muteInput with the message thread; everything else runs on the message thread.
*/
class StandalonePluginHolder : private juce::AudioIODeviceCallback,
                               private juce::Timer,
                               private juce::Value::Listener
{
public:
    /** A preferred channel configuration. */
    struct PluginInOuts
    {
        short numIns;
        short numOuts;
    };

    StandalonePluginHolder (juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings = true,
                            const juce::String& preferredDefaultDeviceName = {},
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                            const juce::Array<PluginInOuts>& channels = {}, bool shouldAutoOpenMidiDevices = false);
    ~StandalonePluginHolder() override;

    /** Creates the processor for the standalone program; the only place that does. */
    virtual void createPlugin();
    virtual void deletePlugin();

    void startPlaying();
    void stopPlaying();

    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    juce::Value& getMuteInputValue() noexcept { return shouldMuteInput; }
    bool getProcessorHasPotentialFeedbackLoop() const noexcept { return processorHasPotentialFeedbackLoop; }

    void savePluginState();
    void reloadPluginState();
    void saveAudioDeviceState();
    void reloadAudioDeviceState (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                                 const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);

    void showAudioSettingsDialog();
    void askUserToSaveState (const juce::String& fileSuffix = {});
    void askUserToLoadState (const juce::String& fileSuffix = {});

    /** Writes the processor state into the file whole or not at all (CompleteFileWriter),
        so that a failed write leaves the earlier file as it was; a failure is one line
        on standard error and the "Error whilst saving" warning. False when it failed. */
    bool saveStateToFile (const juce::File& file);
    /** Replaces how a state file is opened for writing, a file stream by default (tests). */
    void setStateFileOpener (CompleteFileWriter::StreamOpener opener) { stateFileOpener = std::move (opener); }

    /** "lastStateFile", or the user's documents folder when none is stored. */
    juce::File getLastFile() const;
    void setLastFile (const juce::FileChooser& chooser);

    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
    RumblixAudioProcessor* getRumblixProcessor() const noexcept;
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::PropertySet* getSettings() const noexcept { return settings.get(); }

    /** The error text of the last device opening; empty when a device opened. */
    const juce::String& getDeviceError() const noexcept { return deviceError; }

    class SettingsComponent;

private:
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void valueChanged (juce::Value& value) override;
    void timerCallback() override;

    void setupAudioDevices (bool enableAudioInput, const juce::String& preferredDefaultDeviceName,
                            const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);
    void shutDownAudioDevices();
    static juce::String getFilePatterns (const juce::String& fileSuffix);

    juce::OptionalScopedPointer<juce::PropertySet> settings;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::Array<PluginInOuts> channelConfiguration;
    bool processorHasPotentialFeedbackLoop = true;
    std::atomic<bool> muteInput { true };
    juce::Value shouldMuteInput;
    juce::AudioBuffer<float> emptyBuffer;
    bool autoOpenMidiDevices = false;
    std::unique_ptr<juce::AudioDeviceManager::AudioDeviceSetup> options;
    juce::Array<juce::MidiDeviceInfo> lastMidiDevices;
    juce::String deviceError;
    CompleteFileWriter::StreamOpener stateFileOpener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};

/** The content of the audio/MIDI settings dialog: JUCE's device selector on the inner
    panel colour, with a notice while no audio device is open. Message thread. */
class StandalonePluginHolder::SettingsComponent : public juce::Component, private juce::ChangeListener
{
public:
    SettingsComponent (StandalonePluginHolder& pluginHolder, juce::AudioDeviceManager& deviceManagerToUse,
                       int minInputChannels, int maxInputChannels, int minOutputChannels, int maxOutputChannels);
    ~SettingsComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** True while the notice says that no audio device is open. */
    bool isShowingNoDeviceNotice() const noexcept { return noDeviceNotice.isVisible(); }
    juce::AudioDeviceSelectorComponent& getSelector() noexcept { return deviceSelector; }

    static constexpr const char* noDeviceText = "No audio device: nothing can be heard until an output device is chosen.";

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateNotice();

    StandalonePluginHolder& owner;
    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label noDeviceNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsComponent)
};
