#pragma once

#include "ModuleLabelButton.h"
#include "engine/graph/ModuleInfo.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The header row of an effect module: the power button, which switches the
    module's "on" host parameter (one change gesture per click), and the name button,
    whose colour follows the on state and whose clicks open the owner's replace menu.
    A change of the "on" parameter from elsewhere (host, preset) is shown too: the
    parameter listener (any thread) moves it to the message thread, where the button
    follows and the listeners are told as for a click.
    Listeners hear moduleOnStateChanged after every switch and changeButtonClicked after
    every name click. Pixels; message thread only (apart from the parameter callback).
*/
class ModuleOnParamComponent : public juce::Component,
                               public juce::Button::Listener,
                               private juce::AudioProcessorParameter::Listener,
                               private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void moduleOnStateChanged (bool on) = 0;
        virtual void changeButtonClicked (bool toggled) = 0;
    };

    static constexpr int powerButtonSize = 24;

    ModuleOnParamComponent (RumblixAudioProcessorEditor& editor, ModuleInfo info);
    ~ModuleOnParamComponent() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** True when the module is on (the power button's state). */
    bool isOn() const noexcept { return onOffButton.getToggleState(); }

    RumblixAudioProcessorEditor& editor;
    orv::RoundedButton onOffButton;
    juce::RangedAudioParameter* onParam = nullptr;
    bool initialised = false;
    std::unique_ptr<ModuleLabelButton> nameButton;

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void applyOnState (bool on, bool writeParameter);

    std::vector<Listener*> listeners; // called in registration order
    std::atomic<bool> writingParameter { false };
    bool followingHost = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleOnParamComponent)
};
