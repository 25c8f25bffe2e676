#include "MainWindow.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

MainWindow::MainWindow (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    setOpaque (true);
    setSize (width, height);
}

MainWindow::~MainWindow() = default;

void MainWindow::allocateAndInitChildComponents()
{
    // The pages, bars and dialogs join here as they are built.
}

void MainWindow::showHelpTip (juce::StringRef text)
{
    juce::ignoreUnused (text);
}

void MainWindow::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::windowBackground);

    // Until the pages exist, the window shows that it is alive.
    const auto area = getLocalBounds().reduced (24);
    g.setColour (ThemePalette::innerPanelBackground);
    g.fillRoundedRectangle (area.toFloat(), 12.0f);
    g.setColour (ThemePalette::accent);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::display).withHeight (64.0f));
    g.drawText ("Rumblix", area, juce::Justification::centred);
}

void MainWindow::resized()
{
}
