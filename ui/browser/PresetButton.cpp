/*
 * Draws and runs a preset bar: the pack's picture, the preset and pack names, and child buttons
 * for the favourite star, the options menu and stepping to the previous or next preset. The preset
 * manager holds the state; clicks go to it, its messages lead back to refresh(), and refresh()
 * copies the names, star and picture that paintButton() draws. The picture is fetched lazily while
 * painting and kept until refresh() sees a different one. Two styles share this code, differing in
 * colours, icon sizes and spacing. The hover fade is a separate path: mouse events start a timer
 * that moves hoverAmount between 0 and 1.
 */
#include "PresetButton.h"

#include "BinaryData.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/Preset.h"
#include "library/PresetManager.h"
#include "library/PresetPack.h"
#include "ui/browser/PackPictureCache.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

namespace orv
{
namespace
{
constexpr const char* favouriteHelp =
    "Sets this preset to be in your favorites list. You can filter presets by favorites in the preset browser.";
constexpr int hoverIntervalMs = 20;

std::unique_ptr<juce::Drawable> svg (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

// The cast result is dereferenced unchecked, so the editor must belong to a RumblixAudioProcessor.
PresetManager& presetsOf (RumblixAudioProcessorEditor& editor)
{
    return dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor())->getPresetManager();
}

/** Takes `size` pixels (or what is left) from the left or right of a span. */
struct Span
{
    int left, right;
    // Returns the left edge of the piece taken. With a span of 50 to 394, takeLeft (26) returns 50
    // and leaves 76 to 394; with only 10 pixels left it takes 10, and an empty span yields width
    // 0.
    int takeLeft (int size)
    {
        const auto taken = juce::jmin (size, right - left);
        left += taken;
        return left - taken;
    }
    // Also returns the left edge of the piece, which here is the new right end: 50 to 394 with
    // takeRight (26) returns 368.
    int takeRight (int size)
    {
        const auto taken = juce::jmin (size, right - left);
        right -= taken;
        return right;
    }
};
} // namespace

PresetButton::PresetButton (RumblixAudioProcessorEditor& owner, int newStyle)
    : juce::Button ("Show Presets"), editor (owner), style (newStyle), tintColour (ThemePalette::accent)
{
    for (auto* slot : { &favouriteButton, &optionsButton, &previousButton, &nextButton })
    {
        *slot = std::make_unique<RoundedButton> (editor, juce::String());
        (*slot)->style = 2;
        (*slot)->pill = true;
        (*slot)->contentInsetX = 0.0f;
        (*slot)->contentInsetY = 0.0f;
        (*slot)->mainColour = ThemePalette::accent;
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Overrides the shared style 2 set in the loop above, so this must come after it.
    favouriteButton->style = 3;
    const auto filled = svg (BinaryData::preset_bar_favorite_icon_filled_svg, BinaryData::preset_bar_favorite_icon_filled_svgSize);
    const auto outline = svg (BinaryData::preset_bar_favorite_icon_unfilled_svg,
                              BinaryData::preset_bar_favorite_icon_unfilled_svgSize);
    favouriteButton->setIcons (filled.get(), 6, outline.get(), 6);
    favouriteButton->helpText = favouriteHelp;
    // JUCE flips the toggle state before it calls onClick, so favouriteClicked() reads the state
    // the user has just asked for.
    favouriteButton->setClickingTogglesState (true);
    favouriteButton->onClick = [this] { favouriteClicked(); };
    addAndMakeVisible (*favouriteButton);

    const auto options = svg (BinaryData::preset_bar_options_icon_svg, BinaryData::preset_bar_options_icon_svgSize);
    optionsButton->setIcon (options.get(), 6);
    optionsButton->onClick = [this] { showAndHandlePopupMenu(); };
    addAndMakeVisible (*optionsButton);

    optionsMenu.setLookAndFeel (&optionsMenuLookAndFeel);
    using namespace BinaryData;
    // The item numbers are the results that handleMenuResult() switches on; change both together.
    optionsMenu.addItem (1, "Save Preset", true, false,
                         svg (preset_bar_popup_menu_save_icon_svg, preset_bar_popup_menu_save_icon_svgSize));
    optionsMenu.addItem (2, "New Preset", true, false,
                         svg (preset_bar_popup_menu_new_icon_svg, preset_bar_popup_menu_new_icon_svgSize));
    optionsMenu.addSeparator();
    optionsMenu.addItem (3, "Open Pack Folder", true, false,
                         svg (preset_bar_popup_menu_pack_folder_icon_svg, preset_bar_popup_menu_pack_folder_icon_svgSize));
    optionsMenu.addItem (4, "Re-Scan Pack Folder", true, false,
                         svg (preset_bar_popup_menu_rescan_icon_svg, preset_bar_popup_menu_rescan_icon_svgSize));
    optionsMenu.addItem (5, "Get New Rumbla Pack", true, false,
                         svg (preset_bar_popup_menu_download_icon_svg, preset_bar_popup_menu_download_icon_svgSize));

    previousButton->onClick = [this] { presetsOf (editor).stepPreset (false); };
    nextButton->onClick = [this] { presetsOf (editor).stepPreset (true); };
    addAndMakeVisible (*previousButton);
    addAndMakeVisible (*nextButton);

    // Ends in resized(), which dereferences all the child buttons, so they must exist by now.
    updateStyle();

    auto& manager = presetsOf (editor);
    manager.addListener (this, false);
    manager.addListener (this, true);
    // Fills in the preset that is already current, without waiting for a message.
    refresh();
}

PresetButton::~PresetButton()
{
    // Reaches the manager through the editor, so the editor and its processor must outlive this
    // button.
    presetsOf (editor).removeListener (this);
    // JUCE expects a LookAndFeel to have no users left when it is destroyed, so the menu lets go
    // of it first.
    optionsMenu.setLookAndFeel (nullptr);
}

// Applies the colours, icons and layout of the current style. In the macro style the main colour
// of the options and arrow buttons is left alone, because setTintColour() supplies it; the star
// keeps its accent colour in both styles.
void PresetButton::updateStyle()
{
    const bool macro = style == macroPage;
    const auto second = juce::Colour (0x66ffffff);
    favouriteButton->backgroundColour = macro ? second : ThemePalette::textSecondary;
    for (auto* b : { optionsButton.get(), nextButton.get(), previousButton.get() })
    {
        if (! macro)
            b->mainColour = ThemePalette::accent;
        b->backgroundColour = macro ? second : ThemePalette::outline;
    }

    using namespace BinaryData;
    const auto left = macro ? svg (preset_bar_left_icon_large_svg, preset_bar_left_icon_large_svgSize)
                            : svg (preset_bar_left_icon_svg, preset_bar_left_icon_svgSize);
    const auto right = macro ? svg (preset_bar_right_icon_large_svg, preset_bar_right_icon_large_svgSize)
                             : svg (preset_bar_right_icon_svg, preset_bar_right_icon_svgSize);
    previousButton->setIcon (left.get(), 6);
    nextButton->setIcon (right.get(), 6);

    for (auto* b : { favouriteButton.get(), optionsButton.get(), nextButton.get(), previousButton.get() })
        b->repaint();
    // Called directly because a change of style alters the spacing and arrow sizes while the
    // bounds may stay the same, in which case JUCE would not call it.
    resized();
}

void PresetButton::setTintColour (juce::Colour colour)
{
    // Stored in either style, but only the macro style draws with it, hence the early return.
    tintColour = colour;
    if (style != macroPage)
        return;
    for (auto* b : { optionsButton.get(), nextButton.get(), previousButton.get() })
    {
        b->mainColour = colour;
        b->repaint();
    }
    repaint();
}

// Reads everything afresh from the manager. Without a current preset it returns early and the
// names, star and picture stay as they were, while currentPreset is already null, which
// favouriteClicked() and the menu check for.
void PresetButton::refresh()
{
    auto& manager = presetsOf (editor);
    currentPreset = manager.getCurrentPreset();
    if (currentPreset == nullptr)
        return;

    presetName = currentPreset->getName();
    if (manager.currentPack == nullptr)
        packName = {};
    else
        packName = manager.currentPack->name.isEmpty() ? juce::String ("No Pack Set") : manager.currentPack->name;

    // Animation is off during the change, so the star jumps to the new preset's state; the
    // previous setting is put back afterwards.
    const bool wasAnimated = favouriteButton->animated;
    favouriteButton->animated = false;
    // The synchronous notification also runs onClick, and so favouriteClicked(). That call stores
    // nothing, because currentPreset was assigned above and already agrees with the new toggle
    // state.
    favouriteButton->setToggleState (currentPreset->isFavorited(), juce::sendNotificationSync);
    favouriteButton->animated = wasAnimated;

    // The picture itself is decoded when the button is next painted.
    if (manager.currentPack == nullptr)
    {
        thumbnailPicture.reset();
        packThumbnail = {};
    }
    else if (const auto& picture = manager.currentPack->squarePicture; ! (thumbnailPicture == picture))
    {
        // Only a different picture drops the decoded image; for an equal one it is kept, so
        // stepping through one pack does not fetch it again.
        thumbnailPicture = picture;
        packThumbnail = {};
    }
    repaint();
}

void PresetButton::favouriteClicked()
{
    const bool on = favouriteButton->getToggleState();
    if (currentPreset == nullptr)
    {
        // Nothing to mark: the star goes back.
        if (on)
            favouriteButton->setToggleState (false, juce::dontSendNotification);
        return;
    }
    // True when the change came from refresh() rather than from a click, so there is nothing to
    // store.
    if (on == currentPreset->isFavorited())
        return;
    // The star has gone back by now; the user also learns why.
    if (const auto result = presetsOf (editor).setPresetFavorited (currentPreset.get(), on); result.failed() && showAlert)
        showAlert ("Oops!", "The favourite could not be stored: " + result.getErrorMessage());
}

void PresetButton::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::presetApplied:
        case MessageId::defaultPresetLoaded:
        case MessageId::presetListChanged:
        case MessageId::presetLoadJobDone:
        case MessageId::stateRestored:
        case MessageId::presetFileLoaded:
            refresh();
            break;
        default:
            break;
    }
}

