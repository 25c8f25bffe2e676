/*
 * Draws one reusable list row and runs its rename, delete and favourite actions through the preset
 * manager. updatePreset or updatePackHeader sets rowKind (1 for a preset, 0 for a header), and
 * layout, font, painting and clicks then branch on it. A right click opens the menu, whose result
 * goes to handleMenuResult, while a left click beside the star is handed to the parent. Manager
 * calls can rebuild the list, so the actions copy what they still need into locals before calling.
 */
#include "PresetListBoxComponent.h"

#include "PackPictureCache.h"

#include "BinaryData.h"
#include "library/Preset.h"
#include "library/PresetManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/PresetNameRule.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/FieldFocusKeeper.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
constexpr const char* favouriteHelp =
    "Sets this preset to be in your favorites list. You can filter presets by favorites in the preset browser.";

std::unique_ptr<juce::Drawable> icon (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

/** The centred square of an image (a null image gives a null square). */
juce::Image centredSquare (const juce::Image& image)
{
    if (image.isNull())
        return {};
    // The side is the full height: a 66 x 33 picture is cut from x = 33 - 16 = 17 to x = 50.
    const auto h = image.getHeight();
    return image.getClippedImage ({ image.getWidth() / 2 - h / 2, 0, h, h });
}
} // namespace

PresetListBoxComponent::PresetListBoxComponent (RumblixAudioProcessorEditor* ed) : editor (ed)
{
    titleLabel = std::make_unique<juce::Label> ("PresetTitle", "Hello");
    orv::LookAndFeel::styleLabel (*titleLabel);
    titleLabel->setBorderSize ({});
    // The label lets clicks through to the row, but its child, the text field open during a
    // rename, still receives them.
    titleLabel->setInterceptsMouseClicks (false, true);
    addAndMakeVisible (*titleLabel);

    favouriteButton = std::make_unique<orv::RoundedButton> (*editor, "");
    favouriteButton->style = 3;
    favouriteButton->mainColour = ThemePalette::accent;
    favouriteButton->backgroundColour = ThemePalette::textSecondary;
    favouriteButton->setClickingTogglesState (true);
    const auto filled = icon (BinaryData::preset_bar_favorite_icon_filled_svg, BinaryData::preset_bar_favorite_icon_filled_svgSize);
    const auto outline = icon (BinaryData::preset_bar_favorite_icon_unfilled_svg,
                               BinaryData::preset_bar_favorite_icon_unfilled_svgSize);
    favouriteButton->setIcons (filled.get(), 6, outline.get(), 6);
    favouriteButton->contentInsetX = 0.0f;
    favouriteButton->contentInsetY = 0.0f;
    favouriteButton->pill = true;
    favouriteButton->helpText = favouriteHelp;
    // The star's mouse events also reach this row: enter and exit repaint the hover background,
    // and a right click on the star opens the row menu.
    favouriteButton->addMouseListener (this, true);
    addAndMakeVisible (*favouriteButton);

    menuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    menuLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    rowMenu.setLookAndFeel (&menuLookAndFeel);
    rowMenu.addItem (1, "Rename Preset", true, false, icon (BinaryData::pencil_svg, BinaryData::pencil_svgSize));
    rowMenu.addItem (2, "Delete Preset", true, false, icon (BinaryData::trash_svg, BinaryData::trash_svgSize));

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PresetListBoxComponent::~PresetListBoxComponent()
{
    // menuLookAndFeel is declared after rowMenu and so destroyed before it; the menu must let go
    // of it first.
    rowMenu.setLookAndFeel (nullptr);
    favouriteButton->removeMouseListener (this);
}

void PresetListBoxComponent::confirmWithAlertWindow (const juce::String& question, std::function<void (bool)> answer)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle ("Are you sure?")
                       .withMessage (question)
                       .withButton ("OK")
                       .withButton ("Cancel");
    // Any result other than 1, the OK button, counts as a no.
    juce::AlertWindow::showAsync (options, [answer] (int result) { answer (result == 1); });
}

void PresetListBoxComponent::updatePreset (std::shared_ptr<Preset> newPreset, juce::Colour colour, bool current,
                                           PresetManager* manager)
{
    presetManager = manager;
    // Must be assigned before the star is toggled below, because the toggle can run
    // favouriteClicked, which compares the star with this preset.
    preset = std::move (newPreset);
    favouriteButton->onClick = [this] { favouriteClicked(); };
    rowKind = 1;
    favouriteButton->setVisible (true);

    const bool wasAnimated = favouriteButton->animated;
    favouriteButton->animated = false;
    // A changed state notifies synchronously and so calls favouriteClicked. It finds the star
    // equal to the preset's own state, or no preset at all, and returns without storing anything.
    favouriteButton->setToggleState (preset != nullptr && preset->isFavorited(), juce::sendNotificationSync);
    favouriteButton->animated = wasAnimated;

    isCurrent = current;
    titleLabel->setText (PresetManager::getPresetName (preset.get()), juce::dontSendNotification);
    titleLabel->setColour (juce::Label::textColourId, isCurrent ? ThemePalette::textPrimary : ThemePalette::textSecondary);
    // Runs when an edit is committed; the setText calls in this class pass dontSendNotification,
    // so filling in or restoring a name does not start a rename.
    titleLabel->onTextChange = [this] { renameTo (titleLabel->getText()); };
    packColour = colour;

    refreshTitleFont();
    resized();
    repaint();
}

