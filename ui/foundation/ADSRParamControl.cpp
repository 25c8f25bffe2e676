/*
 * Draws an envelope with four draggable handles and a dot that follows a sounding note. The
 * normalised values are the source of everything on screen: computePoints derives the coordinates
 * and the cached path from them, and the handles are placed from those coordinates. A drag changes
 * a value and tells the listeners; the layout follows when the attachment reports the parameter's
 * new value. A timer, running only while the control is showing and bound, reads the note's stage
 * and level and finds the dot's place on the same curves. Handle numbers run from 1, with 0 for
 * none.
 */
#include "ADSRParamControl.h"

#include "ADSRParamAttachment.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/WidgetHost.h"

#include <cmath>

namespace
{
constexpr int pollIntervalMs = 25;
constexpr int handleSide = 24;

RumblixAudioProcessor* processorOf (WidgetHost& editor)
{
    return &editor.getProcessor();
}

// Runs f (t) for t = 0, 0.01, ... while t <= 1, the step added in double precision;
// stops early when f returns true and gives that t, else -1.
template <typename Function>
float walkCurve (Function&& f)
{
    // The cast back to float each round is part of the stepping; path and dot share this walk, so
    // they sample the same t values.
    for (float t = 0.0f; t <= 1.0f; t = (float) ((double) t + 0.01))
        if (f (t))
            return t;
    return -1.0f;
}

float cube (float x) noexcept { return x * x * x; }

// The dot's colour: the envelope colour moved about halfway to white.
juce::Colour lightened (juce::Colour c)
{
    // A channel of 0 becomes 124 and 255 stays 255; alpha is kept.
    const auto towardsWhite = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0 - (255.0 - (double) v) * 0.51282048); };
    return juce::Colour (towardsWhite (c.getRed()), towardsWhite (c.getGreen()), towardsWhite (c.getBlue()), c.getAlpha());
}

// In the order of handles, values and parameters: attack, decay, sustain, release.
const char* const handleHelp[] = {
    "Controls the amount of time it takes for the signal to reach its peak level",
    "Controls the amount of time it takes for the signal to drop to the sustain level, after hitting its initial peak",
    "Controls the level that the signal remains at until the note is released, after the attack and decay portions have expired",
    "Controls the amount of time it takes for the signal to return to 0, after the note has been released",
};
} // namespace

// Starts and stops the poll as the control (or any parent) starts or stops showing.
class ADSRParamControl::ShowingWatcher : public juce::ComponentMovementWatcher
{
public:
    explicit ShowingWatcher (ADSRParamControl& c) : juce::ComponentMovementWatcher (&c), control (c) {}

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    // Moves and sizes do not change whether the control is showing; resized() handles the layout.
    void componentMovedOrResized (bool, bool) override {}
    // Gaining or losing a window changes isShowing() without a visibility change of the control
    // itself.
    void componentPeerChanged() override { control.updatePolling(); }
    void componentVisibilityChanged() override { control.updatePolling(); }

private:
    ADSRParamControl& control;
};

// The ranges set here hold only until ADSRParamAttachment replaces them with the parameters' own.
// If a parameter is missing there is no attachment: the handles stay hidden, paint draws nothing,
// polling never starts and the control is disabled.
ADSRParamControl::ADSRParamControl (WidgetHost& e, const std::array<juce::String, 4>& parameterIDs,
                                    juce::String stageID, juce::String levelID, juce::Colour envelopeColour,
                                    std::array<juce::Component*, 4> sources)
    : ranges { { { 0.001, 2.0 }, { 0.001, 1.0 }, { 0.001, 1.0 }, { 0.001, 10.0 } } },
      colour (envelopeColour),
      handles { { ControlHandle (e), ControlHandle (e), ControlHandle (e), ControlHandle (e) } },
      stageValueID (std::move (stageID)),
      levelValueID (std::move (levelID)),
      highlightSources (sources),
      editor (e)
{
    if (auto* processor = processorOf (editor))
        for (size_t i = 0; i < 4; ++i)
            parameters[i] = processor->getParamManager().getParameter (parameterIDs[i]);

    const bool complete = std::all_of (parameters.begin(), parameters.end(), [] (auto* p) { return p != nullptr; });
    jassert (complete);
    // Its constructor already writes ranges and values and calls updateLayout, so the members used
    // there must be initialised by now.
    if (complete)
        attachment = std::make_unique<ADSRParamAttachment> (*parameters[0], *parameters[1], *parameters[2], *parameters[3], *this);

    for (size_t i = 0; i < 4; ++i)
    {
        auto& handle = handles[i];
        handle.centreColour = ThemePalette::panelBackground;
        handle.ringColour = colour;
        handle.handleIndex = (int) i + 1;
        handle.helpText = handleHelp[i];
        handle.setMouseCursor (i == 2 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::LeftRightResizeCursor);
        handle.setSize (handleSide, handleSide);
    }
    // The sustain handle lies on top.
    for (size_t i : { 0, 1, 3, 2 })
    {
        addChildComponent (handles[i]);
        handles[i].setVisible (complete);
        // Mouse events on a handle reach this object's own mouse methods, with eventComponent
        // telling which handle it was.
        handles[i].addMouseListener (this, false);
    }

    for (auto* source : highlightSources)
        if (source != nullptr)
            source->addMouseListener (this, true);

    // Must exist before the first updatePolling, which hides it when the control is not showing.
    noteFeedback = std::make_unique<EnvelopeNoteFeedback> (lightened (colour));
    noteFeedback->setSize (8, 8);
    addChildComponent (*noteFeedback);

    if (! complete)
        setEnabled (false);

    computePoints();
    showingWatcher = std::make_unique<ShowingWatcher> (*this);
    updatePolling();
}

