/*
 * Builds a row of five wave buttons for either an oscillator or an LFO and binds it to that
 * module's choice parameter. The mode, fixed at construction, decides the parameter, the colour,
 * the fifth button and the row height. buttonsFor describes the buttons, makeButton creates them,
 * and the attachment then links the finished list to the parameter. resized spreads them over the
 * width according to their captions.
 */
#include "WaveSelectorButtons.h"

#include "BinaryData.h"
#include "engine/processor/ParamManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/SuperSawOptionButton.h"

#include <cmath>
#include <vector>

namespace
{
// One button's description. The pointers refer to literals and embedded resources, so a spec owns
// nothing and is cheap to copy.
struct ButtonSpec
{
    const char* caption;
    const char* svg;
    int svgSize;
    float inset;
    const char* oscillatorHelp;
    const char* lfoHelp;
};

/** The buttons of a mode in screen order. Built on call: the resource pointers live
    in another translation unit. */
std::vector<ButtonSpec> buttonsFor (int mode)
{
    std::vector<ButtonSpec> specs {
        { "Sine", BinaryData::wave_sine_svg, BinaryData::wave_sine_svgSize, 3.5f, "Sets the oscillator to a sine wave",
          "Sets the LFO to a sine wave" },
        { "Triangle", BinaryData::wave_triangle_svg, BinaryData::wave_triangle_svgSize, 2.53f,
          "Sets the oscillator to a triangle wave", "Sets the LFO to a triangle wave" },
        { "Saw", BinaryData::wave_saw_svg, BinaryData::wave_saw_svgSize, 5.43f, "Sets the oscillator to a saw wave",
          "Sets the LFO to a saw wave" },
        { "Square", BinaryData::wave_square_svg, BinaryData::wave_square_svgSize, 3.37f,
          "Sets the oscillator to a square wave", "Sets the LFO to a square wave" },
    };

    // The first four waves are common to both modes; only the fifth differs.
    if (mode == WaveSelectorButtons::lfoMode)
        specs.push_back ({ "Noise", BinaryData::wave_noise_svg, BinaryData::wave_noise_svgSize, 3.37f, "",
                           "Sets the LFO to a noise wave" });
    else
        specs.push_back ({ "Super", BinaryData::wave_super_svg, BinaryData::wave_super_svgSize, 3.0f,
                           "Sets the oscillator to Super mode. Click the dropdown to configure", "" });
    return specs;
}

std::unique_ptr<WaveSelectorOptionButton> makeButton (RumblixAudioProcessorEditor& editor, const ButtonSpec& spec,
                                                      int mode, juce::Colour colour)
{
    const bool lfo = mode == WaveSelectorButtons::lfoMode;
    // The oscillator's Super button carries the options popup's arrow.
    if (! lfo && juce::String (spec.caption) == "Super")
        return std::make_unique<SuperSawOptionButton> (editor, colour, 1);

    // The icon is freed when this function returns, so the pointer passed on is valid only while
    // the button is being constructed.
    const auto icon = juce::Drawable::createFromImageData (spec.svg, (size_t) spec.svgSize);
    return std::make_unique<WaveSelectorOptionButton> (editor, spec.caption, icon.get(), colour, lfo ? 2 : 1,
                                                       spec.inset, lfo ? spec.lfoHelp : spec.oscillatorHelp);
}
} // namespace

WaveSelectorButtons::WaveSelectorButtons (RumblixAudioProcessorEditor& ed, int modeToUse)
    : editor (ed),
      mode (modeToUse == lfoMode ? lfoMode : oscillatorMode),
      colour (mode == lfoMode ? ThemePalette::pink : ThemePalette::synthSpectrum)
{
    const juce::String parameterID = mode == lfoMode ? "synth0-voice0-LFO1-shape"
                                                     : "synth0-voice0-AnalogOscillator1-wavetype";
    // Null if the ID is unknown or the parameter is not a choice; the buttons are then shown
    // without an attachment.
    parameter = dynamic_cast<juce::AudioParameterChoice*> (
        editor.getProcessor().getParamManager().getParameter (parameterID));

    for (const auto& spec : buttonsFor (mode))
        buttons.push_back (makeButton (editor, spec, mode, colour));

    if (parameter != nullptr)
        attachment = std::make_unique<WaveSelectorParamAttachment> (buttons, *parameter);

    for (auto& b : buttons)
        addAndMakeVisible (*b);
}

WaveSelectorButtons::~WaveSelectorButtons()
{
    // The attachment works on the buttons, so it goes while they still exist.
    attachment.reset();
}

int WaveSelectorButtons::getSelectedIndex() const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return (int) i;

    // No button is switched on.
    return -1;
}

void WaveSelectorButtons::resized()
{
    const int count = (int) buttons.size();
    // A gap needs two buttons; with one, the division by count - 1 below would be by zero.
    if (count < 2)
        return;

    const int rowHeight = mode == lfoMode ? 44 : 60;
    const int y = (getHeight() - rowHeight) / 2;

    std::vector<int> widths;
    int total = 0;
    for (auto& b : buttons)
    {
        const int textWidth = (int) std::ceil (b->font.getStringWidthFloat (b->caption));
        // A caption 31.2 px wide gives 32 + 24 = 56; one of 20 px is raised to 24 and gives 48.
        widths.push_back (juce::jmax (textWidth, 24) + 24);
        total += widths.back();
    }

    // Rounding down matters when the buttons do not fit: a width of 270 for a total of 280 and
    // five buttons gives -3, so they overlap and end at 268, where -2 would run over to 272.
    const int gap = (int) std::floor ((double) (getWidth() - total) / (double) (count - 1));

    int x = 0;
    for (int i = 0; i < count; ++i)
    {
        const int left = getWidth() - x;
        // Neither a button nor the gap after it may pass the right edge, so a very narrow row cuts
        // the last buttons short.
        const int w = juce::jmin (widths[(size_t) i], left);
        buttons[(size_t) i]->setBounds (x, y, w, rowHeight);
        x += w;
        x += juce::jmin (gap, getWidth() - x);
    }
}
