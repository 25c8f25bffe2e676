/*
 * Tests a strip that offers a recorded file for dragging out of the program. A test offers a file
 * by setting its name and path, then sends pointer events to the strip. The external drag is
 * replaced by a lambda that records the paths, so no system drag starts and the tests can count
 * drags. The recording is a real temporary file, because the strip starts a drag just for a file
 * that exists.
 */
#include "support/GuiFixture.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/DraggableWaveFile.h"

namespace
{
struct DraggableWaveFileTest : public rumblix::test::GuiFixture
{
    DraggableWaveFileTest()
    {
        // Picks a name not yet in use, so a file already in the temporary folder is not
        // overwritten.
        recording = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getNonexistentChildFile ("C2-take (2026-01-01 10-00-00)", ".wav");
        // Four characters are enough here: the tests need the file to exist, not to hold playable
        // audio.
        recording.replaceWithText ("RIFF");

        panel.setSize (200, 60);
        panel.addAndMakeVisible (strip);
        strip.setBounds (10, 10, 113, 40);
        // Each drag adds one entry, whatever the number of files in it, so the list's size is the
        // number of drags.
        strip.startExternalDrag = [this] (const juce::StringArray& files) { drags.add (files.joinIntoString ("|")); };
    }

    ~DraggableWaveFileTest() override { recording.deleteFile(); }

    void offer (const juce::File& file)
    {
        strip.fileName = file.getFileName();
        strip.filePath = file.getFullPathName();
    }

    /** One press, a movement past the drag threshold (twice), one release. */
    void pressDragTwiceAndRelease()
    {
        // Starts well left of the close button, which begins at x = 92. The second movement is
        // there to show that one press does not start a second drag.
        press (strip, juce::Point<float> (40.0f, 20.0f));
        drag (strip, { 60.0f, 22.0f });
        drag (strip, { 80.0f, 25.0f });
        release (strip, juce::Point<float> (80.0f, 25.0f));
    }

    juce::File recording;
    juce::Component panel;
    DraggableWaveFile strip;
    juce::StringArray drags;
};
} // namespace

TEST_F (DraggableWaveFileTest, ChildrenSitAtTheirFixedPlacesAndTheStripStartsAsADragHand)
{
    ASSERT_NE (strip.icon, nullptr);
    EXPECT_EQ (strip.icon->getPosition(), juce::Point<int> (8, 9));
    // The icon is 22 pixels high, and (40 - 22) / 2 = 9 gives its top edge.
    EXPECT_EQ (strip.icon->getBounds().getBottom(), 31); // centred in the 40 px strip
    EXPECT_EQ (strip.closeButton->getName(), "close btn");
    EXPECT_EQ (strip.closeButton->getBounds(), juce::Rectangle<int> (92, 15, 12, 12));
    EXPECT_EQ (strip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    EXPECT_EQ (strip.backgroundColour, ThemePalette::controlBackground);
}

TEST_F (DraggableWaveFileTest, HoverDarkensTheStripOnlyWhileAFileIsOffered)
{
    strip.mouseEnter (eventFor (strip));
    EXPECT_EQ (strip.backgroundColour, ThemePalette::controlBackground) << "no file: no change";

    offer (recording);
    strip.mouseEnter (eventFor (strip));
    EXPECT_EQ (strip.backgroundColour, ThemePalette::dropAreaBackground);
    snapshot (panel, "DraggableWaveFile_hovered");

    strip.mouseExit (eventFor (strip));
    EXPECT_EQ (strip.backgroundColour, ThemePalette::controlBackground);
}

TEST_F (DraggableWaveFileTest, EachPressDragsTheExistingFileOutOnce)
{
    offer (recording);

    pressDragTwiceAndRelease();
    EXPECT_EQ (drags, juce::StringArray (recording.getFullPathName()));
    EXPECT_FALSE (strip.dragging);
    // The release sets the normal cursor; the dragging hand from construction does not come back.
    EXPECT_EQ (strip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    pressDragTwiceAndRelease();
    EXPECT_EQ (drags.size(), 2) << "a new press drags again";
}

TEST_F (DraggableWaveFileTest, AMissingFileChangesTheCursorButStartsNoDrag)
{
    // One path names a file that was not created, the other is a default File that names none.
    const juce::File cases[] = { recording.getSiblingFile ("deleted.wav"), juce::File() };

    for (const auto& file : cases)
    {
        SCOPED_TRACE (file.getFullPathName());
        offer (file);
        press (strip, juce::Point<float> (40.0f, 20.0f));
        drag (strip, { 70.0f, 22.0f });
        // The flag and cursor follow the gesture alone; whether the file exists decides just the
        // external drag.
        EXPECT_TRUE (strip.dragging);
        EXPECT_EQ (strip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CopyingCursor));
        release (strip, juce::Point<float> (70.0f, 22.0f));
    }
    EXPECT_TRUE (drags.isEmpty());
}

TEST_F (DraggableWaveFileTest, CloseButtonHidesTheStripAndKeepsTheOfferedPath)
{
    offer (recording);
    const auto rest = snapshot (panel, "DraggableWaveFile_rest");
    EXPECT_GT (countPixelsNear (rest, ThemePalette::textPrimary, 60), 30) << "text and icon are drawn";

    click (*strip.closeButton);
    EXPECT_FALSE (strip.isVisible());
    // Closing hides the strip but does not withdraw the offer, so the path can still be read
    // afterwards.
    EXPECT_EQ (strip.filePath, recording.getFullPathName());
}
