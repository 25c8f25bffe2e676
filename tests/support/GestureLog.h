#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <string>
#include <vector>

namespace rumblix::test
{
/** Records what reaches a host from a parameter: "begin", "value" and "end" in order
    (values kept separately, normalised). Safe to feed from any thread; the parameter
    must outlive the log. */
class GestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessorParameter* p) : parameter (p)
    {
        if (parameter != nullptr)
            parameter->addListener (this);
    }

    ~GestureLog() override
    {
        if (parameter != nullptr)
            parameter->removeListener (this);
    }

    /** The events joined by spaces, such as "begin value end". */
    std::string events() const
    {
        std::lock_guard<std::mutex> guard (mutex);
        std::string text;
        for (auto& e : log)
            text += (text.empty() ? "" : " ") + e;
        return text;
    }

    std::vector<float> values() const
    {
        std::lock_guard<std::mutex> guard (mutex);
        return changes;
    }

    void clear()
    {
        std::lock_guard<std::mutex> guard (mutex);
        log.clear();
        changes.clear();
    }

private:
    void parameterValueChanged (int, float value) override
    {
        std::lock_guard<std::mutex> guard (mutex);
        log.push_back ("value");
        changes.push_back (value);
    }

    void parameterGestureChanged (int, bool starting) override
    {
        std::lock_guard<std::mutex> guard (mutex);
        log.push_back (starting ? "begin" : "end");
    }

    juce::AudioProcessorParameter* parameter;
    mutable std::mutex mutex;
    std::vector<std::string> log;
    std::vector<float> changes;
};
} // namespace rumblix::test
