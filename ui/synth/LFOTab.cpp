/*
 * Builds the tab's controls, ties the two switches to their parameters and keeps the view in step
 * with the engine. After construction two callbacks drive it: paramValueChanged records the
 * host-sync state and swaps the rate sliders, while handleMessage has both destination boxes read
 * their routing again. Both are connected in the constructor and cut off first in the destructor.
 */
#include "LFOTab.h"

#include "engine/processor/MessageId.h"
#include "engine/processor/ModulationManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

namespace
{
// Ends in a dash so a parameter name can be joined directly: lfoId + "speed" gives
// "synth0-voice0-LFO1-speed".
const juce::String lfoId { "synth0-voice0-LFO1-" };

constexpr std::string_view syncHelp { "If toggled on, the LFO rate is set to divisions of beats per minute (BPM). If "
                                      "toggled off, the LFO rate is set in Hz (cycles per second)." };
constexpr std::string_view bipolarHelp { "If turned on, then the LFO will run bi-polar between +/- values" };
constexpr std::string_view rateBpmHelp { "Sets the speed of the LFO in a division of beats per minute (BPM)" };
constexpr std::string_view rateHzHelp { "Sets the speed of the LFO in Hz (cycles per second)" };
constexpr std::string_view fadeInHelp { "Sets the amount of time to fade in the LFO's modulation effect" };
constexpr std::string_view amountHelp { "Sets how strongly the LFO should modulate the destination parameter" };

void styleSwitch (ToggleButtonSwitch& s, juce::Colour colour)
{
    // The thumb looks the same on and off, so the track colour alone shows the state.
    s.thumbColour = ThemePalette::panelBackground;
    s.thumbColourOff = ThemePalette::panelBackground;
    s.trackColour = colour;
    s.trackColourOff = ThemePalette::textSecondary;
}
} // namespace

// The children are handed owner, not editor, because members are initialised in declaration order
// and editor is declared after them. colour is declared before the children, so it can already be
// passed on.
LFOTab::LFOTab (RumblixAudioProcessorEditor& owner)
    : colour (ThemePalette::lfo),
      syncSwitch (&owner, "BPM"),
      bipolarSwitch (&owner, "Pol."),
      waveSelector (owner, 1),
      rateBpmSlider (&owner, lfoId + "speed_bpm", colour, 1),
      rateHzSlider (&owner, lfoId + "speed", colour, 1),
      fadeInSlider (&owner, lfoId + "fadeIn", colour, 1),
      waveDisplay (owner, colour),
      destinationBox1 (owner, true, colour),
      amountSlider1 (&owner, lfoId + "level1", colour, 1),
      destinationBox2 (owner, false, colour),
      amountSlider2 (&owner, lfoId + "level2", colour, 1),
      editor (owner)
{
    auto& params = editor.getProcessor().getParamManager();
    // Either lookup may give null; the code below then leaves out the attachment and, for host
    // sync, the listener.
    hostSyncParameter = params.getParameter (lfoId + "hostsync");
    bipolarParameter = params.getParameter (lfoId + "bipolar");

    styleSwitch (syncSwitch, colour);
    styleSwitch (bipolarSwitch, colour);
    syncSwitch.helpText = syncHelp;
    bipolarSwitch.helpText = bipolarHelp;

    rateBpmSlider.setDisplayName ("Rate");
    rateBpmSlider.helpText = rateBpmHelp;
    rateHzSlider.setDisplayName ("Rate");
    rateHzSlider.helpText = rateHzHelp;
    fadeInSlider.setDisplayName ("Fade In");
    fadeInSlider.helpText = fadeInHelp;
    amountSlider1.setDisplayName ("Amount");
    amountSlider1.helpText = amountHelp;
    amountSlider2.setDisplayName ("Amount");
    amountSlider2.helpText = amountHelp;

    // This makes both rate sliders visible; updateRateControls hides one of them once the sync
    // state is applied below.
    for (auto* child : std::initializer_list<juce::Component*> { &syncSwitch, &bipolarSwitch, &waveSelector,
                                                                 &rateBpmSlider, &rateHzSlider, &fadeInSlider,
                                                                 &waveDisplay, &destinationBox1, &amountSlider1,
                                                                 &destinationBox2, &amountSlider2 })
        addAndMakeVisible (child);

    // Placed once: the display keeps its rendered image whatever the tab does.
    waveDisplay.setBounds (139, 38, 341, 40);

    if (hostSyncParameter != nullptr)
        syncAttachment = std::make_unique<juce::ButtonParameterAttachment> (*hostSyncParameter, syncSwitch);
    if (bipolarParameter != nullptr)
        bipolarAttachment = std::make_unique<juce::ButtonParameterAttachment> (*bipolarParameter, bipolarSwitch);

    // Delivers the current value at once, then every change on the message thread.
    if (hostSyncParameter != nullptr)
        listenToParam (hostSyncParameter);
    else
        updateRateControls();

    editor.getProcessor().getModulationManager().addListener (this, true);
    destinationBox1.refreshDestination();
    destinationBox2.refreshDestination();
}

LFOTab::~LFOTab()
{
    // Both callback sources are cut before the attachments and children go, because the handlers
    // use those children.
    editor.getProcessor().getModulationManager().removeListener (this);
    stopListeningToParams();
    syncAttachment.reset();
    bipolarAttachment.reset();
}

void LFOTab::paramValueChanged (juce::RangedAudioParameter* parameter, float normalisedValue)
{
    if (parameter != hostSyncParameter)
        return;

    // 0.5 and above counts as on, 0.49 as off. The store must come before updateRateControls,
    // which reads hostSync back.
    hostSync.store (normalisedValue >= 0.5f);
    updateRateControls();
}

void LFOTab::updateRateControls()
{
    // Exactly one slider is shown, and resized gives both the same rectangle. Without a host-sync
    // parameter hostSync keeps its initial true, so the BPM slider shows.
    const bool synced = hostSync.load();
    rateBpmSlider.setVisible (synced);
    rateHzSlider.setVisible (! synced);
}

void LFOTab::handleMessage (const orv::Message& message)
{
    if (message.id != MessageId::modulationChanged)
        return;

    // Nothing but the id is read from the message, so both boxes refresh whichever output changed.
    destinationBox1.refreshDestination();
    destinationBox2.refreshDestination();
}

void LFOTab::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (ThemePalette::panelBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    g.setColour (ThemePalette::separator);
    // The upper divider stops at the horizontal line and the lower one starts there; at a height
    // of 200 the lower one is 67 px long.
    g.fillRect (0.0f, (float) separatorY, w, 1.0f);
    g.fillRect ((float) rateColumnRight, 0.0f, 1.0f, (float) separatorY);
    g.fillRect ((float) destinationSeparatorX, (float) separatorY, 1.0f, h - (float) separatorY);
}

void LFOTab::resized()
{
    // The second output's controls repeat the first's 240 px further right: 16 becomes 256 and 172
    // becomes 412.
    syncSwitch.setBounds (82, 39, 40, 40);
    bipolarSwitch.setBounds (82, 85, 40, 40);
    waveSelector.setBounds (152, 87, 312, 38);
    rateBpmSlider.setBounds (16, 39, 62, 43);
    rateHzSlider.setBounds (16, 39, 62, 43);
    fadeInSlider.setBounds (16, 85, 56, 43);
    destinationBox1.setBounds (16, 140, 140, 42);
    amountSlider1.setBounds (172, 140, 56, 43);
    destinationBox2.setBounds (256, 140, 140, 42);
    amountSlider2.setBounds (412, 140, 56, 43);
}
