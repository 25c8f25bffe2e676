/*
 * Builds the output card of the synth page and lays its children out at fixed offsets from the
 * panel's size. The constructor creates the spectrum view only under OpenGL, so spectrumView may
 * stay null for the panel's whole life and each use of it is guarded. resized and paint both take
 * the left area's width from spectrumWidth, which keeps the painted background in line with the
 * children. The context manager lists the spectrum view from the constructor until the destructor
 * takes it out.
 */
#include "TonePanel.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/synth/MasterEQDisplay.h"
#include "ui/synth/MasterVolumeLimiterSlider.h"
#include "ui/synth/StereoWidthParamControl.h"
#include "ui/visualisers/VisualiserPrograms.h"

namespace
{
// Prefixes of parameter and meter value IDs. The constructor appends the suffix, so output +
// "-level" names "master2-master0-Output1-level".
const juce::String output { "master2-master0-Output1" };
const juce::String limiter { "master2-master0-Limiter1" };
} // namespace

TonePanel::TonePanel (RumblixAudioProcessorEditor& owner)
    : InnerPanel (owner, "Tone", ThemePalette::textSecondary, false),
      frequencyLegend (owner),
      meterDisplay (owner, output, output + "-level", output + "-mag")
{
    auto& programs = VisualiserPrograms::of (owner.getProcessor());
    // The context manager is what draws the view, so both OpenGL and a manager are needed;
    // otherwise spectrumView stays null and the panel runs without it.
    if (owner.isOpenGLEnabled() && owner.getContextManager() != nullptr)
    {
        spectrumView = std::make_unique<SpectrumView<float>>();
        spectrumView->setPrograms (&programs.getSynthSpectrum(), &programs.getSamplerSpectrum(), &programs.getTectraSpectrum());
        spectrumView->setBackgroundColour (ThemePalette::panelBackground);
        owner.getContextManager()->addView (*spectrumView);
    }

    frequencyLegend.dividerFrequencies = { 65, 260 };
    frequencyLegend.labelFrequencies = { 65, 260, 1000, 10000 };
    frequencyLegend.showHoverReadout = true;
    // Both mappings come from the synth spectrum's own axis, so the legend's lines match the
    // frequencies drawn beneath them. They are set even when there is no spectrum view.
    frequencyLegend.frequencyToPosition = programs.getSynthSpectrum().getFunctionGetNormalizedPositionForFrequency();
    frequencyLegend.positionToFrequency = programs.getSynthSpectrum().getFunctionGetFrequencyForNormalizedPosition();
    frequencyLegend.repaint();

    // Children are added back to front: the spectrum lies under the legend, and the EQ, added
    // later over the same area, gets the mouse before them.
    if (spectrumView != nullptr)
        addAndMakeVisible (*spectrumView);
    addAndMakeVisible (frequencyLegend);

    volumeSlider = std::make_unique<MasterVolumeLimiterSlider> (owner, output + "-level", limiter + "-threshold", output + "-mag",
                                                                output + "-mag", output + "-rms0", output + "-rms1",
                                                                limiter + "-gainR_ch0", limiter + "-gainR_ch1");
    addAndMakeVisible (*volumeSlider);

    widthControl = std::make_unique<StereoWidthParamControl> (owner, limiter + "-width");
    addAndMakeVisible (*widthControl);

    eqDisplay = std::make_unique<MasterEQDisplay> (owner);
    addAndMakeVisible (*eqDisplay);

    addAndMakeVisible (meterDisplay);
}

TonePanel::~TonePanel()
{
    // The render thread draws the views it finds in the list: the spectrum leaves the
    // list (under its lock) before it is deleted.
    if (spectrumView != nullptr)
    {
        if (auto* manager = editor.getContextManager())
            manager->removeView (*spectrumView);
        spectrumView.reset();
    }
    // The readout is a member and outlives this body, so its timer stops before the controls go.
    meterDisplay.stopTimer();
    widthControl.reset();
    volumeSlider.reset();
}

void TonePanel::setVisible (bool shouldBeVisible)
{
    if (spectrumView != nullptr)
        spectrumView->setVisible (shouldBeVisible);
    InnerPanel::setVisible (shouldBeVisible);
}

int TonePanel::spectrumWidth (int innerWidth) noexcept
{
    // 32/37 of the inner width, in single precision and truncated: 512 of 592.
    return juce::jmin (innerWidth, (int) ((float) innerWidth * 0.864864886f));
}

void TonePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int inner = juce::jmax (w - 32, 0);
    const int spectrum = spectrumWidth (inner);
    const int innerHeight = juce::jmax (h - 32, 0);

    // The spectrum and the legend share left edge and width, so a frequency has the same x in
    // both. At a height of 332 the spectrum spans y 62 to 303 and the legend 50 to 316.
    if (spectrumView != nullptr)
        spectrumView->setBounds (16, 62, spectrum, juce::jmax (h - 32, 59) - 59);
    frequencyLegend.setBounds (16, 50, spectrum, juce::jmax (innerHeight - 34, 0));
    eqDisplay->setBounds (16, 74, spectrum, juce::jmax (innerHeight - 34, 48) - 48);
    meterDisplay.setTopLeftPosition (374, 25);

    const int column = juce::jmin (innerHeight, 237);
    volumeSlider->setBounds (spectrum + 16, 16, inner - spectrum, column);

    const int rest = innerHeight - column;
    const int gap = juce::jmin (rest, 11);
    const int room = juce::jmin (rest - gap, 16);
    // The control is centred in the column and in the room left under the fader. With an inner
    // height of 250, rest is 13, gap 11 and room 2, so it moves up by 7 px to stay centred on
    // those 2 px.
    widthControl->setBounds (spectrum + 16 + (inner - spectrum - 32) / 2, 16 + column + gap - (16 - room) / 2, 32, 16);
}

void TonePanel::paint (juce::Graphics& g)
{
    InnerPanel::paint (g);

    const int w = getWidth(), h = getHeight();
    const int inner = juce::jmax (w - 32, 0);
    const int innerHeight = juce::jmax (h - 32, 0);
    juce::Path area;
    // Only the left corners are rounded; the right edge is straight where the volume column
    // begins.
    area.addRoundedRectangle (16.0f, 16.0f, (float) spectrumWidth (inner), (float) innerHeight, 8.0f, 8.0f, true, false, true, false);
    g.setColour (ThemePalette::panelBackground);
    g.fillPath (area);

    drawTitle (g, { 32, 28, juce::jmax (w - 64, 0), juce::jmax (juce::jmin (innerHeight, 49), 24) - 24 });
}

void TonePanel::drawTitle (juce::Graphics& g, juce::Rectangle<int>)
{
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.setColour (titleColour);
    g.drawText (title, juce::Rectangle<float> (32.0f, 28.0f, 100.0f, 24.0f), juce::Justification::centredLeft, true);
}
