/*
 * Adds a drop-down arrow to a wave button and runs the options popup it opens. Switching the arrow
 * on starts the closer, places the popup and shows it; the popup's onHide callback stops the
 * closer and switches the arrow off where needed. Separately, the arrow's tint follows the wave
 * button's own toggle state.
 */
#include "SuperSawOptionButton.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

namespace
{
std::unique_ptr<juce::Drawable> parse (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}
} // namespace

SuperSawOptionButton::SuperSawOptionButton (RumblixAudioProcessorEditor& owner, juce::Colour selectedColour,
                                            int radioGroupId)
    : WaveSelectorOptionButton (owner, "Super",
                                parse (BinaryData::wave_super_svg, BinaryData::wave_super_svgSize).get(),
                                selectedColour, radioGroupId, 3.0f,
                                "Sets the oscillator to Super mode. Click the dropdown to configure"),
      arrow (owner, {})
{
    const auto chevron = parse (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    arrow.setIcon (chevron.get(), 0);
    arrow.style = 6;
    arrow.cornerRadius = 4.0f;
    arrow.pill = false;
    arrow.contentInsetX = 0.0f;
    arrow.contentInsetY = 5.0f;
    arrow.mainColour = ThemePalette::textSecondary;
    arrow.backgroundColour = ThemePalette::textSecondary;
    // The click flips the toggle before onClick runs, so arrowClicked sees the new state.
    arrow.setClickingTogglesState (true);
    arrow.onClick = [this] { arrowClicked(); };
    addAndMakeVisible (arrow);

    popup = std::make_unique<SuperSawOptionsPopup> (owner);
    popup->setSize (popupWidth, popupHeight);
    popup->onHide = [this] { popupHidden(); };
    // The closer refers to the popup, so it is created after it and destroyed before it.
    closer = std::make_unique<SuperSawPopupCloser> (owner, *popup);

    addListener (this);
}

SuperSawOptionButton::~SuperSawOptionButton()
{
    removeListener (this);
    closer.reset();
    popup.reset();
}

void SuperSawOptionButton::buttonStateChanged (juce::Button*)
{
    followToggleState();
}

void SuperSawOptionButton::buttonStateChanged()
{
    WaveSelectorOptionButton::buttonStateChanged();
    followToggleState();
}

// Reached from both the listener callback and the virtual override, often for the same change;
// lastToggleState makes the second call do nothing.
void SuperSawOptionButton::followToggleState()
{
    if (getToggleState() == lastToggleState)
        return;
    lastToggleState = getToggleState();
    arrow.mainColour = lastToggleState ? colour : ThemePalette::textSecondary;
    arrow.repaint();
}

void SuperSawOptionButton::resized()
{
    WaveSelectorOptionButton::resized();
    const int w = getWidth(), h = getHeight();
    const int a = juce::jmin (h, 16);
    // At 66 x 50 the arrow lands at x 13, y 34, flush with the bottom. A button only 10 px high
    // gives y = -3, which centres the 16 px arrow on it.
    arrow.setBounds ((int) std::floor ((w - 40) / 2.0), h - a - (int) std::floor ((16 - a) / 2.0), 40, 16);
    placePopup();
}

void SuperSawOptionButton::placePopup()
{
    // In the main window's coordinates; the button may be laid out before its page
    // joins the window, so this runs again when the popup opens.
    auto& window = editor.getMainWindow();
    if (! window.isParentOf (this))
        return;
    const auto button = window.getLocalArea (this, getLocalBounds());
    // A button at x 300 and 60 wide has its centre at 330, so the popup starts at 330 - 197 = 133.
    const int x = (int) ((double) button.getX() + button.getWidth() / 2.0 - 0.5 * popupWidth);
    popup->setBounds (x, button.getBottom() + 4, popupWidth, popupHeight);
}

void SuperSawOptionButton::arrowClicked()
{
    // Also reached when popupHidden switches the arrow off with notification; returning here keeps
    // that from reopening the popup.
    if (! arrow.getToggleState())
        return;
    closer->startListening();
    placePopup();
    popup->show (true);
}

// If the pointer is over the arrow, its toggle is left alone: a click on the arrow that closes the
// popup flips the toggle off itself, and switching it off here first would make that click turn it
// on and reopen the popup.
void SuperSawOptionButton::popupHidden()
{
    closer->stopListening();
    // The arrow's own hover state, as its mouse events left it (pressed counts as over).
    if (! arrow.isOver() && arrow.getToggleState())
        arrow.setToggleState (false, juce::sendNotificationSync);
}
