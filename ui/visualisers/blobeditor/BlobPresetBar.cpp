#include "BlobPresetBar.h"

#include "shared/identifiers/ThemePalette.h"

BlobPresetBar::BlobPresetBar (RumblixAudioProcessorEditor& owner, const juce::ValueTree& blobTree)
    : editor (owner), tree (blobTree)
{
}

BlobPresetBar::~BlobPresetBar() = default;

void BlobPresetBar::setPackBlob (const juce::String& name)
{
    sourceKind = 2;
    shownName = packName = name;
    ++generation;
    repaint();
    refreshPreview (true);
}

void BlobPresetBar::setUnsavedBlob (const juce::String& name)
{
    sourceKind = 0;
    shownName = name;
    packName = {};
    ++generation;
    repaint();
    refreshPreview (false);
}

void BlobPresetBar::refreshPreview (bool mayCapture)
{
    if (! mayCapture || ! requestSnapshot)
        return;

    // A frame captured for an earlier blob is dropped.
    requestSnapshot ([safeThis = juce::WeakReference<BlobPresetBar> (this), expected = generation] (juce::Image image)
                     {
                         if (safeThis != nullptr && safeThis->generation == expected)
                         {
                             safeThis->preview = image;
                             safeThis->repaint();
                         }
                     });
}

void BlobPresetBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds();
    const auto square = area.withWidth (area.getHeight());

    if (preview.isValid())
    {
        g.drawImage (preview, square.toFloat(), juce::RectanglePlacement::stretchToFit);
    }
    else
    {
        g.setColour (ThemePalette::separator);
        g.fillRect (square);
    }

    g.setColour (ThemePalette::textPrimary);
    g.drawText (shownName, area.withTrimmedLeft (square.getWidth() + 12), juce::Justification::centredLeft);
}
