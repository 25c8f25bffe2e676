/*
 * Assembles the waveshaper panel from two knobs, a type box and a curve display, and places them
 * by arithmetic on the panel's size. The box and the display are bound to the same type parameter,
 * so a choice reaches the curve through that parameter and not by a call between them. The parts
 * that fade are registered as raw pointers to members, and the first fade is applied once the list
 * is complete.
 */
#include "WaveshaperCtrls.h"

#include "EffectPanelLayout.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>

WaveshaperCtrls::WaveshaperCtrls (RumblixAudioProcessorEditor& e, const ModuleInfo& info, bool effectOn)
    : FXControls (e, info),
      driveKnob (e, makeParamID (info, "drive")),
      gainKnob (e, makeParamID (info, "outputVol")),
      typeBox (e, makeParamID (info, "type").toRawUTF8())
{
    topAreaHeight = topArea;

    driveKnob.helpText = "Controls the intensity of the waveshaping and adds harmonics";
    addAndMakeVisible (driveKnob);
    fadingComps.push_back (&driveKnob);
    gainKnob.helpText = "Controls the waveshaper output level";
    addAndMakeVisible (gainKnob);
    fadingComps.push_back (&gainKnob);

    display = std::make_unique<WaveshaperDisplay> (e, EffectPanelLayout::findParameter (e, makeParamID (info, "drive")),
                                                   EffectPanelLayout::findParameter (e, makeParamID (info, "type")));
    addAndMakeVisible (*display);
    fadingComps.push_back (display.get());

    typeBoxLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    typeBox.setLookAndFeel (&typeBoxLook);
    typeBox.helpText = "Selects the type of waveshaping used for tonal differences";
    addAndMakeVisible (typeBox);
    fadingComps.push_back (&typeBox);
    fadingComps.push_back (&typeBoxLook);

    setFadeNow (effectOn ? 0.0f : 1.0f, effectOn ? 1 : 0);
}

WaveshaperCtrls::~WaveshaperCtrls()
{
    // typeBoxLook is declared after typeBox and so is destroyed before it; the box has to let go
    // of it here.
    typeBox.setLookAndFeel (nullptr);
}

void WaveshaperCtrls::layoutControls()
{
    const int w = getWidth(), h = getHeight();
    const auto combo = EffectPanelLayout::comboSize (typeBox);
    const int H = std::min (h, topArea);
    // From h = 189 up, top is 189 - 52 + 15 = 152: a 24 px high box spans 128 to 152 and the
    // display gets the 128 px above it.
    const int top = H - std::min (H, 52) + 15;
    const int m = std::min (top, combo.getHeight());
    typeBox.setBounds ((w - combo.getWidth()) / 2, (top - m) + (m - combo.getHeight()) / 2, combo.getWidth(),
                       combo.getHeight());
    display->setBounds (0, 0, w, top - m);

    const int rest = std::max (std::min (h, h - topArea), 0);
    const int rowHeight = std::min (std::max (rest - 16, 0), 90);
    // Keeps the 90 px knobs centred on the row even when it is squeezed: h = 295 gives y = 205,
    // while h = 255 leaves a 50 px row and y = 185.
    const int y = h - rowHeight - (90 - rowHeight) / 2;
    // A knob without a width yet, as before the first layout, counts as 56 px.
    const int k1 = driveKnob.getWidth() > 0 ? driveKnob.getWidth() : 56;
    const int k2 = gainKnob.getWidth() > 0 ? gainKnob.getWidth() : 56;
    const int span = k1 + k2 + 36;
    const int x0 = (std::max (w - 32, 0) - span) / 2;
    driveKnob.setBounds (x0 + 16, y, std::min (k1, span), 90);
    const int w2 = std::min (span - std::min (k1, span), k2);
    gainKnob.setBounds (x0 + 52 + k1 + k2 - w2, y, w2, 90);
}

void makeWaveshaperControls (std::unique_ptr<FXControls>& panel, RumblixAudioProcessorEditor& editor,
                             const ModuleInfo& info, const bool& effectOn)
{
    panel = std::make_unique<WaveshaperCtrls> (editor, info, effectOn);
}
