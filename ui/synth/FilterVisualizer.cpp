/*
 * Turns filter coefficients into a curve and pointer movements into slider values through two
 * pairs of mappings, frequency to x and decibels to y. resized() caches the frequency of each
 * pixel column, and paint() evaluates the enabled bands at those frequencies and adds their
 * decibels. mouseMove() chooses the active band, which mouseDrag() and mouseWheelMove() then act
 * on. The sliders hold the values: handles are placed from them, so after a change made elsewhere
 * updateHandles() has to be called.
 */
#include "FilterVisualizer.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <cmath>

template <typename T>
FilterVisualizer<T>::FilterVisualizer (RumblixAudioProcessorEditor& e)
    : editor (e),
      decibelSpan (maxDecibels - minDecibels),
      decibelOffset (2.0f * maxDecibels / (maxDecibels - minDecibels)),
      decibelScale (1.0f / (std::tanh (-2.0f * minDecibels / (maxDecibels - minDecibels)) + 2.0f * maxDecibels / (maxDecibels - minDecibels)))
{
}

template <typename T>
FilterVisualizer<T>::~FilterVisualizer()
{
    for (auto& band : bands)
        if (band->handle != nullptr)
            band->handle->removeMouseListener (this);
}

template <typename T>
void FilterVisualizer<T>::addBand (typename Coefficients::Ptr coefficients, juce::Slider* frequencySlider,
                                   juce::Slider* gainSlider, juce::Slider* qSlider, std::string_view helpText)
{
    auto band = std::make_unique<Band>();
    band->coefficients = coefficients;
    band->frequencySlider = frequencySlider;
    band->gainSlider = gainSlider;
    band->qSlider = qSlider;
    band->handle = std::make_unique<ControlHandle> (editor);
    // Taken before the push, so the index equals the band's position in the vector.
    band->handle->handleIndex = (int) bands.size();
    band->handle->helpText = helpText;
    band->handle->setSize (24, 24);
    band->handle->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (*band->handle);
    // Lets this plotter's mouse methods also receive events that start on the handle; the
    // destructor undoes it.
    band->handle->addMouseListener (this, false);
    bands.push_back (std::move (band));
    // Has to follow the push, because positionHandle() looks the band up in the vector.
    positionHandle ((int) bands.size() - 1);
}

template <typename T>
float FilterVisualizer<T>::frequencyToX (float hz) const
{
    const float w = (float) getWidth() - marginLeft - marginRight;
    // 999 / 19980 is 0.05, so the logarithm's argument is hz / 20 and the axis is purely
    // logarithmic over three decades. On a 600 px width 200 Hz lies at x = 200 and 2 kHz at x =
    // 400.
    return marginLeft + w * std::log (1.0f + 999.0f * (hz - 20.0f) / 19980.0f) / std::log (1000.0f);
}

template <typename T>
float FilterVisualizer<T>::xToFrequency (float x) const
{
    const float w = (float) getWidth() - marginLeft - marginRight;
    // Avoids a division by zero before the component has a width.
    if (w <= 0.0f)
        return minFrequency;
    return ((std::exp (x * std::log (1000.0f) / w) - 1.0f) / 999.0f) * 19980.0f + 20.0f;
}

template <typename T>
float FilterVisualizer<T>::decibelsToY (float dB) const
{
    const float h = (float) getHeight() - marginTop - marginBottom;
    if (h <= 0.0f)
        return 0.0f;
    // Both branches give 0 at 0 dB, so the curve has no step there. In a plot 100 px high between
    // the margins, 0 dB lies about 11.6 px below the top line.
    const float t = dB < 0.0f ? std::tanh (-2.0f * dB / decibelSpan) : -2.0f * dB / decibelSpan;
    return marginTop + h * decibelScale * (decibelOffset + t);
}

template <typename T>
float FilterVisualizer<T>::yToDecibels (float y) const
{
    const float u = (y - marginTop) / (((float) getHeight() - marginBottom) - marginTop) / decibelScale - decibelOffset;
    const float gain = u > 0.0f ? -decibelSpan * std::atanh (u) / 2.0f : -decibelSpan * u / 2.0f;
    // atanh is infinite at 1 and undefined above it, which happens for a pointer far enough below
    // the bottom line. A plot without height also ends up here.
    return std::isfinite (gain) ? gain : minDecibels;
}

template <typename T>
void FilterVisualizer<T>::positionHandle (int index)
{
    auto& band = *bands[(size_t) index];
    // A band without a frequency or gain slider has no position, so its handle stays where it is.
    if (band.handle == nullptr || band.frequencySlider == nullptr || band.gainSlider == nullptr)
        return;
    const float cx = frequencyToX ((float) band.frequencySlider->getValue());
    const float cy = std::trunc (decibelsToY ((float) band.gainSlider->getValue()));
    band.handle->setBounds (juce::roundToInt (cx - 12.0f), juce::roundToInt (cy - 12.0f), 24, 24);
}

template <typename T>
void FilterVisualizer<T>::updateHandles()
{
    for (int i = 0; i < (int) bands.size(); ++i)
        positionHandle (i);
    ++repaintRequests;
    repaint();
}

