/*
 * Tests the effect type box against a real choice parameter: its item list, the binding in both
 * directions, the hover and fade colours, and the centring of text and arrow. Hover progress is
 * moved by ticks and read from the box's public field, which some tests also write directly to set
 * up a state. A final test covers ids that do not lead to a choice parameter.
 */
#include "support/GuiFixture.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/effects/FXComboBox.h"

namespace
{
struct FXComboBoxTest : public rumblix::test::GuiFixture
{
    const char* id = "fx1-fx0-Waveshaper1-type";
    void SetUp() override
    {
        param = processor().getParamManager().getParameter (id);
        ASSERT_NE (param, nullptr);
        box = std::make_unique<FXComboBox> (ed(), id);
        parent.setSize (200, 40);
        parent.addAndMakeVisible (*box);
    }
    void TearDown() override
    {
        // The box goes first, so it does not react when the parameter returns to its default.
        box.reset();
        if (param != nullptr)
            param->setValueNotifyingHost (param->getDefaultValue());
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    // Measured with the box's own font and rounded up, so a width built from it fits the longest
    // name.
    int widestItem() const
    {
        int widest = 0;
        for (int i = 0; i < box->getNumItems(); ++i)
            widest = juce::jmax (widest, (int) std::ceil (box->font.getStringWidthFloat (box->getItemText (i))));
        return widest;
    }

    juce::RangedAudioParameter* param = nullptr;
    juce::Component parent;
    std::unique_ptr<FXComboBox> box;
};
} // namespace

TEST_F (FXComboBoxTest, ListsTheChoicesAndFollowsTheParameterBothWays)
{
    ASSERT_EQ (box->getNumItems(), 3);
    EXPECT_EQ (box->getItemText (0), "Sine Fold");
    // Item ids are the choice index plus one, because a ComboBox keeps id 0 for no selection.
    EXPECT_EQ (box->getItemId (2), 3);
    EXPECT_EQ (box->getSelectedId(), 1);

    box->setSelectedId (2, juce::sendNotificationSync);
    // Id 2 stands for choice index 1, hence convertTo0to1 (1.0f).
    EXPECT_NEAR (param->getValue(), param->convertTo0to1 (1.0f), 1.0e-4f);

    param->setValueNotifyingHost (param->convertTo0to1 (2.0f));
    // A change from the parameter's side reaches the box through the message loop, so the test
    // waits for it, up to two seconds.
    ASSERT_TRUE (pumpUntil ([this] { return box->getSelectedId() == 3; }, 2000));
    EXPECT_EQ (box->getText(), "Wavefolder");
}

TEST_F (FXComboBoxTest, ColourFollowsHoverAndFade)
{
    struct Case
    {
        float hover, fade;
        juce::uint32 argb;
    };
    // Fade picks the base colour and hover lightens whichever one results: blue rises from 0x00 to
    // 0x78 on the yellow, and red from 0x52 to 0xa3 on the grey.
    for (const auto& c : { Case { 0.0f, 0.0f, 0xfffcc400 }, Case { 1.0f, 0.0f, 0xfffddf78 },
                           Case { 0.0f, 1.0f, 0xff525660 }, Case { 1.0f, 1.0f, 0xffa3a6ab } })
    {
        box->hoverProgress = c.hover;
        box->setFadeAmount (c.fade);
        EXPECT_EQ (box->getCurrentColour().getARGB(), c.argb) << c.hover << " " << c.fade;
    }
}

TEST_F (FXComboBoxTest, HoverRisesFromZeroInEightTicksAndFallsBack)
{
    box->setBounds (0, 0, widestItem() + 29, 31);
    // A leftover value that entering must discard; carrying on from 0.5 would end the ramp too
    // early.
    box->hoverProgress = 0.5f;
    hover (*box);
    EXPECT_EQ (box->hoverProgress, 0.0f) << "a hover starts from the end of the range";
    // Eight ticks of 0.02 s make 0.16 s, the full ramp, with each tick adding 0.125.
    for (int i = 0; i < 8; ++i)
        tick (0.02);
    EXPECT_FLOAT_EQ (box->hoverProgress, 1.0f);
    EXPECT_FALSE (box->isTimerRunning());
    exit (*box);
    EXPECT_EQ (box->hoverProgress, 1.0f);
    for (int i = 0; i < 8; ++i)
        tick (0.02);
    EXPECT_EQ (box->hoverProgress, 0.0f);
}

TEST_F (FXComboBoxTest, CentresTheTextAndArrowBlock)
{
    // 29 px is the 13 px the arrow part takes plus 8 px of padding on each side.
    const int w = widestItem() + 29;
    box->setBounds (0, 0, w, 31);
    box->setSelectedId (3, juce::sendNotificationSync); // the widest, "Wavefolder" or "Linear Fold"
    box->setSelectedId (2, juce::sendNotificationSync);
    auto block = box->getBlockArea();
    // The gaps to the left and right padding must be equal, whatever the width of the chosen name.
    EXPECT_NEAR (block.getX() - 8.0f, (float) w - 8.0f - block.getRight(), 0.01f);
    EXPECT_FLOAT_EQ (block.getY(), 8.0f);

    // Id 0 clears the selection, and without a notification the parameter stays as it is. With no
    // text, the block shrinks to the 13 px arrow part and must still be centred.
    box->setSelectedId (0, juce::dontSendNotification);
    block = box->getBlockArea();
    EXPECT_FLOAT_EQ (block.getWidth(), 13.0f);
    EXPECT_NEAR (block.getCentreX(), (float) w / 2.0f, 0.01f);
    snapshot (*box, "fx-combo-box-empty");
}

TEST_F (FXComboBoxTest, ANameThatIsNoChoiceParameterLeavesItEmptyAndDisabled)
{
    // The first id names a module that does not exist, the second a setting that offers no list of
    // choices; both must end in the same empty state.
    for (const char* bad : { "fx1-fx0-Nothing1-type", "fx1-fx0-Waveshaper1-on" })
    {
        FXComboBox other (ed(), bad);
        EXPECT_EQ (other.getNumItems(), 0) << bad;
        EXPECT_FALSE (other.isEnabled());
        EXPECT_EQ (other.getParameter(), nullptr);
        other.setSize (80, 31);
        // Painting has to work with no items and no parameter.
        render (other);
    }
}
