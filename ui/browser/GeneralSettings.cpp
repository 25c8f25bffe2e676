/*
 * Holds the settings menu and its three pages, built once and kept for the component's life. A
 * menu click calls back into show(), which switches visibility and nothing else, so a page keeps
 * its state while hidden.
 */
#include "GeneralSettings.h"

GeneralSettings::GeneralSettings (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    // The callback uses the pages, which don't exist yet, so the menu must not call it while being
    // built.
    menu = std::make_unique<GeneralSettingsMenu> (editor, [this] (GeneralSettingsMenu::Selection s) { show (s); });
    addAndMakeVisible (*menu);

    graphicsSub = std::make_unique<GraphicsSub> (editor);
    notesSub = std::make_unique<NotesSub> (editor);
    audioSub = std::make_unique<AudioSub> (editor);
    addAndMakeVisible (*graphicsSub);
    addChildComponent (*notesSub);
    addChildComponent (*audioSub);
}

GeneralSettings::~GeneralSettings()
{
    audioSub.reset();
    notesSub.reset();
    graphicsSub.reset();
    menu.reset();
}

void GeneralSettings::show (GeneralSettingsMenu::Selection selection)
{
    const int s = static_cast<int> (selection);
    if (s < 0 || s > 2)
        return;
    graphicsSub->setVisible (s == 0);
    notesSub->setVisible (s == 1);
    audioSub->setVisible (s == 2);
}

void GeneralSettings::paint (juce::Graphics&) {}

void GeneralSettings::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int menuWidth = juce::jmin (w, w / 6);
    menu->setBounds (0, 0, menuWidth, h);

    // At 600 x 400 the menu is 100 wide and the page is 440 x 360 at (130, 20). Hidden pages get
    // the bounds too, so show() needs no layout.
    const juce::Rectangle<int> page (menuWidth + 30, 20, juce::jmax (0, w - menuWidth - 60), juce::jmax (0, h - 40));
    for (juce::Component* sub :
         {static_cast<juce::Component*> (graphicsSub.get()), static_cast<juce::Component*> (notesSub.get()),
          static_cast<juce::Component*> (audioSub.get())})
        sub->setBounds (page);
}
