#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace rumblix::test
{
/** numBytes of content made as they are read, so that archives of any size can be
    built without holding it: the first noiseBytes random (what deflate cannot shrink,
    as in recorded audio), the rest zeros (as in an honest bomb). */
class MadeContentStream : public juce::InputStream
{
public:
    explicit MadeContentStream (juce::int64 numBytes, juce::int64 noiseBytes = 0)
        : length (numBytes), noise (noiseBytes)
    {
    }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jlimit ((juce::int64)0, length, newPosition);
        return true;
    }

    int read (void* buffer, int maxBytes) override
    {
        const auto count = (int)juce::jmin ((juce::int64)maxBytes, length - position);
        auto* bytes = static_cast<char*> (buffer);
        std::memset (bytes, 0, (size_t)count);
        for (int i = 0; i < count && position + i < noise; ++i)
            bytes[i] = (char)random.nextInt (256);
        position += count;
        return count;
    }

private:
    juce::int64 length, noise, position = 0;
    juce::Random random{67};
};
} // namespace rumblix::test
