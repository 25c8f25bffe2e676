#pragma once

#include "LfoDestPopMenu.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/MinimalComboBoxLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RumblixAudioProcessorEditor;

/** Chooser of what one LFO output ("out1" or "out2") modulates: a caption
    ("Destination 1") with a small chevron on a 15 px line, and below it, in large
    type, the name of the parameter the output feeds now, as the modulation manager
    reports it. Any press opens the destination menu under the name; the menu's rows
    act on the modulation manager themselves, and the owner calls refreshDestination
    when the manager announces a change. Pixels; message thread only.
*/
class LFOModDestComboBox : public juce::Component
{
public:
    static constexpr int captionHeight = 15;
    static constexpr int chevronSize = 8;
    static constexpr int menuOffset = 6;

    LFOModDestComboBox (RumblixAudioProcessorEditor& editor, bool firstOutput, juce::Colour colour);
    ~LFOModDestComboBox() override;

    /** Shows the destination the modulation manager reports now (no notification). */
    void refreshDestination();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    juce::Label& getDestinationLabel() noexcept { return destinationLabel; }
    LfoDestPopMenu& getMenu() noexcept { return *menu; }
    const juce::String& getCaption() const noexcept { return caption; }
    juce::Rectangle<float> getCaptionRect() const noexcept { return captionRect; }
    juce::Rectangle<float> getChevronArea() const noexcept { return chevronArea; }
    /** The caption and chevron colour: brighter while the pointer is over the box. */
    juce::Colour getCaptionColour() const;

    const juce::String helpText { "Selects a parameter to be modulated by the LFO" };

private:
    static juce::Font captionFont();

    RumblixAudioProcessorEditor& editor;
    const bool firstOutput;
    const juce::String moduleId { "synth0-voice0-LFO1" };
    const juce::String outputName;
    const juce::String caption;
    MinimalComboBoxLAF comboLook;
    juce::Label destinationLabel;
    std::unique_ptr<orv::Drawable> chevron;
    std::unique_ptr<LfoDestPopMenu> menu;
    juce::Rectangle<float> captionRect;
    juce::Rectangle<float> chevronArea;
    /** The pointer is over the box or its name (which passes its mouse events on). */
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOModDestComboBox)
};
