/*
 * Checks the noise effect's control panel: its list of recordings, its layout at two heights and
 * its look when switched on and off. The panel is built either through makeNoiseControls() or
 * directly with a fixed seed, then sized or placed in a host and rendered. Its fading parts are
 * reached through fadingComps, and the on flag given at construction decides how they start.
 */
#include "support/EffectPanelHost.h"
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/TwoParamSlider.h"
#include "ui/effects/NoiseCtrls.h"

#include <cmath>

namespace
{
struct NoiseCtrlsTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Falls back to an empty ModuleInfo when the graph has no such module.
    ModuleInfo info()
    {
        auto* module = processor().getSynthManager().getGraph().getModule ("fx1-fx0-Noise1");
        return module != nullptr ? module->getInfo() : ModuleInfo();
    }
};
} // namespace

TEST_F (NoiseCtrlsTest, ListsTheRecordingsAndLaysOutUnderTheCloud)
{
    std::unique_ptr<FXControls> built;
    // The factory hands back the base type, so the cast also proves which panel it built.
    makeNoiseControls (built, ed(), info(), true);
    auto* panel = dynamic_cast<NoiseCtrls*> (built.get());
    ASSERT_NE (panel, nullptr);

    const juce::StringArray names { "White Noise", "Tape Hiss", "Tape Hum", "Tape Air", "Tape Crackle",
                                    "Clean Vinyl", "Dirty Vinyl", "Space Open", "Space Helium", "Space Wind" };
    ASSERT_EQ (panel->typeBox.getNumItems(), names.size());
    // The widest name is measured with the box's own font, so the expected width below follows
    // whatever font is in use.
    int widest = 0;
    for (int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (panel->typeBox.getItemText (i), names[i]);
        // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
        EXPECT_EQ (panel->typeBox.getItemId (i), i + 1);
        widest = std::max (widest, (int) std::ceil (panel->typeBox.font.getStringWidthFloat (names[i])));
    }
    EXPECT_EQ (panel->topAreaHeight, 159);

    panel->setSize (224, 295);
    EXPECT_EQ (panel->animation.getBounds(), juce::Rectangle<int> (0, 0, 224, 107));
    EXPECT_EQ (panel->typeBox.getBounds(), juce::Rectangle<int> ((224 - (widest + 29)) / 2, 96, widest + 29, 31));
    EXPECT_EQ (panel->amountKnob.getBounds(), juce::Rectangle<int> (33, 183, 72, 108));
    // Both knobs share one centre line: 183 + 108 / 2 and 191 + 92 / 2 are both 237.
    EXPECT_EQ (panel->balanceKnob.getBounds(), juce::Rectangle<int> (135, 191, 56, 92)) << "right-aligned, 8 px lower, 16 shorter";
    EXPECT_EQ (panel->amountKnob.getSizeStyle(), 2);
    EXPECT_EQ (panel->balanceKnob.getSizeStyle(), 1);

    panel->setSize (224, 140);
    // The cloud gets the top area less 52 px: 159 - 52 = 107 before, and 140 - 52 = 88 now that
    // the panel is shorter than its top area.
    EXPECT_EQ (panel->animation.getBounds(), juce::Rectangle<int> (0, 0, 224, 88));
    EXPECT_EQ (panel->amountKnob.getHeight(), 0) << "no room below the top area";
}

TEST_F (NoiseCtrlsTest, KnobsCarryTheirTextsAndEverythingFadesWithTheSwitch)
{
    auto on = std::make_unique<NoiseCtrls> (ed(), info(), true, 5u);
    EXPECT_EQ (on->amountKnob.getShownName(), "Amount");
    EXPECT_EQ (on->balanceKnob.getShownName(), "Balance");
    EXPECT_FALSE (on->amountKnob.helpText.empty());
    EXPECT_FALSE (on->balanceKnob.helpText.empty());
    EXPECT_EQ (on->typeBox.helpText, "Selects the type of Noise to use");
    EXPECT_TRUE (on->balanceKnob.isSymmetricSkew());
    EXPECT_EQ (on->typeBox.getLookAndFeel().findColour (juce::PopupMenu::highlightedTextColourId), ThemePalette::accent);

    // The order is compared as well as the members.
    const std::vector<FadingComp*> order { on->cutSlider.get(), &on->animation, &on->amountKnob, &on->balanceKnob, &on->typeBox };
    EXPECT_EQ (on->fadingComps, order);

    // Built switched off, the parts are fully faded at once, without waiting for an animation.
    auto off = std::make_unique<NoiseCtrls> (ed(), info(), false, 5u);
    for (auto* c : off->fadingComps)
        EXPECT_EQ (c->getFadeAmount(), 1.0f);

    // Switched on with full returns, the cloud shows in the snapshot.
    auto& params = processor().getParamManager();
    std::vector<std::pair<juce::RangedAudioParameter*, float>> saved;
    for (const char* s : { "on", "drywetCh0", "drywetCh1" })
    {
        // The old values are put back at the end of the test body, so checks in between use
        // EXPECT_: a failing ASSERT_ would return before that.
        auto* p = params.getParameter (FXControls::makeParamID (info(), s));
        saved.emplace_back (p, p->getValue());
        p->setValueNotifyingHost (1.0f);
    }
    rumblix::test::EffectPanelHost onHost (*on), offHost (*off);
    // 0.3 is about -10.5 dB, loud enough to spread the cloud beyond its resting dot.
    on->animation.updateWithOutput (0.3f);
    const auto onImage = snapshot (onHost, "noise-panel-on");
    const auto offImage = snapshot (offHost, "noise-panel-off");
    EXPECT_GT (countPixelsNear (onImage, ThemePalette::accent, 30), 50);
    // The "on" parameter is 1 by now, yet this panel keeps the off state it was built with.
    EXPECT_EQ (countPixelsNear (offImage, ThemePalette::accent, 30), 0);
    for (auto& [p, v] : saved)
        p->setValueNotifyingHost (v);
}
