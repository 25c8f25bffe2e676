/*
 * Builds three channel strips, each wired by identifier to one mixer channel's volume, level and
 * mute, then places them under the card title. The constructor creates the strips and resized()
 * stacks them. paint() only adds the title to the base card, since the strips are child components
 * and draw themselves.
 */
#include "MixerPanel.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/synth/MixerControl.h"

namespace
{
// Returns null when the data can't be parsed, and the strip then receives a null icon pointer.
std::unique_ptr<juce::Drawable> parseIcon (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}
} // namespace

MixerPanel::MixerPanel (RumblixAudioProcessorEditor& owner)
    : InnerPanel (owner, "Mixer", ThemePalette::textSecondary, false)
{
    // The strips copy the icons; these live until the end of the constructor.
    auto synthIcon = parseIcon (BinaryData::synth_icon_svg, BinaryData::synth_icon_svgSize);
    auto sampleIcon = parseIcon (BinaryData::sample_icon_svg, BinaryData::sample_icon_svgSize);
    auto tectraIcon = parseIcon (BinaryData::tectra_icon_svg, BinaryData::tectra_icon_svgSize);

    const juce::String mixer ("synth0-voice0-Mixer1-");
    synthStrip = std::make_unique<MixerControl> (owner, mixer + "volCh0", mixer + "rmsOut0", mixer + "muteCh0", 1,
                                                 "Synth", synthIcon.get(), ThemePalette::synthChannel);
    synthStrip->setHelpTexts ("Controls the Synth volume", "Mute Synth");

    sampleStrip = std::make_unique<MixerControl> (owner, mixer + "volCh1", mixer + "rmsOut1", mixer + "muteCh1", 2,
                                                  "Sample", sampleIcon.get(), ThemePalette::samplerChannel);
    sampleStrip->setHelpTexts ("Controls the Sampler volume", "Mute Sampler");

    // The name holds a non-ASCII character as UTF-8 bytes, so it goes through fromUTF8; a plain
    // juce::String literal must be ASCII.
    tectraStrip = std::make_unique<MixerControl> (owner, mixer + "volCh2", mixer + "rmsOut2", mixer + "muteCh2", 2,
                                                  juce::String::fromUTF8 ("Tectra\xe2\x84\xa2"), tectraIcon.get(),
                                                  ThemePalette::tectra);
    tectraStrip->setHelpTexts (juce::String::fromUTF8 ("Controls the Tectra\xe2\x84\xa2 volume which is routed "
                                                       "directly to the output, bypassing effects"),
                               juce::String::fromUTF8 ("Mute Tectra\xe2\x84\xa2"));

    for (auto* strip : { synthStrip.get(), sampleStrip.get(), tectraStrip.get() })
        addAndMakeVisible (strip);
}

// Defined here because unique_ptr needs the complete MixerControl type, which the header only
// forward-declares.
MixerPanel::~MixerPanel()
{
    tectraStrip.reset();
    sampleStrip.reset();
    synthStrip.reset();
}

void MixerPanel::paint (juce::Graphics& g)
{
    InnerPanel::paint (g);
    const int w = getWidth(), h = getHeight();
    drawTitle (g, { 32, 28, juce::jmax (w - 32, 32) - 32, juce::jmax (juce::jmin (juce::jmax (h - 32, 0), 49), 24) - 24 });
}

void MixerPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // iw is at least 32, so x comes out as 32 and width as iw - 28: a 300 px card gives 240, a
    // very narrow one 4.
    const int iw = w - 32 < 33 ? 32 : w - 32;
    const int x = juce::jmin (iw + 4, 32);
    const int width = iw + 4 - x;
    const int avail = juce::jmax (h - 32, 0) + 10;

    const int y1 = juce::jmin (avail, 59);
    // Each strip is cut to the height left. With h = 220, avail is 198 and the strips start at 59,
    // 99 and 139, each 47 high; from h = 208 upwards all three fit in full.
    const int h1 = juce::jmin (avail - y1, 47);
    const int y2 = y1 + h1 - 7;
    const int h2 = juce::jmin (juce::jmax (avail - y2, 0), 47);
    const int y3 = y2 + h2 - 7;
    const int h3 = juce::jmin (juce::jmax (avail - y3, 0), 47);

    synthStrip->setBounds (x, y1, width, h1);
    sampleStrip->setBounds (x, y2, width, h2);
    tectraStrip->setBounds (x, y3, width, h3);
}
