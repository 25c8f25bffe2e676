/*
 * Shows the library's packs as a column of tiles and turns clicks into a pack selection or a menu
 * action. The tiles are a snapshot: updatePacks builds them from the manager's packs and selected
 * names, and the manager's list message discards and rebuilds them all. Menu actions pass from
 * buttonClicked through showAndHandlePopupMenu to handleMenuResult and carry the shared pack
 * pointer, since the tile may be gone when the answer comes. Refusals and failures are reported
 * through showAlert if it is set.
 */
#include "PackList.h"

#include "BinaryData.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PackExporter.h"
#include "library/PresetManager.h"
#include "library/PresetPack.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/PresetNameRule.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/FieldFocusKeeper.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
constexpr int tileWidth = 156;
constexpr int tileHeight = 108;
// Distance from one tile's top to the next: the 108 px tile plus a 3 px gap.
constexpr int tilePitch = 111;

std::unique_ptr<juce::Drawable> icon (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

RumblixAudioProcessor& processorOf (RumblixAudioProcessorEditor& editor)
{
    return *dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
}

PresetManager& presetsOf (RumblixAudioProcessorEditor& editor)
{
    return processorOf (editor).getPresetManager();
}
} // namespace

PackList::PackList (RumblixAudioProcessorEditor& ed)
    : editor (ed),
      checkIconTemplate (juce::Drawable::createFromImageData (BinaryData::preset_pack_check_icon_svg,
                                                              (size_t) BinaryData::preset_pack_check_icon_svgSize))
{
    menuRowIndex = -1;
    // The first fill is done by hand, since this object starts listening to the manager only at
    // the end of the constructor.
    updatePacks();

    packMenuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    packMenuLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    packMenu.setLookAndFeel (&packMenuLookAndFeel);
    // The item IDs 10, 20, 30 and 40 are the cases of handleMenuResult. A dismissed menu returns
    // 0, which falls through to its default case.
    packMenu.addItem (10, "Export Pack", true, false,
                      icon (BinaryData::preset_bar_popup_menu_pack_folder_icon_svg,
                            BinaryData::preset_bar_popup_menu_pack_folder_icon_svgSize));
    packMenu.addSeparator();
    packMenu.addItem (20, "Rename Pack", true, false, icon (BinaryData::pencil_svg, BinaryData::pencil_svgSize));
    packMenu.addItem (30, "Update Pack Image", true, false, icon (BinaryData::pencil_svg, BinaryData::pencil_svgSize));
    packMenu.addSeparator();
    packMenu.addItem (40, "Delete Pack", true, false, icon (BinaryData::trash_svg, BinaryData::trash_svgSize));

    // Held as a function object, so the way a picture is chosen can be replaced. The default keeps
    // its dialog in chooser, because the dialog must outlive this call, and drops a cancel, which
    // arrives as an empty juce::File.
    choosePicture = [this] (std::function<void (const juce::File&)> chosen)
    {
        chooser = std::make_unique<juce::FileChooser> ("Please select the image you want to have displayed...",
                                                       juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                       "*.png");
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [chosen] (const juce::FileChooser& fc)
                              {
                                  const auto file = fc.getResult();
                                  if (file != juce::File())
                                      chosen (file);
                              });
    };

    presetsOf (editor).addActionListener (this);
}

PackList::~PackList()
{
    // Unregistered before anything is taken down, so that no list message can rebuild the tiles
    // during destruction.
    presetsOf (editor).removeActionListener (this);
    // The menu refers to a look-and-feel that belongs to this object, so it must let go before
    // that member is destroyed.
    packMenu.setLookAndFeel (nullptr);
    clearRows();
}

void PackList::clearRows()
{
    for (auto& row : rows)
        row->removeListener (this);
    rows.clear();
}