void PresetButton::showAndHandlePopupMenu()
{
    // The menu answers later, and this button may have been deleted by then; the safe pointer
    // turns null in that case.
    juce::Component::SafePointer<PresetButton> safeThis (this);
    optionsMenu.showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (optionsButton.get())
                                   .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                               [safeThis] (int result)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->handleMenuResult (result);
                               });
}

// Carries out the chosen menu item. JUCE reports 0 when the menu is dismissed, which falls to the
// default case and does nothing.
void PresetButton::handleMenuResult (int result)
{
    auto& manager = presetsOf (editor);
    switch (result)
    {
        case 1:
            if (onSavePresetRequested)
                onSavePresetRequested();
            break;
        case 2:
            manager.loadDefaultPreset();
            break;
        case 3:
        {
            // A preset without a file has no folder to show.
            if (currentPreset == nullptr || currentPreset->presetFile == juce::File())
                break;
            // If the preset's folder is gone, the one above it is tried: for Packs/A/x with A
            // deleted, Packs is revealed. If that is missing too, nothing opens.
            auto folder = currentPreset->presetFile.getParentDirectory();
            if (! folder.isDirectory())
                folder = folder.getParentDirectory();
            if (folder.isDirectory() && revealFolder)
                revealFolder (folder);
            break;
        }
        case 4:
            manager.scanPresetFolder();
            manager.updateFilteredList();
            break;
        case 5:
            if (openAddress)
                openAddress (juce::URL (packsAddress));
            break;
        default:
            break;
    }
}

