// rumblix-render: plays one note through the instrument and writes a WAV file.
//   rumblix-render [--note 36] [--velocity 100] [--seconds 2] [--hold 1] [--rate 48000]
//                  [--block 512] [--state FILE] --out note.wav
// Exit codes: 0 written; 1 a state or output file problem (one line on stderr);
// 2 a malformed command line (the usage line).

#include "OfflineRender.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/files/GuardedXmlReader.h"
#include "library/PresetManager.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <sys/stat.h>

namespace
{
int usage()
{
    std::cerr << "usage: rumblix-render [--note 0-127] [--velocity 1-127] [--seconds 0.01-600] [--hold 0-600] "
                 "[--rate 8000-384000] [--block 1-8192] [--state FILE] --out FILE.wav\n";
    return 2;
}

int failure (const juce::String& message)
{
    std::cerr << "rumblix-render: " << message << "\n";
    return 1;
}

/** The whole text as a number within [low, high]; nothing for text, trailing
    characters, NaN, infinities and values out of range. */
template <typename Number>
std::optional<Number> parseNumber (const char* text, Number low, Number high)
{
    const char* end = text + std::strlen (text);
    Number value {};
    const auto [stop, error] = std::from_chars (text, end, value);
    if (text == end || error != std::errc() || stop != end)
        return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>)
        if (! std::isfinite (value))
            return std::nullopt;
    if (! (value >= low && value <= high))
        return std::nullopt;
    return value;
}

/** Applies a saved state; false when the processor refused it. A restore is in place
    when setStateInformation returns, so an applied state has moved the counter. */
bool applyState (RumblixAudioProcessor& processor, const juce::MemoryBlock& data)
{
    auto& presets = processor.getPresetManager();
    const int appliedBefore = presets.presetsApplied.load();
    processor.setStateInformation (data.getData(), (int) data.getSize());
    return presets.presetsApplied.load() != appliedBefore && ! presets.isLoading();
}

/** Reads a state file: a regular file of at most the size of a preset file (a state
    holds a preset's tree), not a device or a pipe. Empty, or the problem. */
juce::String readStateFile (const juce::File& file, juce::MemoryBlock& data)
{
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::strerror (errno);
    if (! S_ISREG (info.st_mode))
        return "not a regular file";
    if (info.st_size > Preset::maxFileBytes)
        return "larger than " + juce::String (Preset::maxFileBytes) + " bytes";
    return file.loadFileAsData (data) ? juce::String() : juce::String ("unreadable");
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    OfflineRender::NoteRequest request;
    juce::File out, state;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];

        auto take = [value] (auto& field, auto low, auto high) {
            const auto parsed = parseNumber (value, low, high);
            if (parsed)
                field = *parsed;
            return parsed.has_value();
        };

        bool ok = true;
        if (arg == "--note")
            ok = take (request.note, 0, 127);
        else if (arg == "--velocity")
            ok = take (request.velocity, 1, 127);
        else if (arg == "--seconds")
            ok = take (request.totalSeconds, 0.01, 600.0);
        else if (arg == "--hold")
            ok = take (request.holdSeconds, 0.0, 600.0);
        else if (arg == "--rate")
            ok = take (request.sampleRate, 8000.0, 384000.0);
        else if (arg == "--block")
            ok = take (request.blockSize, 1, 8192);
        else if ((arg == "--state" || arg == "--out") && *value != 0)
            (arg == "--state" ? state : out) = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            ok = false;

        if (! ok)
            return usage();
    }
    if (out == juce::File())
        return usage();
    if (! OfflineRender::isWritableTarget (out))
        return failure ("will not write " + out.getFullPathName()
                        + ": it is not a regular file, or its folder does not exist");

    std::unique_ptr<RumblixAudioProcessor> processor (new RumblixAudioProcessor());
    if (state != juce::File())
    {
        juce::MemoryBlock data;
        if (const auto problem = readStateFile (state, data); problem.isNotEmpty())
            return failure ("cannot read the state " + state.getFullPathName() + ": " + problem);
        // Checked here first, so that a state the processor would refuse is told in
        // the tool's own one line.
        juce::String problem;
        const auto tree = GuardedXmlReader::readStateBlock (data.getData(), (int) data.getSize(), problem,
                                                            Preset::maxFileBytes);
        if (tree == nullptr || ! tree->hasTagName ("PRESET"))
            return failure ("the state " + state.getFullPathName() + " did not load: "
                            + (tree == nullptr ? problem : juce::String ("not an instrument state")));
        if (! applyState (*processor, data))
            return failure ("the state " + state.getFullPathName() + " did not load");
    }

    if (const auto written = OfflineRender::renderNoteToWav (*processor, request, out); ! written)
        return failure ("cannot write " + out.getFullPathName() + ": " + written.problem);
    return 0;
}
