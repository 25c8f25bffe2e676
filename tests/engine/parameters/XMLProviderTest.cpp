/*
 * Tests how an XMLProvider replaces its state from XML text, tells its listeners, and saves the
 * state to a file. Text goes in through setState, which either swaps the tree between a "before"
 * and an "after" pass over the listeners or returns false and changes nothing. Saving is checked
 * on a temporary folder made anew for each test, where a failed save has to leave the existing
 * target and the number of files as they were. Two subclasses override createOutputStream to make
 * the write or the opening fail on demand. Listeners write into one log shared through the
 * fixture, so the order of calls across listeners can be compared.
 */
#include "engine/parameters/XMLProvider.h"

#include <gtest/gtest.h>


namespace
{
// Records every notification as "name:before:TYPE" / "name:after:TYPE".
struct RecordingListener : public XMLProvider::Listener
{
    RecordingListener (juce::String nameIn, juce::StringArray& logIn) : name (std::move (nameIn)), log (logIn) {}

    void stateAboutToChange (const juce::ValueTree& oldState) override
    {
        // The number of children ends the entry, so a CONNS tree with one child reaches the log as
        // "first:before:CONNS:1". That shows whether a listener was handed the old tree or the new
        // one.
        log.add (name + ":before:" + oldState.getType().toString() + ":" + juce::String (oldState.getNumChildren()));
        // The hook runs after the entry is logged, so a hook that edits the listener list cannot
        // hide its own listener's call. It is empty in most tests, and calling an empty
        // std::function throws.
        if (onBefore)
            onBefore();
    }

    void stateChanged (const juce::ValueTree& newState) override
    {
        log.add (name + ":after:" + newState.getType().toString() + ":" + juce::String (newState.getNumChildren()));
    }

    juce::String name;
    // A reference to the fixture's log, which has to outlive the listener. Sharing it is what puts
    // the calls of several listeners into one sequence.
    juce::StringArray& log;
    std::function<void()> onBefore;
};

class XMLProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name is chosen so that no such file exists yet, which keeps leftovers of an earlier
        // run out of the file counts.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("XMLProviderTest", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        // One test leaves the folder read-only, and its contents could not be deleted before write
        // access is restored.
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    // A target that already holds content the tests expect to survive a failed save.
    juce::File makeExistingTarget()
    {
        auto target = folder.getChildFile ("settings.xml");
        target.replaceWithText ("<GlobalSettings keep=\"1\"/>");
        return target;
    }

    int countFilesInFolder() const
    {
        // The first count leaves out hidden files and the second adds the files whose names start
        // with a dot, so a temporary file is noticed under either kind of name and counted once.
        return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*")
             + folder.getNumberOfChildFiles (juce::File::findFiles, ".*");
    }

    juce::File folder;
    juce::StringArray log;
};

// Writes the temporary file through /dev/full, which fails every write as a full
// disk does.
struct FullDiskProvider : public XMLProvider
{
    FullDiskProvider() : XMLProvider ("GlobalSettings") {}

    std::unique_ptr<juce::OutputStream> createOutputStream (const juce::File&) override
    {
        // The 16384-byte buffer accepts small writes, so for a short document the error appears
        // when the buffer is flushed and not at the first write. A save that ignored the result of
        // the flush would be caught by this.
        auto stream = std::make_unique<juce::FileOutputStream> (juce::File ("/dev/full"), 16384);
        // Where the device cannot be opened, null is returned and the save fails as it does with
        // UnwritableFolderProvider.
        return stream->openedOk() ? std::move (stream) : nullptr;
    }
};

// Behaves as a folder in which no file can be opened for writing.
struct UnwritableFolderProvider : public XMLProvider
{
    UnwritableFolderProvider() : XMLProvider ("GlobalSettings") {}
    std::unique_ptr<juce::OutputStream> createOutputStream (const juce::File&) override { return nullptr; }
};
} // namespace

TEST_F (XMLProviderTest, FreshProviderHasAnEmptyTreeOfItsType)
{
    XMLProvider provider ("CONNS");
    EXPECT_TRUE (provider.state.hasType ("CONNS"));
    EXPECT_EQ (provider.state.getNumChildren(), 0);
    EXPECT_EQ (provider.state.getNumProperties(), 0);
    EXPECT_TRUE (provider.listeners.isEmpty());
}

