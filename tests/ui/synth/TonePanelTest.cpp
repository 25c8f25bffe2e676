/*
 * Checks the tone panel's layout, stacking, painting, timers and OpenGL spectrum view through the
 * getters of a real panel. The first three tests build a panel straight on the fixture's editor
 * and measure it by component bounds, snapshot pixels or timer state. The last one rebuilds the
 * editor with OpenGL switched on, because the spectrum view exists only then, and follows the
 * view's entry in the context manager's list from creation to deletion. Its fixture switches the
 * setting back afterwards.
 */
#include "ui/synth/TonePanel.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/MasterEQDisplay.h"
#include "ui/synth/MasterVolumeLimiterSlider.h"
#include "ui/synth/StereoWidthParamControl.h"
#include "ui/visualisers/VisualiserPrograms.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;

struct TonePanelTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
};

struct Layout
{
    int w, h;
    R legend, eq, meter, volume, width;
};
} // namespace

TEST_F (TonePanelTest, PlacesItsChildrenAtTheSynthPageSizeAndClampsWhenSmall)
{
    TonePanel panel (ed());
    EXPECT_EQ (panel.getSpectrumView(), nullptr) << "no spectrum view without OpenGL";

    // The margin is 16 px and the right column 80 px, so at 624 wide the legend gets 624 - 16 - 80
    // - 16 = 512. The column stops growing at 237 px, hence equal bounds for heights 312 and 500;
    // at 260 it is 260 - 32 = 228. The EQ ends 24 px above the legend's bottom, which at height
    // 100 lies above its own top, so its height clamps to 0.
    const Layout cases[] = {
        { 624, 312, { 16, 50, 512, 246 }, { 16, 74, 512, 198 }, { 374, 25, 140, 24 }, { 528, 16, 80, 237 }, { 552, 264, 32, 16 } },
        { 624, 500, { 16, 50, 512, 434 }, { 16, 74, 512, 386 }, { 374, 25, 140, 24 }, { 528, 16, 80, 237 }, { 552, 264, 32, 16 } },
        { 624, 100, { 16, 50, 512, 34 }, { 16, 74, 512, 0 }, { 374, 25, 140, 24 }, { 528, 16, 80, 68 }, { 552, 76, 32, 16 } },
        { 624, 260, { 16, 50, 512, 194 }, { 16, 74, 512, 146 }, { 374, 25, 140, 24 }, { 528, 16, 80, 228 }, { 552, 236, 32, 16 } },
        { 20, 20, { 16, 50, 0, 0 }, { 16, 74, 0, 0 }, { 374, 25, 140, 24 }, { 16, 16, 0, 0 }, { 0, 8, 32, 16 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.getFrequencyLegend().getBounds(), c.legend);
        EXPECT_EQ (panel.getEqDisplay().getBounds(), c.eq);
        EXPECT_EQ (panel.getMeterDisplay().getBounds(), c.meter);
        EXPECT_EQ (panel.getVolumeSlider().getBounds(), c.volume);
        EXPECT_EQ (panel.getWidthControl().getBounds(), c.width);
    }

    // Stacking, bottom to top.
    EXPECT_LT (panel.getIndexOfChildComponent (&panel.getFrequencyLegend()), panel.getIndexOfChildComponent (&panel.getVolumeSlider()));
    EXPECT_LT (panel.getIndexOfChildComponent (&panel.getWidthControl()), panel.getIndexOfChildComponent (&panel.getEqDisplay()));
    // The last child index is the front, so the readout is drawn over the EQ display that it
    // overlaps.
    EXPECT_EQ (panel.getIndexOfChildComponent (&panel.getMeterDisplay()), panel.getNumChildComponents() - 1);

    // The legend uses the analyser's scale even without OpenGL.
    auto& spectrum = VisualiserPrograms::of (processor()).getSynthSpectrum();
    EXPECT_FLOAT_EQ (panel.getFrequencyLegend().toPosition (1000.0f),
                     spectrum.getFunctionGetNormalizedPositionForFrequency() (1000.0f));
    EXPECT_TRUE (panel.getFrequencyLegend().showHoverReadout);
}

TEST_F (TonePanelTest, PaintsTheCardTheDarkSpectrumAreaAndTheTitle)
{
    TonePanel panel (ed());
    panel.setSize (624, 312);
    const auto image = snapshot (panel, "tone-panel");
    // Each sample point is picked from the layout at 624 x 312: x = 8 lies inside the 16 px
    // margin, and (540, 285) lies right of the legend's edge at 528 and below the width control,
    // which ends at 280. Moving a child means choosing the points again.
    EXPECT_EQ (image.getPixelAt (8, 100).getAlpha(), 0) << "card margin";
    EXPECT_EQ (image.getPixelAt (40, 240), ThemePalette::panelBackground) << "spectrum area below the EQ fill";
    EXPECT_EQ (image.getPixelAt (540, 285), ThemePalette::innerPanelBackground) << "card right of it, below the column";
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 32, 28, 100, 24 }), ThemePalette::textSecondary, 40), 20) << "title";
    EXPECT_GT (countPixelsNear (image, ThemePalette::accent, 30), 300) << "EQ line, readout and column";

    snapshot (panel, "tone-panel-0.9", 0.9f);
}

