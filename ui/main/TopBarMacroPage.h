#pragma once

#include "ui/browser/PresetButton.h"
#include "ui/foundation/PathShadowCache.h"
#include "ui/main/LogoButton.h"
#include "ui/main/VolumeSliderMacroPage.h"
#include "ui/visualisers/opengl/ValueTreePropertyChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The bar that slides in over the top of the macro page: the logo in its macro-page
    style at the left, the wide preset button in the middle and the master volume with
    its level meter at the right. It has no background (the blob shows through), only
    soft cached shadows under the logo and the preset button. It opens dialogs by
    action strings ("show preset dialog", "show saveas dialog"); the logo, the preset
    button and the volume handle take the blob's colours.
    Pixels; message thread only.
*/
class TopBarMacroPage : public juce::Component,
                        public juce::ActionBroadcaster,
                        public vtutil::ValueTreePropertyChangeListener
{
public:
    explicit TopBarMacroPage (RumblixAudioProcessorEditor& editor);
    ~TopBarMacroPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<LogoButton> logo;
    juce::Path logoShadowPath;
    std::unique_ptr<PathShadowCache> logoShadow;
    std::unique_ptr<orv::PresetButton> presetButton;
    juce::Path presetShadowPath;
    std::unique_ptr<PathShadowCache> presetShadow;
    std::unique_ptr<VolumeSliderMacroPage> volume;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarMacroPage)
};
