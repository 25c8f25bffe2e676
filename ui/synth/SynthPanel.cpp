/*
 * Builds the six cards of the synth page, queues the message that fills the effects row, and
 * places the cards in a grid. The constructor creates the cards first, since setVisible and
 * resized use them without null checks. Neighbouring cards overlap by 16 px, so their order as
 * children decides which one is drawn on top.
 */
#include "SynthPanel.h"

#include "engine/processor/FXManager.h"
#include "engine/processor/FXMessage.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/FXPanel.h"
#include "ui/synth/FilterPanel.h"
#include "ui/synth/MixerPanel.h"
#include "ui/synth/ModPanel.h"
#include "ui/synth/SoundPanel.h"
#include "ui/synth/TonePanel.h"

SynthPanel::SynthPanel (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    soundPanel = std::make_unique<SoundPanel> (owner);
    tonePanel = std::make_unique<TonePanel> (owner);
    modPanel = std::make_unique<ModPanel> (owner);
    filterPanel = std::make_unique<FilterPanel> (owner);
    mixerPanel = std::make_unique<MixerPanel> (owner);
    fxPanel = std::make_unique<FXPanel> (owner);

    // The effects row builds its frames from this message when the loop delivers it,
    // after the page is complete.
    auto& fx = owner.getProcessor().getFXManager();
    auto* chain = new FXMessage();
    for (int i = 0; i < 4; ++i)
        chain->slotNames[i] = fx.getSlotName (i);
    chain->action = initialFillAction;
    // The generation is read along with the slot names, so the message states which chain the
    // names belong to.
    chain->generation = fx.getChainGeneration();
    fx.sendMessage (chain, orv::MessageBroadcaster::posted);

    // An opaque component must cover its whole area itself, which paint does with fillAll.
    setOpaque (true);
    // Later children lie in front, so the effects row, added last, is on top where cards overlap.
    for (auto* panel : std::initializer_list<juce::Component*> { soundPanel.get(), tonePanel.get(), modPanel.get(),
                                                                 filterPanel.get(), mixerPanel.get(), fxPanel.get() })
        addAndMakeVisible (panel);
}

SynthPanel::~SynthPanel()
{
    // The cards go in reverse order of creation, while this page is still a complete parent for
    // them to detach from.
    fxPanel.reset();
    mixerPanel.reset();
    filterPanel.reset();
    modPanel.reset();
    tonePanel.reset();
    soundPanel.reset();
}

void SynthPanel::setVisible (bool shouldBeVisible)
{
    // The OpenGL views render only while showing: their own flags follow the page.
    soundPanel->setVisible (shouldBeVisible);
    tonePanel->setVisible (shouldBeVisible);
    juce::Component::setVisible (shouldBeVisible);
}

void SynthPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::windowBackground);
}

void SynthPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int sh = juce::jmin (h, 312);
    const int sw = juce::jmin (w, 512);
    const int rest = juce::jmax (0, h - sh + 16);
    const int tw = juce::jmax (0, w - sw + 16);

    soundPanel->setBounds (0, 0, sw, sh);
    tonePanel->setBounds (sw - 16, 0, tw, sh);

    // With a height of 712, sh is 312 and rest 416, so mh is 224 and the Mod card spans 296 to
    // 520.
    const int mh = juce::jmin (rest, 224);
    modPanel->setBounds (0, sh - 16, sw, mh);

    // Continuing with a height of 712, fy is 504, 16 px above the Mod card's end, and fh is 208,
    // which ends at 712.
    const int fy = sh + mh - 32;
    const int fh = juce::jmin (juce::jmax (0, rest - mh + 16), 208);
    const int fw = juce::jmin (w, 280);
    filterPanel->setBounds (0, fy, fw, fh);
    mixerPanel->setBounds (fw - 16, fy, juce::jmin (juce::jmax (0, sw - fw + 16), 248), fh);

    fxPanel->setBounds (sw - 16, sh - 16, tw, rest);
}
