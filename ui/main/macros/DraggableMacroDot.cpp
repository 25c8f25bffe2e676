/*
 * Draws a lettered disc and provides two colour lookups that read the macro page's blob
 * configuration at call time. Since paint looks the colour up again, a repaint is enough to show a
 * changed blob colour.
 */
#include "DraggableMacroDot.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/MainWindow.h"

namespace
{
// The main window keeps ownership of the panel; the result is null while there is none, so callers
// must test it.
MacroPanel* macroPageOf (RumblixAudioProcessorEditor& editor)
{
    return editor.getMainWindow().macroPanel.get();
}
} // namespace

juce::Colour liveBlobForeground (RumblixAudioProcessorEditor& editor)
{
    auto* page = macroPageOf (editor);
    return page != nullptr ? getBlobForegroundColour (page->getBlobConfig()) : ThemePalette::blobForeground;
}

juce::Colour liveBlobBackground (RumblixAudioProcessorEditor& editor)
{
    auto* page = macroPageOf (editor);
    return page != nullptr ? getBlobBackgroundColour (page->getBlobConfig()) : ThemePalette::blobBackground;
}

DraggableMacroDot::DraggableMacroDot (RumblixAudioProcessorEditor& owner, const juce::String& macroLetter)
    : editor (owner), letter (macroLetter)
{
    setAlwaysOnTop (true);
}

DraggableMacroDot::~DraggableMacroDot() = default;

void DraggableMacroDot::paint (juce::Graphics& g)
{
    // The ellipse fills the bounds, so a round disc needs square ones; DraggableMacroHandle sets
    // them before a drag.
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (liveBlobForeground (editor));
    g.fillEllipse (bounds);
    g.setColour (ThemePalette::windowBackground);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText (letter, bounds, juce::Justification::centred, true);
}