// Cuts the width into slots from both ends and gives the text what remains. In the normal style at
// 400 x 38 the picture takes 0 to 38, the star starts at 50, next at 368, previous at 342 and
// options at 316, which leaves the text 80 to 308. The order of the takes is the order on screen,
// from the outside in.
void PresetButton::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const bool macro = style == macroPage;

    const auto s = juce::jmin (w, h);
    thumbnailArea = { 0, 0, s, h };
    Span span { s, w };
    span.takeLeft (12);
    span.takeRight (macro ? 20 : 6);

    auto centred = [h] (RoundedButton& b, int slotX, int slotWidth, int size)
    {
        // Buttons keep their full size even if the slot was cut short: a 26 px button in a 10 px
        // slot starts 8 px before it, so it overhangs evenly.
        const auto x = slotX - (int) std::floor ((size - slotWidth) / 2.0);
        b.setBounds (x, (h - size) / 2, size, size);
    };

    {
        const auto x = span.takeLeft (26);
        centred (*favouriteButton, x, span.left - x, 26);
    }
    const auto a = macro ? 42 : 26;
    {
        const auto before = span.right;
        // May get less than asked for, so the real slot width is worked out from the right end
        // before and after.
        const auto x = span.takeRight (a);
        centred (*nextButton, x, before - x, a);
    }
    {
        const auto before = span.right;
        const auto x = span.takeRight (a);
        centred (*previousButton, x, before - x, a);
    }
    if (macro)
        span.takeRight (11);
    {
        const auto before = span.right;
        const auto x = span.takeRight (26);
        centred (*optionsButton, x, before - x, 26);
    }
    span.takeLeft (macro ? 10 : 4);
    span.takeRight (macro ? 12 : 8);

    const auto textWidth = span.right - span.left;
    hoverTextArea = { span.left, 0, textWidth, h };
    // Starting the text 2 px lower moves its centre down by 1 px, from 19 to 20 at a height of 38.
    // The hover area keeps the full height.
    const auto top = juce::jmin (h, 2);
    textArea = { span.left, top, textWidth, h - top };
}

void PresetButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool macro = style == macroPage;
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (macro ? juce::Colour (0x33ffffff) : ThemePalette::buttonDark);
    g.fillRoundedRectangle (bounds, 8.0f);

    const auto s = (float) juce::jmin (getWidth(), getHeight());
    const juce::Rectangle<float> thumb (0.0f, 0.0f, s, (float) getHeight());
    {
        juce::Path clip;
        // Rounds only the left corners, matching the bar's outline; the right edge of the picture
        // stays straight.
        clip.addRoundedRectangle (thumb.getX(), thumb.getY(), thumb.getWidth(), thumb.getHeight(), 8.0f, 8.0f, true, false,
                                  true, false);
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (clip);
        if (packThumbnail.isNull() && thumbnailPicture.has_value() && ! thumb.isEmpty())
        {
            // Null while it waits for its turn to be decoded: this button is painted again then.
            const auto image = PackPictureCache::get (*thumbnailPicture, thumb.getWidth(), thumb.getHeight(), this);
            const auto h = image.getHeight();
            if (image.isValid())
                packThumbnail = image.getClippedImage ({ image.getWidth() / 2 - h / 2, 0, h, h });
        }
        if (packThumbnail.isValid())
        {
            // The larger ratio makes the picture cover the whole area without distortion; what
            // sticks out is cut off by the clip.
            const auto scale = juce::jmax (thumb.getWidth() / (float) packThumbnail.getWidth(),
                                           thumb.getHeight() / (float) packThumbnail.getHeight());
            g.drawImage (packThumbnail,
                         juce::Rectangle<float> ((float) packThumbnail.getWidth() * scale, (float) packThumbnail.getHeight() * scale)
                             .withCentre (thumb.getCentre()));
        }
    }

    const auto tintHover = tintColour.interpolatedWith (tintColour.brighter (0.3f), hoverAmount);
    g.setFont (LookAndFeel::getFont (macro ? LookAndFeel::display : LookAndFeel::heading));
    g.setColour (macro ? tintHover : ThemePalette::textSecondary.interpolatedWith (ThemePalette::accent, hoverAmount));
    g.drawText (presetName, textArea, juce::Justification::centredLeft, true);

    g.setFont (macro ? LookAndFeel::getFont (LookAndFeel::heading) : juce::Font (LookAndFeel::getBookTypeface()).withHeight (15.0f));
    g.setColour (macro ? tintHover : ThemePalette::outline.interpolatedWith (ThemePalette::textSecondary, hoverAmount));
    g.drawText (packName, textArea, juce::Justification::centredRight, true);

    if (macro)
    {
        // The half-pixel inset keeps the 1 px line wholly inside the bounds.
        g.setColour (juce::Colour (0x33ffffff));
        g.drawRoundedRectangle (0.5f, 0.5f, bounds.getWidth() - 1.0f, bounds.getHeight() - 1.0f, 8.0f, 1.0f);
    }
}

// Each fade starts from its own end, 0 when rising and 1 when falling, whatever value an
// unfinished fade had reached.
void PresetButton::startHover (bool rising)
{
    hoverAmount = rising ? 0.0f : 1.0f;
    hoverRising = rising;
    restartAnimation (hoverIntervalMs);
}

// Hover begins only over the picture or the text, not in the gaps around the child buttons. Once
// begun it lasts until mouseExit(), and the hovering flag keeps further moves from restarting the
// fade.
void PresetButton::mouseMove (const juce::MouseEvent& e)
{
    juce::Button::mouseMove (e);
    if (e.eventComponent != this || hovering)
        return;
    const auto p = e.getPosition();
    if (thumbnailArea.contains (p) || hoverTextArea.contains (p))
    {
        hovering = true;
        startHover (true);
        setState (juce::Button::buttonOver);
    }
}

void PresetButton::mouseEnter (const juce::MouseEvent& e)
{
    // Entering directly over the picture or text starts the hover at once, without waiting for a
    // move.
    mouseMove (e);
}

void PresetButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    startHover (false);
    setState (juce::Button::buttonNormal);
    hovering = false;
}

void PresetButton::animationUpdate (double elapsedSeconds)
{
    // The step follows the elapsed time, so late timer ticks do not lengthen the fade: if
    // hoverDuration were 0.2, a 0.02 s tick would move it by 0.1.
    const auto step = (float) elapsedSeconds / hoverDuration;
    const auto target = hoverRising ? 1.0f : 0.0f;
    if (hoverAmount == target)
    {
        stopTimer();
        repaint();
        return;
    }
    // Clamping lands exactly on 0 or 1, which is what makes the equality tests with the target
    // reliable and lets the timer stop.
    hoverAmount = hoverRising ? juce::jmin (1.0f, hoverAmount + step) : juce::jmax (0.0f, hoverAmount - step);
    if (hoverAmount == target)
        stopTimer();
    repaint();
}
} // namespace orv
