#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class RumblixAudioProcessorEditor;

/** A small keyboard of twelve note buttons and seven octave buttons ("0" to "6",
    notes 12 to 95) that sets the loaded sample's root note at once through the synth
    manager. Outlined buttons mark the pitch detected in the sample, lit buttons the
    current root note. Shown in a call-out box that owns it; its destructor calls
    onClose. Panel size 208 x 154 px, centred in the component.

    Message thread only.
*/
class RootNotePicker : public juce::Component
{
public:
    class RNPButton : public juce::Button
    {
    public:
        RNPButton();
        void configure (const juce::String& name, bool natural);
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        bool isNatural = false;
        bool isDetected = false;
    };

    explicit RootNotePicker (RumblixAudioProcessorEditor&);
    ~RootNotePicker() override;

    /** The MIDI note of a detected pitch in Hz (A4 = 440 Hz = 69), rounded, halves
        upward; anything that would give 0 or below (0 Hz, negative, NaN) gives 1. */
    static int noteForPitch (float hz);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** Brings the sharps above the naturals and the detected and selected buttons
        above their neighbours. */
    void updateButtonOrder();

    std::function<void()> onClose;

    int selectedNote = 0, selectedOctave = 0;
    int detectedNote = 0, detectedOctave = 0;

    std::array<RNPButton, 12> noteButtons;
    std::array<RNPButton, 7> octaveButtons;

    static constexpr int panelWidth = 208, panelHeight = 154;
    static constexpr const char* helpText =
        "Use buttons to set the note and octave of the root pitch of the sample. The automatically detected pitch is "
        "represented by the outlined buttons.";

private:
    juce::Point<int> panelOrigin() const;
    void showDetectedAndRoot();

    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RootNotePicker)
};
