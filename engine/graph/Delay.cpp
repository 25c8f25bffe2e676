#include "Delay.h"

int Delay::samplesFor (float seconds, double rate) noexcept
{
    if (! (seconds > 0.0f) || ! (rate > 0.0))
        return 0;
    return static_cast<int> (static_cast<double> (seconds) * rate);
}

void Delay::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    delaySamples = samplesFor (delayTime, spec.sampleRate);
    maximumDelaySamples = juce::jmax (delaySamples, samplesFor (maximumDelayTime, spec.sampleRate));
    active = ! disabled;
    pendingDelaySamples.store (noChange);

    const int length = maximumDelaySamples + static_cast<int> (spec.maximumBlockSize);
    const int channels = static_cast<int> (spec.numChannels);
    if (length != ring.getNumSamples() || channels != ring.getNumChannels())
        ring.setSize (channels, length, false, false, false);

    // A resized JUCE buffer is not marked clear, so this always silences the history.
    ring.clear();
    writePosition = 0;
}

void Delay::reset()
{
    ring.clear();
}

void Delay::setDelayTimeAsync (float seconds) noexcept
{
    pendingDelaySamples.store (seconds > 0.0f ? juce::jmin (samplesFor (seconds, spec.sampleRate), maximumDelaySamples)
                                              : disable);
}

void Delay::applyPendingChange() noexcept
{
    // A plain read first: the exchange locks the bus, and nearly every block has no change.
    if (pendingDelaySamples.load (std::memory_order_relaxed) == noChange)
        return;
    const int pending = pendingDelaySamples.exchange (noChange);
    if (pending == noChange)
        return;

    active = pending != disable;
    delaySamples = active ? pending : delaySamples;
    ring.clear();
    writePosition = 0;
}

void Delay::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Only copies: no arithmetic that could meet a denormal, so the floating-point
    // mode is left alone (setting it costs more than the copies of a short block).
    applyPendingChange();

    // Never prepared (or prepared with nothing to hold): pass the block through.
    if (! active || ring.getNumSamples() < 1 || spec.maximumBlockSize == 0)
        return;

    auto block = context.getOutputBlock();
    const auto total = block.getNumSamples();
    const auto chunk = static_cast<size_t> (spec.maximumBlockSize);

    for (size_t start = 0; start < total; start += chunk)
    {
        auto part = block.getSubBlock (start, juce::jmin (chunk, total - start));
        processChunk (part);
    }
}

void Delay::processChunk (juce::dsp::AudioBlock<float>& block) noexcept
{
    const int channels = juce::jmin (static_cast<int> (block.getNumChannels()), ring.getNumChannels());
    const int n = static_cast<int> (block.getNumSamples());
    const int length = ring.getNumSamples();

    const int w = ((writePosition % length) + length) % length;
    const int firstWrite = juce::jmin (n, length - w);
    for (int c = 0; c < channels; ++c)
    {
        const float* in = block.getChannelPointer (static_cast<size_t> (c));
        ring.copyFrom (c, w, in, firstWrite);
        if (n > firstWrite)
            ring.copyFrom (c, 0, in + firstWrite, n - firstWrite);
    }

    const int r = (((writePosition - delaySamples) % length) + length) % length;
    const int firstRead = juce::jmin (n, length - r);
    for (int c = 0; c < channels; ++c)
    {
        float* out = block.getChannelPointer (static_cast<size_t> (c));
        const float* history = ring.getReadPointer (c);
        juce::FloatVectorOperations::copy (out, history + r, firstRead);
        if (n > firstRead)
            juce::FloatVectorOperations::copy (out + firstRead, history, n - firstRead);
    }

    writePosition = (writePosition + n) % length;
}
