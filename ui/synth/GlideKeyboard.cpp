/*
 * Animates the slide between two notes on a row of key components. noteChanged() fixes the start
 * and end dots, the glide time and the waiting trail dots, then starts the timer. Each
 * animationUpdate() moves the glide on, wakes the trail dots it has passed, ages and removes them,
 * and stops the timer once nothing is left to move. paintOverChildren() only reads that state,
 * drawing above the keys. The parameter attachments keep the sync, seconds and division values
 * current, and these are read once per note, so a change during a glide affects the next one.
 */
#include "GlideKeyboard.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/KeyFollow.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <cmath>

namespace
{
const juce::String keyFollowID { "synth0-voice0-KeyFollow1-" };

bool isBlackKey (int index) noexcept
{
    const int o = index % 12;
    return o == 1 || o == 3 || o == 6 || o == 8 || o == 10;
}

std::unique_ptr<juce::ParameterAttachment> attach (juce::RangedAudioParameter* parameter, std::function<void (float)> callback)
{
    // A missing parameter gives no attachment, and the member its callback would set keeps its
    // default.
    if (parameter == nullptr)
        return nullptr;
    auto attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (callback), nullptr);
    // Runs the callback at once, so the member holds the parameter's current value before the
    // first note arrives.
    attachment->sendInitialUpdate();
    return attachment;
}
} // namespace

void GlideKeyboard::AnimationState::advance (float dt)
{
    if (progress >= 1.0f)
        return;
    // Written as a negation so that a NaN duration also lands at 1 instead of reaching the
    // division. Otherwise, with duration 0.5, progress 0.4 and dt 0.05, the result is (0.2 + 0.05)
    // / 0.5 = 0.5.
    if (! (duration > 0.0f))
        progress = 1.0f;
    else
        progress = juce::jlimit (0.0f, 1.0f, (progress * duration + dt) / duration);
}

GlideKeyboard::GlideKeyboard (RumblixAudioProcessorEditor& e) : editor (e)
{
    // The longest run, key 0 to key 35, is 420 px at full key width and makes 36 dots, so the
    // trail stays within this reserve.
    trail.reserve (72);
    editor.getKeyFollowReceiver().addListener (this);

    auto& params = editor.getProcessor().getParamManager();
    syncParameter = params.getParameter (keyFollowID + "glide_bpm_sync");
    secondsParameter = params.getParameter (keyFollowID + "glide_ms");
    divisionParameter = params.getParameter (keyFollowID + "glide");
    syncAttachment = attach (syncParameter, [this] (float v) { syncOn = v != 0.0f; });
    secondsAttachment = attach (secondsParameter, [this] (float v) { glideSeconds = v; });
    divisionAttachment = attach (divisionParameter, [this] (float v) { divisionIndex = (int) v; });

    for (int i = 0; i < numKeys; ++i)
    {
        keys.push_back (std::make_unique<GlideKeyComponent>());
        addAndMakeVisible (*keys.back());
    }
    // A second pass is needed because each added key goes on top of the earlier ones: key 2 would
    // otherwise cover part of key 1.
    for (int i = 0; i < numKeys; ++i)
        if (isBlackKey (i))
            keys[(size_t) i]->toFront (false);
}

GlideKeyboard::~GlideKeyboard()
{
    editor.getKeyFollowReceiver().removeListener (this);
    stopTimer();
}

void GlideKeyboard::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    auto whiteRow = juce::Rectangle<float> (0.0f, juce::jmax (0.0f, h - 39.0f), juce::jmax (0.0f, w), 39.0f);
    auto blackRow = juce::Rectangle<float> (11.0f, 0.0f, juce::jmax (0.0f, w - 22.0f), 39.0f);

    // Neighbouring slots are 23 px wide and overlap by 2 px, so keys start 21 px apart: white keys
    // at 0, 21, 42 and black ones at 11, 32. When a row runs out of width, its slots shrink.
    auto takeSlot = [] (juce::Rectangle<float>& row) {
        const auto slot = row.removeFromLeft (juce::jmin (23.0f, row.getWidth()));
        row.setLeft (row.getX() - 2.0f);
        return slot;
    };

    for (int i = 0; i < numKeys; ++i)
    {
        const int o = i % 12;
        auto& row = isBlackKey (i) ? blackRow : whiteRow;
        keys[(size_t) i]->setBounds (takeSlot (row).getSmallestIntegerContainer());
        // No black key sits between E and F or between B and C, so one black slot is thrown away
        // there. After key 3 at 32 px, the slot at 53 is skipped and key 6 lands at 74.
        if (o == 3 || o == 10)
            takeSlot (blackRow);
    }
}

juce::Rectangle<float> GlideKeyboard::dotForKey (int keyIndex) const
{
    const auto k = keys[(size_t) juce::jlimit (0, numKeys - 1, keyIndex)]->getBounds().toFloat();
    // The dot is centred across the key and sits 9 px below its middle, which on a black key keeps
    // it in the lower half.
    return { k.getX() + (k.getWidth() - 8.0f) / 2.0f, k.getY() + 9.0f + (k.getHeight() - 8.0f) / 2.0f, 8.0f, 8.0f };
}

