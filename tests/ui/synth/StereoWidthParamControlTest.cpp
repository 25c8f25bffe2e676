#include "ui/synth/StereoWidthParamControl.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace
{
const juce::String widthID { "synth0-voice0-AnalogOscillator1-width" };

struct StereoWidthParamControlTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        parameter = processor().getParamManager().getParameter (widthID);
        ASSERT_NE (parameter, nullptr);
        control = std::make_unique<StereoWidthParamControl> (ed(), widthID);
        control->colour = ThemePalette::synthSpectrum;
        control->setSize (79, 50);
    }
    void TearDown() override
    {
        control.reset();
        if (parameter != nullptr)
            set (parameter->getDefaultValue());
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    void set (float normalised)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
        pump();
    }

    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<StereoWidthParamControl> control;
};
} // namespace

TEST_F (StereoWidthParamControlTest, ValueTextsReadOffOrPercent)
{
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "Off" }, { 0.35f, "35 %" }, { 1.0f, "100 %" }, { 0.004f, "0 %" }, { 0.006f, "1 %" }, { 0.999f, "100 %" },
    };
    for (auto [value, text] : cases)
        EXPECT_EQ (StereoWidthParamControl::valueText (value), text) << value;

    set (0.35f);
    ASSERT_NE (control->valuePopup, nullptr);
    EXPECT_EQ (control->valuePopup->getValueLabel().getText(), "35 %");
    set (0.0f);
    EXPECT_EQ (control->valuePopup->getValueLabel().getText(), "Off");
}

TEST_F (StereoWidthParamControlTest, TheWedgeFillsWithTheValueAndZeroDrawsOnlyALine)
{
    const float cases[] = { 0.0f, 0.5f, 1.0f };
    int previous = -1;
    for (float v : cases)
    {
        set (v);
        EXPECT_NEAR (control->getFill(), v, 1.0e-4f);
        const auto image = render (*control);
        const int wedge = countPixelsNear (image, ThemePalette::synthSpectrum, 20);
        EXPECT_GT (wedge, previous) << v;
        previous = wedge;
        if (v == 0.0f)
        {
            EXPECT_EQ (wedge, 0);
            EXPECT_GT (countPixelsNear (image, ThemePalette::separator, 12), 20) << "the vertical line";
        }
    }
    // At 1 the wedge covers the half disc: nearly no background left inside it.
    EXPECT_LT (countPixelsNear (render (*control), ThemePalette::controlBackground, 6), 40);
}

TEST_F (StereoWidthParamControlTest, DraggingUpNarrowsDownWidensNinetyPixelsForTheRange)
{
    set (0.5f);
    const juce::Point<float> middle (40.0f, 30.0f);
    press (*control, middle);
    EXPECT_NEAR (parameter->getValue(), 0.5f, 1.0e-4f) << "no jump on the press";
    drag (*control, middle.translated (0.0f, -22.5f));
    EXPECT_NEAR (parameter->getValue(), 0.25f, 0.01f);
    drag (*control, middle.translated (0.0f, -45.0f));
    EXPECT_NEAR (parameter->getValue(), 0.0f, 1.0e-4f) << "45 px up from the middle reaches the minimum";
    drag (*control, middle.translated (0.0f, 45.0f));
    EXPECT_NEAR (parameter->getValue(), 1.0f, 1.0e-4f);
    release (*control, middle.translated (0.0f, 45.0f));
}

TEST_F (StereoWidthParamControlTest, HoverShowsTheValueBelowInTheMainWindow)
{
    auto& window = ed().getMainWindow();
    window.addAndMakeVisible (*control);
    control->setBounds (200, 200, 79, 50);
    hover (*control);
    ASSERT_NE (control->valuePopup, nullptr);
    EXPECT_EQ (control->valuePopup->getParentComponent(), &window);
    EXPECT_GE (control->valuePopup->getY(), control->getBottom()) << "below the control";
    exit (*control);
    pumpUntil ([this] { return ! control->valuePopup->isPopupShowing(); }, 1000);
    EXPECT_FALSE (control->valuePopup->isPopupShowing());
    window.removeChildComponent (control.get());
}

TEST_F (StereoWidthParamControlTest, AMissingParameterGivesAnUnboundControlWithoutPopup)
{
    StereoWidthParamControl loose (ed(), "no-such-width");
    loose.setSize (79, 50);
    EXPECT_EQ (loose.getParameter(), nullptr);
    EXPECT_EQ (loose.valuePopup, nullptr);
    loose.initPopupLabel();
    hover (loose);
    exit (loose);
    EXPECT_GT (countPixelsNear (render (loose), ThemePalette::controlBackground, 6), 100);
}
