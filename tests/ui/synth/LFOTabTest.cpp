/*
 * A complete LFO tab is run against the live processor in both directions: clicks must reach the
 * parameters, and changes to parameters or routings made elsewhere must reach the controls.
 * Changes from outside arrive through the message loop, so the tests wait with pumpUntil instead
 * of checking at once. The parameters and routings belong to the processor and outlive a tab,
 * which is why TearDown puts back the ones the tests touch.
 */
#include "support/GuiFixture.h"

#include "engine/processor/ModulationManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/graph/AudioGraph.h"
#include "engine/graph/ModuleBase.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/LFOTab.h"

#include <thread>

namespace
{
const juce::String lfo { "synth0-voice0-LFO1" };

struct LFOTabTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Takes the short name and adds the LFO's prefix, so "shape" becomes
    // "synth0-voice0-LFO1-shape". The result is dereferenced unchecked, so the parameter must
    // exist.
    juce::RangedAudioParameter& param (const juce::String& name)
    {
        return *processor().getParamManager().getParameter (lfo + "-" + name);
    }

    // A second call deletes the first tab once the new one is built, and references to the old tab
    // or its children must not be used after that.
    LFOTab& make (int w = 480, int h = 200)
    {
        tab = std::make_unique<LFOTab> (ed());
        tab->setSize (w, h);
        return *tab;
    }

    // The tab goes first so that resetting the parameters and routings does not call back into it.
    // The values are normalised: 0 means sync off and the first wave shape.
    void TearDown() override
    {
        tab.reset();
        param ("hostsync").setValueNotifyingHost (0.0f);
        param ("shape").setValueNotifyingHost (0.0f);
        auto& mods = processor().getModulationManager();
        mods.removeModulationsFrom (lfo, "out1");
        mods.removeModulationsFrom (lfo, "out2");
        GuiFixture::TearDown();
    }

    std::unique_ptr<LFOTab> tab;
};
} // namespace

TEST_F (LFOTabTest, ChildrenKeepTheirPlacesWhateverTheSize)
{
    for (auto size : { juce::Point<int> (480, 200), juce::Point<int> (700, 320) })
    {
        auto& t = make (size.x, size.y);
        // The same table serves both sizes, so the positions are absolute and a larger tab just
        // leaves more empty space. The two rate sliders share one rectangle because they are shown
        // in turn.
        const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
            { &t.syncSwitch, { 82, 39, 40, 40 } },        { &t.bipolarSwitch, { 82, 85, 40, 40 } },
            { &t.waveSelector, { 152, 87, 312, 38 } },    { &t.rateBpmSlider, { 16, 39, 62, 43 } },
            { &t.rateHzSlider, { 16, 39, 62, 43 } },      { &t.fadeInSlider, { 16, 85, 56, 43 } },
            { &t.waveDisplay, { 139, 38, 341, 40 } },     { &t.destinationBox1, { 16, 140, 140, 42 } },
            { &t.amountSlider1, { 172, 140, 56, 43 } },   { &t.destinationBox2, { 256, 140, 140, 42 } },
            { &t.amountSlider2, { 412, 140, 56, 43 } },
        };
        for (const auto& [child, bounds] : places)
        {
            EXPECT_EQ (child->getBounds(), bounds) << child->getName() << " at " << size.x << " x " << size.y;
            // Bounds are relative to the parent, so the table holds only if each control is a
            // direct child of the tab.
            EXPECT_EQ (child->getParentComponent(), &t);
        }
    }

    // Captions and bindings.
    auto& t = *tab;
    EXPECT_EQ (t.syncSwitch.getName(), "BPM");
    EXPECT_EQ (t.bipolarSwitch.getName(), "Pol.");
    EXPECT_EQ (t.rateHzSlider.getDisplayName(), "Rate");
    EXPECT_EQ (t.rateBpmSlider.getDisplayName(), "Rate");
    EXPECT_EQ (t.fadeInSlider.getDisplayName(), "Fade In");
    EXPECT_EQ (t.amountSlider2.getDisplayName(), "Amount");
    EXPECT_EQ (t.amountSlider1.getParameter(), &param ("level1"));
    EXPECT_EQ (t.amountSlider2.getParameter(), &param ("level2"));
    EXPECT_EQ (t.destinationBox2.getCaption(), "Destination 2");
}

TEST_F (LFOTabTest, BpmSwitchSwapsTheRateControlsFromAnyThread)
{
    auto& t = make();
    EXPECT_FALSE (t.isHostSynced());
    EXPECT_TRUE (t.rateHzSlider.isVisible());
    EXPECT_FALSE (t.rateBpmSlider.isVisible());

    // Clicked: the parameter flips and the synchronised rate shows in the same place.
    click (t.syncSwitch);
    // A switch parameter is normalised to 0 or 1, so 0.5 is the dividing line.
    EXPECT_GE (param ("hostsync").getValue(), 0.5f);
    EXPECT_TRUE (t.isHostSynced());
    EXPECT_TRUE (t.rateBpmSlider.isVisible());
    EXPECT_FALSE (t.rateHzSlider.isVisible());

    // Automation from another thread: swapped once the message loop runs.
    std::thread ([&] { param ("hostsync").setValueNotifyingHost (0.0f); }).join();
    // The join guarantees that the parameter has already changed. What is still pending is the
    // swap of the sliders, which has to happen on the message thread.
    EXPECT_TRUE (pumpUntil ([&] { return t.rateHzSlider.isVisible(); }));
    EXPECT_FALSE (t.rateBpmSlider.isVisible());
    EXPECT_FALSE (t.syncSwitch.getToggleState());

    // A tab built while synced starts with the synchronised rate.
    param ("hostsync").setValueNotifyingHost (1.0f);
    // This deletes the tab behind t, so the remaining checks use synced.
    auto& synced = make();
    EXPECT_TRUE (synced.rateBpmSlider.isVisible());
    EXPECT_FALSE (synced.rateHzSlider.isVisible());
    EXPECT_TRUE (synced.syncSwitch.getToggleState());
}

