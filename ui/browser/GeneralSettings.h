#pragma once

#include "ui/browser/AudioSub.h"
#include "ui/browser/GeneralSettingsMenu.h"
#include "ui/browser/GraphicsSub.h"
#include "ui/browser/NotesSub.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The "Settings" tab: the menu in the left sixth and the chosen sub-page (interface,
    notes or audio) to its right, inset by 30 px left and right and 20 px top and
    bottom; only the chosen sub-page is visible. Message thread only.
*/
class GeneralSettings : public juce::Component
{
public:
    explicit GeneralSettings (RumblixAudioProcessorEditor& editor);
    ~GeneralSettings() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<GeneralSettingsMenu> menu;
    std::unique_ptr<GraphicsSub> graphicsSub;
    std::unique_ptr<NotesSub> notesSub;
    std::unique_ptr<AudioSub> audioSub;

private:
    void show (GeneralSettingsMenu::Selection selection);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralSettings)
};
