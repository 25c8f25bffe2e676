/*
 * Shows the LFO's table as a curve with a cursor that follows the live phase. The selected shape
 * picks the table and the rate sets how many cycles are drawn; render turns both into a white
 * image and a list of heights, one per pixel step. The timer polls phase and rate, moves the
 * cursor and renders again only when the cycle count changes. paint uses the image as a mask for
 * the dim curve and the bright trail, and the heights to place the dot.
 */
#include "WaveDisplay.h"

#include "engine/graph/AudioGraph.h"
#include "engine/graph/ModuleBase.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String moduleId { "synth0-voice0-LFO1" };

// The rate value of a synchronised division: faster divisions show more cycles.
float divisionRate (const juce::String& division)
{
    if (division == "1/64")
        return 0.5f;
    if (division == "1/32")
        return 0.25f;
    if (division == "1/16")
        return 0.125f;
    if (division == "1/8")
        return 0.0625f;
    if (division == "1/4")
        return 0.03125f;
    if (division == "1/2")
        return 0.015625f;
    return 0.0f;
}
} // namespace

WaveDisplay::WaveDisplay (RumblixAudioProcessorEditor& owner, juce::Colour displayColour)
    : juce::ComboBox ("LFO"), editor (owner), colour (displayColour)
{
    auto& processor = editor.getProcessor();
    auto& params = processor.getParamManager();

    lfoModule = processor.getSynthManager().getGraph().getModule (moduleId);
    speedParameter = params.getParameter (moduleId + "-speed");
    hostSyncParameter = params.getParameter (moduleId + "-hostsync");
    speedBpmParameter = dynamic_cast<juce::AudioParameterChoice*> (params.getParameter (moduleId + "-speed_bpm"));
    shapeParameter = dynamic_cast<juce::AudioParameterChoice*> (params.getParameter (moduleId + "-shape"));

    if (shapeParameter != nullptr)
    {
        // IDs start at 1 because 0 means no selection in a combo box. The items must exist before
        // the attachment, which selects the parameter's current choice at once.
        addItemList (shapeParameter->choices, 1);
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*shapeParameter, *this);
    }

    // Value listeners are called later, from the message loop, so the first table is fetched
    // directly here.
    shapeChanged();
    // The cycle count does not wait for a first rendering: the cursor needs it too.
    setCycles (currentRateValue());
}

WaveDisplay::~WaveDisplay()
{
    stopTimer();
    attachment.reset();
}

float WaveDisplay::cyclesForRate (float rate) noexcept
{
    return rate < 0.1f ? 1.0f : 10.0f * std::min (rate, 1.0f);
}

float WaveDisplay::currentRateValue() const
{
    // Without both sync parameters the free speed is used; with no speed parameter either, the
    // rate is 0 and one cycle is shown.
    if (hostSyncParameter != nullptr && speedBpmParameter != nullptr && hostSyncParameter->getValue() >= 0.5f)
        return divisionRate (speedBpmParameter->getCurrentChoiceName());

    return speedParameter != nullptr ? speedParameter->getValue() : 0.0f;
}

void WaveDisplay::setCycles (float rate)
{
    rateValue = rate;
    cyclesShown = cyclesForRate (rate);
    // The small addition keeps a count that rounding left just under a whole number from losing a
    // cycle. 2.5 cycles give 2 whole ones.
    wholeCycles = std::max ((int) std::floor (cyclesShown + 0.001f), 1);
}

void WaveDisplay::valueChanged (juce::Value& value)
{
    juce::ComboBox::valueChanged (value);
    shapeChanged();
}

void WaveDisplay::shapeChanged()
{
    const auto id = getSelectedId();
    // An unchanged shape is skipped only if its table was found; otherwise the lookup is tried
    // again.
    if (id == tableItemId && table != nullptr)
        return;

    tableItemId = id;
    table = nullptr;
    if (lfoModule != nullptr && id > 0)
        table = lfoModule->getTable (getItemText (id - 1));

    // Before the first layout there is no image, and resized renders once it has made one.
    if (image.isValid())
        render();
    repaint();
}

