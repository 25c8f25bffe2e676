/*
 * Checks the stereo width control, first alone and then where the program places it. The first
 * fixture builds a control bound to one oscillator's width parameter and drives it through that
 * parameter or through simulated mouse events. The second opens the editor in a window and hovers
 * the controls owned by the tone panel and the super options popup, to see where the value popup
 * lands. Parameter changes go out as host notifications, and the message loop is pumped before the
 * control is read. Both fixtures put changed parameters back to their defaults in teardown, before
 * the base fixture's own.
 */
#include "ui/synth/StereoWidthParamControl.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/SuperSawOptionsPopup.h"
#include "ui/synth/SynthPanel.h"
#include "ui/synth/TonePanel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::String widthID { "synth0-voice0-AnalogOscillator1-width" };

struct StereoWidthParamControlTest : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        parameter = processor().getParamManager().getParameter (widthID);
        // A failed assertion here skips the test body, but TearDown still runs, which is why that
        // method checks parameter for null.
        ASSERT_NE (parameter, nullptr);
        control = std::make_unique<StereoWidthParamControl> (ed(), widthID);
        control->colour = ThemePalette::synthSpectrum;
        control->setSize (79, 50);
    }
    void TearDown() override
    {
        // The control goes first, while the editor and the parameter it was built on still exist.
        control.reset();
        if (parameter != nullptr)
            set (parameter->getDefaultValue());
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Takes a normalised value from 0 to 1. The gesture calls bracket the change as one edit for
    // the host, and the pump lets pending updates reach the control before the caller looks at it.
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
    // The text is rounded to a whole percent: 0.006 is 0.6 percent and reads "1 %", 0.999 is 99.9
    // and reads "100 %". "Off" is not a matter of rounding, since 0.004 rounds to zero and still
    // reads "0 %".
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
    // Starts below zero so that the first count, which must be exactly 0, still passes the
    // strictly greater check.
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
    // 90 px stand for the whole range, so 22.5 px up takes off 22.5 / 90 = 0.25 and leaves 0.25.
    drag (*control, middle.translated (0.0f, -22.5f));
    EXPECT_NEAR (parameter->getValue(), 0.25f, 0.01f);
    drag (*control, middle.translated (0.0f, -45.0f));
    EXPECT_NEAR (parameter->getValue(), 0.0f, 1.0e-4f) << "45 px up from the middle reaches the minimum";
    // From the last point this is 90 px down, one full range, which takes the value from 0 to 1.
    drag (*control, middle.translated (0.0f, 45.0f));
    EXPECT_NEAR (parameter->getValue(), 1.0f, 1.0e-4f);
    release (*control, middle.translated (0.0f, 45.0f));
}

TEST_F (StereoWidthParamControlTest, HoverShowsTheValueBelowInTheMainWindow)
{
    auto& window = ed().getMainWindow();
    // The window does not take ownership: the fixture's unique_ptr keeps the control, so the test
    // takes it out of the window again at the end.
    window.addAndMakeVisible (*control);
    control->setBounds (200, 200, 79, 50);
    hover (*control);
    ASSERT_NE (control->valuePopup, nullptr);
    EXPECT_EQ (control->valuePopup->getParentComponent(), &window);
    EXPECT_GE (control->valuePopup->getY(), control->getBottom()) << "below the control";
    exit (*control);
    // The popup need not vanish at once when the pointer leaves, so this polls for up to a second;
    // the check after it reports a timeout.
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
    // These calls have no check of their own: the point is that they return with neither a
    // parameter nor a popup to work on.
    loose.initPopupLabel();
    hover (loose);
    exit (loose);
    EXPECT_GT (countPixelsNear (render (loose), ThemePalette::controlBackground, 6), 100);
}

