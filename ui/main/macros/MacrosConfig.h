#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MacroAudioParameter;
class MacroMapping;
class RumblixAudioProcessorEditor;

/** The list of every macro assignment in the macro edit dialog: for each macro that
    drives something, a title row (MacroRangeTitle) and one MacroRangeControl per
    assignment; a 40 px empty spacer row separates the two macros. Rows are 40 px.

    Message thread only.
*/
class MacrosConfig : public juce::Component, public juce::ListBoxModel
{
public:
    struct Row
    {
        juce::String macroID;             // "macroA" or "macroB"; empty in a spacer row
        juce::String caption;             // the macro's name; "blank" in a spacer row
        MacroMapping* mapping = nullptr;  // set in an assignment row
        MacroAudioParameter* macro = nullptr; // set in a title row
    };

    explicit MacrosConfig (RumblixAudioProcessorEditor& editor);
    ~MacrosConfig() override;

    /** Recomputes the rows from the macros and updates the list box. True when it gave
        a macro without a name its default name ("Macro A", "Macro B"). */
    bool rebuild();

    /** True while a macro's name is being typed in one of the title rows. */
    bool isEditingLabel() const;

    const std::vector<Row>& getRows() const noexcept { return rows; }
    juce::ListBox& getListBox() noexcept { return listBox; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int rowNumber, bool isRowSelected, juce::Component* existing) override;

private:
    juce::ListBox listBox;
    RumblixAudioProcessorEditor& editor;
    std::vector<Row> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacrosConfig)
};
