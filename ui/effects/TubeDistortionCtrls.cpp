/*
 * Builds the distortion panel and keeps the crunch knob's caption matched to the selected type.
 * The type box reports selections to comboBoxChanged(), which looks up the caption by item id. The
 * constructor sets the first caption itself and registers the fading parts before applying the
 * initial fade.
 */
#include "TubeDistortionCtrls.h"

#include "EffectPanelLayout.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>

TubeDistortionCtrls::TubeDistortionCtrls (RumblixAudioProcessorEditor& e, const ModuleInfo& info, bool effectOn)
    : FXControls (e, info),
      driveKnob (e, makeParamID (info, "drive")),
      crunchKnob (e, makeParamID (info, "crunch")),
      gainKnob (e, makeParamID (info, "outputVol")),
      typeBox (e, makeParamID (info, "type").toRawUTF8()),
      animation (e, EffectPanelLayout::findParameter (e, makeParamID (info, "crunch")), makeParamID (info, "dist_anim"))
{
    // layoutControls() divides the panel by topArea directly, so the base's height has to hold the
    // same value.
    topAreaHeight = topArea;

    addAndMakeVisible (animation);
    driveKnob.helpText = "Adds harmonics and limits the sound";
    crunchKnob.helpText = "Adds dissonant high frequency harmonics to crunch and brighten the sound";
    gainKnob.helpText = "Controls distortion output level";
    for (auto* knob : { &driveKnob, &crunchKnob, &gainKnob })
        addAndMakeVisible (*knob);

    for (FadingComp* c : std::initializer_list<FadingComp*> { &animation, &driveKnob, &crunchKnob, &gainKnob, &typeBox, &typeBoxLook })
        fadingComps.push_back (c);

    typeBoxLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    // The box only refers to this look, so the destructor detaches it before the members are
    // destroyed.
    typeBox.setLookAndFeel (&typeBoxLook);
    typeBox.helpText = "Selects the distortion flavor to use";
    addAndMakeVisible (typeBox);

    // The box got its selection before this panel listens to it, so the first caption needs its
    // own call.
    updateCrunchCaption();
    typeBox.addListener (this);
    setFadeNow (effectOn ? 0.0f : 1.0f, effectOn ? 1 : 0);
}

TubeDistortionCtrls::~TubeDistortionCtrls()
{
    typeBox.removeListener (this);
    typeBox.setLookAndFeel (nullptr);
}

// Item ids count from 1; 4 and 5 share a caption, and 0 (nothing selected) or an id above 6 gives
// "Crunch".
juce::String TubeDistortionCtrls::crunchCaptionFor (int itemId)
{
    switch (itemId)
    {
        case 1: return "Fatness";
        case 2: return "Tone";
        case 3: return "Fizz";
        case 4:
        case 5: return "Heat";
        case 6: return "Dirt";
        default: return "Crunch";
    }
}

void TubeDistortionCtrls::updateCrunchCaption()
{
    crunchKnob.setNameOverride (crunchCaptionFor (typeBox.getSelectedId()));
    // Shows the new caption at once.
    crunchKnob.repaint();
}

void TubeDistortionCtrls::comboBoxChanged (juce::ComboBox*)
{
    updateCrunchCaption();
}

// With topArea = 200, a panel 340 px high and a 30 px combo, top is 163: the animation gets 133 px
// and the combo sits directly below it.
void TubeDistortionCtrls::layoutControls()
{
    const int w = getWidth(), h = getHeight();
    const auto combo = EffectPanelLayout::comboSize (typeBox);
    const int H = std::min (h, topArea);
    const int top = H - std::min (H, 52) + 15;
    // If the combo is taller than the space, the animation shrinks to nothing and the combo is
    // centred on what is left.
    const int m = std::min (top, combo.getHeight());
    const int animationHeight = top - m;
    typeBox.setBounds ((w - combo.getWidth()) / 2, animationHeight + (m - combo.getHeight()) / 2, combo.getWidth(),
                       combo.getHeight());
    animation.setBounds (0, 0, w, animationHeight);

    for (auto* knob : { &driveKnob, &crunchKnob, &gainKnob })
        knob->setSizeStyle (1);
    const int rest = std::max (std::min (h, h - topArea), 0);
    const int rowHeight = std::min (std::max (rest - 16, 0), 90);
    // The row sits on the bottom edge, here at 340 - 90 = 250. A panel shorter than topArea gives
    // it zero height and places it below the visible part.
    const int y = h < topArea ? topArea : h - rowHeight;
    EffectPanelLayout::packRow ({ &driveKnob, &crunchKnob, &gainKnob }, 16, w - 32, y, rowHeight, 56, 12);
}
