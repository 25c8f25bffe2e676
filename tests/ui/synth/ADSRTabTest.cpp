/*
 * Builds an envelope tab on the fixture's editor and checks its layout, parameter binding,
 * painting, hover links and note dot. The tests get their tab from make, which sizes it at once
 * and leaves it in the fixture, so TearDown can drop it before the editor goes. SetUp notes four
 * parameter values of the first envelope and TearDown puts them back, because the note dot test
 * changes them on the processor. That test also renders audio offline and then asks the graph to
 * refresh, so the dot follows real envelope stages without waiting for a timer.
 */
#include "OfflineRender.h"
#include "support/GuiFixture.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/NumberParamSlider.h"
#include "ui/synth/ADSRTab.h"

namespace
{
using R = juce::Rectangle<int>;
const juce::String volModule { "synth0-voice0-ADSR1" };

struct ADSRTabTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    void SetUp() override
    {
        // Level is left out because no test here changes it. A test that starts to write another
        // parameter has to add its suffix to this list, or the new value stays behind after the
        // test.
        for (auto* suffix : { "-attack", "-decay", "-sustain", "-release" })
        {
            auto* p = processor().getParamManager().getParameter (volModule + suffix);
            ASSERT_NE (p, nullptr);
            saved.push_back ({ p, p->getValue() });
        }
    }

    void TearDown() override
    {
        // The tab goes first, so the restored values no longer reach its controls and it never
        // outlives the editor it was built on.
        tab.reset();
        for (auto& [p, v] : saved)
            p->setValueNotifyingHost (v);
        GuiFixture::TearDown();
    }

    // A second call destroys the tab made before it, so a reference kept from the first call must
    // not be used afterwards.
    ADSRTab& make (const juce::String& module = volModule, juce::Colour colour = ThemePalette::volEnvelope)
    {
        tab = std::make_unique<ADSRTab> (ed(), colour, module);
        tab->setSize (480, 192);
        return *tab;
    }

    std::vector<std::pair<juce::RangedAudioParameter*, float>> saved;
    std::unique_ptr<ADSRTab> tab;
};

struct LayoutCase
{
    int w, h;
    R graph, attack, decay, sustain, release, level;
};

// The sliders start at x 16 and step by 76 until the right margin of 16 cuts them off. At width
// 200 the usable edge is 184, so sustain at 168 keeps 16 px and the next two get none. The row
// sits 15 px below the graph: 35 + 88 + 15 = 138, or 35 + 60 + 15 = 110 at height 100.
const LayoutCase layoutCases[] = {
    // The Mod panel's tab area.
    { 480, 192, { 10, 35, 460, 88 }, { 16, 138, 60, 44 }, { 92, 138, 60, 44 }, { 168, 138, 60, 44 },
      { 244, 138, 60, 44 }, { 408, 138, 56, 44 } },
    // 148 px or less: no height left for the slider row.
    { 480, 148, { 10, 35, 460, 88 }, { 16, 138, 60, 0 }, { 92, 138, 60, 0 }, { 168, 138, 60, 0 },
      { 244, 138, 60, 0 }, { 408, 138, 56, 0 } },
    // Narrow: the sliders fill from the left, the level slider gets what is left.
    { 200, 192, { 10, 35, 180, 88 }, { 16, 138, 60, 44 }, { 92, 138, 60, 44 }, { 168, 138, 16, 44 },
      { 184, 138, 0, 44 }, { 184, 138, 0, 44 } },
    { 300, 100, { 10, 35, 280, 60 }, { 16, 110, 60, 0 }, { 92, 110, 60, 0 }, { 168, 110, 60, 0 },
      { 244, 110, 40, 0 }, { 284, 110, 0, 0 } },
};
} // namespace

TEST_F (ADSRTabTest, LayoutPlacesTheGraphAndTheSliderRow)
{
    auto& t = make();
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        t.setSize (c.w, c.h);
        EXPECT_EQ (t.getGraph().getBounds(), c.graph);
        const R expected[] = { c.attack, c.decay, c.sustain, c.release, c.level };
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ (t.getSlider (i).getBounds(), expected[i - 1]) << "slider " << i;
    }
}

TEST_F (ADSRTabTest, BindsTheModulesParametersAndPaintsTheDarkTopCard)
{
    auto& t = make ("synth0-voice0-ADSR3", ThemePalette::pitchEnvelope);
    const char* suffixes[] = { "-attack", "-decay", "-sustain", "-release", "-level" };
    for (int i = 1; i <= 5; ++i)
    {
        ASSERT_NE (t.getSlider (i).getParameter(), nullptr);
        EXPECT_EQ (t.getSlider (i).getParameter()->paramID, juce::String ("synth0-voice0-ADSR3") + suffixes[i - 1]);
    }
    EXPECT_TRUE (t.getGraph().hasAttachment());
    // The graph counts its parameters from 1 as the sliders do, so 3 is sustain in both.
    EXPECT_EQ (t.getGraph().getParameter (3)->paramID, "synth0-voice0-ADSR3-sustain");
    EXPECT_EQ (t.getSlider (5).helpText, "Controls how strongly the envelope is applied to the signal");
    EXPECT_FALSE (t.getGraph().getNoteFeedback().isVisible());
    EXPECT_EQ (t.getGraph().getNoteFeedback().getColour(), ThemePalette::pitchEnvelope.brighter (0.95f));

    const auto image = snapshot (t, "ADSRTab_pitch");
    // Forcing the alpha to 255 compares the colour alone and lets the card be translucent. The
    // point lies above the graph, which starts at y 35.
    EXPECT_EQ (image.getPixelAt (240, 4).withAlpha ((juce::uint8) 255), ThemePalette::panelBackground);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded top corner";
    // x 360 falls in the gap between the release slider, which ends at 304, and the level slider,
    // which starts at 408, so no control can cover the pixel.
    EXPECT_EQ (image.getPixelAt (360, 160).getAlpha(), 0) << "below the card the panel shows through";
    EXPECT_GT (countPixelsNear (image.getClippedImage (t.getGraph().getBounds()), ThemePalette::pitchEnvelope, 40), 100);
}

