/*
 * Maps a macro identifier to a fixed text and shows it through the host once the macro's mapping
 * count reaches the limit.
 */
#include "MacroLimitNote.h"

#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "ui/foundation/WidgetHost.h"

namespace MacroLimitNote
{
namespace
{
// The texts spell out 16, so changing the limit stops the build here until they are reworded.
static_assert (MacroAudioParameter::maxMappings == 16, "the notes name the limit");
constexpr std::string_view fullA = "Macro A is full: a macro holds at most 16 parameters";
constexpr std::string_view fullB = "Macro B is full: a macro holds at most 16 parameters";
} // namespace

std::string_view forMacro (const juce::String& macroID) noexcept
{
    if (macroID == "macroA")
        return fullA;
    if (macroID == "macroB")
        return fullB;
    return {};
}

bool isFull (WidgetHost& host, const juce::String& macroID)
{
    return host.getProcessor().getMacroManager().getNumMappings (macroID) >= MacroAudioParameter::maxMappings;
}

bool showIfFull (WidgetHost& host, const juce::String& macroID)
{
    const auto note = forMacro (macroID);
    // An identifier without a note returns here before the macro manager is asked for a count.
    if (note.empty() || ! isFull (host, macroID))
        return false;
    host.showNote (juce::String::fromUTF8 (note.data(), (int) note.size()));
    return true;
}
} // namespace MacroLimitNote
