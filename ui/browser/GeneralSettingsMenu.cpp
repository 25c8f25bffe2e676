/*
 * Draws a column of three buttons that act as a radio group and reports clicks through a callback.
 * Each click passes its index to select(), which keeps the toggles, currentSelection and the
 * accent mark in step.
 */
#include "GeneralSettingsMenu.h"

#include "shared/identifiers/ThemePalette.h"

GeneralSettingsMenu::GeneralSettingsMenu (RumblixAudioProcessorEditor& owner,
                                          std::function<void (Selection)> onSelection)
    : editor (owner), selectionCallback (std::move (onSelection))
{
    const char* texts[] = {"Interface Settings", "Note Settings", "Audio Settings"};
    for (int i = 0; i < 3; ++i)
    {
        auto& button = buttons[(size_t)i];
        button = std::make_unique<orv::Button> (texts[i], 5, 5);
        // The first button starts chosen without a callback, so the owner must show page 0 itself.
        button->setToggleState (i == 0, juce::dontSendNotification);
        button->onClick = [this, i] { select (i); };
        addAndMakeVisible (*button);
    }
}

GeneralSettingsMenu::~GeneralSettingsMenu() = default;

void GeneralSettingsMenu::select (int index)
{
    currentSelection = index;
    for (int i = 0; i < 3; ++i)
        buttons[(size_t)i]->setToggleState (i == index, juce::dontSendNotification);
    if (selectionCallback != nullptr)
        selectionCallback (static_cast<Selection> (index));
    // The mark is painted by the menu, not by the buttons. This runs after the callback, which
    // must therefore not delete the menu.
    repaint();
}

void GeneralSettingsMenu::resized()
{
    for (int i = 0; i < 3; ++i)
        buttons[(size_t)i]->setBounds (0, 15 + 35 * i, 100, 30);
}

void GeneralSettingsMenu::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::darkgrey);
    g.drawLine ((float)getWidth() - 1.0f, 0.0f, (float)getWidth() - 1.0f, (float)getHeight());

    const bool known = currentSelection >= 0 && currentSelection < 3;
    const int y = known ? buttons[(size_t)currentSelection]->getY() : 15;
    g.setColour (ThemePalette::accent);
    g.fillRect (getWidth() - 5, y, 4, 30);
}
