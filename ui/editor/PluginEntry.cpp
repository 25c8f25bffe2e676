#include "PluginEntry.h"

#include "RumblixAudioProcessorEditor.h"
#include "engine/processor/GuiFactories.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/visualisers/VisualiserPrograms.h"

#include <mutex>

void registerEditorFactories()
{
    // Once per process: a host may make processors on other threads, which read the
    // makers while they are made.
    static std::once_flag registered;
    std::call_once (registered, [] {
    GuiFactories::set (
        [] (RumblixAudioProcessor& processor) -> juce::AudioProcessorEditor* {
            return new RumblixAudioProcessorEditor (processor);
        },
        [] (juce::AudioProcessor& owner) -> std::unique_ptr<VisualiserSink> {
            return std::make_unique<VisualiserPrograms> (owner);
        });
    });
}

// The plug-in entry point that JUCE's wrappers call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    registerEditorFactories();
    return new RumblixAudioProcessor();
}