TEST_F (XMLProviderTest, SetStateTellsListenersBeforeAndAfterInTheOrderAdded)
{
    XMLProvider provider ("CONNS");
    provider.state.appendChild (juce::ValueTree ("CONN"), nullptr);
    // A ValueTree is a handle to shared content, so this one would lose its child if setState
    // edited the tree in place. The check below proves that state is pointed at a new tree
    // instead.
    const auto oldHandle = provider.state;

    RecordingListener first ("first", log), second ("second", log), third ("third", log);
    provider.listeners.add (&first);
    provider.listeners.add (&second);
    provider.listeners.add (&third);

    EXPECT_TRUE (provider.setState ("<PRESET name=\"Deep\"/>"));

    EXPECT_TRUE (provider.state.hasType ("PRESET"));
    EXPECT_EQ (provider.state["name"].toString(), "Deep");
    EXPECT_EQ (oldHandle.getNumChildren(), 1) << "handles to the old tree keep the old content";

    // All "before" calls come ahead of the first "after" call. The former still see the old tree
    // with its one child, the latter the new tree with none.
    const juce::StringArray expected { "first:before:CONNS:1", "second:before:CONNS:1", "third:before:CONNS:1",
                                       "first:after:PRESET:0",  "second:after:PRESET:0",  "third:after:PRESET:0" };
    EXPECT_EQ (log, expected);
}

TEST_F (XMLProviderTest, UnparseableTextKeepsTheOldStateAndTellsNoOne)
{
    XMLProvider provider ("CONNS");
    provider.state.setProperty ("kept", 7, nullptr);
    provider.state.appendChild (juce::ValueTree ("CONN"), nullptr);
    // A deep copy is needed: a second handle would change together with the state, and the
    // comparisons below would pass whatever happened.
    const auto before = provider.state.createCopy();

    RecordingListener listener ("l", log);
    provider.listeners.add (&listener);

    // These range from no text at all, through a declaration without a root and an unfinished
    // start tag, to a root that is left open after a complete child.
    for (const char* text : { "", "   ", "not xml at all", "<?xml version=\"1.0\"?>", "<>", "<PRESET name=\"x\"", "<PRESET><A/>" })
    {
        EXPECT_FALSE (provider.setState (juce::String (text))) << text;
        EXPECT_TRUE (provider.state.isEquivalentTo (before)) << text;
    }

    // A document cut off anywhere after its root's start tag, as a partly written
    // file would be.
    const juce::String preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PRESET name=\"Deep\">\r\n"
                                "  <PARAMS>\r\n    <PARAM id=\"synth0-voice0-ADSR1-attack\" value=\"0.5\"/>\r\n  </PARAMS>\r\n"
                                "  <CONNS/>\r\n</PRESET>\r\n";
    // The cuts start where the root's start tag is already complete. "</PRESET>" has 9 characters
    // and the bound is exclusive, so the longest cut lacks just the final ">".
    for (int length = preset.indexOf ("<PARAMS>"); length < preset.lastIndexOf ("</PRESET>") + 9; ++length)
    {
        EXPECT_FALSE (provider.setState (preset.substring (0, length))) << length;
        EXPECT_TRUE (provider.state.isEquivalentTo (before)) << length;
    }
    // Covers both loops: rejected text must cause no "before" call either, so the parsing has to
    // succeed before the first listener is told.
    EXPECT_TRUE (log.isEmpty());

    EXPECT_TRUE (provider.setState (preset));
    EXPECT_TRUE (provider.state.hasType ("PRESET"));
}

TEST_F (XMLProviderTest, WhatXmlAllowsAfterTheRootIsReadAndACutOffDocumentStillIsNot)
{
    const juce::String complete = "<?xml version=\"1.0\"?>\r\n<PRESET name=\"Deep\">\r\n  <PARAMS/>\r\n</PRESET>";
    // Comments, processing instructions and white space may follow the root, other text or a
    // second root may not. In the last row the closing tag belongs to a nested element with the
    // root's name, so finding "</PRESET>" somewhere does not prove that the root was closed.
    const std::pair<juce::String, bool> texts[] = {
        { complete + "\r\n<!-- saved by hand -->\r\n", true },
        { complete + "<?editor caret=\"12\"?>", true },
        { complete + "\n<!-- a --> <?b?>\n<!---->\t\r\n", true },
        { "<PRESET name=\"Empty\"/>\r\n<!-- x -->", true },
        { complete + "\r\ntext after the root", false },
        { complete + "<!-- x --><PRESET/>", false },
        { "<PRESET name=\"Deep\">\r\n  <PARAMS/>\r\n<!-- cut off after this -->", false },
        { "<PRESET name=\"Deep\">\r\n  <PARAMS/>\r\n<?pi cut off after this?>\r\n", false },
        { "<PRESET name=\"Deep\"><PRESET></PRESET><!-- x -->", false },
    };

    for (const auto& [text, read] : texts)
    {
        // A new provider for each text keeps an accepted document from satisfying the checks of
        // the next one.
        XMLProvider provider ("CONNS");
        EXPECT_EQ (provider.setState (text), read) << text;
        EXPECT_EQ (provider.state.hasType ("PRESET"), read) << text;
        EXPECT_EQ (provider.state["name"].toString().isNotEmpty(), read) << text;
    }
}

