/*
 * Forwards seeks and writes to a target stream while tracking its own position and the farthest
 * byte reached.
 */
#include "TakeOutputStream.h"

TakeOutputStream::TakeOutputStream (juce::OutputStream& targetToUse, juce::int64& extentToRaise)
    : target (targetToUse), extent (extentToRaise), position (targetToUse.getPosition())
{
    extent = juce::jmax (extent, position);
}

void TakeOutputStream::flush()
{
    target.flush();
}

bool TakeOutputStream::setPosition (juce::int64 newPosition)
{
    // A refused seek leaves the position unchanged.
    if (! target.setPosition (newPosition))
        return false;
    position = newPosition;
    return true;
}

juce::int64 TakeOutputStream::getPosition()
{
    return position;
}

bool TakeOutputStream::write (const void* data, size_t numBytes)
{
    // Counted as handed whether or not the target keeps them all.
    position += (juce::int64) numBytes;
    // Rewriting a 44-byte header after 1000 bytes leaves the extent at 1000.
    extent = juce::jmax (extent, position);
    return target.write (data, numBytes);
}
