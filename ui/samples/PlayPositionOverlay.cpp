/*
 * Follows the first voice's sampler from a timer and paints a one-pixel line where that position
 * falls in the zoomed, scrolled waveform. The timer only stores the position and asks for a
 * repaint; paint then decides whether anything sounds and converts the position with headX. Zoom,
 * scroll start and length are read from the owning view at each conversion.
 */
#include "PlayPositionOverlay.h"

#include "WaveformView.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/ADSR.h"
#include "engine/voice/Sampler.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <cmath>

PlayPositionOverlay::PlayPositionOverlay (RumblixAudioProcessorEditor& editorToUse, WaveformView& ownerView)
    : editor (editorToUse), owner (ownerView)
{
    // Clicks pass through to whatever lies beneath the overlay.
    setInterceptsMouseClicks (false, false);
}

PlayPositionOverlay::~PlayPositionOverlay()
{
    stopTimer();
}

void PlayPositionOverlay::timerCallback()
{
    float position = 0.0f;
    const auto& voices = editor.getProcessor().getSynthManager().getVoices();
    if (! voices.empty() && voices.front()->sampler != nullptr)
        position = voices.front()->sampler->getPlayPositionFraction();

    // A NaN on either side counts as a change.
    if (! (position == lastPosition))
    {
        lastPosition = position;
        repaint();
    }
}

bool PlayPositionOverlay::anyVoiceSounds() const
{
    auto sounds = [] (const orv::ADSR* env) { return env != nullptr && env->getStage() != orv::ADSR::Idle; };

    for (const auto& voice : editor.getProcessor().getSynthManager().getVoices())
        if (voice->held.load (std::memory_order_relaxed) || sounds (voice->env1) || sounds (voice->env2) || sounds (voice->env3))
            return true;
    return false;
}

float PlayPositionOverlay::headX (float position) const
{
    // Written as negated comparisons so that NaN is refused along with zero and negative values
    // before the divisions.
    if (! (owner.zoom > 0.0f) || ! (owner.totalLength > 0.0f))
        return 0.0f;
    // The width of the whole sample at this zoom. With a width of 500 and a zoom of 0.5 it is
    // 1000; a view starting a quarter in then puts position 0.5 at 500 - 250 = 250.
    const float pw = static_cast<float> (getWidth()) / owner.zoom;
    return position * pw - std::trunc ((owner.visibleStart / owner.totalLength) * pw);
}

void PlayPositionOverlay::paint (juce::Graphics& g)
{
    const float p = anyVoiceSounds() && std::isfinite (lastPosition) ? lastPosition : 0.0f;
    const float x = headX (p);
    g.setColour (juce::Colour (0xffffffff));
    g.fillRect (juce::Rectangle<float> (x, 0.0f, 1.0f, static_cast<float> (getHeight())));
}
