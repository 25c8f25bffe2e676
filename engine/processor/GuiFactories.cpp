/*
 * Keeps one process-wide pair of maker functions, replaced together, and calls them on request; an
 * empty maker yields null.
 */
#include "GuiFactories.h"

GuiFactories::Makers& GuiFactories::makers()
{
    // Built on first use, so a registration during static initialisation finds it ready.
    static Makers registered;
    return registered;
}

void GuiFactories::set (EditorFactory makeEditor, VisualiserSinkFactory makeVisualiserSink)
{
    makers() = { std::move (makeEditor), std::move (makeVisualiserSink) };
}

bool GuiFactories::hasEditor()
{
    return makers().editor != nullptr;
}

juce::AudioProcessorEditor* GuiFactories::makeEditor (RumblixAudioProcessor& processor)
{
    const auto& make = makers().editor;
    return make != nullptr ? make (processor) : nullptr;
}

std::unique_ptr<VisualiserSink> GuiFactories::makeVisualiserSink (juce::AudioProcessor& processor)
{
    const auto& make = makers().visualiserSink;
    return make != nullptr ? make (processor) : nullptr;
}