// The highlight sources are not owned and must still exist here, since the listener is taken off
// them. The attachment is reset in the body because its destructor calls removeListener on this
// control, whose listener list must still be alive.
ADSRParamControl::~ADSRParamControl()
{
    stopTimer();
    showingWatcher.reset();
    for (auto* source : highlightSources)
        if (source != nullptr)
            source->removeMouseListener (this);
    attachment.reset();
}

// Blends a straight line (c = 0) with a cubic that rises fast at first (c = 1); both run from 0 to
// 1. At t = 0.5 the level is 0.5 for c = 0 and 0.875 for c = 1.
float ADSRParamControl::attackLevel (float t, float c) noexcept
{
    return (1.0f - c) * t + c * (1.0f - cube (1.0f - t));
}

// Falls from 1 to sustain with the same blend: at t = 0.5 and sustain 0.4 the level is 0.7 for c =
// 0 and 0.475 for c = 1.
float ADSRParamControl::decayLevel (float t, float c, float sustain) noexcept
{
    return (c * cube (1.0f - t) + (1.0f - c) * (1.0f - t)) * (1.0f - sustain) + sustain;
}

// The decay shape scaled to run from sustain to 0.
float ADSRParamControl::releaseLevel (float t, float c, float sustain) noexcept
{
    return (c * cube (1.0f - t) + (1.0f - c) * (1.0f - t)) * sustain;
}

void ADSRParamControl::computePoints()
{
    // The 12 px margin is half a handle's side, so handles at the extremes still fit inside.
    graphTop = 12;
    graphLeft = 12;
    graphHeight = getHeight() - 24;
    // Integer division gives whole-pixel segments: widths of 424 and 427 both give 100.
    segmentWidth = (float) ((getWidth() - 24) / 4);

    // Decay starts where attack ends, while release starts at a fixed place. With segments of 100,
    // values of 0.5 and 0.2 give attackX = 62 and decayX = 82; releaseStartX is 312. Attack and
    // decay together reach 212 at most, which leaves at least one segment for the flat sustain
    // line.
    attackX = values[0] * segmentWidth + 12.0f;
    decayX = values[1] * segmentWidth + attackX;
    sustainY = (1.0f - values[2]) * (float) graphHeight + 12.0f;
    releaseStartX = 3.0f * segmentWidth + 12.0f;
    releaseEndX = values[3] * segmentWidth + releaseStartX;
    // Comes last because the path is built from the coordinates above; paint uses this copy.
    curvePath = makeCurvePath();
}

void ADSRParamControl::updateLayout()
{
    computePoints();
    updateHandlePositions();
}

void ADSRParamControl::resized()
{
    updateLayout();
}

void ADSRParamControl::updateHandlePositions()
{
    const auto place = [] (ControlHandle& handle, float x, float y) {
        handle.setBounds (juce::roundToInt (x - (float) handleSide * 0.5f), juce::roundToInt (y - (float) handleSide * 0.5f),
                          handleSide, handleSide);
    };
    // Attack stays on the top line and release on the bottom line. The decay and sustain handles
    // share the sustain height, but only the sustain handle changes it.
    place (handles[0], attackX, (float) graphTop);
    place (handles[1], decayX, sustainY);
    place (handles[2], releaseStartX, sustainY);
    place (handles[3], releaseEndX, (float) (graphTop + graphHeight));
    repaint();
}

