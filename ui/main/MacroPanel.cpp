#include "MacroPanel.h"

#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
// Blob colours are lowercase hexadecimal ARGB without prefix or leading zeros.
juce::String blobColourText (juce::Colour c)
{
    return juce::String::toHexString ((int) c.getARGB());
}
} // namespace

MacroPanel::MacroPanel (RumblixAudioProcessorEditor& owner) : editor (owner), blobConfig (BlobIDs::BLOB_CONFIG)
{
    setOpaque (true);
    juce::ValueTree environment (BlobIDs::ENVIRONMENT);
    environment.setProperty (BlobIDs::backgroundColor, blobColourText (ThemePalette::blobBackground), nullptr);
    environment.setProperty (BlobIDs::foregroundColor, blobColourText (ThemePalette::blobForeground), nullptr);
    blobConfig.appendChild (environment, nullptr);
}

MacroPanel::~MacroPanel() = default;

void MacroPanel::paint (juce::Graphics& g)
{
    g.fillAll (getBlobBackgroundColour (blobConfig).darker (0.8f));
    g.setColour (getBlobForegroundColour (blobConfig));
    const auto disc = getLocalBounds().toFloat().withSizeKeepingCentre (360.0f, 360.0f);
    g.fillEllipse (disc);
    g.setColour (ThemePalette::textPrimary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::display));
    g.drawText ("A", getLocalBounds().removeFromLeft (300), juce::Justification::centred);
    g.drawText ("B", getLocalBounds().removeFromRight (300), juce::Justification::centred);
}
