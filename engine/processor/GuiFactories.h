#pragma once

#include "VisualiserSink.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class RumblixAudioProcessor;

/** How the processor makes its editor and its visualiser sink. The GUI library
    registers both (ui/editor/PluginEntry), so the engine builds and runs without any
    GUI code: a processor made while none is registered has no editor (createEditor
    gives null) and feeds no visualisers.

    Threads: set on the message thread before the first processor is made; the makers
    run where the processor makes its editor and sink (message thread).
*/
class GuiFactories
{
public:
    using EditorFactory = std::function<juce::AudioProcessorEditor* (RumblixAudioProcessor&)>;
    using VisualiserSinkFactory = std::function<std::unique_ptr<VisualiserSink> (juce::AudioProcessor&)>;

    /** Registers the makers used by every processor made afterwards; empty ones take
        them away again. */
    static void set (EditorFactory makeEditor, VisualiserSinkFactory makeVisualiserSink);

    /** True while an editor maker is registered. */
    static bool hasEditor();
    /** The registered editor for a processor, or null. */
    static juce::AudioProcessorEditor* makeEditor (RumblixAudioProcessor& processor);
    /** The registered visualiser sink for a processor, or null. */
    static std::unique_ptr<VisualiserSink> makeVisualiserSink (juce::AudioProcessor& processor);

private:
    struct Makers
    {
        EditorFactory editor;
        VisualiserSinkFactory visualiserSink;
    };
    static Makers& makers();
};
