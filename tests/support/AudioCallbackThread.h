#pragma once

#include "support/AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <thread>

/** Plays the host's audio thread for a prepared processor: calls processBlock in a
    loop (one block every couple of milliseconds, a key pressed and released now and
    then) until stopped, counting every allocation made inside processBlock after the
    first block. The processor must have been prepared for blockSize and two channels.
*/
class AudioCallbackThread
{
public:
    AudioCallbackThread (juce::AudioProcessor& processorToUse, int blockSizeToUse)
        : processor (processorToUse), blockSize (blockSizeToUse), thread ([this] { run(); })
    {
        while (blocks.load() < 2)
            std::this_thread::yield();
    }

    ~AudioCallbackThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    /** Allocations inside processBlock so far (read after stop, or as a snapshot). */
    std::size_t allocations() const noexcept { return allocationCount.load(); }

    /** Largest sample magnitude of the blocks rendered since the last call. */
    float takePeak() noexcept { return peak.exchange (0.0f); }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        const auto keyDown = juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100);
        const auto keyUp = juce::MidiMessage::noteOff (1, 40);

        processor.processBlock (block, midi); // a first block may set things up
        ++blocks;

        for (int n = 0; running.load(); ++n)
        {
            midi.clear();
            if (n % 40 == 0)
                midi.addEvent (keyDown, 0);
            else if (n % 40 == 30)
                midi.addEvent (keyUp, 0);

            {
                AllocationCounter::ScopedArm arm;
                processor.processBlock (block, midi);
                allocationCount += arm.count();
            }

            const float magnitude = block.getMagnitude (0, blockSize);
            if (magnitude > peak.load())
                peak = magnitude;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioProcessor& processor;
    const int blockSize;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<std::size_t> allocationCount { 0 };
    std::atomic<float> peak { 0.0f };
    std::thread thread;
};