void PresetListBoxComponent::updatePackHeader (const juce::String& packName, const PresetPack::Picture& picture)
{
    rowKind = 0;
    // With no preset held, the favourite, rename and delete actions all return at their null
    // checks while the row is a header.
    preset.reset();
    favouriteButton->setVisible (false);
    titleLabel->onTextChange = nullptr;
    titleLabel->setText (packName, juce::dontSendNotification);
    titleLabel->setColour (juce::Label::textColourId, ThemePalette::textPrimary);
    packPicture = picture;
    // Clearing the icon makes the next paint fetch one for the new picture; otherwise a reused row
    // would keep showing the previous pack's.
    packIcon = {};
    refreshTitleFont();
    resized();
    repaint();
}

void PresetListBoxComponent::refreshTitleFont()
{
    const auto font = orv::LookAndFeel::getFont (rowKind == 1 ? orv::LookAndFeel::body : orv::LookAndFeel::heading);
    titleLabel->setFont (font);
    // The text field exists only while editing, so its font is applied each time it opens. The
    // font is captured by value, which is why every row update has to set this callback again.
    titleLabel->onEditorShow = [this, font]
    {
        if (auto* textEditor = titleLabel->getCurrentTextEditor())
        {
            orv::LookAndFeel::styleTextEditor (*textEditor);
            textEditor->applyFontToAllText (font);
        }
    };
}

void PresetListBoxComponent::resized()
{
    const auto w = getWidth();
    const auto top = (getHeight() - 33) / 2;

    // Space is taken from the right: star, 8 px gap, then the left indent, each limited to what
    // remains so that no width goes negative. A 300 px preset row gives 276 - 26 - 8 - 4 = 238 px
    // of title at x = 12 and the star at x = 258. A header indents by 33 to clear the picture,
    // leaving 209 px at x = 41.
    auto content = juce::jmax (0, w - 24);
    const auto starWidth = juce::jmin (content, 26);
    content -= starWidth;
    // The star keeps its 26 px size even when its slot is narrower and is centred on the slot: at
    // a width of 40 the slot covers x = 8 to 24 and the star starts at 8 - 5 = 3.
    favouriteButton->setBounds (8 + content - (26 - starWidth) / 2, top + 4, 26, 26);
    content -= juce::jmin (content, 8);
    const auto left = juce::jmin (content, rowKind == 1 ? 4 : 33);
    content -= left;
    titleLabel->setBounds (8 + left, top + 8, content, 17);
}

juce::Colour PresetListBoxComponent::blobHighlight (juce::Colour blob)
{
    const auto r = blob.getRed(), g = blob.getGreen(), b = blob.getBlue();
    const auto mx = std::max ({ r, g, b }), mn = std::min ({ r, g, b });
    // This is the HSB saturation, with black handled apart to avoid dividing by zero. For (200,
    // 100, 100) it is 0.5 and gets capped to 0.3; for (200, 180, 180) it is 0.1 and stays. Hue is
    // kept and brightness is fixed at 0.22.
    const auto s = mx == 0 ? 0.0f : (float) (mx - mn) / (float) mx;
    return juce::Colour (blob.getHue(), juce::jmin (s, 0.3f), 0.22f, 1.0f);
}

void PresetListBoxComponent::paint (juce::Graphics& g)
{
    const auto y0 = (float) (getHeight() - 33) * 0.5f;
    if (rowKind == 0)
    {
        juce::Path square;
        square.addRoundedRectangle (0.0f, y0, 33.0f, 33.0f, 4.0f);
        g.saveState();
        g.reduceClipRegion (square);
        // Fetched on paint and kept until the next header update. While the result is null, each
        // later paint asks the cache again.
        if (packIcon.isNull())
            packIcon = centredSquare (PackPictureCache::get (packPicture, 33.0f, 33.0f, this));
        if (packIcon.isValid())
            g.drawImage (packIcon, { 0.0f, y0, 33.0f, 33.0f }, juce::RectanglePlacement::stretchToFit);
        g.restoreState();
        return;
    }

    const juce::Rectangle<float> shape (0.0f, y0, (float) getWidth() - 8.0f, 33.0f);
    // The row's own test excludes its children, so the star is asked separately; without that the
    // background would vanish when the pointer moves onto the star.
    const bool hovered = isMouseOver (false) || favouriteButton->isMouseOver (true);
    if (isCurrent || hovered)
    {
        g.setColour (useBlobColours ? blobHighlight (blobBackground) : ThemePalette::innerPanelBackground);
        g.fillRoundedRectangle (shape, 4.0f);
    }
    if (isCurrent)
    {
        juce::Path rounded;
        rounded.addRoundedRectangle (shape, 4.0f);
        g.saveState();
        // Clipping to the background's shape makes the square-cornered bar follow the rounded left
        // corners.
        g.reduceClipRegion (rounded);
        g.setColour (packColour);
        g.fillRect (0.0f, y0, 4.0f, 33.0f);
        g.restoreState();
    }
}

