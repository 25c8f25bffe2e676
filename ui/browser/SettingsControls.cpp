/*
 * Gives the settings pages their access to the processor and its settings, a common switch style,
 * a reading of on/off settings and a simple vertical layout.
 */
#include "SettingsControls.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/ToggleButtonSwitch.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace SettingsControls
{
// Requires an editor whose processor is a RumblixAudioProcessor.
RumblixAudioProcessor& processorOf (RumblixAudioProcessorEditor& editor)
{
    return *dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
}

SettingsManager& settingsOf (RumblixAudioProcessorEditor& editor)
{
    return processorOf (editor).getSettingsManager();
}

void styleSwitch (ToggleButtonSwitch& toggle, std::string_view helpText)
{
    toggle.switchWidth = 38;
    toggle.thumbColour = ThemePalette::panelBackground;
    toggle.thumbColourOff = ThemePalette::panelBackground;
    toggle.trackColour = ThemePalette::accent;
    toggle.trackColourOff = ThemePalette::textSecondary;
    // Only a view is stored, so the text must outlive the switch; a string literal does.
    toggle.helpText = helpText;
}

bool isOneAsText (juce::ValueTree settings, const juce::Identifier& key)
{
    // The number 1, true and the text "1" all read as on, while the text "true" reads as off.
    return settings.getPropertyAsValue (key, nullptr).toString() == "1";
}

// Only the area's height is used. With 60 px and two rows of 32, the second starts at 48 and gets
// 12.
void stackRows (juce::Rectangle<int> area, std::initializer_list<Row> rows)
{
    int y = 0;
    int remaining = area.getHeight();
    for (const auto& row : rows)
    {
        const int height = juce::jmin (remaining, row.height);
        row.component.setBounds (0, y, row.width, height);
        y += height;
        remaining -= height;
        const int gap = juce::jmin (remaining, 16);
        y += gap;
        remaining -= gap;
    }
}
} // namespace SettingsControls