float GlideKeyboard::computeGlideSeconds()
{
    auto* keyFollow = editor.getProcessor().getSynthManager().getKeyFollow();
    if (keyFollow == nullptr)
        return 0.0f;
    if (! syncOn)
        return glideSeconds;

    static constexpr float divisions[] = { 0.0f, 1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 2.0f, 1.0f };
    const float f = divisionIndex >= 1 && divisionIndex <= 7 ? divisions[divisionIndex] : 0.0f;
    float tempo = keyFollow->getTempo(); // an atomic the audio thread writes
    if (! (tempo > 0.0f) || ! std::isfinite (tempo))
        tempo = 120.0f;
    // Four beats make a whole note: division 5 (a quarter) at 120 bpm gives 60 / 120 * 4 * 0.25 =
    // 0.5 s.
    return 60.0f / tempo * 4.0f * f;
}

void GlideKeyboard::noteChanged (int previousNote, int newNote)
{
    // A release (newNote -1) still records the note that ended, so the next note after a rest
    // glides from it.
    if (previousNote != -1)
        lastNote = previousNote;

    // With both dots empty, a release or a note off the keys paints nothing and creates no trail.
    fromDot = {};
    toDot = {};
    const auto onKeys = [] (int note) { return note >= lowestNote && note < lowestNote + numKeys; };
    if (onKeys (newNote))
    {
        toDot = dotForKey (newNote - lowestNote);
        // A last note off the keys starts from the nearest end: key 0 when below, which includes
        // the initial -1, and key 35 when above.
        if (onKeys (lastNote))
            fromDot = dotForKey (lastNote - lowestNote);
        else
            fromDot = dotForKey (lastNote < lowestNote + numKeys ? 0 : numKeys - 1);
    }

    const float t = computeGlideSeconds();
    glideMotion.duration = t;
    trailSeconds = juce::jmax (0.5f, t);

    trail.clear();
    const float d = toDot.getX() - fromDot.getX();
    // From note 24 to 36 the distance is 147 px, which gives 12 dots. The same note twice gives d
    // = 0 and n = 0, so the division by d below is not reached.
    const int n = (int) std::floor (std::abs (d) / trailSpacing);
    for (int j = 0; j < n; ++j)
    {
        const float x = fromDot.getX() + (float) j * trailSpacing * (d > 0.0f ? 1.0f : -1.0f);
        const float y = fromDot.getY() + (toDot.getY() - fromDot.getY()) * (x - fromDot.getX()) / d;
        TrailDot dot;
        dot.state.duration = trailSeconds;
        dot.bounds = { x, y, fromDot.getWidth(), fromDot.getHeight() };
        trail.push_back (dot);
    }

    // A note arriving during a glide starts over from the last note's key, not from where the
    // moving dot had got to.
    glideMotion.progress = 0.0f;
    restartAnimation (20);
}

void GlideKeyboard::animationUpdate (double elapsedSeconds)
{
    const float dt = (float) elapsedSeconds;
    glideMotion.advance (dt);

    const float cf = fromDot.getCentreX(), ct = toDot.getCentreX();
    for (auto it = trail.begin(); it != trail.end();)
    {
        // A dot wakes when the glide has covered its share of the way. The last one lies short of
        // the target, so its share is below 1 and it wakes by the end of the glide at the latest.
        // Without that, the trail would never empty and the timer would keep running.
        if (! it->started && cf != ct && glideMotion.progress > std::abs ((it->bounds.getCentreX() - cf) / (ct - cf)))
            it->started = true;
        if (it->started)
        {
            it->state.advance (dt);
            if (it->state.progress >= 1.0f)
            {
                it = trail.erase (it);
                continue;
            }
        }
        ++it;
    }

    // The trail outlasts the glide, so both have to be finished before the timer may stop.
    if (glideMotion.progress >= 1.0f && trail.empty())
        stopTimer();
    repaint();
}

juce::Rectangle<float> GlideKeyboard::currentDot() const
{
    const float p = glideMotion.progress;
    auto lerp = [p] (float a, float b) { return a == b ? a : a + (b - a) * p; };
    return { lerp (fromDot.getX(), toDot.getX()), lerp (fromDot.getY(), toDot.getY()),
             lerp (fromDot.getWidth(), toDot.getWidth()), lerp (fromDot.getHeight(), toDot.getHeight()) };
}

void GlideKeyboard::paintOverChildren (juce::Graphics& g)
{
    const auto dot = currentDot();
    if (! std::isnan (dot.getX()) && ! std::isnan (dot.getY()) && ! dot.isEmpty())
    {
        g.setColour (ThemePalette::keyboard);
        g.fillEllipse (dot);
    }

    for (const auto& t : trail)
    {
        if (! t.started)
            continue;
        const float r = 1.0f - t.state.progress;
        // Halfway through its life a dot has alpha 0.4 * 255 = 102 and a size of 4 px. It is fully
        // transparent for the last tenth.
        const int alpha = juce::roundToInt (juce::jlimit (0.0f, 1.0f, r - 0.1f) * 255.0f);
        const float s = juce::jmax (1.0f, 8.0f * r);
        g.setColour (ThemePalette::keyboard.withAlpha ((juce::uint8) alpha));
        g.fillEllipse (juce::Rectangle<float> (s, s).withCentre (t.bounds.getCentre()));
    }
}
