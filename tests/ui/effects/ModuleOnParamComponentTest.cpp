/*
 * Checks an effect's header, made of a power button tied to the module's "-on" parameter and a
 * name beside it. The header takes its first look from the parameter's value, so tests write the
 * parameter before building it. A click on the power button changes the parameter and reaches the
 * Recorder, and a timer then fades the name's colour.
 */
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/ModuleOnParamComponent.h"

namespace
{
// Both callbacks write into one list, so the order of events across them can be compared. "name+"
// marks a name click that reports a toggled state.
struct Recorder : public ModuleOnParamComponent::Listener
{
    void moduleOnStateChanged (bool on) override { events.push_back (on ? "on" : "off"); }
    void changeButtonClicked (bool toggled) override { events.push_back (toggled ? "name+" : "name"); }
    std::vector<std::string> events;
};

struct ModuleOnParamComponentTest : public rumblix::test::GuiFixture
{
    const juce::String id { "fx1-fx0-Waveshaper1" };
    void TearDown() override
    {
        // The parameter outlives the header, so the switch is put back to on for whatever test
        // runs next.
        if (auto* p = on())
            p->setValueNotifyingHost (1.0f);
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter* on() { return processor().getParamManager().getParameter (id + "-on"); }
    ModuleInfo info() { return processor().getSynthManager().getGraph().getModule (id)->getInfo(); }
};
} // namespace

TEST_F (ModuleOnParamComponentTest, ShowsTheStateItIsBuiltWithWithoutAnimating)
{
    for (float value : { 1.0f, 0.0f })
    {
        on()->setValueNotifyingHost (value);
        ModuleOnParamComponent header (ed(), info());
        EXPECT_EQ (header.isOn(), value > 0.5f);
        EXPECT_EQ (header.nameButton->getNameColour(), value > 0.5f ? ThemePalette::accent : ThemePalette::mutedC);
        EXPECT_FALSE (header.nameButton->isTimerRunning());
        EXPECT_EQ (on()->getValue(), value) << "building writes nothing";
    }
}

TEST_F (ModuleOnParamComponentTest, PlacesThePowerButtonAndTheNameAtItsPreferredWidth)
{
    ModuleOnParamComponent header (ed(), info());
    const int preferred = header.nameButton->getPreferredWidth();
    // 24 px for the button plus the name's own width leaves nothing over.
    header.setSize (preferred + 24, 25);
    EXPECT_EQ (header.onOffButton.getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_EQ (header.nameButton->getBounds(), juce::Rectangle<int> (24, 0, preferred, 25));
    header.setSize (10, 25);
    // The 24 px button stays centred in the 10 px there are: (10 - 24) / 2 = -7. The name starts
    // at 10 with no width left.
    EXPECT_EQ (header.onOffButton.getX(), -7);
    EXPECT_EQ (header.nameButton->getBounds(), juce::Rectangle<int> (10, 0, 0, 25));
}

TEST_F (ModuleOnParamComponentTest, ClicksReachTheListenersAndTheNameNeverToggles)
{
    on()->setValueNotifyingHost (1.0f);
    ModuleOnParamComponent header (ed(), info());
    Recorder recorder;
    header.addListener (&recorder);
    header.setSize (200, 25);
    juce::Component parent;
    parent.setSize (200, 25);
    parent.addAndMakeVisible (header);

    click (*header.nameButton);
    click (header.onOffButton);
    EXPECT_EQ (on()->getValue(), 0.0f);
    EXPECT_FALSE (header.nameButton->getToggleState());
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "name", "off" }));
    EXPECT_TRUE (header.nameButton->isTimerRunning());
    // Eight ticks of 0.02 s make 0.16 s, by which time the fade has to be finished and its timer
    // stopped.
    for (int i = 0; i < 8; ++i)
        tick (0.02);
    EXPECT_FALSE (header.nameButton->isTimerRunning());
    EXPECT_EQ (header.nameButton->getNameColour(), ThemePalette::mutedC);

    hover (*header.nameButton);
    EXPECT_TRUE (header.nameButton->getHoverBackground().isVisible());
    render (parent);
    // 0x33 is 51 of 255, a fifth of full opacity. The tint is the muted colour because the click
    // above switched the effect off.
    EXPECT_EQ (header.nameButton->getHoverBackground().colour, ThemePalette::mutedC.withAlpha ((juce::uint8) 0x33));
    // The recorder was declared after the header and is destroyed before it, so it is taken off
    // the list while both exist.
    header.removeListener (&recorder);
}
