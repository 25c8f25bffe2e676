#pragma once

#include "ui/foundation/Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

/** The menu of the "Settings" tab: three text buttons ("Interface Settings", "Note
    Settings", "Audio Settings") stacked at y 15, 50 and 85 (100 x 30 each), a grey
    line down the right edge and a 4 x 30 accent mark beside the chosen button. A click
    makes that button the only one toggled on and calls the selection callback with its
    index, even when it was chosen already. Message thread only.
*/
class GeneralSettingsMenu : public juce::Component
{
public:
    enum Selection
    {
        Interface = 0,
        Notes = 1,
        Audio = 2
    };

    GeneralSettingsMenu (RumblixAudioProcessorEditor& editor, std::function<void (Selection)> onSelection);
    ~GeneralSettingsMenu() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    orv::Button& getButton (int index) noexcept { return *buttons[(size_t)index]; }

    RumblixAudioProcessorEditor& editor;
    std::function<void (Selection)> selectionCallback;
    int currentSelection = 0;

private:
    void select (int index);

    std::array<std::unique_ptr<orv::Button>, 3> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSettingsMenu)
};
