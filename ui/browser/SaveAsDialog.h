#pragma once

#include "ui/foundation/MinimalComboBoxLAF.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class DialogField;
class PresetPack;
class RumblixAudioProcessorEditor;

/** The "Save Preset" dialog, laid over the whole main window: a 282 x 211 panel with
    the preset name (at most 32 characters), the pack to save into and Save / Cancel.
    Saving writes the engine's state into the chosen pack's own folder and makes it the
    current preset; a name that another preset of that pack already has is replaced
    only after a second Save. Refused names and failed writes are shown in the panel,
    which stays open. Sends "hide saveas dialog" when it closes itself.
    Sizes in pixels; message thread only.
*/
class SaveAsDialog : public juce::Component,
                     public juce::ActionBroadcaster
{
public:
    static constexpr const char* emptyNameMessage = "Please provide a name for the preset.";
    static constexpr const char* invalidNameMessage =
        "Invalid characters used for preset name. Try removing punctiation or symbols.";
    static constexpr const char* noPackMessage = "Please select a pack.";

    explicit SaveAsDialog (RumblixAudioProcessorEditor& editor);
    ~SaveAsDialog() override;

    void populatePackComboBox();
    void savePreset();

    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

    /** The dimmed window with the rounded panel and its title, as the name dialogs draw it. */
    static void paintPanel (juce::Graphics& g, juce::Rectangle<float> panelBounds, const juce::String& title);
    void resized() override;

    /** The pack of the combo's selected item (null when none is selected). */
    std::shared_ptr<PresetPack> getSelectedPack() const;

    juce::Rectangle<float> panelBounds;
    RumblixAudioProcessorEditor* editor;
    MinimalComboBoxLAF comboLookAndFeel;
    std::unique_ptr<juce::TextEditor> nameEditor;
    juce::TextEditor nameError;
    std::unique_ptr<juce::ComboBox> packCombo;
    juce::TextEditor packError;
    std::unique_ptr<orv::RoundedButton> saveButton;
    std::unique_ptr<orv::RoundedButton> cancelButton;

private:
    void showError (juce::TextEditor& box, const juce::String& text);

    /** The packs behind the combo's items, item id i at index i - 1. */
    std::vector<std::shared_ptr<PresetPack>> comboPacks;
    /** The file a second Save may replace (set when the first Save met it). */
    juce::File replaceConfirmedFor;
    std::unique_ptr<DialogField> nameTyping;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveAsDialog)
};
