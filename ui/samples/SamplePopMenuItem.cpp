/*
 * Runs one row of the sample menu, from lazy set-up to drawing and storing. The constructor keeps
 * only the name and descriptor; paint builds the buttons through makeButtons, polls the highlight,
 * and swaps the speaker icon when iconNeedsUpdate is set. The star writes its flag to the database
 * through storeFavourite and has the sample manager reload its list when a stored row changed.
 * Presses on the row and on its buttons end in mouseDown, which reports those outside the
 * selectable area through onButtonAreaPress.
 */
#include "SamplePopMenuItem.h"

#include "MinimalComboBoxLAFWithCustomSelectionArea.h"
#include "engine/processor/SettingsManager.h"
#include "library/PersistentStore.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

#include <BinaryData.h>

namespace
{
/** The row icons, parsed once and kept until JUCE shuts down; rows copy them. */
class MenuIcons : public juce::DeletedAtShutdown
{
public:
    static MenuIcons& get()
    {
        // The first caller creates the set. The test takes no lock, so get belongs on the message
        // thread.
        if (instance == nullptr)
            instance = new MenuIcons();
        return *instance;
    }

    // JUCE deletes the object at shutdown. Clearing the pointer keeps get from handing out a dead
    // object.
    ~MenuIcons() override { instance = nullptr; }

    std::unique_ptr<juce::Drawable> speaker { parse (BinaryData::speaker_svg, BinaryData::speaker_svgSize) };
    std::unique_ptr<juce::Drawable> starFilled { parse (BinaryData::preset_bar_favorite_icon_filled_svg,
                                                        BinaryData::preset_bar_favorite_icon_filled_svgSize) };
    std::unique_ptr<juce::Drawable> starUnfilled { parse (BinaryData::preset_bar_favorite_icon_unfilled_svg,
                                                          BinaryData::preset_bar_favorite_icon_unfilled_svgSize) };

private:
    static std::unique_ptr<juce::Drawable> parse (const char* data, int size)
    {
        // JUCE returns null for data it cannot read as an image, so an icon here may be null.
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

    static inline MenuIcons* instance = nullptr;
};

constexpr float fontHeight = 15.0f;
constexpr int rowHeight = 30;

juce::Font rowFont()
{
    return juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (fontHeight);
}
} // namespace

// Passing true makes JUCE trigger the menu item when the row is clicked, so the row has no trigger
// call of its own.
SamplePopMenuItem::SamplePopMenuItem (RumblixAudioProcessorEditor& ed, const juce::String& name,
                                      const orv::SampleDescriptor& descriptor)
    : juce::PopupMenu::CustomComponent (true), editor (ed), sampleName (name), sample (descriptor)
{
}

void SamplePopMenuItem::makeButtons()
{
    // paint calls this each time, so an existing star serves as the sign that the work is done.
    if (favouriteButton != nullptr)
        return;

    auto& icons = MenuIcons::get();
    previewButton = std::make_unique<IconButtonWithHover> (editor, sampleName);
    // Two copies of the same speaker: paint gives previewIconCurrent the highlight colour, while
    // previewIcon keeps the secondary text colour. Colouring copies leaves the shared icon
    // unchanged for the other rows.
    previewIcon = orv::Drawable::copyOf (icons.speaker.get());
    previewIconCurrent = orv::Drawable::copyOf (icons.speaker.get());
    for (auto* icon : { previewIcon.get(), previewIconCurrent.get() })
        if (icon != nullptr)
            icon->setColour (ThemePalette::textSecondary);

    previewButton->setImages (previewIcon != nullptr ? previewIcon->get() : nullptr);
    previewButton->setEdgeIndent (5);
    // Only the icon and the hover disc: no button body behind the speaker.
    previewButton->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    previewButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    previewButton->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    previewButton->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*previewButton);
    previewButton->setBounds (5, 5, 20, 20);
    previewButton->onClick = [this]
    {
        // The last argument is the length to play in seconds: 0.0 means the whole sample, while
        // the arrow-key preview passes 2.0.
        editor.getProcessor().getSampleManager().loadSampleForPreview (sample, (int) editor.getProcessor().getSampleRate(), 0.0);
    };

    favouriteButton = std::make_unique<orv::RoundedButton> (editor, juce::String());
    auto& star = *favouriteButton;
    star.style = 3;
    star.mainColour = ThemePalette::samplerChannel;
    star.backgroundColour = ThemePalette::textSecondary;
    star.setClickingTogglesState (true);
    // The stored state is shown as it is: fading it in would run a timer for every row drawn.
    star.animated = false;
    // This runs before onClick is assigned. In the other order, showing a stored favourite would
    // fire the click handler and write the flag back to the database.
    star.setToggleState (sample.is_favorite, juce::sendNotificationSync);
    star.animated = true;
    star.setIcons (icons.starFilled.get(), 4, icons.starUnfilled.get(), 4);
    star.contentInsetX = 0.0f;
    star.contentInsetY = 0.0f;
    star.pill = true;
    star.onClick = [this]
    {
        // Only the flag of this row: a copy of the whole row could undo newer edits.
        sample.is_favorite = favouriteButton->getToggleState();
        // The list is reloaded only when the update changed a row; a refused or unmatched update
        // skips that work.
        if (storeFavourite (sample.uuid, sample.is_favorite))
            editor.getProcessor().getSampleManager().loadSampleList (orv::MessageBroadcaster::postedAndDirect);
    };
    addAndMakeVisible (star);

