#pragma once

#include "ui/browser/PackAlerts.h"
#include "ui/browser/PackExportChooser.h"
#include "ui/browser/PackListComponent.h"
#include "ui/browser/PresetListBoxComponent.h"
#include "ui/foundation/ORVPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class FieldFocusKeeper;
class PresetPack;
class RumblixAudioProcessorEditor;

/** The pack column of the browser: one 156 x 108 tile per pack of the library, 111 px
    apart. A plain click selects only that pack (or none when it was the only one), a
    command click adds or removes it, a right click opens the pack menu (export,
    rename, update image, delete). The column rebuilds itself on every
    "PresetManager::updateFilteredList". Typed pack names follow PresetNameRule;
    deleting asks first; failures are reported, never silent.
    Sizes in pixels; message thread only.
*/
class PackList : public juce::Component, public juce::ActionListener, public juce::Button::Listener
{
public:
    /** Chooses a picture file and calls back with it (nothing when cancelled). */
    using PictureChooser = std::function<void (std::function<void (const juce::File&)> chosen)>;

    explicit PackList (RumblixAudioProcessorEditor& editor);
    ~PackList() override;

    void updatePacks();
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button* button) override;
    void showAndHandlePopupMenu (PackListComponent* tile);
    /** Acts on a menu result for the pack the menu was opened for. */
    void handleMenuResult (int result, std::shared_ptr<PresetPack> pack, int rowIndex);

    /** Deletes every tile (updatePacks builds new ones). */
    void clearRows();

    /** Commits a typed pack name for a pack. */
    void renamePack (std::shared_ptr<PresetPack> pack, const juce::String& newName);

    RumblixAudioProcessorEditor& editor;
    std::vector<std::shared_ptr<PresetPack>> packs;
    std::vector<std::unique_ptr<PackListComponent>> rows;
    juce::PopupMenu packMenu;
    ORVPopupLNF packMenuLookAndFeel;
    int menuRowIndex = -1;

    PackAlerts::Shower showAlert = PackAlerts::showAlertWindow;
    PresetListBoxComponent::Confirmer confirm = PresetListBoxComponent::confirmWithAlertWindow;
    PictureChooser choosePicture;

private:
    std::unique_ptr<juce::FileChooser> chooser;
    PackExportChooser exportChooser;
    std::unique_ptr<juce::Drawable> checkIconTemplate;
    /** Keeps the keyboard focus in a tile's rename field until the next click: the
        window, getting it back from the closed menu, would hand it to the tile. */
    std::unique_ptr<FieldFocusKeeper> renameFocusKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackList)
};
