/*
 * Builds and lays out the compressor's controls and ties them to the module's parameters through
 * IDs made from its ModuleInfo. The constructor creates the widgets and sets the starting fade,
 * layoutControls places them from the panel's current size, and fadeUpdated recolours the two
 * controls that are not in fadingComps. The threshold pad and the visualiser behind it are given
 * the same parameter ID, so both refer to one threshold.
 */
#include "CompressorCtrls.h"

#include "BinaryData.h"
#include "EffectPanelLayout.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

#include <algorithm>
#include <cmath>

CompressorCtrls::CompressorCtrls (RumblixAudioProcessorEditor& e, const ModuleInfo& info, bool effectOn)
    : FXControls (e, info), sidechainButton (e, "Sidechain")
{
    topAreaHeight = topArea;
    removeCutSlider();

    ratioKnob = std::make_unique<ParamKnob> (e, makeParamID (info, "ratio"));
    ratioKnob->helpText = "Controls how much level reduction is applied once the signal passes over the threshold";
    releaseKnob = std::make_unique<ParamKnob> (e, makeParamID (info, "release"));
    releaseKnob->helpText = "Controls the time it takes to remove the level reduction, once the signal has passed back below the threshold";
    outputKnob = std::make_unique<ParamKnob> (e, makeParamID (info, "outGain"));
    outputKnob->helpText = "Controls the compressor output level";
    // fadingComps holds plain pointers, while the unique_ptr members own the widgets. Replacing
    // one of these widgets later would leave a dangling entry in the list.
    for (auto* knob : { ratioKnob.get(), releaseKnob.get(), outputKnob.get() })
    {
        addAndMakeVisible (*knob);
        fadingComps.push_back (knob);
    }

    visualiser = std::make_unique<CompressorVisualizer> (e, info.getSharedModuleID(), makeParamID (info, "threshold"));
    addAndMakeVisible (*visualiser);
    fadingComps.push_back (visualiser.get());

    // Added after the visualiser, which it overlaps, so the pad lies in front of the history and
    // is the one that receives the mouse there.
    thresholdPad = std::make_unique<XYParamControl> (e, makeParamID (info, "threshold"), "Threshold");
    thresholdPad->setThemeColours (ThemePalette::accent, ThemePalette::accent.withAlpha (0.61f), ThemePalette::textPrimary,
                                   ThemePalette::accent);
    thresholdPad->enableArrowIcons();
    thresholdPad->setShowValueLabel (true);
    thresholdPad->helpText = "Sets the level the signal must reach for the compressor to take effect";
    addAndMakeVisible (*thresholdPad);

    sidechainButton.setClickingTogglesState (true);
    // Without the parameter there is no attachment: the button can still be clicked, but it
    // changes only its own toggle state.
    if (auto* sidechain = EffectPanelLayout::findParameter (e, makeParamID (info, "sidechainon")))
        sidechainAttachment = std::make_unique<juce::ButtonParameterAttachment> (*sidechain, sidechainButton);
    sidechainButton.style = 4;
    sidechainButton.mainColour = ThemePalette::accent;
    sidechainButton.backgroundColour = ThemePalette::textSecondary;
    sidechainButton.contentInsetX = 8.0f;
    sidechainButton.contentInsetY = 8.0f;
    sidechainButton.font = orv::LookAndFeel::getFont (orv::LookAndFeel::body);
    if (auto icon = juce::Drawable::createFromImageData (BinaryData::side_chain_icon_svg, BinaryData::side_chain_icon_svgSize))
        sidechainButton.setIcon (icon.get(), 1);
    sidechainButton.helpText = "Sidechains the sampler to the synth engine - set the oscillator mix level to 100% and sampler mix level to 0%";
    addAndMakeVisible (sidechainButton);

    // Comes after the widgets are made and fadingComps is filled, so that the starting fade has
    // all of them to work on.
    setFadeNow (effectOn ? 0.0f : 1.0f, effectOn ? 1 : 0);
}

CompressorCtrls::~CompressorCtrls() = default;

void CompressorCtrls::layoutControls()
{
    const int w = getWidth(), h = getHeight();
    const int b = std::min (h, topArea);
    visualiser->setBounds (0, 0, w, b);
    // In a panel at least 189 high the pad takes the upper 147 pixels and the band the lower 42.
    // In a shorter one the band keeps its height first and the pad shrinks, down to 0 at a height
    // of 42.
    const int m = std::min (b, sidechainBand);
    thresholdPad->setBounds (0, 0, w, b - m);

    const int bw = static_cast<int> (std::ceil (sidechainButton.getIdealWidth()));
    const int bh = static_cast<int> (std::ceil (sidechainButton.font.getHeight() + 2.0f * sidechainButton.contentInsetY));
    sidechainButton.setBounds ((w - bw) / 2, b - m + (m - bh) / 2, bw, bh);

    for (auto* knob : { ratioKnob.get(), releaseKnob.get(), outputKnob.get() })
        knob->setSizeStyle (1);
    const int rest = std::max (std::min (h, h - topArea), 0);
    // The knob row sits on the panel's bottom edge, at most 90 high and at least 16 below the top
    // area. Height 300 gives a row of 90 at y 210; height 250 leaves 61 - 16 = 45, at y 205. Below
    // 189 the row has no height.
    const int rowHeight = h >= topArea ? std::min (std::max (rest - 16, 0), 90) : 0;
    const int y = h >= topArea ? h - rowHeight : topArea;
    EffectPanelLayout::packRow ({ ratioKnob.get(), releaseKnob.get(), outputKnob.get() }, 16, w - 32, y, rowHeight, 56, 12);
}

void CompressorCtrls::fadeUpdated()
{
    const float f = fadeAmount;
    // Blends from the constructor's colours, so f = 0 restores them exactly and f = 1 gives the
    // muted grey. Starting from the current colours instead would add up the fade with each call.
    sidechainButton.mainColour = ThemePalette::accent.interpolatedWith (ThemePalette::mutedB, f);
    sidechainButton.backgroundColour = ThemePalette::textSecondary.interpolatedWith (ThemePalette::mutedB, f);
    sidechainButton.repaint();

    // The thumb fill greys towards a darker grey (each channel at 5/6).
    const auto m = ThemePalette::mutedB;
    // Multiplying before dividing keeps the integer result useful: 120 * 5 / 6 is 100, whereas 5 /
    // 6 alone would be 0.
    const auto scaled = juce::Colour (static_cast<juce::uint8> (m.getRed() * 5 / 6), static_cast<juce::uint8> (m.getGreen() * 5 / 6),
                                      static_cast<juce::uint8> (m.getBlue() * 5 / 6), m.getAlpha());
    padColour = ThemePalette::accent.interpolatedWith (ThemePalette::mutedB, f);
    padFillColour = padColour.withAlpha (0.61f).interpolatedWith (scaled, f);
    padTextColour = ThemePalette::textPrimary.interpolatedWith (ThemePalette::mutedB, f);
    // The pad is created in the constructor's body, so it is null until then; sidechainButton is a
    // direct member and needs no such check.
    if (thresholdPad != nullptr)
        thresholdPad->setThemeColours (padColour, padFillColour, padTextColour, padColour);
}