TEST_F (LFOTabTest, WaveButtonsAndTheDisplayPickTheShapeTogether)
{
    auto& t = make();
    // The module owns the wave tables. The display is compared with them by pointer, which shows
    // that it uses the very table of that name and not a similar one.
    auto* module = processor().getSynthManager().getGraph().getModule (lfo);
    ASSERT_NE (module, nullptr);
    ASSERT_EQ (t.waveSelector.getNumButtons(), 5);
    EXPECT_EQ (t.waveSelector.getMode(), WaveSelectorButtons::lfoMode);
    EXPECT_EQ (t.waveSelector.getSelectedIndex(), 0);

    // "Noise" on the buttons: the display renders the noise table and selects it.
    auto& noise = t.waveSelector.getButton (4);
    EXPECT_EQ (noise.getName(), "Noise");
    click (noise);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param ("shape")).getCurrentChoiceName(), "Noise");
    EXPECT_TRUE (pumpUntil ([&] { return t.waveDisplay.getTable() == module->getTable ("Noise"); }));
    EXPECT_EQ (t.waveDisplay.getSelectedId(), 5);

    // "Saw" from the display's menu: the buttons follow.
    t.waveDisplay.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] { return t.waveSelector.getSelectedIndex() == 2; }));
    EXPECT_TRUE (pumpUntil ([&] { return t.waveDisplay.getTable() == module->getTable ("Saw"); }));
    // Picking another wave must also release the button that was clicked first.
    EXPECT_FALSE (noise.getToggleState());
}

TEST_F (LFOTabTest, AnyRoutingChangeRefreshesBothDestinations)
{
    auto& t = make();
    auto& mods = processor().getModulationManager();

    // Both outputs get the same destination, so one text serves for both boxes.
    mods.addModulation (lfo, "out1", "synth0-voice0-AnalogFilter1-cutoff");
    mods.addModulation (lfo, "out2", "synth0-voice0-AnalogFilter1-cutoff");
    EXPECT_TRUE (pumpUntil ([&] {
        return t.destinationBox1.getDestinationLabel().getText() == "Filter Cutoff"
            && t.destinationBox2.getDestinationLabel().getText() == "Filter Cutoff";
    }));

    mods.removeModulationsFrom (lfo, "out2");
    EXPECT_TRUE (pumpUntil ([&] { return t.destinationBox2.getDestinationLabel().getText() != "Filter Cutoff"; }));
    // Read without another wait: the refresh that cleared the second name must have left the first
    // one standing.
    EXPECT_EQ (t.destinationBox1.getDestinationLabel().getText(), "Filter Cutoff");

    // Gone tabs hear nothing more: no call into a deleted listener.
    tab.reset();
    mods.addModulation (lfo, "out2", "synth0-voice0-AnalogFilter1-cutoff");
    std::thread ([&] { param ("hostsync").setValueNotifyingHost (1.0f); }).join();
    // Gives calls already queued by the two changes time to be delivered, since a listener left
    // registered would be reached here and not at the change itself.
    pump (50);
}

TEST_F (LFOTabTest, PaintsTheCardAndItsSeparators)
{
    auto& t = make();
    processor().getModulationManager().addModulation (lfo, "out1", "synth0-voice0-AnalogFilter1-cutoff");
    // The name arrives with the message loop; a picture taken earlier would lack part of the pink
    // counted at the end.
    pumpUntil ([&] { return t.destinationBox1.getDestinationLabel().getText() == "Filter Cutoff"; });

    const auto image = snapshot (t, "LFOTab");
    EXPECT_EQ (image.getPixelAt (300, 20), ThemePalette::panelBackground);
    EXPECT_EQ (image.getPixelAt (300, LFOTab::separatorY), ThemePalette::separator);
    EXPECT_EQ (image.getPixelAt (LFOTab::rateColumnRight, 20), ThemePalette::separator);
    EXPECT_EQ (image.getPixelAt (LFOTab::destinationSeparatorX, 190), ThemePalette::separator);
    // The separator between the destinations belongs to the lower part of the card: it is there at
    // y 190 and must be absent at y 100.
    EXPECT_NE (image.getPixelAt (LFOTab::destinationSeparatorX, 100), ThemePalette::separator);
    // Rounded corners: the very corner stays clear.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // Pink: the curve, the values and the routed destination's name.
    EXPECT_GT (countPixelsNear (image, ThemePalette::lfo, 40), 300);
}
