/*
 * Keeps the compressor's history as an image, one pixel column per tick. The timer callback reads
 * two live values, shifts the image right and draws the new column at x 0; paint then only copies
 * the image. The threshold parameter gives the scale for both values and is also what a drag
 * writes to. previousReductionY carries the trace's last height from one tick to the next so that
 * its segments join up.
 */
#include "CompressorVisualizer.h"

#include "EffectPanelLayout.h"
#include "shared/identifiers/ThemePalette.h"

#include <algorithm>
#include <cmath>

CompressorVisualizer::CompressorVisualizer (RumblixAudioProcessorEditor& editor, const juce::String& moduleId,
                                            const juce::String& thresholdId)
    : levelValueId (moduleId + "-maxRMS"), reductionValueId (moduleId + "-maxGR")
{
    // The editor is captured by reference, so it must outlive this reader.
    readValue = [&editor] (const juce::String& path) { return EffectPanelLayout::readLiveValue (editor, path); };

    threshold = EffectPanelLayout::findParameter (editor, thresholdId);
    if (threshold != nullptr)
        thresholdAttachment = std::make_unique<juce::ParameterAttachment> (*threshold, [this] (float) { repaint(); });

    setInterceptsMouseClicks (true, false);
    if (thresholdAttachment != nullptr)
        thresholdAttachment->sendInitialUpdate();
    resetHistory();
}

CompressorVisualizer::~CompressorVisualizer()
{
    stopTimer();
}

void CompressorVisualizer::updateTimer()
{
    if (InViewWatcher::isInView (*this))
    {
        // A running timer is left alone, since starting it again would restart its countdown.
        if (! isTimerRunning())
            startTimer (intervalMs);
    }
    else
        stopTimer();
}

float CompressorVisualizer::normalise (float v) const
{
    // Without a parameter, or for NaN and infinity, the value counts as 0, the bottom of the
    // scale. Finite values are clipped first because convertTo0to1 expects one inside the range.
    if (threshold == nullptr || ! std::isfinite (v))
        return 0.0f;
    return threshold->getNormalisableRange().convertTo0to1 (
        threshold->getNormalisableRange().getRange().clipValue (v));
}

void CompressorVisualizer::resetHistory()
{
    const auto h = static_cast<float> (getHeight());
    // Seeds the trace at the height of value 0. In a component 170 px high, normalised 1 lies at y
    // 15 and normalised 0 at y 115.
    previousReductionY = (h - 70.0f) * (1.0f - normalise (0.0f)) + 15.0f;

    // An image needs at least one pixel each way, so a size of 0 becomes 1. An existing picture is
    // stretched to the new size, not dropped.
    const int w = std::max (getWidth(), 1), hh = std::max (getHeight(), 1);
    if (history.isValid())
        history = history.rescaled (w, hh, juce::Graphics::mediumResamplingQuality);
    else
    {
        history = juce::Image (juce::Image::ARGB, w, hh, true);
        history.clear (history.getBounds(), ThemePalette::panelBackground);
    }
}

void CompressorVisualizer::resized()
{
    resetHistory();
}

void CompressorVisualizer::timerCallback()
{
    const float rms = readValue ? readValue (levelValueId) : 0.0f;
    const float gr = readValue ? readValue (reductionValueId) : 0.0f;
    const float nr = normalise (rms), ng = normalise (gr);

    const int w = history.getWidth(), h = history.getHeight();
    if (w >= 2 && h >= 1)
        history.moveImageSection (1, 0, 0, 0, w - 1, h);
    // The shift leaves the old pixels in column 0, so they are wiped before the new column is
    // drawn over them.
    history.clear ({ 0, 0, 1, h }, juce::Colours::transparentBlack);

    const float shown = 1.0f - fadeAmount;
    // New columns enter already faded: a fade of 0.25 gives alpha 191.
    const auto alpha = static_cast<juce::uint8> (shown <= 0.0f ? 0 : shown >= 1.0f ? 255 : juce::roundToInt (shown * 255.0f));

    {
        juce::Graphics g (history);
        const auto fh = static_cast<float> (h);
        g.setColour (juce::Colour (0xff505457).withAlpha (alpha));
        g.drawLine (0.0f, fh - 1.0f, 0.0f, (1.0f - nr) * (fh - 70.0f) + 15.0f, 2.0f);

        g.setColour (ThemePalette::accent.withAlpha (alpha));
        const float yg = (1.0f - ng) * (fh - 70.0f) + 15.0f;
        g.drawLine (0.0f, std::trunc (previousReductionY), 1.0f, std::trunc (yg), 2.0f);
        previousReductionY = yg;
    }
    repaint();
}

void CompressorVisualizer::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    // Scaled by the zoom, a nearest-pixel copy keeps the 1 px trace crisp and cheap.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageAt (history, 0, 0);
}

void CompressorVisualizer::fadeChanged()
{
    // This changes the stored pixels, so calls add up: two at a fade of 0.5 leave a quarter of the
    // alpha.
    if (history.isValid())
        history.multiplyAllAlphas (1.0f - fadeAmount);
    repaint();
}

void CompressorVisualizer::mouseDown (const juce::MouseEvent&)
{
    if (threshold == nullptr)
        return;
    // Hosts expect gestures in pairs; inGesture lets mouseUp end only one that was begun here.
    threshold->beginChangeGesture();
    inGesture = true;
}

void CompressorVisualizer::mouseDrag (const juce::MouseEvent& e)
{
    if (threshold == nullptr || getHeight() <= 0)
        return;
    const auto h = static_cast<float> (getHeight());
    // At height 200, y 50 gives 0.75; a pointer above the top gives 1 and one below the bottom 0.
    const float normalised = 1.0f - juce::jlimit (0.0f, h, e.position.y) / h;
    if (threshold->getValue() != normalised)
        threshold->setValueNotifyingHost (normalised);
}

void CompressorVisualizer::mouseUp (const juce::MouseEvent&)
{
    if (threshold != nullptr && inGesture)
        threshold->endChangeGesture();
    inGesture = false;
}