juce::Path ADSRParamControl::makeCurvePath() const
{
    const float sustain = values[2];
    const auto yFor = [this] (float level) { return (float) graphTop + (1.0f - level) * (float) graphHeight; };

    juce::Path path;
    // Starts on the base line and the release falls back to it, so the fill closes along the
    // bottom.
    path.startNewSubPath ((float) graphLeft, (float) (graphTop + graphHeight));
    walkCurve ([&] (float t) {
        path.lineTo ((float) graphLeft + t * (attackX - (float) graphLeft), yFor (attackLevel (t, curve)));
        return false;
    });
    walkCurve ([&] (float t) {
        path.lineTo (attackX + t * (decayX - attackX), yFor (decayLevel (t, curve, sustain)));
        return false;
    });
    path.lineTo (releaseStartX, sustainY);
    walkCurve ([&] (float t) {
        path.lineTo (releaseStartX + t * (releaseEndX - releaseStartX), yFor (releaseLevel (t, curve, sustain)));
        return false;
    });
    return path.createPathWithRoundedCorners (4.0f);
}

void ADSRParamControl::paint (juce::Graphics& g)
{
    if (attachment == nullptr)
        return;

    const auto& path = curvePath;
    // Limited before the cast, since a value outside 0..255 would wrap in eight bits.
    const auto alpha = (juce::uint8) (lineAlpha <= 0.0f ? 0 : lineAlpha >= 1.0f ? 255 : juce::roundToInt (lineAlpha * 255.0f));

    if (fillBelow)
    {
        g.setGradientFill (juce::ColourGradient::vertical (colour.withAlpha ((juce::uint8) 0x66), (float) graphTop,
                                                           colour.withAlpha ((juce::uint8) 0), (float) (graphTop + graphHeight)));
        g.fillPath (path);
    }

    g.setColour (colour.withAlpha (alpha));
    g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
}

int ADSRParamControl::handleIndexOf (const juce::Component* c) const noexcept
{
    for (size_t i = 0; i < 4; ++i)
        if (c == &handles[i])
            return (int) i + 1;
    return 0;
}

int ADSRParamControl::highlightIndexOf (const juce::Component* c) const noexcept
{
    for (size_t i = 0; i < 4; ++i)
        if (auto* source = highlightSources[i]; source != nullptr && (c == source || source->isParentOf (c)))
            return (int) i + 1;
    return 0;
}

void ADSRParamControl::mouseMove (const juce::MouseEvent& e)
{
    const int index = handleIndexOf (e.eventComponent);
    // Events from a highlight source are ignored here, so they cannot end the hover of a handle.
    if (index == hoverIndex || highlightIndexOf (e.eventComponent) != 0)
        return;
    // The old handle's end is sent before the new one's start, and hoverIndex changes after both:
    // going from handle 2 to 3 sends ended 2, then started 3.
    if (hoverIndex != 0)
        listeners.call ([this] (Listener& l) { l.adsrHoverEnded (this, hoverIndex); });
    if (index != 0)
        listeners.call ([this, index] (Listener& l) { l.adsrHoverStarted (this, index); });
    hoverIndex = index;
}

void ADSRParamControl::mouseDown (const juce::MouseEvent& e)
{
    // The handle is fixed for the whole drag, whatever lies under the mouse later. A press
    // elsewhere, a highlight source included, gives 0 and starts no gesture.
    dragIndex = handleIndexOf (e.eventComponent);
    if (dragIndex != 0)
        listeners.call ([this] (Listener& l) { l.adsrDragStarted (this, dragIndex); });
}

void ADSRParamControl::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex == 0)
        return;

    // Measured in the control's coordinates, because the handle itself moves during the drag.
    const auto position = e.getEventRelativeTo (this).getPosition();
    const float x = (float) position.x, y = (float) position.y;
    // The share of one segment from start, held to 0..1: with segments of 100, x = 62 from start
    // 12 gives 0.5.
    const auto along = [this] (float pos, float start) {
        if (pos < start)
            return 0.0f;
        if (pos > start + segmentWidth)
            return 1.0f;
        return segmentWidth > 0.0f ? (pos - start) / segmentWidth : 0.0f;
    };

    float value = 0.0f;
    switch (dragIndex)
    {
        case 1: value = along (x, (float) graphLeft); break;
        // Measured from attackX, so moving the attack point shifts the decay point without
        // changing its value.
        case 2: value = along (x, attackX); break;
        case 3:
            // Screen y grows downwards, so the top is 1: with graphTop 12 and graphHeight 100, y =
            // 37 gives 0.75.
            if (y < (float) graphTop)
                value = 1.0f;
            else if (y > (float) (graphTop + graphHeight))
                value = 0.0f;
            else
                value = graphHeight > 0 ? 1.0f - (y - (float) graphTop) / (float) graphHeight : 0.0f;
            break;
        case 4: value = along (x, releaseStartX); break;
        default: return;
    }

    values[(size_t) dragIndex - 1] = value;
    // A listener may delete this control during the call; the checker then stops the loop, and no
    // member is touched afterwards.
    const juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.adsrValueChanged (this, dragIndex); });
}

