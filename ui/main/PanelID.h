#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace guidefs
{
/** The main window's pages, stored as the int setting "openPanel". */
enum PanelID : int
{
    synthPanel = 0,
    macroPanel = 1,
    settingsPanel = 2,
    aboutPanel = 3
};

/** The page a stored value names; anything outside 0..3 reads as the synth page, so a
    damaged settings file never leaves the window without a page. */
inline PanelID toPanelID (int value) noexcept
{
    return value >= synthPanel && value <= aboutPanel ? static_cast<PanelID> (value) : synthPanel;
}
} // namespace guidefs

template <>
struct juce::VariantConverter<guidefs::PanelID>
{
    static guidefs::PanelID fromVar (const juce::var& v) { return guidefs::toPanelID ((int) v); }
    static juce::var toVar (guidefs::PanelID id) { return static_cast<int> (id); }
};
