#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;
class SoundPanel;
class TonePanel;
class ModPanel;
class FilterPanel;
class MixerPanel;
class FXPanel;

/** The synth page (page 0 of the main window): the Sound, Tone, Mod, Filter and Mixer
    cards and the effects row, laid out as a fixed grid of cards that overlap by their
    16 px margins. Visibility is passed on to the OpenGL views inside it so that they
    render only while the page shows. The constructor posts the current effect chain
    (message 23, initial fill) so that the effects row fills on the next message-loop
    pass.

    Message thread only.
*/
class SynthPanel : public juce::Component
{
public:
    explicit SynthPanel (RumblixAudioProcessorEditor& editor);
    ~SynthPanel() override;

    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    SoundPanel& getSoundPanel() noexcept { return *soundPanel; }
    TonePanel& getTonePanel() noexcept { return *tonePanel; }
    ModPanel& getModPanel() noexcept { return *modPanel; }
    FilterPanel& getFilterPanel() noexcept { return *filterPanel; }
    MixerPanel& getMixerPanel() noexcept { return *mixerPanel; }
    FXPanel& getFXPanel() noexcept { return *fxPanel; }

    /** Action code of the chain message that fills the effects row at start. */
    static constexpr int initialFillAction = 4;

private:
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<SoundPanel> soundPanel;
    std::unique_ptr<TonePanel> tonePanel;
    std::unique_ptr<ModPanel> modPanel;
    std::unique_ptr<FilterPanel> filterPanel;
    std::unique_ptr<MixerPanel> mixerPanel;
    std::unique_ptr<FXPanel> fxPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthPanel)
};
