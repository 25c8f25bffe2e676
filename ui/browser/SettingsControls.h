#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <string_view>

class RumblixAudioProcessor;
class RumblixAudioProcessorEditor;
class SettingsManager;
class ToggleButtonSwitch;

/** Helpers the three settings sub-pages share: the processor and settings behind an
    editor, the one switch look of the pages, and their row layout. Message thread only. */
namespace SettingsControls
{
RumblixAudioProcessor& processorOf (RumblixAudioProcessorEditor& editor);
SettingsManager& settingsOf (RumblixAudioProcessorEditor& editor);

/** Switch 38 px wide, panel-coloured thumb, secondary-text track off and accent track on. */
void styleSwitch (ToggleButtonSwitch& toggle, std::string_view helpText);

/** The text of a setting compared with "1" (a missing property counts as off). */
bool isOneAsText (juce::ValueTree settings, const juce::Identifier& key);

struct Row
{
    juce::Component& component;
    int width;
    int height;
};

/** Stacks the rows from the top at x 0: each takes min(remaining height, its height)
    and is followed by a gap of min(remaining height, 16). */
void stackRows (juce::Rectangle<int> area, std::initializer_list<Row> rows);
} // namespace SettingsControls