template <typename T>
void FilterVisualizer<T>::resized()
{
    firstColumnX = (int) frequencyToX (minFrequency);
    lastColumnX = (int) frequencyToX (maxFrequency);
    numColumns = juce::jmax (0, lastColumnX - firstColumnX + 1);
    columnFrequencies.resize ((size_t) numColumns);
    // The exponentials are computed once per size, not on every paint.
    for (int i = 0; i < numColumns; ++i)
        columnFrequencies[(size_t) i] = (double) xToFrequency ((float) (firstColumnX + i));
    columnMagnitudes.assign ((size_t) numColumns, 0.0);
    summedDecibels.assign ((size_t) numColumns, 0.0f);
    updateHandles();
}

template <typename T>
void FilterVisualizer<T>::paint (juce::Graphics& g)
{
    // No columns exist until the first resized(), and the curve below reads column 0.
    if (numColumns <= 0)
        return;

    // Filters in series multiply their magnitudes, which is a sum in decibels: magnitudes 2 and
    // 0.5 give about +6 and -6 dB, together 0.
    std::fill (summedDecibels.begin(), summedDecibels.end(), overallGain);
    const float yTop = juce::jmax (0.0f, std::trunc (decibelsToY (maxDecibels)));
    const float yBottom = juce::jmax (yTop, std::trunc (decibelsToY (minDecibels)));
    g.excludeClipRegion ({ 0, (int) (yBottom + overhang), getWidth(), (int) ((float) getHeight() - yBottom - overhang) });

    for (auto it = bands.rbegin(); it != bands.rend(); ++it)
    {
        auto& band = **it;
        if (! band.enabled || band.coefficients == nullptr)
            continue;
        for (int i = 0; i < numColumns; ++i)
        {
            // sampleRate must be the rate the coefficients were designed for, or the curve shifts
            // along the frequency axis.
            const double magnitude = band.coefficients->getMagnitudeForFrequency (columnFrequencies[(size_t) i], sampleRate);
            columnMagnitudes[(size_t) i] = magnitude;
            // The floor of -100 dB keeps a zero magnitude from putting minus infinity into the
            // sum.
            summedDecibels[(size_t) i] += magnitude > 0.0 ? juce::jmax (20.0f * (float) std::log10 (magnitude), -100.0f) : -100.0f;
        }
    }

    // A curve below the scale runs at most 4 px under the bottom line, while the clip region set
    // above ends 3 px under it.
    auto yFor = [&] (float dB) { return juce::jlimit (yTop, yBottom + 4.0f, decibelsToY (dB)); };
    juce::Path curve;
    curve.startNewSubPath ((float) firstColumnX, yFor (summedDecibels[0]));
    for (int i = 1; i < numColumns; ++i)
        curve.lineTo ((float) (firstColumnX + i), yFor (summedDecibels[(size_t) i]));

    g.setColour (ThemePalette::accent);
    // Stroked while the path is still open; once it is closed for the fill, the sides and the
    // bottom would get a line too.
    g.strokePath (curve, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    curve.lineTo ((float) lastColumnX, yBottom);
    curve.lineTo ((float) firstColumnX, yBottom);
    curve.closeSubPath();
    g.setGradientFill (juce::ColourGradient (ThemePalette::accent.withAlpha ((juce::uint8) 0x66), 0.0f, 0.0f,
                                             ThemePalette::accent.withAlpha ((juce::uint8) 0), 0.0f, 120.0f, false));
    g.fillPath (curve);
}

template <typename T>
void FilterVisualizer<T>::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo (this).position;
    activeBand = -1;
    // Searched from the last band down, since later handles lie on top. The limit of 180 is a
    // squared distance, so a handle responds within about 13.4 px of its centre.
    for (int i = (int) bands.size() - 1; i >= 0; --i)
    {
        auto& handle = *bands[(size_t) i]->handle;
        const auto centre = handle.getBounds().toFloat().getCentre();
        const float dx = p.x - std::trunc (centre.x), dy = p.y - std::trunc (centre.y);
        if (dx * dx + dy * dy < 180.0f)
        {
            activeBand = i;
            break;
        }
    }
}

template <typename T>
void FilterVisualizer<T>::mouseDrag (const juce::MouseEvent& e)
{
    if (activeBand < 0 || activeBand >= (int) bands.size())
        return;
    const auto p = e.getEventRelativeTo (this).position;
    auto& band = *bands[(size_t) activeBand];
    if (band.frequencySlider != nullptr)
        band.frequencySlider->setValue ((double) xToFrequency (p.x), juce::sendNotificationAsync);
    if (band.gainSlider != nullptr)
        band.gainSlider->setValue ((double) yToDecibels (p.y), juce::sendNotificationAsync);
    // setValue() has already limited the value to the slider's range, although its listeners hear
    // of it later, so the handle stops at the range's end even if the pointer goes on.
    positionHandle (activeBand);
}

template <typename T>
void FilterVisualizer<T>::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double-click on the empty plot arrives with the plotter itself as the event component and
    // is ignored.
    if (auto* handle = dynamic_cast<ControlHandle*> (e.eventComponent); handle != nullptr && handle->getParentComponent() == this)
        listeners.call ([index = handle->handleIndex] (Listener& l) { l.bandResetRequested (index); });
}

template <typename T>
void FilterVisualizer<T>::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A handle passes its wheel events up to the plotter and also reports them as its
    // mouse listener: take each movement once.
    if (e.eventComponent != this || activeBand < 0 || activeBand >= (int) bands.size())
        return;
    if (auto* q = bands[(size_t) activeBand]->qSlider)
        q->mouseWheelMove (e.getEventRelativeTo (q), wheel);
}

// The member definitions are visible only here, so another coefficient type needs its own
// instantiation.
template class FilterVisualizer<double>;
