#include "ui/synth/TectraTab.h"

#include "TectraTabFixture.h"

#include "engine/processor/SynthManager.h"
#include "engine/voice/KeyFollow.h"
#include "engine/voice/TectraOscillator.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace
{
class TectraTabTest : public rumblix::test::TectraTabFixture
{
};
} // namespace

TEST_F (TectraTabTest, AtTheSoundPanelsTabSizeTheDisplayKeyboardAndPadsSplitAt64Hz)
{
    TectraTab tab (ed());
    tab.setSize (480, 280);

    EXPECT_EQ (tab.getLegend().getBounds(), juce::Rectangle<int> (0, 0, 480, 228));
    EXPECT_EQ (tab.getDisplay().getBounds(), juce::Rectangle<int> (0, 49, 480, 154));
    EXPECT_EQ (tab.getKeyboard().getBounds(), juce::Rectangle<int> (0, 203, 480, 77));
    EXPECT_EQ (tab.getKeyboard().splitX, 181);
    EXPECT_EQ (tab.getKeyboard().getSubBlock(), juce::Rectangle<float> (14, 24, 141, 33));
    EXPECT_EQ (tab.getKeyboard().getMainBlock(), juce::Rectangle<float> (182, 24, 281, 33));
    EXPECT_EQ (tab.getDisplay().getSubPad().getBounds(), juce::Rectangle<int> (0, 0, 182, 154));
    EXPECT_EQ (tab.getDisplay().getMainPad().getBounds(), juce::Rectangle<int> (182, 0, 298, 154));

    // The pads: "Sub" edits the sub level alone; "Main Bass" the weighting across and
    // the level up, listed as "Harmonics" and "Level" in a wider popup.
    auto& sub = tab.getDisplay().getSubPad();
    auto& main = tab.getDisplay().getMainPad();
    EXPECT_TRUE (sub.isVerticalOnly());
    EXPECT_EQ (sub.getYParameter(), &param (TectraTab::subLevelID));
    EXPECT_EQ (&sub.getActivePopup(), static_cast<PopupComponent*> (&sub.getValuePopup()));
    EXPECT_EQ (main.getXParameter(), &param (TectraTab::intensityID));
    EXPECT_EQ (main.getYParameter(), &param (TectraTab::overtonesLevelID));
    ASSERT_EQ (main.getParamList().getRows().size(), 2u);
    EXPECT_EQ (main.getParamList().getRows()[0]->getShownName(), "Harmonics");
    EXPECT_EQ (main.getParamList().getRows()[1]->getShownName(), "Level");
    EXPECT_EQ (main.getParamList().getListWidth(), 130);
    EXPECT_NEAR (tab.getDisplay().getLevelRange().convertTo0to1 (-8.0f), 0.5f, 1e-4) << "-8 dB is half height";

    // The axis: 30 Hz at 0, 260 Hz at 1, 64 Hz at 0.3785, and back again.
    EXPECT_FLOAT_EQ (TectraTab::frequencyToAxis (30.0f), 0.0f);
    EXPECT_NEAR (TectraTab::frequencyToAxis (260.0f), 1.0f, 1e-6);
    EXPECT_NEAR (TectraTab::frequencyToAxis (64.0f), 0.3785f, 1e-4);
    for (float f : { 30.0f, 64.0f, 100.0f, 260.0f })
        EXPECT_NEAR (TectraTab::axisToFrequency (TectraTab::frequencyToAxis (f)), f, 1e-3);

    auto& legend = tab.getLegend();
    EXPECT_EQ (legend.labelFrequencies, (std::vector<int> { 30, 64, 260 }));
    EXPECT_EQ (legend.dividerFrequencies, (std::vector<int> { 64 }));
    EXPECT_EQ (legend.unitStyle, 2);
    EXPECT_FALSE (legend.showBandNames);
    EXPECT_FALSE (legend.showHoverReadout);
    EXPECT_NEAR (legend.frequencyToPosition (64.0f), TectraTab::frequencyToAxis (64.0f), 1e-6);
    EXPECT_EQ (tab.getChildComponent (tab.getNumChildComponents() - 1), &legend) << "the legend lies on top";
    bool clicks = true, childClicks = true;
    legend.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}