void ADSRParamControl::mouseUp (const juce::MouseEvent&)
{
    // Closes the gesture opened in mouseDown; dragIndex is cleared afterwards because the
    // listeners still need it.
    if (dragIndex != 0)
        listeners.call ([this] (Listener& l) { l.adsrDragEnded (this, dragIndex); });
    dragIndex = 0;
}

void ADSRParamControl::mouseEnter (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && ! helpText.empty())
        editor.showHelpTip (juce::String::fromUTF8 (helpText.data(), (int) helpText.size()));
    else if (const int k = highlightIndexOf (e.eventComponent); k != 0)
        handles[(size_t) k - 1].startHover (true);
}

void ADSRParamControl::mouseExit (const juce::MouseEvent& e)
{
    if (const int k = highlightIndexOf (e.eventComponent); k != 0)
    {
        // Returns early so that leaving a source does not end a hover that belongs to a handle.
        handles[(size_t) k - 1].startHover (false);
        return;
    }
    if (hoverIndex != 0)
    {
        listeners.call ([this] (Listener& l) { l.adsrHoverEnded (this, hoverIndex); });
        hoverIndex = 0;
    }
    if (e.eventComponent == this && ! helpText.empty())
        editor.hideHelpTip();
}

void ADSRParamControl::updatePolling()
{
    if (attachment != nullptr && isShowing())
    {
        // Starting a running timer again would reset its countdown.
        if (! isTimerRunning())
            startTimer (pollIntervalMs);
    }
    else
    {
        // The dot is hidden too, or it would be stale when the control shows again.
        stopTimer();
        noteFeedback->setVisible (false);
    }
}

void ADSRParamControl::timerCallback()
{
    updateNoteFeedback();
}

void ADSRParamControl::updateNoteFeedback()
{
    auto* processor = processorOf (editor);
    if (processor == nullptr || attachment == nullptr)
        return;

    auto& synth = processor->getSynthManager();
    const int stage = (int) synth.getModuleValue (stageValueID);
    const float level = synth.getModuleValue (levelValueID);
    // The test is written as a negation so that a level that is not a number hides the dot as
    // well.
    if (stage < 1 || stage > 4 || ! (level > 0.0f && level <= 1.0f))
    {
        noteFeedback->setVisible (false);
        return;
    }

    const float sustain = values[2];
    // Stage 3 keeps this x, the point where the sustain line begins.
    float x = decayX;
    // A walk that finds nothing gives -1, which counts as the start of the stage.
    const auto found = [] (float t) { return juce::jmax (0.0f, t); };
    switch (stage)
    {
        // Height comes straight from the level, but x needs the curve reversed: the walk takes the
        // first t that reaches the level, upwards in attack and downwards in decay and release.
        // With curve 0, level 0.5 and an attack from 12 to 112, x is about 62.
        case 1: x = (float) graphLeft + found (walkCurve ([&] (float t) { return attackLevel (t, curve) >= level; })) * (attackX - (float) graphLeft); break;
        case 2: x = attackX + found (walkCurve ([&] (float t) { return decayLevel (t, curve, sustain) <= level; })) * (decayX - attackX); break;
        // The drawn release starts at the sustain level, so a note released above it keeps x at
        // releaseStartX until its level has dropped that far.
        case 4: x = releaseStartX + found (walkCurve ([&] (float t) { return releaseLevel (t, curve, sustain) <= level; })) * (releaseEndX - releaseStartX); break;
        default: break;
    }
    const float y = (1.0f - level) * (float) graphHeight + (float) graphTop;
    // Placed before it is shown, so the dot does not appear at its old position first.
    noteFeedback->setCentrePosition (juce::roundToInt (x), juce::roundToInt (y));
    noteFeedback->setVisible (true);
}
