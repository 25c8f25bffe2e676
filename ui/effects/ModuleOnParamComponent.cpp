/*
 * Keeps the power button, the name button and the "on" parameter in step without echoing a change
 * back to its source. A click reaches buttonClicked and then applyOnState, which writes the
 * parameter under writingParameter so that the resulting callback is ignored. An outside change
 * goes through triggerAsyncUpdate to handleAsyncUpdate, which toggles the button under
 * followingHost; that ends in the same applyOnState, but without the write. onParam may be null,
 * and the power button is then disabled.
 */
#include "ModuleOnParamComponent.h"

#include "BinaryData.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>

namespace
{
RumblixAudioProcessor* processorOf (RumblixAudioProcessorEditor& editor)
{
    return dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
}
} // namespace

ModuleOnParamComponent::ModuleOnParamComponent (RumblixAudioProcessorEditor& e, ModuleInfo info)
    : editor (e), onOffButton (e, {})
{
    if (auto* processor = processorOf (e))
        onParam = processor->getParamManager().getParameter (info.getParamID ("on"));

    onOffButton.animated = false;
    onOffButton.setClickingTogglesState (true);
    onOffButton.style = 3;
    onOffButton.mainColour = ThemePalette::accent;
    onOffButton.backgroundColour = ThemePalette::textSecondary;
    if (auto icon = juce::Drawable::createFromImageData (BinaryData::on_off_icon_main_svg,
                                                         BinaryData::on_off_icon_main_svgSize))
        onOffButton.setIcon (icon.get(), 6);
    onOffButton.contentInsetX = 0.0f;
    onOffButton.contentInsetY = 0.0f;
    onOffButton.pill = true;
    onOffButton.helpText = "Bypasses the effect so it does not change the audio signal";

    nameButton = std::make_unique<ModuleLabelButton> (e, info.displayName, &onOffButton);
    addAndMakeVisible (*nameButton);
    nameButton->addListener (this);

    // The state is set before this component listens to the button, so the synchronous
    // notification can't reach applyOnState and write the parameter. A null parameter counts as
    // off.
    const bool on = onParam != nullptr && onParam->getValue() >= 0.5f;
    onOffButton.setToggleState (on, juce::sendNotificationSync);
    nameButton->startColourChange (on ? 1.0f : 0.0f, ! on, false);

    initialised = true;
    addAndMakeVisible (onOffButton);
    onOffButton.animated = true;
    onOffButton.addListener (nameButton.get());
    onOffButton.addListener (this);
    if (onParam == nullptr)
        onOffButton.setEnabled (false);
    else
        onParam->addListener (this);
}

ModuleOnParamComponent::~ModuleOnParamComponent()
{
    // The parameter listener goes first, so no new update can be triggered after
    // cancelPendingUpdate. nameButton is declared after onOffButton and is destroyed before it, so
    // it has to leave the button's listener list here.
    if (onParam != nullptr)
        onParam->removeListener (this);
    cancelPendingUpdate();
    onOffButton.removeListener (this);
    onOffButton.removeListener (nameButton.get());
}

void ModuleOnParamComponent::addListener (Listener* listener)
{
    // Null and duplicates are ignored, so a listener added twice is told once per event.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ModuleOnParamComponent::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void ModuleOnParamComponent::resized()
{
    // The power button keeps its full size, centred on the m pixels it has: at width 10, m is 10
    // and x is -7, and the name button gets width 0.
    const int m = juce::jmin (getWidth(), powerButtonSize);
    onOffButton.setBounds (-((powerButtonSize - m) / 2), (getHeight() - powerButtonSize) / 2, powerButtonSize,
                           powerButtonSize);
    nameButton->setBounds (m, 0, juce::jmin (getWidth() - m, nameButton->getPreferredWidth()), getHeight());
}

void ModuleOnParamComponent::applyOnState (bool on, bool writeParameter)
{
    if (writeParameter && onParam != nullptr)
    {
        // setValueNotifyingHost calls parameterValueChanged before it returns, so the flag has to
        // cover the whole gesture.
        writingParameter = true;
        onParam->beginChangeGesture();
        onParam->setValueNotifyingHost (on ? 1.0f : 0.0f);
        onParam->endChangeGesture();
        writingParameter = false;
    }

    if (initialised)
        nameButton->startColourChange (on ? 0.0f : 1.0f, on, true);
    else
        nameButton->startColourChange (on ? 1.0f : 0.0f, ! on, false);

    // Iterates over a copy, so a listener may add or remove listeners during its call.
    for (auto* l : std::vector<Listener*> (listeners))
        l->moduleOnStateChanged (on);
}

void ModuleOnParamComponent::buttonClicked (juce::Button* button)
{
    if (button == &onOffButton)
        applyOnState (onOffButton.getToggleState(), ! followingHost);
    else if (button == nameButton.get())
    {
        const bool toggled = nameButton->getToggleState();
        for (auto* l : std::vector<Listener*> (listeners))
            l->changeButtonClicked (toggled);
    }
}

void ModuleOnParamComponent::parameterValueChanged (int, float)
{
    // Our own write needs no echo; anything else (host, preset, macro) is shown on the
    // message thread.
    if (! writingParameter)
        triggerAsyncUpdate();
}

void ModuleOnParamComponent::handleAsyncUpdate()
{
    if (onParam == nullptr)
        return;
    // Reads the current value, since several changes may have been merged into one update; 0.5 and
    // above is on.
    const bool on = onParam->getValue() >= 0.5f;
    if (on == onOffButton.getToggleState())
        return;
    // The button's own animation and every listener follow as for a click; only the
    // parameter is not written back.
    const juce::ScopedValueSetter<bool> following (followingHost, true);
    onOffButton.setToggleState (on, juce::sendNotificationSync);
}
