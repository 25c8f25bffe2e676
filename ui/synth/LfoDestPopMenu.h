#pragma once

#include "ModDestPopItem.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class RumblixAudioProcessorEditor;

/** The menu of everything one LFO output can modulate: "None", the synth's
    modulatable parameters ("Filter Cutoff"), then one submenu per effect in the chain
    ("Fx Crusher"), the current destination ticked. Every row acts by itself through
    the modulation manager: choosing a new destination replaces the output's routing
    and sets its amount to the middle, choosing the ticked one (or "None") removes it
    and sets the amount to 0.

    The rows capture the manager and the amount parameter (the processor outlives
    every menu), never the menu, so a row chosen after its menu was rebuilt still acts
    on what it showed. Message thread only.
*/
class LfoDestPopMenu : public juce::PopupMenu
{
public:
    static constexpr int noneItemId = 1;
    static constexpr int firstSynthItemId = 3;

    /** sourceId names the output in full, e.g. "synth0-voice0-LFO1-out1". */
    LfoDestPopMenu (RumblixAudioProcessorEditor& editor, const juce::String& sourceId);
    virtual ~LfoDestPopMenu();

    /** Rebuilds every row from the current routing and effect chain. */
    void update();

    /** The parameter ticked by the last update that ticked one. */
    const juce::String& getCurrentTargetId() const noexcept { return currentTargetId; }

    const juce::String sourceId;
    const juce::String sourceModuleId;
    const juce::String sourceOutputName;
    const juce::String noneText { "None" };

private:
    /** The module identifiers of the effects in the chain, in slot order. */
    std::vector<juce::String> effectChain() const;
    ModulationDestination describe (juce::RangedAudioParameter& parameter, bool withModuleName) const;
    juce::PopupMenu::Item makeItem (const ModulationDestination& destination, int itemId, bool& tickedAny);

    RumblixAudioProcessorEditor& editor;
    juce::String currentTargetId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoDestPopMenu)
};