TEST_F (TonePanelTest, HiddenChildrenRunNoTimers)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    TonePanel panel (ed());
    panel.setSize (624, 312);
    // Reads the live state on every call, in the order meter, volume, EQ, so the same lambda
    // serves before, during and after showing.
    auto timers = [&panel] {
        return std::vector<bool> { panel.getMeterDisplay().isTimerRunning(), panel.getVolumeSlider().isTimerRunning(),
                                   panel.getEqDisplay().isTimerRunning() };
    };
    EXPECT_EQ (timers(), (std::vector<bool> { false, false, false })) << "not on screen";
    // A component counts as showing only when it is visible and has a window on the desktop, so
    // both calls are needed before the timers are expected to run.
    panel.addToDesktop (0);
    panel.setVisible (true);
    EXPECT_EQ (timers(), (std::vector<bool> { true, true, true }));
    panel.setVisible (false);
    EXPECT_EQ (timers(), (std::vector<bool> { false, false, false }));
    panel.removeFromDesktop();
}

namespace
{
// Real OpenGL on the shared X screen: runs alone.
class TonePanelOpenGLGui : public rumblix::test::GuiFixture
{
protected:
    // Also runs when the test is skipped or an ASSERT ends it early, so the setting is put back in
    // those cases too. The editor goes first, while the setting it was built under still holds.
    void TearDown() override
    {
        deleteEditor();
        processor().getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        GuiFixture::TearDown();
    }
};
} // namespace

TEST_F (TonePanelOpenGLGui, BuildsTheSpectrumViewAndTakesItOutOfTheRenderListBeforeDeletingIt)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    // The setting has to change before the editor is made: the existing editor is dropped, and the
    // next call to editor() supplies one built with OpenGL enabled.
    processor().getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, false, nullptr);
    deleteEditor();
    auto& ed = dynamic_cast<RumblixAudioProcessorEditor&> (editor());
    ASSERT_TRUE (ed.isOpenGLEnabled());
    auto* manager = ed.getContextManager();
    ASSERT_NE (manager, nullptr);
    ed.addToDesktop (0);
    ed.setVisible (true);

    // Later counts are compared with this starting value, so views that the editor itself
    // registered do not matter.
    const int viewsBefore = manager->getNumViews();
    auto panel = std::make_unique<TonePanel> (ed);
    ASSERT_NE (panel->getSpectrumView(), nullptr);
    EXPECT_EQ (manager->getNumViews(), viewsBefore + 1);
    ed.getMainWindow().addAndMakeVisible (*panel);
    panel->setBounds (100, 100, 624, 312);
    // The view is inset from the legend's 246 px of height: it starts 12 px below the legend's top
    // and ends 13 px above its bottom, which leaves 221.
    EXPECT_EQ (panel->getSpectrumView()->getBounds(), R (16, 62, 512, 221));
    EXPECT_EQ (panel->getIndexOfChildComponent (panel->getSpectrumView()), 0) << "the spectrum lies at the bottom";

    panel->setVisible (false);
    // isVisible() reports the component's own flag and ignores its parents, so this passes only if
    // the panel passes its visibility on to the view.
    EXPECT_FALSE (panel->getSpectrumView()->isVisible());
    panel->setVisible (true);
    EXPECT_TRUE (panel->getSpectrumView()->isVisible());
    pump (200); // frames are drawn meanwhile

    // Deleting the panel must take its view off the manager's list. The pump afterwards keeps the
    // message loop going for a while with the view gone.
    panel.reset();
    EXPECT_EQ (manager->getNumViews(), viewsBefore);
    pump (100);
}
