#pragma once

#include "ui/browser/PackAlerts.h"
#include "ui/browser/PresetListBoxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PresetListBox;
class PresetManager;
class PresetPack;
class RumblixAudioProcessorEditor;

/** Feeds the preset list from PresetManager::filteredPacks: each pack gives one header
    row followed by one row per filtered preset. Selecting a preset row loads that
    preset (deferred, through the audio callback); selecting a header steps over it in
    the direction of travel. Message thread only.
*/
class PresetListBoxModel : public juce::ListBoxModel
{
public:
    PresetListBoxModel (RumblixAudioProcessorEditor* editor, PresetManager* presetManager);
    ~PresetListBoxModel() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void listBoxItemClicked (int, const juce::MouseEvent&) override {}
    void selectedRowsChanged (int lastRowSelected) override;

    /** The pack index and the preset index (-1 for the header) of a row; a row past the
        end gives packIndex == number of packs. */
    static void rowToPackAndPreset (const std::vector<std::shared_ptr<PresetPack>>& packs, int row, int& packIndex,
                                    int& presetIndex);

    bool useBlobColours = false;
    /** The blob's background colour, for the macro-page look. */
    juce::Colour blobBackground;
    PresetListBox* listBox = nullptr;
    RumblixAudioProcessorEditor* editor;
    PresetManager* presetManager;
    int lastSelectedRow = 1;
    juce::String lastSelectedUuid;

    /** Handed to every row (tests replace them). */
    PackAlerts::Shower showAlert = PackAlerts::showAlertWindow;
    PresetListBoxComponent::Confirmer confirm = PresetListBoxComponent::confirmWithAlertWindow;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListBoxModel)
};
