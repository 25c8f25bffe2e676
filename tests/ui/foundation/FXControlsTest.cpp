/*
 * Tests the base panel for effect controls: how it builds parameter IDs from a module, and how it
 * places its cut slider before handing layout to the subclass. Modules come from a search of the
 * catalogue by type name.
 */
#include "engine/graph/ModuleInfo.h"
#include "ui/foundation/FXControls.h"

#include <gtest/gtest.h>

TEST (FXControls, ParamIDIsTheSharedModuleIDDashSuffix)
{
    for (int id = 0; id < ModuleInfo::numCatalogueEntries; ++id)
    {
        const ModuleInfo info (id);
        if (info.typeName != "Eq")
            continue;

        const auto low = FXControls::makeParamID (info, "low_cut");
        EXPECT_EQ (low, info.getSharedModuleID() + "-low_cut");
        EXPECT_EQ (low, info.getParamID ("low_cut"));
        EXPECT_EQ (FXControls::makeParamID (info, "high_cut"), info.getSharedModuleID() + "-high_cut");
        // The first Eq module settles the test; reaching the end of the loop means the catalogue
        // has none, which fails.
        return;
    }
    FAIL() << "no Eq module in the catalogue";
}

#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/TwoParamSlider.h"

namespace
{
struct CountingPanel : public FXControls
{
    using FXControls::FXControls;
    // Counts how often the base class asks the subclass to lay out its own controls.
    void layoutControls() override { ++layouts; }
    int layouts = 0;
};

struct FXControlsPanelTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    static ModuleInfo distortion()
    {
        for (int id = 0; id < ModuleInfo::numCatalogueEntries; ++id)
            if (ModuleInfo info (id); info.typeName == "TubeDistortion" && info.instanceNumber == 1)
                return info;
        return {};
    }
};
} // namespace

TEST_F (FXControlsPanelTest, PlacesTheCutSliderAtTheFootOfTheTopAreaThenTheSubclassLayout)
{
    CountingPanel panel (ed(), distortion());
    ASSERT_NE (panel.cutSlider, nullptr);
    EXPECT_TRUE (panel.cutSlider->isBound());
    ASSERT_EQ (panel.fadingComps.size(), 1u);

    struct Case
    {
        int topArea, height;
        juce::Rectangle<int> expected;
    };
    // The slider is 52 high and ends at the foot of the top area: 160 - 52 = 108 and 189 - 52 =
    // 137. In a panel just 40 high it shrinks to 40 and starts at 0. Its width is 224 - 2 * 11 =
    // 202.
    for (const auto& c : { Case { 160, 209, { 11, 108, 202, 52 } }, Case { 189, 209, { 11, 137, 202, 52 } },
                           Case { 160, 40, { 11, 0, 202, 40 } } })
    {
        panel.topAreaHeight = c.topArea;
        // JUCE calls resized() when the size really changes. Going through a height one pixel
        // larger forces a layout even where just topAreaHeight differs from the last case.
        panel.setBounds (0, 0, 224, c.height + 1);
        panel.setSize (224, c.height);
        EXPECT_EQ (panel.cutSlider->getBounds(), c.expected) << c.topArea << " " << c.height;
    }
    // Two size changes in each of the three cases.
    EXPECT_EQ (panel.layouts, 6);

    panel.removeCutSlider();
    EXPECT_EQ (panel.cutSlider, nullptr);
    EXPECT_TRUE (panel.fadingComps.empty());
    panel.setFadeNow (1.0f, 0); // nothing left to push to
    // Another layout after the removal, which has to manage without a slider.
    panel.setSize (100, 100);
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}