// Appends to rows without emptying it, so clearRows has to come first on a rebuild. The column's
// height follows the pack count: four packs make it 444 px high with the third tile at y = 222,
// and no packs make it 0.
void PackList::updatePacks()
{
    auto& manager = presetsOf (editor);
    packs = manager.allPacks;
    setBounds (getX(), getY(), tileWidth, tilePitch * (int) packs.size());

    for (size_t i = 0; i < packs.size(); ++i)
    {
        auto tile = std::make_unique<PackListComponent> (packs[i], checkIconTemplate.get());
        auto& label = *tile->nameLabel;
        label.setText (packs[i]->name, juce::dontSendNotification);
        orv::LookAndFeel::styleLabel (label);
        label.setBorderSize ({});
        const auto font = juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, ThemePalette::textSecondary);
        // The label lets clicks through to the tile beneath, while its children, such as the
        // rename editor, still receive theirs.
        label.setInterceptsMouseClicks (false, true);
        // The label creates a new text editor for each edit, so the styling is applied each time
        // one is shown. Capturing the label by reference works because the label itself owns this
        // callback.
        label.onEditorShow = [&label, font]
        {
            if (auto* textEditor = label.getCurrentTextEditor())
            {
                orv::LookAndFeel::styleTextEditor (*textEditor);
                textEditor->applyFontToAllText (font);
                textEditor->setJustification (juce::Justification::centred);
            }
        };

        tile->index = (int) i;
        tile->setBounds ((getWidth() - tileWidth) / 2, tilePitch * (int) i, tileWidth, tileHeight);
        addAndMakeVisible (*tile);
        tile->addListener (this);
        const auto& selected = manager.selectedPackNames;
        // New tiles start switched off, so the selection is restored by pack name, without
        // notifying, as this is no click by the user.
        tile->setToggleState (std::find (selected.begin(), selected.end(), packs[i]->name) != selected.end(),
                              juce::dontSendNotification);
        // setToggleState returns early when the state stays the same, as for an unselected new
        // tile; this call makes the update run for those as well.
        tile->buttonStateChanged();
        rows.push_back (std::move (tile));
    }
}

// Destroys every tile, including one being renamed, so pointers to tiles must not be kept across
// this message.
void PackList::actionListenerCallback (const juce::String& message)
{
    if (message != "PresetManager::updateFilteredList")
        return;
    clearRows();
    updatePacks();
}

void PackList::buttonClicked (juce::Button* button)
{
    auto* tile = dynamic_cast<PackListComponent*> (button);
    if (tile == nullptr)
        return;

    auto& manager = presetsOf (editor);
    const auto name = tile->nameLabel->getText();

    // Tested before the toggle state, so opening the menu leaves the selected packs as they are.
    if (tile->popupRequested)
    {
        menuRowIndex = tile->index;
        showAndHandlePopupMenu (tile);
        return;
    }

    // With A and B selected, a plain click that turns C on leaves only C, while a multi-select
    // click leaves A, B and C. A click that turns a tile off goes to deselectPack and removes only
    // that name.
    if (tile->getToggleState())
    {
        if (tile->multiSelectRequested)
        {
            // Keeps each name in the selection once, even if it is already listed.
            if (std::find (manager.selectedPackNames.begin(), manager.selectedPackNames.end(), name)
                == manager.selectedPackNames.end())
                manager.selectedPackNames.push_back (name);
        }
        else
        {
            manager.selectedPackNames = { name };
        }
        manager.updateFilteredList();
    }
    else
    {
        manager.deselectPack (name);
    }
}

void PackList::showAndHandlePopupMenu (PackListComponent* tile)
{
    // The menu acts on the pack it was opened for, even when the column was rebuilt.
    const auto pack = tile->pack;
    const auto rowIndex = tile->index;
    // The menu is asynchronous, so this list may be deleted while it is open; the safe pointer is
    // then null and the result is ignored.
    juce::Component::SafePointer<PackList> safeThis (this);
    const auto at = juce::Desktop::getMousePosition();
    packMenu.showMenuAsync (juce::PopupMenu::Options()
                                .withTargetComponent (tile)
                                .withTargetScreenArea ({ at.x, at.y, 0, 0 })
                                .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                            [safeThis, pack, rowIndex] (int result)
                            {
                                if (safeThis != nullptr)
                                    safeThis->handleMenuResult (result, pack, rowIndex);
                            });
}

