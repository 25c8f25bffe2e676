#pragma once

#include "ui/browser/PresetButton.h"
#include "ui/visualisers/opengl/ValueTreePropertyChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** The preset browser, laid over the whole main window; style 0 over the synth and
    settings pages, style 1 (below the 104-pixel macro-page top bar) over the macro page.
    A click outside its panel sends "hide preset browser". While packs are dragged over
    the window it draws "Drop a Pack to Import". For now a plain panel.

    Message thread only.
*/
class PresetBrowserDialog : public juce::Component,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener,
                            public vtutil::ValueTreePropertyChangeListener
{
public:
    enum Style
    {
        normal = 0,
        macroPage = 1
    };

    /** The fade at the bottom of the lists; ignores the mouse. */
    class GradientComponent : public juce::Component
    {
    public:
        GradientComponent();
        void paint (juce::Graphics& g) override;

        juce::Colour fillColour;
    };

    explicit PresetBrowserDialog (RumblixAudioProcessorEditor& editor, Style style = normal);
    ~PresetBrowserDialog() override;

    /** Style 0 or 1: applies it to the preset button and the layout. */
    void setStyle (int newStyle);
    /** Shows or hides the drop hint; repaints only on a change. */
    void setDropOverlayShown (bool shown);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void actionListenerCallback (const juce::String& message) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    RumblixAudioProcessorEditor& editor;
    int style = normal;
    juce::Rectangle<int> panelBounds;
    bool dropOverlayShown = false;
    std::unique_ptr<GradientComponent> bottomFade;
    std::unique_ptr<orv::PresetButton> presetButton;
    juce::Colour foregroundColour, backgroundColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserDialog)
};
