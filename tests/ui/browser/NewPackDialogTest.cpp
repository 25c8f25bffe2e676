/*
 * Checks the layout of the dialog that names a new pack, the rules for a name and the ways to
 * close it. make() replaces both callbacks with recorders: accepted names are collected in
 * created, and requests to close raise closed. The tests read these two instead of looking for a
 * pack or a closed window.
 */
#include "support/GuiFixture.h"
#include "ui/browser/NewPackDialog.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
struct NewPackDialogTest : public rumblix::test::GuiFixture
{
    // A cast to a reference throws if the editor is of another type, so the result needs no null
    // check.
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    NewPackDialog& make()
    {
        dialog = std::make_unique<NewPackDialog> (ed());
        dialog->onCreate = [this] (juce::String name) { created.add (name); };
        dialog->onClose = [this] { ++closed; };
        // The coordinates in the tests below hold for this size only.
        dialog->setSize (1176, 808);
        dialog->setVisible (true);
        return *dialog;
    }

    void TearDown() override
    {
        dialog.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<NewPackDialog> dialog;
    juce::StringArray created;
    int closed = 0;
};
} // namespace

TEST_F (NewPackDialogTest, LaysOutItsPanelAboveTheCentre)
{
    auto& d = make();
    // Across, the panel is centred: (1176 - 282) / 2 = 447. Down, the centre would be (808 - 163)
    // / 2 = 322.5, and the panel sits 190 px above that.
    EXPECT_EQ (d.panelBounds, juce::Rectangle<float> (447.0f, 132.5f, 282.0f, 163.0f));
    EXPECT_EQ (d.nameField->getBounds(), juce::Rectangle<int> (470, 198, 236, 32));
    EXPECT_EQ (d.saveButton->getBounds(), juce::Rectangle<int> (470, 246, 68, 27));
    EXPECT_EQ (d.cancelButton->getBounds(), juce::Rectangle<int> (546, 246, 68, 27));
}

TEST_F (NewPackDialogTest, NamesAreCheckedBeforeTheyAreHandedOn)
{
    auto& d = make();
    struct Case
    {
        const char* typed;
        const char* message; // null: accepted
    };
    // Three blanks are accepted, so only a text of length 0 counts as empty.
    for (const auto& c : { Case { "", NewPackDialog::emptyNameMessage }, Case { "Mid.Bass", NewPackDialog::invalidNameMessage },
                           Case { "a/b", NewPackDialog::invalidNameMessage }, Case { "x,y", NewPackDialog::invalidNameMessage },
                           Case { "   ", nullptr }, Case { "Bass Lines", nullptr } })
    {
        // Emptied for each row, so a name accepted earlier cannot hide a refusal.
        created.clear();
        d.nameField->setText (c.typed, true);
        d.submit();
        if (c.message != nullptr)
        {
            EXPECT_TRUE (d.messageLine.isVisible()) << c.typed;
            EXPECT_EQ (d.messageLine.getText(), c.message);
            EXPECT_TRUE (created.isEmpty());
            EXPECT_EQ (d.nameField->getText(), c.typed); // left for correcting
        }
        else
        {
            EXPECT_EQ (created, juce::StringArray (c.typed)); // unchanged, blanks too
        }
    }

    // Return behaves as Save; a 33rd character is refused.
    created.clear();
    d.nameField->setText ("Return Pack", true);
    key (*d.nameField, juce::KeyPress (juce::KeyPress::returnKey));
    pump (20);
    EXPECT_EQ (created, juce::StringArray ("Return Pack"));
    d.nameField->setText ({}, true);
    // Inserted at the caret, as typed text is, so that the field's length limit applies.
    d.nameField->insertTextAtCaret (juce::String::repeatedString ("x", 33));
    EXPECT_EQ (d.nameField->getText().length(), 32);

    // Leaves a refused name and its message in place, so that reopening has something to clear.
    d.nameField->setText ("Mid.Bass", true);
    d.submit();
    snapshot (d, "NewPackDialog_refused");

    // Reopened: an empty field, no message.
    d.setVisible (false);
    d.setVisible (true);
    EXPECT_TRUE (d.nameField->isEmpty());
    EXPECT_FALSE (d.messageLine.isVisible());
}

TEST_F (NewPackDialogTest, OnlyAClickOnTheDimmedAreaCloses)
{
    auto& d = make();
    // Inside the panel, which spans 447 to 729 across and 132.5 to 295.5 down.
    d.mouseDown (eventFor (d, juce::Point<float> (500.0f, 150.0f)));
    EXPECT_EQ (closed, 0);
    d.mouseDown (eventFor (d, juce::Point<float> (729.0f, 150.0f))); // right edge is outside
    EXPECT_EQ (closed, 1);
    // triggerClick acts through the message loop, hence the pump. Cancel ends in the same
    // callback, which raises the count to 2.
    d.cancelButton->triggerClick();
    pump (20);
    EXPECT_EQ (closed, 2);
}
