/*
 * Ties a text label to a parameter and checks both directions. Text typed into the label must
 * become one complete gesture and come back in the parameter's own format, while a change from the
 * host must only rewrite the label. The gesture log shows what was written, and messages are
 * pumped where a change starts on another thread.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/foundation/LabelParameterAttachment.h"

#include <thread>

namespace
{
struct LabelParameterAttachmentTest : public rumblix::test::GuiFixture
{
    juce::RangedAudioParameter& param (const juce::String& suffix)
    {
        auto* p = processor().getParamManager().getParameter ("synth0-voice0-AnalogFilter1-" + suffix);
        EXPECT_NE (p, nullptr);
        return *p;
    }

    /** Types the text into the label's editor and commits it as a user would. */
    static void type (juce::Label& label, const juce::String& text)
    {
        label.showEditor();
        ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        // The false stops the editor from announcing the new text. It is hideEditor that commits
        // it, where false means that the contents are not discarded.
        label.getCurrentTextEditor()->setText (text, false);
        label.hideEditor (false);
    }

    // Owned by the fixture, so it outlives the attachments, which are locals of the tests.
    juce::Label label;

    LabelParameterAttachmentTest() { label.setEditable (true); }
};
} // namespace

TEST_F (LabelParameterAttachmentTest, ShowsTheCurrentValueFromTheStartWithOrWithoutTheName)
{
    auto& res = param ("res");
    res.setValueNotifyingHost (0.25f);

    orv::LabelParameterAttachment plain (res, label, false, nullptr);
    // No messages are pumped before this, so the constructor itself must have written the text.
    EXPECT_EQ (label.getText(), "25 %");

    juce::Label named;
    orv::LabelParameterAttachment prefixed (res, named, true, nullptr);
    EXPECT_EQ (named.getText(), "Res: 25 %");
}

TEST_F (LabelParameterAttachmentTest, TypedTextIsOneCompleteGestureAndEndsInCanonicalForm)
{
    auto& cutoff = param ("cutoff");
    orv::LabelParameterAttachment attachment (cutoff, label, false, nullptr);
    rumblix::test::GestureLog log (&cutoff);

    type (label, "1.5k");
    EXPECT_EQ (log.events(), "begin value end");
    EXPECT_NEAR (cutoff.convertFrom0to1 (cutoff.getValue()), 1500.0f, 1.0f);
    EXPECT_EQ (label.getText(), cutoff.getText (cutoff.getValue(), 0));

    // The same value again only rewrites the text.
    log.clear();
    // 1500 is the value that "1.5k" already set, so no gesture is expected, but the typed text
    // still has to be replaced by the canonical form.
    type (label, "1500");
    EXPECT_EQ (log.events(), "");
    EXPECT_EQ (label.getText(), cutoff.getText (cutoff.getValue(), 0));
}

TEST_F (LabelParameterAttachmentTest, NamePrefixedLabelTakesTheNumberWithOrWithoutTheName)
{
    auto& res = param ("res");
    orv::LabelParameterAttachment attachment (res, label, true, nullptr);

    // The typed number is a percentage, so "70" gives 0.70, and both the name and the percent sign
    // may be left out.
    const struct
    {
        const char* typed;
        float value;
    } cases[] = { { "Res: 30 %", 0.30f }, { "70", 0.70f }, { "Res: 12", 0.12f } };

    for (auto& c : cases)
    {
        type (label, c.typed);
        EXPECT_NEAR (res.getValue(), c.value, 1.0e-4f) << c.typed;
        EXPECT_EQ (label.getText(), "Res: " + res.getText (res.getValue(), 0)) << c.typed;
    }
}

TEST_F (LabelParameterAttachmentTest, HostChangeOnAnotherThreadReachesTheLabelWithoutWritingBack)
{
    auto& res = param ("res");
    orv::LabelParameterAttachment attachment (res, label, false, nullptr);
    int updates = 0;
    // Set after construction, so the label's first filling is not counted and the host change
    // alone makes it 1.
    attachment.onParameterUpdate = [&] { ++updates; };
    rumblix::test::GestureLog log (&res);

    std::thread host ([&] { res.setValueNotifyingHost (0.8f); });
    host.join();
    // Drops the event of the host's own write, so whatever the log holds later would be a
    // write-back by the attachment.
    log.clear();

    EXPECT_TRUE (pumpUntil ([&] { return label.getText() == "80 %"; }, 2000));
    // Gives a late write-back or a second update time to show up before the checks.
    pump (30);
    EXPECT_EQ (log.events(), "");
    EXPECT_EQ (updates, 1);
}

TEST_F (LabelParameterAttachmentTest, ReplacedConversionsCarryAllTextTraffic)
{
    auto& res = param ("res");
    orv::LabelParameterAttachment attachment (res, label, false, nullptr);
    // The two functions are inverses: "4" is read as 0.4, which is shown as "4 of 10".
    // getFloatValue stops after the leading number, so that longer text also reads back as 0.4.
    attachment.valueToText = [] (float v) { return juce::String (juce::roundToInt (v * 10.0f)) + " of 10"; };
    attachment.textToValue = [] (const juce::String& t) { return t.getFloatValue() / 10.0f; };

    type (label, "4");
    EXPECT_NEAR (res.getValue(), 0.4f, 1.0e-4f);
    EXPECT_EQ (label.getText(), "4 of 10");
}
