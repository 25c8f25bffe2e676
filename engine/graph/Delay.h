#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

/** A multichannel circular delay line with a whole-sample delay, for time-aligned
    control signals and lookahead.

    The owner sets delayTime (seconds) and disabled, optionally a longer
    maximumDelayTime, then prepares on the message thread; prepare sizes the ring for
    the longest delay it will be asked for. While audio runs, setDelayTimeAsync
    changes the delay: the audio thread takes the new value over at the start of its
    next block and clears the history, without allocating. process runs on the audio
    thread; blocks longer than the prepared size are handled in pieces, and a line
    that was never prepared passes blocks through.
*/
class Delay : public juce::dsp::ProcessorBase
{
public:
    Delay() = default;
    ~Delay() override = default;

    void prepare (const juce::dsp::ProcessSpec& newSpec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    /** Thread-safe run-time change of the delay, clamped to the prepared maximum.
        A time of 0 or less disables the line (blocks pass unchanged). */
    void setDelayTimeAsync (float seconds) noexcept;

    /** The delay in samples in force (after any pending change the audio thread took over). */
    int getDelaySamples() const noexcept { return delaySamples; }

    /** Samples for a time at a rate: the single-precision time times the rate, truncated. */
    static int samplesFor (float seconds, double rate) noexcept;

    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    float delayTime = 0.0f;
    float maximumDelayTime = 0.0f;
    bool disabled = false;

private:
    void applyPendingChange() noexcept;
    void processChunk (juce::dsp::AudioBlock<float>& block) noexcept;

    static constexpr int noChange = -1;
    static constexpr int disable = -2;

    int delaySamples = 0;
    int maximumDelaySamples = 0;
    int writePosition = 0;
    juce::AudioBuffer<float> ring;
    std::atomic<int> pendingDelaySamples { noChange };
    bool active = true; // mirrors !disabled on the audio thread
};
