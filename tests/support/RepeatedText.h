#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace rumblix::test
{
/** The text written the given number of times, built in one buffer (hostile-file
    tests make texts of hundreds of thousands of pieces). */
inline juce::String repeat (const juce::String& text, int times)
{
    const auto piece = text.toStdString();
    std::string result;
    result.reserve (piece.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        result += piece;
    return juce::String (result);
}
} // namespace rumblix::test
