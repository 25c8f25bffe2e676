#pragma once

#include "support/AllocationCounter.h"
#include "support/GraphTestProcessor.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

/** Drives one module of the real graph with test signals.

    Each input port can carry a signal given per sample (a function of the running
    sample index, or a list of samples that reads 0 past its end); run() writes the
    signals into the module's input nodes block by block (at most 64 samples) and
    calls process, collecting every output into one stream per port and counting any
    allocation made inside process. Parameters are
    set by short name as the host would set them. Inputs left alone keep what the
    graph puts there (nothing, or a connection).
*/
class ModuleSignalDriver
{
public:
    using Signal = std::function<float (juce::int64)>;
    using Streams = std::map<juce::String, std::vector<float>>;

    ModuleSignalDriver (GraphTestProcessor& engineToUse, ModuleBase& moduleToDrive)
        : engine (engineToUse), module (moduleToDrive)
    {
    }

    /** Sets a parameter of the module in its own units; returns the value it took. */
    float setParameter (const juce::String& shortName, float value)
    {
        auto* param = engine.paramManager.getParameter (module.getInfo().getParamID (shortName));
        if (param == nullptr)
            throw std::logic_error ("no parameter " + shortName.toStdString());
        param->setValueNotifyingHost (param->convertTo0to1 (value));
        return param->convertFrom0to1 (param->getValue());
    }

    void setInput (const juce::String& port, Signal signal) { signals[port] = std::move (signal); }

    void setInput (const juce::String& port, std::vector<float> samples)
    {
        signals[port] = [s = std::move (samples)] (juce::int64 i) {
            return i >= 0 && static_cast<size_t> (i) < s.size() ? s[static_cast<size_t> (i)] : 0.0f;
        };
    }

    void setConstantInput (const juce::String& port, float value)
    {
        signals[port] = [value] (juce::int64) { return value; };
    }

    /** Renders numSamples in blocks of at most blockSize; bypassed runs processBypassed. */
    Streams run (int numSamples, int blockSize = 64, bool bypassed = false)
    {
        Streams streams;
        for (const auto& output : module.getOutputs())
            streams[output.first].reserve (static_cast<size_t> (numSamples));

        for (int done = 0; done < numSamples;)
        {
            const int n = juce::jmin (blockSize, numSamples - done, 64);
            writeInputs (n);

            {
                AllocationCounter::ScopedArm arm;
                if (bypassed)
                    module.processBypassed (n);
                else
                    module.process (n);
                processAllocations += arm.count();
            }

            for (const auto& output : module.getOutputs())
            {
                const float* samples = output.second->getReadPointer (0);
                streams[output.first].insert (streams[output.first].end(), samples, samples + n);
            }
            done += n;
            position += n;
        }
        return streams;
    }

    /** The node of one of the module's inputs. */
    Node& inputNode (const juce::String& port)
    {
        auto* node = engine.nodeManager.findNode (module.getInfo().moduleId + "-" + port);
        if (node == nullptr)
            throw std::logic_error ("no input " + port.toStdString());
        return *node;
    }

    /** Samples rendered since construction: the index the signals see next. */
    juce::int64 position = 0;

    /** Heap allocations made inside the module's process calls so far. */
    std::size_t processAllocations = 0;

private:
    void writeInputs (int n)
    {
        for (const auto& [port, signal] : signals)
        {
            auto& buffer = inputNode (port).buffer;
            for (int i = 0; i < n; ++i)
                buffer.setSample (0, i, signal (position + i));
        }
    }

    GraphTestProcessor& engine;
    ModuleBase& module;
    std::map<juce::String, Signal> signals;
};

/** Test-signal helpers. */
namespace TestSignals
{
/** The key follow's trigger code sequence: 3 at noteOn, 2 while held, 1 at noteOff, then 0. */
inline ModuleSignalDriver::Signal note (juce::int64 noteOn, juce::int64 noteOff = std::numeric_limits<juce::int64>::max())
{
    return [=] (juce::int64 i) -> float {
        if (i < noteOn)
            return 0.0f;
        if (i == noteOn)
            return 3.0f;
        if (i < noteOff)
            return 2.0f;
        return i == noteOff ? 1.0f : 0.0f;
    };
}

inline bool allFinite (const std::vector<float>& v)
{
    for (float x : v)
        if (! std::isfinite (x))
            return false;
    return true;
}

/** Index of the first sample at or after `from` for which the predicate holds, or -1. */
inline long firstIndex (const std::vector<float>& v, const std::function<bool (float)>& predicate, size_t from = 0)
{
    for (size_t i = from; i < v.size(); ++i)
        if (predicate (v[i]))
            return static_cast<long> (i);
    return -1;
}

/** Gain in dB of a steady sine through a filter: RMS out / RMS in over the tail. */
inline double gainDb (const std::vector<float>& in, const std::vector<float>& out, size_t skip)
{
    double sumIn = 0.0, sumOut = 0.0;
    for (size_t i = skip; i < in.size() && i < out.size(); ++i)
    {
        sumIn += static_cast<double> (in[i]) * in[i];
        sumOut += static_cast<double> (out[i]) * out[i];
    }
    return 10.0 * std::log10 (sumOut / sumIn);
}
} // namespace TestSignals