TEST_F (XMLProviderTest, ListenersChangedDuringAPassFollowTheListRules)
{
    XMLProvider provider ("CONNS");
    RecordingListener first ("first", log), second ("second", log), third ("third", log), late ("late", log);
    provider.listeners.add (&first);
    provider.listeners.add (&second);
    provider.listeners.add (&third);

    // Changes the list in the middle of a pass: "second" is removed before its turn and must be
    // skipped at once, while "late" has to wait for the next pass.
    first.onBefore = [&]
    {
        provider.listeners.remove (&second);
        provider.listeners.add (&late);
    };

    provider.notifyBeforeStateChange (provider.state);
    // Without this the second pass would run the hook and edit the list again.
    first.onBefore = nullptr;
    provider.notifyBeforeStateChange (provider.state);

    const juce::StringArray expected { "first:before:CONNS:0", "third:before:CONNS:0",
                                       "first:before:CONNS:0", "third:before:CONNS:0", "late:before:CONNS:0" };
    EXPECT_EQ (log, expected);
}

TEST_F (XMLProviderTest, SavedFileHasTheHeaderWindowsLineEndsAndReadsBackEqual)
{
    XMLProvider provider ("PRESET");
    provider.state.setProperty ("name", "A rather long preset name that makes the attribute line wrap", nullptr);
    provider.state.setProperty ("pack", "Factory", nullptr);
    provider.state.setProperty ("uuid", "0f9e8d7c-6b5a-4c3d-2e1f-00112233aabb", nullptr);
    juce::ValueTree child ("PARAMS");
    child.setProperty ("id", "synth0-voice0-ADSR1-attack", nullptr);
    provider.state.appendChild (child, nullptr);

    const auto target = folder.getChildFile ("Deep.rumx");
    ASSERT_FALSE (target.exists());
    ASSERT_TRUE (provider.saveToFile (target));

    juce::MemoryBlock bytes;
    // The raw bytes are needed because a byte-order mark, which starts with 0xef in UTF-8, could
    // be swallowed when the file is loaded as a string.
    ASSERT_TRUE (target.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_NE ((uint8_t) bytes[0], 0xef) << "no byte-order mark";

    int lineEnds = 0;
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            ++lineEnds;
            EXPECT_TRUE (i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
    // Guards the loop above, which would also pass on a text without a single line end.
    EXPECT_GT (lineEnds, 3);

    // The reader starts with another type, so its tree can equal the saved one just by having been
    // read from the file.
    XMLProvider reader ("CONNS");
    EXPECT_TRUE (reader.setState (text));
    EXPECT_TRUE (reader.state.isEquivalentTo (provider.state));
    EXPECT_EQ (countFilesInFolder(), 1) << "no temporary file is left behind";
}

TEST_F (XMLProviderTest, InvalidTreeIsNotSavedOverTheTarget)
{
    const auto target = makeExistingTarget();
    XMLProvider provider ("GlobalSettings");
    // A default-constructed ValueTree is invalid: it has no type and thus no root element to
    // write.
    provider.state = juce::ValueTree();

    EXPECT_FALSE (provider.saveToFile (target));
    EXPECT_EQ (target.loadFileAsString(), "<GlobalSettings keep=\"1\"/>");
    EXPECT_EQ (countFilesInFolder(), 1);
}

TEST_F (XMLProviderTest, FailedWritesLeaveTheTargetByteIdenticalAndReportFailure)
{
    const auto target = makeExistingTarget();

    FullDiskProvider fullDisk;
    fullDisk.state.setProperty ("interfaceZoom", 0.9, nullptr);
    EXPECT_FALSE (fullDisk.saveToFile (target));
    EXPECT_EQ (target.loadFileAsString(), "<GlobalSettings keep=\"1\"/>");
    EXPECT_EQ (countFilesInFolder(), 1);

    // The first provider fails after its stream was opened, this one before there is a stream.
    // Both ways out must return false and clean up.
    UnwritableFolderProvider unwritable;
    EXPECT_FALSE (unwritable.saveToFile (target));
    EXPECT_EQ (target.loadFileAsString(), "<GlobalSettings keep=\"1\"/>");
    EXPECT_EQ (countFilesInFolder(), 1);
}

TEST_F (XMLProviderTest, ReadOnlyFolderLeavesTheTargetUntouched)
{
    const auto target = makeExistingTarget();
    // The change is not recursive, so the target itself stays writable. A save that wrote straight
    // into it would succeed and fail this test; one that first makes a new file in the folder
    // cannot start.
    ASSERT_TRUE (folder.setReadOnly (true, false));

    // Some users, such as root, are not bound by the permission bits. The probe finds this out by
    // trying, and the test is skipped because the save would then succeed.
    if (folder.getChildFile ("probe").create().wasOk())
    {
        folder.getChildFile ("probe").deleteFile();
        GTEST_SKIP() << "this user may write into read-only folders";
    }

    XMLProvider provider ("GlobalSettings");
    EXPECT_FALSE (provider.saveToFile (target));
    EXPECT_EQ (target.loadFileAsString(), "<GlobalSettings keep=\"1\"/>");
}
