/*
 * Assembles the noise panel from a particle animation, a type box and two knobs, each bound to a
 * parameter by an ID built from the module info. The constructor registers all four in
 * fadingComps, so the base can fade them together, and layoutControls places them from the panel's
 * size, the font and the knob sizes.
 */
#include "NoiseCtrls.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
NoiseAnimation::Parameters parametersOf (RumblixAudioProcessorEditor& editor, const ModuleInfo& info)
{
    auto& params = editor.getProcessor().getParamManager();
    const auto find = [&] (const char* suffix) { return params.getParameter (FXControls::makeParamID (info, suffix)); };
    // Filled by position: the order must match the fields of NoiseAnimation::Parameters. All five
    // have the same type, so a swap would compile unnoticed.
    return { find ("amount"), find ("balance"), find ("drywetCh0"), find ("drywetCh1"), find ("on") };
}

juce::String idOf (const ModuleInfo& info, const char* suffix)
{
    return FXControls::makeParamID (info, suffix);
}
} // namespace

// info is moved into the base first, so the members read moduleInfo instead.
NoiseCtrls::NoiseCtrls (RumblixAudioProcessorEditor& e, ModuleInfo info, const bool& effectOn,
                        std::optional<std::uint32_t> particleSeed)
    : FXControls (e, std::move (info)),
      amountKnob (e, idOf (moduleInfo, "amount")),
      balanceKnob (e, idOf (moduleInfo, "balance")),
      typeBox (e, idOf (moduleInfo, "noise_type").toRawUTF8()),
      animation (e, parametersOf (e, moduleInfo), particleSeed)
{
    topAreaHeight = topHeight;
    // Added before the type box, so the box is drawn on top where the two overlap.
    addAndMakeVisible (animation);
    fadingComps.push_back (&animation);

    amountKnob.helpText = "Controls how much of the noise recording is mixed in";
    addAndMakeVisible (amountKnob);
    balanceKnob.helpText = "Balances the noise between the synth and the sample channels";
    balanceKnob.setSizeStyle (2);
    balanceKnob.setSkewFactor (1.0, true);
    addAndMakeVisible (balanceKnob);
    fadingComps.push_back (&amountKnob);
    fadingComps.push_back (&balanceKnob);

    typeBoxLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    typeBox.setLookAndFeel (&typeBoxLook);
    typeBox.helpText = "Selects the type of Noise to use";
    addAndMakeVisible (typeBox);
    fadingComps.push_back (&typeBox);

    // Runs after all four parts are in fadingComps. A fade of 0 means fully on, 1 fully off.
    setFadeNow (effectOn ? 0.0f : 1.0f, effectOn ? 1 : 0);
}

NoiseCtrls::~NoiseCtrls()
{
    // typeBoxLook is declared after typeBox and is destroyed first, so the box has to let go of it
    // here.
    typeBox.setLookAndFeel (nullptr);
}

void NoiseCtrls::layoutControls()
{
    const int w = getWidth(), h = getHeight(), T = topAreaHeight;

    int widest = 0;
    for (int i = 0; i < typeBox.getNumItems(); ++i)
        widest = std::max (widest, static_cast<int> (std::ceil (typeBox.font.getStringWidthFloat (typeBox.getItemText (i)))));
    const int comboWidth = widest + 29;
    const int comboHeight = static_cast<int> (typeBox.font.getHeight()) + 16;

    // At h 300 and T 159, H is 159 and the animation gets 107 px. top is then 127, so a box 30 px
    // high spans 97 to 127 and covers the animation's last 10 px.
    const int H = std::min (h, T);
    const int a = H - std::min (H, 52);
    animation.setBounds (0, 0, w, a);

    const int top = a + 20;
    const int m = std::min (top, comboHeight);
    typeBox.setBounds ((w - comboWidth) / 2, (top - m) + (m - comboHeight) / 2, comboWidth, comboHeight);

    // At h 300 and T 159, c is 141, the row starts at 183 and its height is capped at 108. If h is
    // below T, c is negative, rest is 0 and the row has no height.
    const int c = std::min (h, h - T);
    const int rest = std::max (c, 0);
    const int gap = std::min (rest, 24);
    const int y = h - c + gap;
    const int rowHeight = std::min (rest - gap, 108);

    amountKnob.setSizeStyle (2);
    amountKnob.setSize (ParamKnob::sizeForStyle (2).getWidth(), ParamKnob::sizeForStyle (2).getHeight());
    balanceKnob.setSizeStyle (1);
    balanceKnob.setSize (ParamKnob::sizeForStyle (1).getWidth(), ParamKnob::sizeForStyle (1).getHeight());
    amountKnob.repaint();
    balanceKnob.repaint();

    // The width is read only after the size style is applied above, because the row is measured in
    // amount knob widths.
    const int kw = amountKnob.getWidth();
    const int span = juce::roundToInt (2.0 * kw + 14.0);
    const int x0 = (std::max (w - 32, 0) - span) / 2;

    const int w1 = std::min (span, kw);
    amountKnob.setBounds (x0 + 16, y, w1, rowHeight);
    // The balance knob is aligned to the right end of the span and inset by 8 px above and below,
    // so a row of 108 leaves it 92.
    const int r = std::min (span - w1, balanceKnob.getWidth());
    balanceKnob.setBounds (x0 + 16 + span - r, y + 8, std::max (r, 0), std::max (rowHeight, 16) - 16);
}

void makeNoiseControls (std::unique_ptr<FXControls>& panel, RumblixAudioProcessorEditor& editor, const ModuleInfo& info,
                        const bool& effectOn)
{
    // The new panel is complete before the assignment destroys the old one. No seed is passed, so
    // the particles differ between panels.
    panel = std::make_unique<NoiseCtrls> (editor, info, effectOn);
}