void PresetListBoxComponent::mouseDown (const juce::MouseEvent& e)
{
    if (rowKind == 0)
        return;

    if (e.mods.isPopupMenu())
    {
        // The menu is asynchronous and the row may be deleted while it is open, so the callback
        // checks this pointer first.
        juce::Component::SafePointer<PresetListBoxComponent> safeThis (this);
        const auto at = e.getScreenPosition();
        rowMenu.showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (this)
                                   .withTargetScreenArea ({ at.x, at.y, 0, 0 })
                                   .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                               [safeThis] (int result)
                               {
                                   if (safeThis != nullptr)
                                       safeThis->handleMenuResult (result);
                               });
        return;
    }

    // A press on the star arrives here through the mouse listener; passing it on would also select
    // the row.
    if (e.eventComponent == favouriteButton.get() || favouriteButton->isParentOf (e.eventComponent))
        return;
    // The row covers its parent and would otherwise swallow the click, so the list would never
    // select it.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

void PresetListBoxComponent::handleMenuResult (int result)
{
    // A dismissed menu gives 0, which matches neither branch and does nothing.
    if (result == 1)
    {
        // After the menu has gone, so that closing it does not hand the focus back.
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PresetListBoxComponent> (this)]
        {
            if (safeThis != nullptr)
                safeThis->startRenaming();
        });
    }
    else if (result == 2)
        deletePreset();
}

void PresetListBoxComponent::startRenaming()
{
    // This runs later from the message queue, by which time the row may have become a header or
    // been hidden.
    if (rowKind != 1 || ! isShowing())
        return;
    // The keeper of an earlier edit is dropped before a new field opens; the new one is made only
    // once the field exists and has the focus.
    titleFocusKeeper.reset();
    titleLabel->showEditor();
    if (auto* field = titleLabel->getCurrentTextEditor())
    {
        field->grabKeyboardFocus();
        titleFocusKeeper = std::make_unique<FieldFocusKeeper> ([this] { return titleLabel->getCurrentTextEditor(); });
    }
}

void PresetListBoxComponent::favouriteClicked()
{
    if (preset == nullptr || presetManager == nullptr)
        return;
    const bool on = favouriteButton->getToggleState();
    // Ends the calls caused by updatePreset setting the star, leaving only real changes to be
    // stored.
    if (on == preset->isFavorited())
        return;
    // The refilter that follows rebuilds the rows; keep what is needed.
    auto target = preset;
    auto* manager = presetManager;
    auto alert = showAlert;
    if (const auto result = manager->setPresetFavorited (target.get(), on); result.failed() && alert)
        alert ("Oops!", "The favourite could not be stored: " + result.getErrorMessage());
}

void PresetListBoxComponent::renameTo (const juce::String& newName)
{
    if (preset == nullptr || presetManager == nullptr)
        return;

    const auto oldName = PresetManager::getPresetName (preset.get());
    // A refused name puts the old one back without an alert: "Bass/1" fails on the slash, an empty
    // field on being empty.
    if (! PresetNameRule::isAcceptable (newName))
    {
        titleLabel->setText (oldName, juce::dontSendNotification);
        return;
    }
    if (newName == oldName)
        return;

    // A preset held in memory only has no file to rename.
    if (preset->presetFile == juce::File() || ! preset->presetFile.existsAsFile())
    {
        titleLabel->setText (oldName, juce::dontSendNotification);
        return;
    }

    auto target = preset;
    auto* manager = presetManager;
    auto alert = showAlert;
    // Renaming can rebuild the rows and delete this one, so from here on only locals and this
    // checked pointer are used.
    juce::Component::SafePointer<PresetListBoxComponent> safeThis (this);
    const auto result = manager->renamePreset (*target, newName);
    if (result.failed())
    {
        // The row may have been reused for another preset during the call; its title is restored
        // only if it still shows the one that failed.
        if (safeThis != nullptr && safeThis->preset == target)
            safeThis->titleLabel->setText (target->getName(), juce::dontSendNotification);
        if (alert)
            alert ("Oops!", "The preset \"" + oldName + "\" could not be renamed to \"" + newName + "\". "
                                + result.getErrorMessage());
    }
}

void PresetListBoxComponent::deletePreset()
{
    if (preset == nullptr || presetManager == nullptr || ! confirm)
        return;

    auto target = preset;
    auto* manager = presetManager;
    auto alert = showAlert;
    // The answer comes later, so the callback captures no row pointer. The shared pointer keeps
    // the preset alive until then, while the manager is a plain pointer and must outlive the
    // question.
    confirm ("Delete the preset \"" + target->getName() + "\"?",
             [target, manager, alert] (bool yes)
             {
                 if (! yes)
                     return;
                 if (const auto result = manager->deletePreset (*target); result.failed() && alert)
                     alert ("Oops!", "The preset \"" + target->getName() + "\" could not be deleted. "
                                         + result.getErrorMessage());
             });
}