void PackList::handleMenuResult (int result, std::shared_ptr<PresetPack> pack, int rowIndex)
{
    if (pack == nullptr)
        return;

    auto& processor = processorOf (editor);
    auto& manager = processor.getPresetManager();

    switch (result)
    {
        case 10:
            exportChooser.open (processor.getPackExporter(), pack->name);
            break;

        case 20:
        {
            // The tile of this pack, when the column still shows it.
            PackListComponent* tile = nullptr;
            // A rebuild may have replaced both tiles and pack objects. The same pack object
            // matches at any position; a different object matches only at the original row and
            // with the same folder. Without a match the rename is dropped.
            for (auto& row : rows)
                if (row->pack == pack || (row->index == rowIndex && row->pack->folder == pack->folder))
                    tile = row.get();
            if (tile == nullptr)
                return;
            auto& label = *tile->nameLabel;
            juce::Component::SafePointer<PackList> safeThis (this);
            // Assigned on each rename, replacing the previous handler, so the new text goes to the
            // pack this menu was opened for.
            label.onTextChange = [safeThis, pack, &label]
            {
                if (safeThis != nullptr)
                    safeThis->renamePack (pack, label.getText());
            };
            label.showEditor();
            // Looks up the editor on each call, because it exists only during the edit. Once a
            // rebuild has deleted the label, the lookup gives nullptr.
            renameFocusKeeper = std::make_unique<FieldFocusKeeper> (
                [safeLabel = juce::Component::SafePointer<juce::Label> (&label)]
                { return safeLabel != nullptr ? safeLabel->getCurrentTextEditor() : nullptr; });
            break;
        }

        case 30:
            if (choosePicture)
            {
                juce::Component::SafePointer<PackList> safeThis (this);
                choosePicture ([safeThis, pack] (const juce::File& picture)
                               {
                                   if (safeThis == nullptr)
                                       return;
                                   auto& presets = presetsOf (safeThis->editor);
                                   if (const auto r = presets.setPackImage (pack, picture); r.failed() && safeThis->showAlert)
                                       safeThis->showAlert ("Oops!", "The pack image could not be updated. " + r.getErrorMessage());
                               });
            }
            break;

        case 40:
            if (confirm)
            {
                // The answer may come after this list has gone, so the callback holds the manager
                // and a copy of showAlert instead of this object. The deletion then still runs,
                // provided the manager is alive.
                auto* presets = &manager;
                auto alert = showAlert;
                confirm ("Delete the pack \"" + pack->name + "\" and all its presets?",
                         [presets, pack, alert] (bool yes)
                         {
                             if (! yes)
                                 return;
                             if (const auto r = presets->deletePack (pack); r.failed() && alert)
                                 alert ("Oops!", "The pack \"" + pack->name + "\" could not be deleted. " + r.getErrorMessage());
                         });
            }
            break;

        default:
            break;
    }
}

// Called with the text left in the label. An unchanged name ends here; a refused one is answered
// by a rebuild and an alert, and an accepted one goes to the manager.
void PackList::renamePack (std::shared_ptr<PresetPack> pack, const juce::String& newName)
{
    if (pack == nullptr || newName == pack->name)
        return;

    auto alert = showAlert;
    // Copied before the rename, so the failure message does not depend on what the attempt did to
    // pack->name.
    const auto oldName = pack->name;
    if (! PresetNameRule::isAcceptable (newName))
    {
        // The rebuild that follows shows the old name again.
        presetsOf (editor).updateFilteredList();
        if (alert)
            alert ("Oops!", "\"" + newName + "\" cannot be used as a pack name. Try removing punctuation or symbols.");
        return;
    }

    if (const auto r = presetsOf (editor).renamePack (pack, newName); r.failed())
    {
        // The tile still shows the rejected text, so the list is refreshed from the manager's data
        // before the alert appears.
        presetsOf (editor).updateFilteredList();
        if (alert)
            alert ("Oops!", "The pack \"" + oldName + "\" could not be renamed. " + r.getErrorMessage());
    }
}
