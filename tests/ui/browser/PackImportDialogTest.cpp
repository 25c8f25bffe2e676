/*
 * Checks the pack import dialog without running an import: make fills the rows by hand, and
 * onClose counts closings in closed. One test compares the panel's size and place with the number
 * of rows. The other sets results and the finished flag directly, then checks the drawn failed row
 * and which clicks close the dialog.
 */
#include "support/GuiFixture.h"
#include "ui/browser/PackImportDialog.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
struct PackImportDialogTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    PackImportDialog& make (int rows)
    {
        dialog = std::make_unique<PackImportDialog> (ed());
        dialog->onClose = [this] { ++closed; };
        for (int i = 0; i < rows; ++i)
            dialog->rows.push_back ({ "Pack " + juce::String (i + 1) + ".rumxpack", "Waiting", PackImportDialog::waiting });
        // Comes after the rows, because the size change is what lays the panel out for their
        // number.
        dialog->setSize (1176, 808);
        return *dialog;
    }

    void TearDown() override
    {
        // The dialog was built on the editor, so it goes before the base fixture's teardown.
        dialog.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<PackImportDialog> dialog;
    int closed = 0;
};
} // namespace

TEST_F (PackImportDialogTest, ThePanelGrowsWithTheRowsAndStaysCentred)
{
    // The height is 134 + 22 per row with at least one row counted: 5 rows give 244, while 0 and 1
    // both give 156. At 60 rows the panel is taller than the 808 px dialog and still centred.
    for (const auto& [rows, height] : { std::pair { 0, 156.0f }, std::pair { 1, 156.0f }, std::pair { 5, 244.0f },
                                        std::pair { 60, 1454.0f } })
    {
        auto& d = make (rows);
        EXPECT_EQ (d.panelBounds.getHeight(), height) << rows;
        EXPECT_EQ (d.panelBounds.getCentre(), juce::Point<float> (588.0f, 404.0f)) << rows;
        EXPECT_EQ (d.closeButton->getHeight(), 29);
        EXPECT_EQ ((float) d.closeButton->getBottom(), std::ceil (d.panelBounds.getBottom() - 23.0f));
    }
}

TEST_F (PackImportDialogTest, ClosesOnlyOnceTheRunHasFinished)
{
    auto& d = make (3);
    d.closeButton->setEnabled (false);
    d.closeButton->triggerClick();
    // The point (10, 10) lies outside the panel, where a click closes a finished dialog.
    d.mouseDown (eventFor (d, juce::Point<float> (10.0f, 10.0f)));
    pump (20);
    EXPECT_EQ (closed, 0);

    const std::pair<const char*, int> results[] = { { "Imported", PackImportDialog::imported },
                                                    { "Failed", PackImportDialog::failed },
                                                    { "Imported", PackImportDialog::imported } };
    for (size_t i = 0; i < 3; ++i)
        d.rows[i] = { d.rows[i].name, results[i].first, results[i].second };
    d.rows[1].name = "A very long pack file name that cannot fit before the status column.rumxpack";
    d.finished = true;
    d.closeButton->setEnabled (true);

    const auto image = snapshot (d, "PackImportDialog_finished");
    // The failed status is drawn in its red, right-aligned in the 90 px column.
    const auto content = d.panelBounds.reduced (23.0f).toNearestInt();
    // The failed row is rows[1], which starts 21 + 22 + 22 = 65 px below the content's top.
    const auto failedLine = image.getClippedImage ({ content.getRight() - 90, content.getY() + 21 + 22 + 22, 90, 22 });
    EXPECT_GT (countPixelsNear (failedLine, juce::Colour (0xffe06060), 60), 10);

    d.mouseDown (eventFor (d, d.panelBounds.getCentre()));
    EXPECT_EQ (closed, 0);
    d.mouseDown (eventFor (d, juce::Point<float> (10.0f, 10.0f)));
    EXPECT_EQ (closed, 1);
    d.closeButton->triggerClick();
    // triggerClick is delivered through the message loop, so the count changes only after a pump.
    pump (20);
    EXPECT_EQ (closed, 2);
}
