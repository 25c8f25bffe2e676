// rumblix-render: plays one note through the instrument and writes a WAV file.
//   rumblix-render [--note 36] [--velocity 100] [--seconds 2] [--hold 1] [--rate 48000]
//                  [--block 512] [--state FILE] --out note.wav

#include "OfflineRender.h"

#include <iostream>

namespace
{
int usage()
{
    std::cerr << "usage: rumblix-render [--note N] [--velocity V] [--seconds S] [--hold S] [--rate HZ] "
                 "[--block N] [--state FILE] --out FILE.wav\n";
    return 2;
}
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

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
        const juce::String value (argv[++i]);

        if (arg == "--note")
            request.note = juce::jlimit (0, 127, value.getIntValue());
        else if (arg == "--velocity")
            request.velocity = juce::jlimit (1, 127, value.getIntValue());
        else if (arg == "--seconds")
            request.totalSeconds = juce::jlimit (0.01, 600.0, value.getDoubleValue());
        else if (arg == "--hold")
            request.holdSeconds = juce::jmax (0.0, value.getDoubleValue());
        else if (arg == "--rate")
            request.sampleRate = juce::jlimit (8000.0, 384000.0, value.getDoubleValue());
        else if (arg == "--block")
            request.blockSize = juce::jlimit (1, 8192, value.getIntValue());
        else if (arg == "--state")
            state = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (arg == "--out")
            out = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else
            return usage();
    }
    if (out == juce::File())
        return usage();

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    if (state != juce::File())
    {
        juce::MemoryBlock data;
        if (! state.loadFileAsData (data))
        {
            std::cerr << "cannot read " << state.getFullPathName() << "\n";
            return 1;
        }
        processor->setStateInformation (data.getData(), (int) data.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200); // the restore is applied on this thread
    }

    const auto audio = OfflineRender::renderNote (*processor, request);
    if (! OfflineRender::writeWav (audio, request.sampleRate, out))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
