/*
 * Builds the tape panel's controls, ties each to a parameter of its module and divides the panel
 * between them. The constructor registers everything that fades before it sets the initial fade,
 * and layoutControls() places the animation on top with the knob and two stacked sliders below.
 */
#include "TapeDriveCtrls.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>

namespace
{
juce::RangedAudioParameter* findParameter (RumblixAudioProcessorEditor& editor, const juce::String& id)
{
    return editor.getProcessor().getParamManager().getParameter (id);
}
} // namespace

// info is moved into the base first, so the members build their ids from the base's moduleInfo.
TapeDriveCtrls::TapeDriveCtrls (RumblixAudioProcessorEditor& e, ModuleInfo info, const bool& effectOn)
    : FXControls (e, std::move (info)),
      driveKnob (e, makeParamID (moduleInfo, "drive")),
      hissSlider (e, makeParamID (moduleInfo, "noise")),
      wobbleSlider (e, makeParamID (moduleInfo, "wobble")),
      animation (e, findParameter (e, makeParamID (moduleInfo, "wobble")))
{
    driveKnob.helpText = "Controls amount of tape distortion";
    hissSlider.helpText = "Controls amount of hiss and tape noise present in the tape";
    wobbleSlider.helpText = "Controls amount of vintage tape wobble which modulates the pitch of the signal";
    addAndMakeVisible (driveKnob);
    addAndMakeVisible (hissSlider);
    addAndMakeVisible (wobbleSlider);
    addAndMakeVisible (animation);

    // The list type is spelled out because the pointers have different types and share only the
    // FadingComp base.
    for (FadingComp* c : std::initializer_list<FadingComp*> { &animation, &driveKnob, &hissSlider, &wobbleSlider })
        fadingComps.push_back (c);
    setFadeNow (effectOn ? 0.0f : 1.0f, effectOn ? 1 : 0);
}

TapeDriveCtrls::~TapeDriveCtrls() = default;

// With T = 200, a 300 x 340 panel gives the animation 148 px and puts a 108 px row at y = 224.
// Clamping keeps the sizes from going negative in small panels.
void TapeDriveCtrls::layoutControls()
{
    const int w = getWidth(), h = getHeight(), T = topAreaHeight;

    const int H = std::min (h, T);
    animation.setBounds (0, 0, w, H - std::min (H, 52));

    const int rest = std::max (std::min (h, h - T), 0);
    const int gap = std::min (rest, 24);
    const int rowHeight = std::min (rest - gap, 108);
    const int y = h - std::min (h, h - T) + gap;
    const int avail = std::max (w - 32, 0);

    driveKnob.setSizeStyle (2);
    const int knobWidth = std::min (avail, ParamKnob::sizeForStyle (2).getWidth());
    driveKnob.setBounds (16, y, knobWidth, rowHeight);

    const int x = 16 + knobWidth + std::min (avail - knobWidth, 6);
    // The extra 8 px let the sliders end 8 px from the right edge instead of 16.
    const int width = std::max (avail - knobWidth - 6 + 8, 0);
    // The sliders start 2 px above the knob and share its bottom limit. Hiss takes up to 48 px
    // first, so a 60 px row leaves Wobble 14.
    const int s = std::max (rowHeight + 2, 0);
    const int hissHeight = std::min (s, 48);
    hissSlider.setBounds (x, y - 2, width, hissHeight);
    wobbleSlider.setBounds (x, y - 2 + hissHeight, width, std::max (std::min (s - hissHeight, 48), 0));
}