TEST_F (ADSRTabTest, HoveringAHandleHighlightsOnlyItsSlider)
{
    juce::Component window;
    // The window does not own the tab. It is destroyed at the end of the test and merely detaches
    // its child, which TearDown deletes later.
    window.setSize (480, 192);
    auto& t = make();
    window.addAndMakeVisible (t);
    // Gives one digit per slider from left to right, so "00100" means slider 3 alone. Comparing
    // the whole string also catches a highlight that was left on.
    const auto highlights = [&] {
        juce::String s;
        for (int i = 1; i <= 5; ++i)
            s << (t.getSlider (i).highlighted ? "1" : "0");
        return s;
    };

    hover (t.getGraph().getHandle (3));
    EXPECT_EQ (highlights(), "00100");
    // The highlighted slider's name is drawn like one under the pointer.
    const auto image = snapshot (t, "ADSRTab_sustain_handle_hovered");
    const auto brightIn = [&] (int slider) {
        return countPixelsNear (image.getClippedImage (t.getSlider (slider).getBounds()), ThemePalette::textPrimary, 20);
    };
    EXPECT_GT (brightIn (3), 5);
    EXPECT_EQ (brightIn (1), 0);

    // Straight from the sustain handle to the release handle.
    hover (t.getGraph().getHandle (4));
    EXPECT_EQ (highlights(), "00010");

    // A point in the graph's corner, away from the handles, has to clear the highlight even though
    // the pointer is still over the graph.
    hover (t.getGraph(), juce::Point<float> (2.0f, 2.0f));
    EXPECT_EQ (highlights(), "00000");

    // The other way round: a slider under the pointer lights its handle.
    hover (t.getSlider (2));
    // The ramp is compared with exactly 1, so this step must be long enough for it to finish.
    tick (0.5);
    EXPECT_EQ (t.getGraph().getHandle (2).getHoverRamp().value, 1.0f);
    exit (window);
}

TEST_F (ADSRTabTest, AnUnknownModuleLeavesTheControlsDisabled)
{
    auto& t = make ("synth0-voice0-ADSR9");
    EXPECT_FALSE (t.getGraph().isEnabled());
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE (t.getSlider (i).isEnabled()) << "slider " << i;
    // Painting has to work without bound parameters too; no pixels are compared.
    render (t);
}

TEST_F (ADSRTabTest, TheNoteDotRunsDownTheReleaseSegmentAndThenDisappears)
{
    auto& pm = processor().getParamManager();
    const auto set = [&] (const char* suffix, float normalised) {
        pm.getParameter (volModule + suffix)->setValueNotifyingHost (normalised);
    };
    // With attack and decay at zero the note soon reaches sustain, and a sustain of 0.8 leaves a
    // level for the release to fall from. These are normalised values, not seconds.
    set ("-attack", 0.0f);
    set ("-decay", 0.0f);
    set ("-sustain", 0.8f);
    set ("-release", 0.3f);
    auto& t = make();
    auto& graph = t.getGraph();
    auto& dot = graph.getNoteFeedback();

    auto& audio = processor();
    OfflineRender::prepare (audio, 48000.0, 64, 2);
    auto& synth = audio.getSynthManager();
    // Puts the optional message at the first sample, renders, then refreshes the dot, so the
    // checks after a call see the state at the end of that audio.
    const auto play = [&] (int samples, std::optional<juce::MidiMessage> m = {}) {
        juce::MidiBuffer midi;
        if (m)
            midi.addEvent (*m, 0);
        OfflineRender::render (audio, midi, samples, 64, 2);
        graph.updateNoteFeedback();
    };

    play (64);
    EXPECT_FALSE (dot.isVisible()) << "no note";
    // 9600 samples at 48 kHz are 0.2 s. The 128 samples after the note-off are two blocks, short
    // enough to stay inside the release.
    play (9600, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 127));
    play (128, juce::MidiMessage::noteOff (1, 48));
    ASSERT_EQ ((int) synth.getModuleValue (volModule + "-stageOut"), 4);
    EXPECT_TRUE (dot.isVisible());
    // The dot's bounds are whole pixels, so the segment's ends are rounded before they are
    // compared.
    const auto x = dot.getBounds().getCentreX();
    EXPECT_GE (x, juce::roundToInt (graph.releaseStartX));
    EXPECT_LE (x, juce::roundToInt (graph.releaseEndX));
    snapshot (t, "ADSRTab_release_dot");

    // Plays on in steps of 0.1 s until the stage reads 0. The limit of 200 steps, 20 s of audio,
    // keeps a release that never ends from hanging the test.
    for (int i = 0; i < 200 && (int) synth.getModuleValue (volModule + "-stageOut") != 0; ++i)
        play (4800);
    EXPECT_EQ ((int) synth.getModuleValue (volModule + "-stageOut"), 0);
    EXPECT_FALSE (dot.isVisible()) << "the envelope has ended";
    audio.releaseResources();
}
