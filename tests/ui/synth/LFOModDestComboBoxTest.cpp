/*
 * A destination box is built on a plain panel and tested for layout, label text, hover colours and
 * its popup menu. The label is a cached copy: routings change in the processor's
 * ModulationManager, and the box shows them once refreshDestination has run. The tests therefore
 * change the manager first, refresh, then read the label. Hover and press go through the fixture's
 * simulated mouse, and TearDown clears the menu and the routing that a test may leave behind.
 */
#include "support/GuiFixture.h"

#include "engine/processor/ModulationManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"
#include "ui/synth/LFOModDestComboBox.h"

namespace
{
struct LFOModDestComboBoxTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // Each call replaces the previous box, so a reference from an earlier call dangles afterwards.
    // The two positions are side by side: the second starts at 16 + 140 = 156.
    LFOModDestComboBox& make (bool first)
    {
        box = std::make_unique<LFOModDestComboBox> (ed(), first, ThemePalette::lfo);
        panel.setSize (300, 200);
        panel.addAndMakeVisible (*box);
        box->setBounds (first ? 16 : 156, 140, 140, 42);
        return *box;
    }

    // The order matters: an open menu is dismissed and the message loop run while the box still
    // exists, and the box goes before the base class tears down the editor it was built with.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pump (20);
        processor().getModulationManager().removeModulationsFrom ("synth0-voice0-LFO1", "out1");
        box.reset();
        GuiFixture::TearDown();
    }

    // Declared before the box so that it outlives it; a child component detaches itself from its
    // parent when it is destroyed.
    juce::Component panel;
    std::unique_ptr<LFOModDestComboBox> box;
};
} // namespace

TEST_F (LFOModDestComboBoxTest, CaptionChevronAndNameShareTheBox)
{
    auto& b = make (true);
    EXPECT_EQ (b.getCaption(), "Destination 1");
    EXPECT_EQ (b.getCaptionRect(), juce::Rectangle<float> (0.0f, 0.0f, 140.0f, 15.0f));
    // The caption takes the top 15 pixels and the name gets the rest of the 42: 42 - 15 = 27.
    EXPECT_EQ (b.getDestinationLabel().getBounds(), juce::Rectangle<int> (0, 15, 140, 27));

    // The chevron stands 5 px right of the caption's text, centred on its line.
    const auto textWidth = juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f).getStringWidthFloat ("Destination 1");
    EXPECT_NEAR (b.getChevronArea().getX(), textWidth + 5.0f, 0.01f);
    // An 8 pixel high chevron centred on the 15 pixel caption line starts at (15 - 8) / 2 = 3.5.
    EXPECT_FLOAT_EQ (b.getChevronArea().getY(), 3.5f);
    EXPECT_EQ (b.getChevronArea().getWidth(), 8.0f);

    EXPECT_EQ (make (false).getCaption(), "Destination 2");
}

TEST_F (LFOModDestComboBoxTest, NameFollowsTheManagerOnlyWhenRefreshed)
{
    auto& b = make (true);
    auto& mods = processor().getModulationManager();
    const auto initial = mods.getDestinationName ("synth0-voice0-LFO1", "out1");
    // The manager reports "-" when nothing is routed, while the label stays empty in that case.
    EXPECT_EQ (b.getDestinationLabel().getText(), initial == "-" ? juce::String() : initial);

    mods.addModulation ("synth0-voice0-LFO1", "out1", "synth0-voice0-AnalogFilter1-cutoff");
    // The stale text is expected here: adding a routing does not by itself reach a box that stands
    // alone.
    EXPECT_NE (b.getDestinationLabel().getText(), "Filter Cutoff");
    b.refreshDestination();
    EXPECT_EQ (b.getDestinationLabel().getText(), "Filter Cutoff");
    EXPECT_EQ (b.getDestinationLabel().findColour (juce::Label::textColourId), ThemePalette::lfo);

    // Nothing routed: the label is empty, only the caption shows.
    mods.removeModulationsFrom ("synth0-voice0-LFO1", "out1");
    b.refreshDestination();
    EXPECT_TRUE (b.getDestinationLabel().getText().isEmpty());
    mods.addModulation ("synth0-voice0-LFO1", "out1", "synth0-voice0-AnalogFilter1-cutoff");
    b.refreshDestination();

    const auto image = snapshot (panel, "LFOModDestComboBox_routed");
    // The panel was drawn, so the box's bounds in the panel are also its area in the image.
    // Trimming 15 pixels off the top leaves out the caption and counts the name's colour alone.
    EXPECT_GT (countPixelsNear (image.getClippedImage (b.getBounds().withTrimmedTop (15)), ThemePalette::lfo, 40), 40);
}

TEST_F (LFOModDestComboBoxTest, HoverBrightensCaptionAndShowsHelp)
{
    auto& b = make (true);
    auto& strip = *ed().getMainWindow().getHelpComponent();
    // A marker text, so that the later comparison proves the hover wrote the help.
    strip.tipText.setText ("untouched", false);
    EXPECT_EQ (b.getCaptionColour(), ThemePalette::textSecondary);

    // Over the name (a child) counts as over the box.
    hover (b.getDestinationLabel());
    EXPECT_EQ (b.getCaptionColour(), ThemePalette::textPrimary);
    EXPECT_EQ (strip.tipText.getText(), b.helpText);
    const auto lit = render (b);
    EXPECT_GT (countPixelsNear (lit.getClippedImage ({ 0, 0, 140, 15 }), ThemePalette::textPrimary, 30), 10);

    exit (b);
    EXPECT_EQ (b.getCaptionColour(), ThemePalette::textSecondary);
    const auto dim = render (b);
    EXPECT_EQ (countPixelsNear (dim.getClippedImage ({ 0, 0, 140, 15 }), ThemePalette::textPrimary, 30), 0);
}

TEST_F (LFOModDestComboBoxTest, PressOpensTheMenuUnderTheName)
{
    auto& b = make (true);
    hover (b); // on the screen first, so that only the menu adds a window
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    // Checked at once: under a bare X server the menu may soon close itself for want of
    // keyboard focus.
    press (b, juce::Point<float> (20.0f, 5.0f));
    EXPECT_GT (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "the menu is shown";

    // The menu window is the newest desktop component: below the name by 6 px, one
    // column, the menu rebuilt at the press.
    auto& desktop = juce::Desktop::getInstance();
    juce::Component* menuWindow = nullptr;
    // Searches from the end, where the newest window is, and passes over the box's own window.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c != b.getTopLevelComponent())
        {
            menuWindow = c;
            break;
        }
    ASSERT_NE (menuWindow, nullptr);
    const auto label = b.getDestinationLabel().getScreenBounds();
    // One pixel of slack allows for rounding between component and screen coordinates.
    EXPECT_GE (menuWindow->getScreenY(), label.getBottom() + LFOModDestComboBox::menuOffset - 1);
    EXPECT_NEAR (menuWindow->getScreenX(), label.getX(), 12);
    EXPECT_LT (menuWindow->getWidth(), 400);
    // Returns true when at least one menu was open, so this also proves the menu had not closed in
    // the meantime.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    release (b, juce::Point<float> (20.0f, 5.0f));
}
