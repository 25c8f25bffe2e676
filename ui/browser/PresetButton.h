#pragma once

#include "engine/processor/MessageListener.h"
#include "library/PresetPack.h"
#include "ui/browser/PackAlerts.h"
#include "ui/browser/PresetOptionsPopupMenuLNF.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class Preset;
class RumblixAudioProcessorEditor;

namespace orv
{
/** The strip that shows the playing preset: the pack's square thumbnail, a favourite
    star, the preset's name at the left and its pack's name at the right of one line,
    an options button (save, new, open pack folder, rescan, get packs) and previous /
    next buttons that step through the browser's filtered list. Style 0 is the top-bar
    look, 1 the macro-page look (translucent, larger, tinted). A click on the strip
    outside the small buttons runs onClick (the owner's). It follows the preset manager
    through its message broadcaster; the names fade toward their hover colours in
    0.16 s while the pointer is over the thumbnail or the text.
    Sizes in pixels; message thread only.
*/
class PresetButton : public juce::Button, public orv::MessageListener, public guihelpers::AnimationTimer
{
public:
    enum Style
    {
        topBar = 0,
        macroPage = 1
    };

    static constexpr const char* packsAddress = "https://packs.rumblix.invalid/rumbla";

    PresetButton (RumblixAudioProcessorEditor& editor, int style);
    ~PresetButton() override;

    /** Applies the colours and arrows of the current style to the four small buttons. */
    void updateStyle();
    /** Re-reads the current preset, names, favourite state and thumbnail. */
    void refresh();
    void setTintColour (juce::Colour colour);
    void showAndHandlePopupMenu();
    /** Acts on an options menu result (the menu's item id). */
    void handleMenuResult (int result);

    void handleMessage (const orv::Message& message) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void animationUpdate (double elapsedSeconds) override;

    RumblixAudioProcessorEditor& editor;
    int style = topBar;
    /** Called for the save-as request of the options menu. */
    std::function<void()> onSavePresetRequested;
    juce::String presetName { "Preset Name Here" };
    juce::String packName { "Pack Name Here" };
    /** The centred square of the current pack's square picture at the size it is
        drawn, taken on the first paint after the pack or its picture changed. */
    juce::Image packThumbnail;
    std::shared_ptr<Preset> currentPreset;
    /** Colour of texts and small buttons in the macro-page look. */
    juce::Colour tintColour;
    float hoverAmount = 0.0f;
    bool hoverRising = false;
    float hoverDuration = 0.16f;
    bool hovering = false;
    juce::Rectangle<int> thumbnailArea, textArea, hoverTextArea;
    std::unique_ptr<RoundedButton> favouriteButton;
    std::unique_ptr<RoundedButton> optionsButton;
    std::unique_ptr<RoundedButton> nextButton;
    std::unique_ptr<RoundedButton> previousButton;
    PresetOptionsPopupMenuLNF optionsMenuLookAndFeel;
    juce::PopupMenu optionsMenu;

    /** Seams for the desktop (tests replace them). */
    std::function<void (const juce::File&)> revealFolder = [] (const juce::File& f) { f.revealToUser(); };
    std::function<void (const juce::URL&)> openAddress = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    /** Shows why a favourite could not be stored, as the other failed saves do. */
    PackAlerts::Shower showAlert = PackAlerts::showAlertWindow;

private:
    void favouriteClicked();
    void startHover (bool rising);
    std::optional<PresetPack::Picture> thumbnailPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetButton)
};
} // namespace orv
