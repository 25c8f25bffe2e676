/*
 * Passes name and model to juce::ListBox and keeps the editor pointer.
 */
#include "PresetListBox.h"

PresetListBox::PresetListBox (const juce::String& name, juce::ListBoxModel* model, RumblixAudioProcessorEditor* ed)
    : juce::ListBox (name, model), editor (ed)
{
}

PresetListBox::~PresetListBox() = default;
