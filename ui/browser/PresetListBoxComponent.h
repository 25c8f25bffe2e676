#pragma once

#include "library/PresetPack.h"
#include "ui/browser/PackAlerts.h"
#include "ui/foundation/ORVPopupLNF.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class FieldFocusKeeper;
class Preset;
class PresetManager;
class RumblixAudioProcessorEditor;

/** One row of the preset list: either a pack header (the pack's square picture in a
    33 px rounded square and its name in SemiBold 21) or a preset row (its name in
    Book 15, a favourite star at the right, a filled rounded background when current or
    hovered and a 4 px bar in the pack's colour when current). A right click on a preset
    row offers "Rename Preset" (in-place editing) and "Delete Preset" (after a
    confirmation). Typed names follow PresetNameRule; a rename the library refuses
    restores the name and says why. Sizes in pixels; message thread only.
*/
class PresetListBoxComponent : public juce::Component
{
public:
    /** Asks a yes/no question and calls back with the answer (asynchronously). */
    using Confirmer = std::function<void (const juce::String& question, std::function<void (bool)> answer)>;

    explicit PresetListBoxComponent (RumblixAudioProcessorEditor* editor);
    ~PresetListBoxComponent() override;

    void updatePreset (std::shared_ptr<Preset> preset, juce::Colour packColour, bool isCurrent,
                       PresetManager* presetManager);
    /** A pack header row; its icon is taken from the picture when first painted. */
    void updatePackHeader (const juce::String& packName, const PresetPack::Picture& packPicture);
    void refreshTitleFont();

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The menu's actions, as the menu result handler runs them. */
    void handleMenuResult (int result);
    /** Commits a typed name (the title's text change). */
    void renameTo (const juce::String& newName);
    /** Deletes the row's preset once confirmed. */
    void deletePreset();

    /** The highlight colour of the macro-page look for a blob background colour. */
    static juce::Colour blobHighlight (juce::Colour blobBackground);

    bool useBlobColours = false;
    juce::Colour blobBackground;
    RumblixAudioProcessorEditor* editor;
    std::unique_ptr<juce::Label> titleLabel;
    bool isCurrent = false;
    juce::Colour packColour;
    PresetPack::Picture packPicture;
    /** The centred square of the pack's square picture, at the size it is drawn. */
    juce::Image packIcon;
    std::unique_ptr<orv::RoundedButton> favouriteButton;
    std::shared_ptr<Preset> preset;
    PresetManager* presetManager = nullptr;
    int rowKind = 0;
    juce::PopupMenu rowMenu;
    ORVPopupLNF menuLookAndFeel;

    /** An OK/Cancel alert window; the answer is true for OK. */
    static void confirmWithAlertWindow (const juce::String& question, std::function<void (bool)> answer);

    PackAlerts::Shower showAlert = PackAlerts::showAlertWindow;
    Confirmer confirm = confirmWithAlertWindow;

private:
    void favouriteClicked();
    void startRenaming();

    /** Keeps the keyboard focus in the title's field while it is open and nothing was
        clicked since it opened (a star, getting it back, would toggle on Return). */
    std::unique_ptr<FieldFocusKeeper> titleFocusKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListBoxComponent)
};
