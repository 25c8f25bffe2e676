/*
 * Holds incoming values in a ring and reshapes them there before handing them out late. A push
 * appends a block, process walks backwards from its newest value to lower what leads up to a
 * reduction, and read copies from one delay behind that block. They share the write position and
 * last block length, so process and read must follow their own push.
 */
#include "GainReductionLookahead.h"

void GainReductionLookahead::setDelay (float seconds)
{
    delay = seconds;
    prepare (spec);
}

void GainReductionLookahead::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    delaySamples = spec.sampleRate > 0.0 ? (int) ((double) delay * spec.sampleRate) : 0;
    // Room for the delayed values plus one full block, so a push overwrites only values that read
    // has already passed.
    const int length = delaySamples + (int) spec.maximumBlockSize;
    const int channels = juce::jmax (1, (int) spec.numChannels);
    if (length != buffer.getNumSamples() || channels != buffer.getNumChannels())
        buffer.setSize (channels, length);
    buffer.clear();
    writePosition = 0;
}

void GainReductionLookahead::push (const float* values, int numValues) noexcept
{
    const int length = buffer.getNumSamples();
    if (length < 1 || numValues <= 0)
    {
        lastPushed = juce::jmax (0, numValues);
        lastPushedZero = true;
        return;
    }

    int nonZero = 0;
    for (int k = 0; k < numValues; ++k)
        nonZero |= (int) (values[k] != 0.0f);
    lastPushedZero = nonZero == 0;

    const int i = ((writePosition % length) + length) % length;
    const int first = juce::jmin (numValues, length - i);
    float* ring = buffer.getWritePointer (0);
    juce::FloatVectorOperations::copy (ring + i, values, first);
    if (numValues > first)
        juce::FloatVectorOperations::copy (ring, values + first, numValues - first);
    writePosition = (writePosition + numValues) % length;
    lastPushed = numValues;
}

void GainReductionLookahead::process() noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int length = buffer.getNumSamples();
    if (length < 1)
        return;

    float* ring = buffer.getWritePointer (0);
    int p = writePosition - 1;
    if (writePosition <= 0)
        p += length;

    float next = 0.0f, step = 0.0f;
    auto back = [length] (int& position) { position = position == 0 ? length - 1 : position - 1; };

    // A block of zeros (no reduction) leaves itself as it is and the ramp at +0 with a
    // step of zero: step past it.
    if (lastPushedZero)
        p = ((p - lastPushed) % length + length) % length;

    // The block just pushed: pull values above the running ramp onto it, start
    // a new ramp from every value at or below it.
    for (int k = lastPushedZero ? lastPushed : 0; k < lastPushed; ++k, back (p))
    {
        const float v = ring[p];
        if (v > next)
        {
            ring[p] = next;
            next += step;
        }
        else
        {
            // Climbs back to 0 in delaySamples steps: with a delay of 4, a value of -8 gives a
            // step of 2, capping the four values before it at -6, -4, -2 and 0.
            step = delaySamples > 0 ? -v / (float) delaySamples : 0.0f;
            next = v + step;
        }
    }

    // Older values: only pulled down, until the ramp meets one at or below it.
    for (int k = 0; k < delaySamples; ++k, back (p))
    {
        const float v = ring[p];
        // Earlier pushes already ramped these values, and a ramp that is as low here reaches 0
        // further back, so nothing older needs lowering.
        if (! (v > next))
            break;
        ring[p] = next;
        next += step;
    }
}

void GainReductionLookahead::read (float* destination, int numValues) const noexcept
{
    const int length = buffer.getNumSamples();
    if (length < 1 || numValues <= 0)
        return;

    // With a delay of 4 and a ring of 12, a first push of 8 gives -4, wrapped to 8: four cleared
    // zeros come out, then the first four values.
    int r = (writePosition - lastPushed - delaySamples) % length;
    if (r < 0)
        r += length;
    const float* ring = buffer.getReadPointer (0);
    const int first = juce::jmin (numValues, length - r);
    juce::FloatVectorOperations::copy (destination, ring + r, first);
    if (numValues > first)
        juce::FloatVectorOperations::copy (destination + first, ring, numValues - first);
}
