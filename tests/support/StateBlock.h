#pragma once

#include <juce_core/juce_core.h>

namespace rumblix::test
{
/** A state block laid out as the host wrapper writes one ("VC2!", the text's length
    as a 32-bit little-endian number, the UTF-8 text and a 0 byte), for any text:
    tests hand the processor and the render tool states far beyond what it writes. */
inline juce::MemoryBlock stateBlock (const juce::String& text)
{
    juce::MemoryOutputStream block;
    block.write ("VC2!", 4);
    block.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    block << text;
    block.writeByte (0);
    return block.getMemoryBlock();
}
} // namespace rumblix::test