    // Presses on the buttons arrive here too, so the menu can be told to ignore them.
    addMouseListener (this, true);
    // The row usually has its size before the star exists, and resized skips a missing star, so
    // the layout has to be run again here.
    iconNeedsUpdate = true;
    resized();
}

SamplePopMenuItem::~SamplePopMenuItem()
{
    // Does nothing for a row that was not drawn, since its listener was not added.
    removeMouseListener (this);
}

bool SamplePopMenuItem::storeFavourite (const juce::String& uuid, bool isFavourite)
{
    auto* store = PersistentStore::getInstance();
    if (uuid.isEmpty() || store == nullptr)
        return false;

    // The numbers 1 and 2 follow the order of the question marks: the flag first, then the uuid. A
    // favourite is stored as "1", any other row as "0".
    const auto outcome = store->database.run ("UPDATE samples SET is_favorite = ? WHERE uuid = ?",
                                              { SqlValue::of (isFavourite ? "1" : "0", 1), SqlValue::of (uuid, 2) }, {});
    // A statement that runs but matches no row has zero changes and counts as false too.
    return outcome.succeeded() && outcome.changes > 0;
}

void SamplePopMenuItem::markAsCurrentSample()
{
    // May be called before the first paint: it sets flags only, and paint applies the colour once
    // the icons exist.
    isCurrentSample = true;
    iconNeedsUpdate = true;
    repaint();
}

void SamplePopMenuItem::mouseDown (const juce::MouseEvent& e)
{
    // A press on a button carries that button's coordinates, so it is converted to the row's
    // before the test.
    const auto x = e.getEventRelativeTo (this).getPosition().x;
    if (! MinimalComboBoxLAFWithCustomSelectionArea::isInSelectableArea (x, getWidth()) && onButtonAreaPress != nullptr)
        onButtonAreaPress();
}

void SamplePopMenuItem::highlightMayHaveChanged()
{
    // Acts only when the state flips. Without this test every repaint of a highlighted row would
    // start the preview again.
    const bool now = isItemHighlighted();
    if (now == highlighted)
        return;

    highlighted = now;
    // A row can also be highlighted by the mouse; requiring a held arrow key keeps previews silent
    // while the pointer moves over the menu.
    const bool arrowHeld = juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::upKey)
                        || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::downKey);
    auto& processor = editor.getProcessor();
    if (highlighted && arrowHeld && SettingsManager::isPlaySamplePreviewsOn (processor.getSettingsManager().state))
        processor.getSampleManager().loadSampleForPreview (sample, (int) processor.getSampleRate(), 2.0);
}

void SamplePopMenuItem::paint (juce::Graphics& g)
{
    // A row is drawn once it is in view, and only then are its buttons needed; they are
    // children, drawn right after this.
    makeButtons();
    highlightMayHaveChanged();

    const auto highlightColour = findColour (juce::PopupMenu::highlightedTextColourId);
    const auto plainColour = findColour (juce::PopupMenu::textColourId);
    auto textColour = isCurrentSample ? highlightColour : plainColour;

    if (isItemHighlighted())
    {
        // The background takes the text colour at alpha 0x1a, 26 of 255 or about 10 %. It is set
        // before the text is brightened, so the brighter shade reaches only the name.
        g.setColour (textColour.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
        if (! isCurrentSample)
            textColour = plainColour.brighter (0.9f);
    }

    // The flag limits the swap to one paint after each request, instead of setting the images
    // again on every paint.
    if (iconNeedsUpdate)
    {
        if (isCurrentSample && previewIconCurrent != nullptr)
        {
            previewIconCurrent->setColour (highlightColour);
            previewButton->setImages (previewIconCurrent->get());
        }
        else if (previewIcon != nullptr)
        {
            previewButton->setImages (previewIcon->get());
        }
        iconNeedsUpdate = false;
    }

    g.setFont (rowFont());
    g.setColour (textColour);
    // makeButtons has run at the top of paint, so the button exists. It spans 5 to 25, which puts
    // the text at 30.
    const int left = previewButton->getRight() + 5;
    g.drawText (sampleName, juce::Rectangle<int> (left, 0, juce::jmax (0, getWidth() - left), getHeight()),
                juce::Justification::centredLeft, true);
}

void SamplePopMenuItem::resized()
{
    if (favouriteButton != nullptr)
        favouriteButton->setBounds (getWidth() - 25, (getHeight() - 20) / 2, 20, 20);
}

void SamplePopMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealHeight = rowHeight;
    // 30 / 1.3 is about 23, so the minimum is 15, the same height that rowFont gives paint. Change
    // both together or the width will no longer fit the drawn name.
    const auto font = juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (juce::jmin (fontHeight, rowHeight / 1.3f));
    // The 60 px cover the 30 px left of the name, the 25 px from the star to the right edge, and 5
    // px between. A name 100.2 px wide asks for 101 + 60 = 161.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (sampleName)) + 60;
}
