/*
 * Builds the crusher panel and places its parts. The constructor ties each control to a parameter
 * id made from the module info, then lists the fading parts in fadingComps before setFadeNow
 * applies the starting fade. layoutControls splits the height at topArea, with the animation and
 * type box above and the two knobs below.
 */
#include "CrusherCtrls.h"

#include "EffectPanelLayout.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

CrusherCtrls::CrusherCtrls (RumblixAudioProcessorEditor& e, const ModuleInfo& info, bool effectOn)
    : FXControls (e, info),
      decimationKnob (e, makeParamID (info, "decimation")),
      bitModeKnob (e, makeParamID (info, "bitmode")),
      typeBox (e, makeParamID (info, "type").toRawUTF8()),
      animation (e, EffectPanelLayout::findParameter (e, makeParamID (info, "decimation")),
                 EffectPanelLayout::findParameter (e, makeParamID (info, "bitmode")))
{
    addAndMakeVisible (animation);
    decimationKnob.helpText = "Downsamples the signal";
    bitModeKnob.helpText = "Reduces the bit depth of the signal";
    bitModeKnob.setSizeStyle (2);
    addAndMakeVisible (decimationKnob);
    addAndMakeVisible (bitModeKnob);

    for (FadingComp* c : std::initializer_list<FadingComp*> { &animation, &decimationKnob, &bitModeKnob, &typeBox })
        fadingComps.push_back (c);

    typeBoxLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    typeBox.setLookAndFeel (&typeBoxLook);
    typeBox.helpText = "Selects the distortion flavor to use";
    addAndMakeVisible (typeBox);
    typeBox.addListener (this);

    setFadeNow (effectOn ? 0.0f : 1.0f, effectOn ? 1 : 0);
}

CrusherCtrls::~CrusherCtrls()
{
    typeBox.removeListener (this);
    // typeBoxLook is declared after typeBox and so is destroyed before it; the box has to let go
    // of it here.
    typeBox.setLookAndFeel (nullptr);
}

void CrusherCtrls::layoutControls()
{
    const int w = getWidth(), h = getHeight();
    const auto combo = EffectPanelLayout::comboSize (typeBox);
    const int H = std::min (h, topArea);
    // With a height of 160 or more, top is 160 - 52 + 20 = 128. A type box 30 px high then takes y
    // 98 to 128 and the animation the 98 px above it.
    const int top = H - std::min (H, 52) + 20;
    const int m = std::min (top, combo.getHeight());
    const int animationHeight = top - m;
    typeBox.setBounds ((w - combo.getWidth()) / 2, animationHeight + (m - combo.getHeight()) / 2, combo.getWidth(),
                       combo.getHeight());
    animation.setBounds (0, 0, w, animationHeight);

    // At height 300, 140 px remain: the row starts at y 184 after the 24 px gap and is 108 px
    // high. A panel shorter than topArea gives a negative c, which rest turns into a row of height
    // 0.
    const int c = std::min (h, h - topArea);
    const int rest = std::max (c, 0);
    const int gap = std::min (rest, 24);
    const int y = h - c + gap;
    const int rowHeight = std::min (rest - gap, 108);
    for (auto* knob : { &decimationKnob, &bitModeKnob })
    {
        knob->setSizeStyle (2);
        knob->repaint();
    }

    const int kw = ParamKnob::sizeForStyle (2).getWidth();
    const int span = juce::roundToInt (2.0 * kw + 24.0);
    const int avail = std::max (w - 32, 0);
    // With knobs 72 px wide the span is 168. A width of 400 gives x0 = 100, so the knobs start at
    // x 116 and 212, centred with 24 px between them.
    const int x0 = (avail - span) / 2;
    decimationKnob.setBounds (x0 + 16, y, std::min (span, kw), rowHeight);
    const int w2 = std::min (span - std::min (span, kw), kw);
    bitModeKnob.setBounds (x0 + 16 + span - w2, y, w2, rowHeight);
}