void WaveDisplay::resized()
{
    // The combo box's own text label is never placed: the display draws everything.
    if (getWidth() < 1 || getHeight() < 1)
    {
        image = {};
        points.clear();
        return;
    }

    image = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
    render();
}

void WaveDisplay::render()
{
    image.clear (image.getBounds());
    setCycles (rateValue);
    points.clear();

    const int w = image.getWidth();
    const int h = image.getHeight();
    // The image and heights are already cleared here, so a missing table or a width under 7 px
    // leaves an empty display.
    if (table == nullptr || table->empty() || w - 6 < 1)
        return;

    const int steps = w - 6;
    const float amplitude = (float) (h - 4) / 2.0f;
    // With a height of 40 the amplitude is 18 and the centre 20, so a table value of 1 lands at y
    // 2 and -1 at y 38.
    const float centre = std::floor (2.0f + amplitude);
    const auto n = (juce::int64) table->size();
    // Table entries per pixel. For 2048 entries, 256 steps and 2.5 cycles this is 20; the last
    // step reaches 5120, which the modulo wraps to 1024, half way through a cycle.
    const double stepScale = (double) n / (double) steps * (double) cyclesShown;

    points.reserve ((size_t) steps + 1);
    juce::Path path;
    for (int x = 0; x <= steps; ++x)
    {
        const auto index = (juce::int64) std::floor ((double) x * stepScale) % n;
        const float y = centre - (*table)[(size_t) index] * amplitude;
        points.push_back (y);
        if (x == 0)
            path.startNewSubPath (margin, y);
        else
            path.lineTo ((float) x + margin, y);
    }

    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.strokePath (path, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void WaveDisplay::timerCallback()
{
    const float phase = editor.getProcessor().getSynthManager().getModuleValue (phaseValueId);
    const int n = table != nullptr ? (int) table->size() : 0;

    if (phase != lastPhase)
    {
        // A phase that falls back means the LFO began a new cycle, so the cursor moves on to the
        // next whole cycle drawn, or back to the first.
        if (phase < lastPhase)
            cycleIndex = (cycleIndex + 1) % wholeCycles;

        if (table != nullptr)
        {
            // The cycle count may have shrunk since the last tick, leaving the index beyond it.
            cycleIndex = juce::jlimit (0, wholeCycles - 1, cycleIndex);
            // Fewer than two entries give no position within a cycle: no cursor.
            if (n >= 2 && cyclesShown >= 1.0f)
            {
                const float within = juce::jlimit (0.0f, (float) (n - 1), phase) / (float) (n - 1);
                // With 2049 entries, phase 1024 is 0.5 within its cycle; in the second of 2.5
                // cycles the cursor is at 1.5 / 2.5 = 0.6. It goes no further than 2 / 2.5 = 0.8,
                // the end of the last whole cycle.
                cursorPos = juce::jlimit (0.0f, 1.0f, (within + (float) cycleIndex) / cyclesShown);
            }
            else
            {
                cursorPos = 0.0f;
            }
        }
    }
    else
    {
        // The LFO is not running.
        cycleIndex = 0;
        cursorPos = 0.0f;
    }
    lastPhase = phase;

    const float rate = currentRateValue();
    // Cycle counts are compared, not rates, so moving the speed below 0.1 costs no rendering.
    // rateValue may then be old, but it still gives the same count.
    if (cyclesForRate (rate) != cyclesShown)
    {
        setCycles (rate);
        if (image.isValid())
            render();
        lastDrawnPos = cursorPos;
        repaint();
    }
    else if (cursorPos != lastDrawnPos)
    {
        lastDrawnPos = cursorPos;
        repaint();
    }
}

juce::Colour WaveDisplay::trailColour (float level) const
{
    const float l = juce::jlimit (0.0f, 1.0f, level);
    // The square holds the white back until near the head: level 0.5 is about 21 % white, level 1
    // is 85 %.
    return colour.interpolatedWith (juce::Colours::white, 0.85f * level * level).withAlpha (l);
}

void WaveDisplay::drawTrailSegment (juce::Graphics& g, float x0, float x1, float level0, float level1,
                                    float extension) const
{
    // Also keeps the span used as a divisor below from being zero.
    if (x1 - x0 < 1.0f)
        return;

    const float end = x1 + extension;
    const float span = end - x0;
    juce::ColourGradient gradient (trailColour (level0), x0, 0.0f, extension > 0.0f ? colour.withAlpha (0.0f)
                                                                                   : trailColour (level1),
                                   end, 0.0f, false);
    // The gradient blends linearly between stops, so a middle stop is added to follow the squared
    // whitening of trailColour.
    gradient.addColour (0.5 * (x1 - x0) / span, trailColour ((level0 + level1) / 2.0f));
    if (extension > 0.0f)
        gradient.addColour ((x1 - x0) / span, trailColour (level1));

    // Restores the clip afterwards; without it a second segment would be cut to the first one's
    // area.
    juce::Graphics::ScopedSaveState state (g);
    const int left = (int) std::floor (x0);
    const int right = (int) std::ceil (end);
    g.reduceClipRegion (left, 0, right - left, getHeight());
    g.setGradientFill (gradient);
    // The image's alpha masks the gradient, so the trail shows only on the curve.
    g.drawImageAt (image, 0, 0, true);
}

void WaveDisplay::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    g.setColour (colour.withAlpha ((juce::uint8) 0x57));
    g.drawImageAt (image, 0, 0, true);

    const float w = (float) getWidth();
    const float usable = w - 6.0f;
    if (cursorPos <= 0.0f || usable <= 0.0f || points.empty() || cyclesShown < 1.0f)
        return;

    const float x = cursorPos * usable + margin;
    const float length = 0.3f * usable;
    const float start = x - length;

    if (start >= margin)
    {
        drawTrailSegment (g, start, x, 0.0f, 1.0f, 3.0f);
    }
    else
    {
        // The trail wraps to the end of the drawn cycles.
        const float overflow = margin - start;
        // The level at which the trail crosses the left edge, shared by both pieces. With a width
        // of 206 and the cursor at 0.1, x is 23, the length 60 and the overflow 40, so the right
        // piece rises from 0 to 0.67 and the left one from 0.67 to 1.
        const float m = overflow / length;
        const float lastWholeEnd = usable * (float) wholeCycles / cyclesShown + margin;
        if ((float) wholeCycles >= cyclesShown - 0.001f)
        {
            const float e = w - margin;
            drawTrailSegment (g, e - overflow, w, 0.0f, m, 0.0f);
        }
        else
        {
            // The cursor does not enter the partial last cycle, so the trail resumes at the last
            // whole one: 2 of 2.5 cycles over 200 px end at x 163.
            drawTrailSegment (g, lastWholeEnd - overflow, lastWholeEnd, 0.0f, m, 3.0f);
        }
        drawTrailSegment (g, 0.0f, x, m, 1.0f, 3.0f);
    }

    // Heights are stored per pixel from the left margin, so the dot's height is blended between
    // neighbours: 20.4 takes point 20 plus 0.4 of the step to point 21.
    const float t = juce::jlimit (0.0f, (float) points.size() - 1.0f, x - margin);
    const auto i = (size_t) std::floor (t);
    const float next = points[std::min (i + 1, points.size() - 1)];
    const float y = points[i] + (next - points[i]) * (t - (float) i);

    g.setColour (colour.withAlpha ((juce::uint8) 0x59));
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ x, y }));
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre ({ x, y }));
}

// Run by inViewWatcher, so a hidden display does not poll the processor.
void WaveDisplay::updateTimer()
{
    if (isShowing())
        startTimer (timerIntervalMs);
    else
        stopTimer();
}
