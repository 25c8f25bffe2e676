#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

class WidgetHost;

/** What the GUI says where it refuses to assign a parameter to a macro that already
    drives as many as it can (16): the note goes to the help strip, as every tip of the
    macro controls does. Message thread only.
*/
namespace MacroLimitNote
{
/** The note of "macroA" or "macroB" (static text, as help texts are); empty for any
    other identifier. */
std::string_view forMacro (const juce::String& macroID) noexcept;

/** True when the macro holds as many mappings as a macro can. */
bool isFull (WidgetHost& host, const juce::String& macroID);

/** Shows the macro's note in the help strip when the macro is full; answers whether it did. */
bool showIfFull (WidgetHost& host, const juce::String& macroID);
} // namespace MacroLimitNote
