// Writes the two embedded default presets from the parameter layout:
//   rumblix_make_default_presets <output folder>
// produces "defaultpreset.rumx" ("New Preset") and "defaultpresetv1.rumx" (the base
// that presets of the earlier product family are converted onto). Every parameter
// stands at its default except an open filter and no pitch envelope; no modulation,
// every effect slot empty, no macro mapping and no sample.

#include "engine/processor/ParamManager.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
/** Hosts the parameter tree exactly as the instrument builds it. */
class LayoutProcessor : public BareProcessor
{
public:
    LayoutProcessor() : paramManager (*this) {}

    ParamManager paramManager;
};

juce::ValueTree makePreset (LayoutProcessor& processor, const juce::String& name, const juce::String& uuid)
{
    auto& params = processor.paramManager;

    juce::ValueTree preset ("PRESET");
    preset.setProperty ("name", name, nullptr);
    preset.setProperty ("uuid", uuid, nullptr);
    preset.setProperty ("pack", "", nullptr);
    preset.setProperty ("favorited", false, nullptr);

    // Empty slots run their Bypass module, as the effect chain sets them up.
    for (int slot = 1; slot <= 4; ++slot)
        params.getParameter ("fx1-fx0-Bypass" + juce::String (slot) + "-on")->setValueNotifyingHost (1.0f);

    // A plain starting sound: the filter open and no pitch envelope on the oscillator.
    params.getParameter ("synth0-voice0-AnalogFilter1-cutoff")->setValueNotifyingHost (1.0f);
    params.getParameter ("synth0-voice0-ADSR3-level")->setValueNotifyingHost (0.0f);

    preset.appendChild (params.getValueTreeState().copyState(), nullptr);
    preset.appendChild (juce::ValueTree ("CONNS"), nullptr);

    juce::ValueTree slots ("FXSLOTS");
    for (int slot = 0; slot < 4; ++slot)
        slots.setProperty ("slot_" + juce::String (slot), "fx1-fx0-Bypass", nullptr);
    preset.appendChild (slots, nullptr);

    juce::ValueTree macros ("MACROS");
    for (auto* macro : { &params.getMacroA(), &params.getMacroB() })
    {
        macro->updateState();
        macros.appendChild (macro->state.createCopy(), nullptr);
    }
    preset.appendChild (macros, nullptr);
    preset.appendChild (juce::ValueTree ("SYNTH"), nullptr);
    return preset;
}

bool write (const juce::ValueTree& preset, const juce::File& file)
{
    const auto xml = preset.createXml();
    return xml != nullptr && xml->writeTo (file);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: rumblix_make_default_presets <output folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    LayoutProcessor processor;

    const bool written =
        write (makePreset (processor, "New Preset", "00000000-0000-4000-8000-000000000001"),
               folder.getChildFile ("defaultpreset.rumx"))
        && write (makePreset (processor, "New Preset", "00000000-0000-4000-8000-000000000002"),
                  folder.getChildFile ("defaultpresetv1.rumx"));

    if (! written)
    {
        std::cerr << "could not write the presets into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
