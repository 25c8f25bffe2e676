#pragma once

#include <juce_core/juce_core.h>

namespace rumblix::test
{
/** Writes a file (and its folder) as a save cut short would leave it; an old one was
    last changed minutes ago, well past the age at which a leftover may be removed. */
inline juce::File writeLeftover (const juce::File& file, const juce::String& text, bool old)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    if (old)
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (5));
    return file;
}
} // namespace rumblix::test
