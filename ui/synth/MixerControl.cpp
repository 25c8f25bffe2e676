#include "MixerControl.h"

#include "BinaryData.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
// FadingCompContainer directions.
constexpr int towardsShown = 1;
constexpr int towardsFaded = 0;
} // namespace

MixerControl::MixerControl (RumblixAudioProcessorEditor& e, const juce::String& volumeId, const juce::String& levelValueId,
                            const juce::String& muteId, int iconPadding, const juce::String& caption, juce::Drawable* icon,
                            juce::Colour stripColour)
    : editor (e),
      colour (stripColour),
      muteButton (e, {}),
      slider (e, volumeId, levelValueId, caption, stripColour)
{
    fadingComps.push_back (&slider);

    if (auto* muteParameter = e.getProcessor().getParamManager().getParameter (muteId))
        muteAttachment = std::make_unique<juce::ButtonParameterAttachment> (*muteParameter, muteButton, nullptr);
    else
        muteButton.setEnabled (false);

    muteButton.setClickingTogglesState (true);
    // Style 5 paints the icon in the background colour while off and in the main
    // colour while on: unmuted in the strip colour, muted in grey.
    muteButton.style = 5;
    muteButton.mainColour = ThemePalette::mutedB;
    muteButton.backgroundColour = colour;
    muteButton.alternateColour = ThemePalette::textSecondary;
    muteButton.contentInsetX = 0.0f;
    muteButton.contentInsetY = 0.0f;
    muteButton.pill = true;
    if (icon != nullptr)
    {
        muteButton.setIcon (icon, iconPadding);
        if (auto onOff = juce::Drawable::createFromImageData (BinaryData::on_off_icon_main_svg,
                                                              BinaryData::on_off_icon_main_svgSize))
        {
            onOff->replaceColour (juce::Colours::black, colour);
            muteButton.setHoverIcon (onOff.get(), 6);
        }
    }

    muteButton.onStateChange = [this] { muteStateChanged(); };
    muteButton.addMouseListener (this, true);
    addAndMakeVisible (muteButton);
    addAndMakeVisible (slider);

    const bool muted = muteButton.getToggleState();
    setFadeNow (muted ? 1.0f : 0.0f, muted ? towardsFaded : towardsShown);
}

MixerControl::~MixerControl()
{
    stopTimer();
    muteButton.onStateChange = nullptr;
    muteButton.removeMouseListener (this);
    muteAttachment.reset();
}

void MixerControl::setHelpTexts (const juce::String& volumeHelp, const juce::String& muteHelp)
{
    volumeHelpText = volumeHelp;
    muteHelpText = muteHelp;
    volumeHelpStorage = volumeHelp.toStdString();
    muteHelpStorage = muteHelp.toStdString();
    slider.helpText = volumeHelpStorage;
    muteButton.helpText = muteHelpStorage;
}

void MixerControl::muteStateChanged()
{
    stopTimer();
    startFade (muteButton.getToggleState() ? towardsFaded : towardsShown);
}

void MixerControl::resized()
{
    const int w = getWidth(), h = getHeight();
    const int m = juce::jmax (0, juce::jmin (w, 24));
    const int g = juce::jmax (0, juce::jmin (w - m, 4));
    slider.setBounds (m + g, 0, juce::jmax (0, w - m - g), h);
    const auto bg = slider.getBackgroundArea();
    muteButton.setBounds (0, (int) (bg.getY() + bg.getHeight() / 2.0f) - 12, m, 24);
}
