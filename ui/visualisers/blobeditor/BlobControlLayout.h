#pragma once

#include "BlobEditorDialogs.h"
#include "BlobMixerSectionHeader.h"
#include "BlobMixerSlider.h"
#include "ui/foundation/MinimalComboBoxLAF.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The blob editor's scrolling content: an accordion of titled sections whose rows of
    sliders, switches, colour swatches and one combo box each edit one property of the
    live "BLOB_CONFIG" tree through a juce::Value that refers to it, followed by the
    buttons "Save", "Load", "Reset to Loaded Pack" and "Save to Loaded Pack". Rows of
    collapsed sections stay bound while hidden. Sizes in pixels; message thread only.
*/
class BlobControlLayout : public juce::Component
{
public:
    struct Item
    {
        juce::String label;
        juce::Component* control = nullptr;
        BlobMixer::Slider* slider = nullptr;
        juce::Value* value = nullptr;
        juce::Identifier childType;
        juce::Identifier property;
        int childIndex = -1;
        bool isSwitch = false;
        juce::Rectangle<int> labelBounds, valueBounds;
    };

    struct Section
    {
        std::unique_ptr<BlobMixer::SectionHeader> header;
        std::vector<Item> rows;
    };

    BlobControlLayout (RumblixAudioProcessorEditor& editor, const juce::ValueTree& blobTree);
    ~BlobControlLayout() override;

    Section& addSection (const juce::String& title, bool expanded);
    void addSlider (Section& section, const juce::String& label, const juce::Identifier& childType,
                    const juce::Identifier& property, double min, double max, int decimals, int childIndex);
    void addSwitch (Section& section, const juce::String& label, const juce::Identifier& childType,
                    const juce::Identifier& property);
    void addColour (Section& section, const juce::String& label, const juce::Identifier& childType,
                    const juce::Identifier& property, int childIndex);

    /** Makes every row's value refer to its property of `blobTree` (a missing node
        leaves the row editing nothing). */
    void bindToTree (const juce::ValueTree& blobTree);
    int getContentHeight() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    const std::vector<std::unique_ptr<Section>>& getSections() const noexcept { return sections; }
    const juce::ValueTree& getBoundTree() const noexcept { return tree; }
    juce::ComboBox* getGradientBox() const noexcept { return gradientBox; }
    /** Flips one section and re-lays out, as a click on its header does. */
    void toggleSection (Section& section);

    /** The text a slider row shows for a value. */
    static juce::String formatValue (double value, int decimals);

    std::function<void()> onLayoutChanged;
    std::function<void()> onSavedToPack;
    int buttonsAfterSection = -1;

    orv::RoundedButton saveButton, loadButton, resetButton, saveToPackButton;
    BlobEditorDialogs dialogs;

private:
    void saveToChosenFile();
    void loadChosenFile();
    void resetToLoadedPack();
    void saveToLoadedPack();
    juce::File getInitialFile() const;

    RumblixAudioProcessorEditor& editor;
    juce::ValueTree tree;
    MinimalComboBoxLAF comboLook;
    juce::ComboBox* gradientBox = nullptr;
    std::vector<std::unique_ptr<Section>> sections;
    std::vector<std::unique_ptr<juce::Component>> controls;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BlobControlLayout)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobControlLayout)
};