namespace
{
/** Width controls where the program puts them, in an editor window away from the
    screen's corner. */
struct StereoWidthParamControlGui : public rumblix::test::GuiFixture
{
    void SetUp() override
    {
        // The synth page, whatever page an earlier test left in the settings.
        processor().getSettingsManager().state.setProperty (SettingsIDs::openPanel, (int) guidefs::synthPanel, nullptr);
        auto& e = dynamic_cast<RumblixAudioProcessorEditor&> (editor());
        window = &e.getMainWindow();
        window->hideAllDialogs();
        exit (e); // puts the editor in a window
        e.setTopLeftPosition (240, 160);
        pump();
        // isShowing() needs visible parents all the way up and a native window, so this also
        // confirms that the editor really got its window.
        ASSERT_TRUE (window->synthPanel != nullptr && window->synthPanel->isShowing());
    }
    void TearDown() override
    {
        // The pointers are not owned. They belong to the processor's parameters, so they are used
        // before the base teardown.
        for (auto* p : touched)
            p->setValueNotifyingHost (p->getDefaultValue());
        pump();
        GuiFixture::TearDown();
    }
    // Passes the real value 0 through the parameter's range, because the setter takes a normalised
    // value. The parameter is noted before it changes, so teardown restores it even if a later
    // check fails. A failed assertion ends only this method, not the calling test.
    void setZero (StereoWidthParamControl& control)
    {
        auto* p = control.getParameter();
        ASSERT_NE (p, nullptr);
        touched.push_back (p);
        p->setValueNotifyingHost (p->convertTo0to1 (0.0f));
        pump();
    }
    /** Hovers the control; once the fade has ended its value popup must be in the
        popup's parent, opaque, below the control and inside the parent, reading "Off". */
    void expectPopupBelowOnHover (StereoWidthParamControl& control, juce::Component& parent)
    {
        setZero (control);
        hover (control);
        pump (260);
        ASSERT_NE (control.valuePopup, nullptr);
        auto& popup = *control.valuePopup;
        ASSERT_EQ (popup.getParentComponent(), &parent);
        EXPECT_TRUE (popup.isVisible());
        EXPECT_FLOAT_EQ (popup.getAlpha(), 1.0f);
        const auto box = popup.getBounds();
        // The control may sit several levels below the parent, so its bounds are converted to the
        // parent's coordinates before the two are compared.
        const auto target = parent.getLocalArea (&control, control.getLocalBounds());
        EXPECT_EQ (box.getWidth(), 54);
        EXPECT_EQ (box.getHeight(), 25);
        EXPECT_TRUE (parent.getLocalBounds().contains (box)) << box.toString() << " inside " << parent.getLocalBounds().toString();
        // In the super options popup the width control spans y 109 to 159, so the box starts at
        // 165 and ends at 190, just inside the card's height of 194.
        EXPECT_EQ (box.getY(), target.getBottom() + 6) << "below the control";
        EXPECT_EQ (box.getCentreX(), target.getCentreX());
        EXPECT_EQ (popup.getValueLabel().getText(), "Off");
        exit (control);
        // Waits until the popup has been taken out of its parent, not merely hidden, so it is no
        // longer a child when the caller goes on to close that parent.
        EXPECT_TRUE (pumpUntil ([&popup] { return popup.getParentComponent() == nullptr; }, 3000));
    }

    MainWindow* window = nullptr;
    std::vector<juce::RangedAudioParameter*> touched;
};
} // namespace

TEST_F (StereoWidthParamControlGui, TheTonePanelsWidthShowsItsValueBelowIt)
{
    ASSERT_NE (window->synthPanel, nullptr);
    expectPopupBelowOnHover (window->synthPanel->getTonePanel().getWidthControl(), *window);
}

TEST_F (StereoWidthParamControlGui, TheSuperOptionsWidthShowsItsValueInsideThePopup)
{
    SuperSawOptionsPopup options (dynamic_cast<RumblixAudioProcessorEditor&> (editor()));
    options.setBounds (300, 200, 394, 194);
    // The popup has to be on screen before its width control can be hovered; the false asks for no
    // animation.
    options.show (false);
    expectPopupBelowOnHover (options.getWidthControl(), options);
    options.hide (false, false);
}
