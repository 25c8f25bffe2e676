/*
 * Drives an AddEffectButton with synthetic mouse events and timed ticks, then reads back its hover
 * progress, timer state and rendered pixels. A mouse event starts a ramp and tick() carries it
 * forward by the given seconds, so the expected values are fractions of the 0.16 s ramp. One test
 * follows the numbers, the other the colours at both ends.
 */
#include "support/GuiFixture.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/AddEffectButton.h"

class AddEffectButtonTest : public rumblix::test::GuiFixture
{
protected:
    // The cast is to a reference, so an editor of another type throws std::bad_cast here instead
    // of handing on a null.
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};

TEST_F (AddEffectButtonTest, HoverRampsIn160MsAndEachChangeStartsFromItsOwnEnd)
{
    AddEffectButton button (ed(), "Noise", nullptr);
    button.setSize (48, 114);
    EXPECT_FALSE (button.hasIcon());
    EXPECT_EQ (button.getNumChildComponents(), 0);

    struct Step
    {
        const char* what;
        double seconds;
        float progress;
        bool running;
    };
    // The steps share one button, so their order matters. 0.04 s of 0.16 s gives 0.25; the exit
    // then jumps to 1.0 instead of falling from 0.25, and 0.08 s brings it to 0.5. The 0.2 s tick
    // overshoots, so progress clamps to 0 and the timer stops.
    const Step steps[] = {
        { "enter", 0.0, 0.0f, true }, { "tick", 0.04, 0.25f, true }, { "exit", 0.0, 1.0f, true },
        { "tick", 0.08, 0.5f, true }, { "tick", 0.2, 0.0f, false }, { "enter", 0.0, 0.0f, true },
        { "tick", 0.16, 1.0f, false },
    };
    for (const auto& s : steps)
    {
        const juce::String what (s.what);
        if (what == "enter")
            button.mouseEnter (eventFor (button));
        else if (what == "exit")
            button.mouseExit (eventFor (button));
        else
            tick (s.seconds);
        EXPECT_NEAR (button.getHoverProgress(), s.progress, 1.0e-4f) << s.what;
        EXPECT_EQ (button.isTimerRunning(), s.running) << s.what;
    }
}

TEST_F (AddEffectButtonTest, BlendsCardAndTextTowardTheAccentAsTheHoverRises)
{
    auto icon = std::make_unique<juce::DrawableRectangle>();
    icon->setRectangle (juce::Parallelogram<float> ({ 0.0f, 0.0f, 36.0f, 36.0f }));
    icon->setFill (ThemePalette::accent);
    AddEffectButton button (ed(), "Tape", std::move (icon));
    button.setSize (48, 114);
    // The 36 px icon is centred across the 48 px button: (48 - 36) / 2 = 6.
    EXPECT_EQ (button.getIcon()->getBoundsInParent(), juce::Rectangle<int> (6, 10, 36, 36));

    const auto rest = snapshot (button, "fx-add-button-rest");
    EXPECT_EQ (rest.getPixelAt (3, 60).withAlpha (1.0f), ThemePalette::innerPanelBackground);
    button.mouseEnter (eventFor (button));
    // Longer than the 0.16 s ramp, so the snapshot shows the end colour and not a blend.
    tick (0.2);
    const auto hovered = snapshot (button, "fx-add-button-hovered");
    EXPECT_EQ (hovered.getPixelAt (3, 60).withAlpha (1.0f), ThemePalette::accentDim);
    // The name sits on the bottom line, below the icon.
    EXPECT_GT (countPixelsUnlike (hovered.getClippedImage ({ 0, 85, 48, 21 }), ThemePalette::accentDim), 10);
}
