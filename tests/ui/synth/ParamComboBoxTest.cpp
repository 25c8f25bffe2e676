/*
 * Tests a ParamComboBox against the filter type parameter of the fixture's processor: choices in
 * the box, the link both ways, the optional label and the hover help. A choice made in the box
 * reaches the parameter at once, while a change coming from the parameter is awaited by pumping
 * messages. Identifiers that yield no parameter must give an empty, disabled box.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"
#include "ui/foundation/ParamDisplayName.h"
#include "ui/synth/ParamComboBox.h"

namespace
{
constexpr const char* typeID = "synth0-voice0-AnalogFilter1-type";

struct ParamComboBoxTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // The lookup result is dereferenced unchecked, so typeID has to name an existing parameter.
    juce::RangedAudioParameter& typeParam() { return *processor().getParamManager().getParameter (typeID); }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        GuiFixture::TearDown();
    }
};
} // namespace

TEST_F (ParamComboBoxTest, ItemsAreTheChoicesAndFollowTheParameterBothWays)
{
    // Starts from the first choice, which is why ID 1 is expected to be selected below.
    typeParam().setValueNotifyingHost (0.0f);
    ParamComboBox box (ed(), typeID);
    box.setSize (120, 30);
    auto& combo = box.getComboBox();

    // The texts exactly as the parameter holds them.
    const auto& choices = dynamic_cast<juce::AudioParameterChoice&> (typeParam()).choices;
    // Asserted, not just expected, because the loop reads three items by index.
    ASSERT_EQ (combo.getNumItems(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (combo.getItemText (i), choices[i]);
    EXPECT_EQ (combo.getItemText (2).trim(), "Highpass");
    // Item IDs are the choice index plus one, since juce::ComboBox keeps 0 for "nothing selected".
    // Choice 2 therefore has ID 3, and selecting ID 3 sets the parameter to 2.
    EXPECT_EQ (combo.getItemId (2), 3);
    EXPECT_EQ (combo.getSelectedId(), 1);
    EXPECT_TRUE (box.isEnabled());

    // A choice in the box reaches the host as one gesture.
    rumblix::test::GestureLog log (&typeParam());
    // The synchronous notification makes the parameter change before this call returns, so the log
    // can be read on the next line.
    combo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (log.events(), "begin value end");
    EXPECT_EQ (typeParam().convertFrom0to1 (typeParam().getValue()), 2.0f);

    // A preset or the host moving the parameter selects the item.
    typeParam().setValueNotifyingHost (typeParam().convertTo0to1 (1.0f));
    pumpUntil ([&] { return combo.getSelectedId() == 2; }, 1000);
    EXPECT_EQ (combo.getSelectedId(), 2);
    EXPECT_EQ (combo.getText().trim(), "Bandpass");
}

TEST_F (ParamComboBoxTest, AnIdentifierOfNoChoiceParameterLeavesAnEmptyDisabledBox)
{
    for (const char* id : { "synth0-voice0-AnalogFilter1-nothing", "synth0-voice0-AnalogFilter1-cutoff", "" })
    {
        SCOPED_TRACE (id);
        ParamComboBox box (ed(), id);
        // The label is switched on so that its text lookup and painting also run with a null
        // parameter.
        box.showLabel = true;
        box.setSize (120, 40);
        EXPECT_EQ (box.getParameter(), nullptr);
        EXPECT_EQ (box.getComboBox().getNumItems(), 0);
        EXPECT_FALSE (box.isEnabled());
        EXPECT_EQ (box.getLabelText(), "");
        render (box); // paints without a parameter
    }
}

TEST_F (ParamComboBoxTest, LabelShowsTheDisplayNameAboveTheBoxAndBrightensOnHover)
{
    ParamComboBox box (ed(), typeID);
    box.showLabel = true;
    box.setSize (140, 60);
    // The label takes gap + font height (21 px) above the box.
    EXPECT_EQ (box.getComboBox().getBounds(), juce::Rectangle<int> (0, 21, 140, 39));
    EXPECT_EQ (box.getLabelText(), guihelpers::getParamDisplayName (typeParam().getName (1024)));
    // The comparison above would also pass with both sides empty; this rules that out.
    EXPECT_TRUE (box.getLabelText().isNotEmpty());

    const juce::Rectangle<int> labelArea (0, 0, 140, 15);
    auto image = snapshot (box, "ParamComboBox_label");
    EXPECT_GT (countPixelsNear (image.getClippedImage (labelArea), ThemePalette::textSecondary, 30), 6);
    // The tolerance is tighter than in the other counts because the result must be exactly zero.
    EXPECT_EQ (countPixelsNear (image.getClippedImage (labelArea), ThemePalette::textPrimary, 10), 0);

    hover (box.getComboBox());
    EXPECT_EQ (box.getLabelColour(), ThemePalette::textPrimary);
    image = snapshot (box, "ParamComboBox_label_hover");
    EXPECT_GT (countPixelsNear (image.getClippedImage (labelArea), ThemePalette::textPrimary, 30), 6);
    exit (box);
    EXPECT_EQ (box.getLabelColour(), ThemePalette::textSecondary);

    // A set label text wins; a label taller than the box leaves the combo no height.
    box.labelText = "Type";
    EXPECT_EQ (box.getLabelText(), "Type");
    box.setSize (140, 12);
    // The 21 px label is cut to the box height of 12, so the combo starts at 12 with nothing left.
    EXPECT_EQ (box.getComboBox().getBounds(), juce::Rectangle<int> (0, 12, 140, 0));

    box.showLabel = false;
    // Changing showLabel does not lay the box out again, and the size stays the same, so resized()
    // is called by hand.
    box.resized();
    EXPECT_EQ (box.getComboBox().getBounds(), juce::Rectangle<int> (0, 0, 140, 12));
}

TEST_F (ParamComboBoxTest, HelpTextReachesTheHelpStripWhileTheComboIsHovered)
{
    auto& strip = *ed().getMainWindow().getHelpComponent();
    // A marker text: if it survives the first hover, a box without help text has left the strip
    // alone.
    strip.tipText.setText ("untouched", false);

    ParamComboBox box (ed(), typeID);
    box.setSize (120, 30);
    hover (box.getComboBox());
    exit (box);
    EXPECT_EQ (strip.tipText.getText(), "untouched");

    box.helpText = "Selects the filter type";
    hover (box.getComboBox());
    EXPECT_EQ (strip.tipText.getText(), "Selects the filter type");
    EXPECT_EQ (box.getComboBox().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    exit (box);
}
