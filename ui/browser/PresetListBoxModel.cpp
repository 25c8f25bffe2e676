/*
 * Maps the flat row numbers of the list to headers and presets in the manager's filtered packs,
 * and turns row selections into preset loads. The row count, the row components and the selection
 * handler all depend on the same layout, so a change to it must be made in getNumRows and
 * rowToPackAndPreset together. lastSelectedRow remembers where the selection came from, which
 * tells the handler which way to step over a header.
 */
#include "PresetListBoxModel.h"

#include "library/PresetManager.h"
#include "ui/browser/PresetListBox.h"

PresetListBoxModel::PresetListBoxModel (RumblixAudioProcessorEditor* ed, PresetManager* manager)
    : editor (ed), presetManager (manager)
{
}

PresetListBoxModel::~PresetListBoxModel() = default;

int PresetListBoxModel::getNumRows()
{
    int rows = 0;
    for (const auto& pack : presetManager->filteredPacks)
        rows += 1 + (int) pack->presets.size();
    return rows;
}

void PresetListBoxModel::rowToPackAndPreset (const std::vector<std::shared_ptr<PresetPack>>& packs, int row,
                                             int& packIndex, int& presetIndex)
{
    packIndex = 0;
    auto rest = row;
    while (packIndex < (int) packs.size())
    {
        const auto n = (int) packs[(size_t) packIndex]->presets.size();
        // Within a pack, rest 0 is the header and 1 to n are its presets. With packs of 3 and 2
        // presets, row 5 leaves 5 - 4 = 1 in the second pack, so presetIndex is 0; row 4 leaves 0,
        // which gives -1 for the header.
        if (n >= rest)
            break;
        rest -= n + 1;
        ++packIndex;
    }
    presetIndex = rest - 1;
}

juce::Component* PresetListBoxModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* component = dynamic_cast<PresetListBoxComponent*> (existing);
    if (component == nullptr)
    {
        // The list hands over ownership of the old component, so one that cannot be reused is
        // deleted here; deleting null does nothing.
        delete existing;
        component = new PresetListBoxComponent (editor);
    }
    component->showAlert = showAlert;
    component->confirm = confirm;

    // Must come before the indexing below, since a row past the end yields a packIndex equal to
    // the number of packs.
    if (row < 0 || row >= getNumRows())
        return component;

    const auto& packs = presetManager->filteredPacks;
    int packIndex = 0, presetIndex = 0;
    rowToPackAndPreset (packs, row, packIndex, presetIndex);
    const auto& pack = packs[(size_t) packIndex];

    if (presetIndex < 0)
    {
        component->updatePackHeader (pack->name, pack->squarePicture);
        return component;
    }

    const auto& preset = pack->presets[(size_t) presetIndex];
    const auto current = presetManager->getCurrentPreset();
    // Compared by uuid, so a separate object for the same preset still marks the row as current.
    const bool isCurrent = current != nullptr && current->getUuid() == preset->getUuid();
    component->useBlobColours = useBlobColours;
    component->blobBackground = blobBackground;
    component->updatePreset (preset, pack->colour, isCurrent, presetManager);
    return component;
}

void PresetListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    if (lastRowSelected < 0)
        return;

    const auto& packs = presetManager->filteredPacks;
    int packIndex = 0, presetIndex = 0;
    rowToPackAndPreset (packs, lastRowSelected, packIndex, presetIndex);

    // Stays empty for a header or a row past the end.
    juce::String uuid;
    if (packIndex < (int) packs.size() && presetIndex >= 0
        && presetIndex < (int) packs[(size_t) packIndex]->presets.size())
        uuid = packs[(size_t) packIndex]->presets[(size_t) presetIndex]->getUuid();

    if (uuid.isNotEmpty())
    {
        lastSelectedRow = lastRowSelected;
        lastSelectedUuid = uuid;
        presetManager->selectPreset (packIndex, presetIndex, true);
        return;
    }

    if (listBox == nullptr)
        return;

    // With the button held over the list, a header leads down to the row after it, even when it
    // lies above the last selection.
    const bool dragging = listBox->isMouseOver (true) && listBox->isMouseButtonDown (true);
    int target = lastSelectedRow;
    if (lastRowSelected < lastSelectedRow && ! dragging)
    {
        // With packs of 3 and 2 presets, moving up from row 5 to header 4 goes on to 3, and moving
        // down from 3 to 4 goes on to 5. From row 1 up to header 0 there is nothing above, so row
        // 1 is selected again.
        if (lastSelectedRow >= 2)
            target = lastSelectedRow = lastRowSelected - 1;
    }
    else if (lastSelectedRow + 1 < getNumRows())
    {
        target = lastSelectedRow = lastRowSelected + 1;
    }
    // Selecting the target calls this handler again, and that second call loads the preset.
    listBox->selectRow (target, true, false);
}
