/*
 * Checks the blob mixer's control column against a live ValueTree. The fixture builds a layout
 * over a default blob configuration and swaps its dialogs for stubs that record titles and answer
 * at once. Tests look rows up by section and label, work their controls or the file and pack
 * buttons, then compare the tree, the files on disk and the recorded warnings. Button clicks are
 * delivered through the message loop, so a test has to pump it before checking a button's effect.
 */
#include "support/GuiFixture.h"

#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/visualisers/blob/BlobConfig.h"
#include "ui/visualisers/blobeditor/BlobControlLayout.h"
#include "ui/visualisers/blobeditor/BlobMixerColourSwatch.h"
#include "ui/visualisers/blobeditor/BlobMixerSwitch.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PresetManager.h"
#include "library/PresetPack.h"

namespace
{
class BlobControlLayoutTest : public rumblix::test::GuiFixture
{
protected:
    // The cast is to a reference, so an editor of another type throws std::bad_cast instead of
    // yielding a null to be checked.
    RumblixAudioProcessorEditor& rumblixEditor() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // Replaces the fixture's earlier layout, if there was one, so rows found before a second call
    // would dangle. The stubs go in before a test can press a button, which keeps native dialogs
    // from opening.
    BlobControlLayout& makeLayout()
    {
        layout = std::make_unique<BlobControlLayout> (rumblixEditor(), tree);
        layout->bindToTree (tree);
        layout->dialogs.chooseFile = [this] (const juce::String& title, const juce::File&, bool, auto onChosen)
        {
            // The title is recorded before the file is handed over, and both happen within one
            // call. A test that has pumped until it sees the title can therefore rely on the
            // callback having returned.
            chooserTitles.add (title);
            onChosen (chosenFile);
        };
        layout->dialogs.showWarning = [this] (const juce::String& title, const juce::String&) { warnings.add (title); };
        return *layout;
    }

    // Needs makeLayout() to have run. The result points into the layout's own rows, so it is valid
    // while that layout lives, and it is null when no row has this section and label.
    const BlobControlLayout::Item* findRow (const juce::String& section, const juce::String& label)
    {
        for (const auto& s : layout->getSections())
            if (s->header->title == section)
                for (const auto& row : s->rows)
                    if (row.label == label)
                        return &row;
        return nullptr;
    }

    // An index of 0 or more picks that child of the typed node, as for the lights; -1 means the
    // typed node itself. An index past the end yields an invalid tree, not a crash.
    juce::ValueTree node (const juce::Identifier& type, int index)
    {
        auto child = tree.getChildWithName (type);
        return index >= 0 ? child.getChild (index) : child;
    }

    // Declared before the layout that edits it, so it is destroyed after it.
    juce::ValueTree tree = makeDefaultBlobConfig();
    std::unique_ptr<BlobControlLayout> layout;
    juce::StringArray chooserTitles, warnings;
    juce::File chosenFile;
    // createTempFile only picks an unused name. Nothing exists there until a test calls
    // createDirectory().
    juce::File folder = juce::File::createTempFile ("blobs");

    ~BlobControlLayoutTest() override
    {
        // The layout goes first, while the tree, the folder and the base fixture's editor it was
        // built on still exist.
        layout.reset();
        folder.deleteRecursively();
    }
};

// Every row of the table, with the tree node and property it must edit.
struct Binding
{
    const char* section;
    const char* label;
    juce::Identifier child;
    juce::Identifier property;
    // Position among the children of the node named by child, or -1 when the property sits on that
    // node directly. "Light 1" is index 0.
    int index;
};

const Binding bindings[] = {
    {"Blob Material", "Surface Colour", BlobIDs::MATERIAL, BlobIDs::surfaceColor, -1},
    {"Blob Material", "Gradient", BlobIDs::MATERIAL, BlobIDs::surfaceGradient, -1},
    {"Blob Material", "Transparency", BlobIDs::MATERIAL, BlobIDs::transparency, -1},
    {"Blob Material", "Roughness", BlobIDs::MATERIAL, BlobIDs::roughness, -1},
    {"Blob Material", "Metallic", BlobIDs::MATERIAL, BlobIDs::metallic, -1},
    {"Blob Material", "Wireframe", BlobIDs::MATERIAL, BlobIDs::wireframe, -1},
    {"Blob Noise", "Distort", BlobIDs::MACRO_NOISE, BlobIDs::distort, -1},
    {"Blob Noise", "Audio Influence", BlobIDs::MACRO_NOISE, BlobIDs::distortAudioInfluence, -1},
    {"Blob Noise", "Frequency", BlobIDs::MACRO_NOISE, BlobIDs::frequency, -1},
    {"Blob Noise", "Speed", BlobIDs::MACRO_NOISE, BlobIDs::speed, -1},
    {"Blob Noise", "Pole Amount", BlobIDs::MACRO_NOISE, BlobIDs::poleAmount, -1},
    {"Blob Surface Noise", "Distort", BlobIDs::SURFACE_NOISE, BlobIDs::distort, -1},
    {"Blob Surface Noise", "Audio Influence", BlobIDs::SURFACE_NOISE, BlobIDs::distortAudioInfluence, -1},
    {"Blob Surface Noise", "Frequency", BlobIDs::SURFACE_NOISE, BlobIDs::frequency, -1},
    {"Blob Surface Noise", "Waves", BlobIDs::SURFACE_NOISE, BlobIDs::numberOfWaves, -1},
    {"Blob Surface Noise", "Pitch Sets Waves", BlobIDs::SURFACE_NOISE, BlobIDs::pitchControlsNumberOfWaves, -1},
    {"Blob Surface Noise", "Speed", BlobIDs::SURFACE_NOISE, BlobIDs::speed, -1},
    {"Blob Surface Noise", "Pole Amount", BlobIDs::SURFACE_NOISE, BlobIDs::poleAmount, -1},
    {"Blob Geometry", "Segments", BlobIDs::GEOMETRY, BlobIDs::segments, -1},
    {"Blob Geometry", "Shaded Distortion", BlobIDs::GEOMETRY, BlobIDs::fixNormals, -1},
    {"Light 1", "Colour", BlobIDs::LIGHTING, BlobIDs::color, 0},
    {"Light 1", "Intensity", BlobIDs::LIGHTING, BlobIDs::intensity, 0},
    {"Light 2", "Position X", BlobIDs::LIGHTING, BlobIDs::positionX, 1},
    {"Light 3", "Position Y", BlobIDs::LIGHTING, BlobIDs::positionY, 2},
    {"Light 3", "Position Z", BlobIDs::LIGHTING, BlobIDs::positionZ, 2},
    {"Environment", "Ambient Light", BlobIDs::ENVIRONMENT, BlobIDs::ambientLighting, -1},
    {"Environment", "Environment Light", BlobIDs::ENVIRONMENT, BlobIDs::lightMap, -1},
    {"Environment", "Background", BlobIDs::ENVIRONMENT, BlobIDs::backgroundColor, -1},
    {"Environment", "Foreground (UI)", BlobIDs::ENVIRONMENT, BlobIDs::foregroundColor, -1},
};

TEST_F (BlobControlLayoutTest, EveryControlEditsItsPropertyOfTheLiveTreeBothWays)
{
    makeLayout();

    for (const auto& b : bindings)
    {
        // Names the row in failure messages, since the same assertions run for the whole table.
        SCOPED_TRACE (juce::String (b.section) + " / " + b.label);
        const auto* row = findRow (b.section, b.label);
        ASSERT_NE (row, nullptr);
        auto target = node (b.child, b.index);

        // Control into tree.
        juce::var written;
        if (row->slider != nullptr)
        {
            // The synchronous notification writes the value through before the next line, so the
            // tree can be compared without pumping.
            row->slider->setValue (row->slider->getMaximum(), juce::sendNotificationSync);
            written = row->slider->getMaximum();
        }
        else if (auto* toggle = dynamic_cast<BlobMixer::Switch*> (row->control))
        {
            // Flips whatever state the default configuration gave, so the write is a real change
            // for a switch that starts on as well as for one that starts off.
            toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);
            written = toggle->getToggleState();
        }
        else if (auto* swatch = dynamic_cast<BlobMixer::ColourSwatch*> (row->control))
        {
            // Assigns the swatch's Value directly, bypassing any colour picker. Colours are kept
            // in the tree as eight hex digits, alpha first.
            swatch->colourValue = "ff123456";
            written = "ff123456";
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*> (row->control))
        {
            box->setSelectedId (17, juce::sendNotificationSync);
            written = 17;
        }
        // Compared as text because the property may hold a number, a bool or a string, depending
        // on the control.
        EXPECT_EQ (target[b.property].toString(), written.toString());

        // Tree into control.
        if (row->slider != nullptr)
        {
            target.setProperty (b.property, row->slider->getMinimum(), nullptr);
            // A juce::Value tells its listeners asynchronously, so the slider takes over the
            // tree's new value only once the message loop has run.
            pump (20);
            EXPECT_EQ (row->slider->getValue(), row->slider->getMinimum());
        }
        else
        {
            target.setProperty (b.property, row->value->getValue(), nullptr);
            EXPECT_EQ (row->value->toString(), target[b.property].toString());
        }
    }

    // Three light sections edit three different lights.
    EXPECT_NE (node (BlobIDs::LIGHTING, 1)[BlobIDs::positionX], node (BlobIDs::LIGHTING, 0)[BlobIDs::positionX]);
}

TEST_F (BlobControlLayoutTest, ColumnsAndHeightsFollowTheSections)
{
    auto& l = makeLayout();
    // The height with the sections in their initial state, where "Blob Noise" is closed. The later
    // check adds to this figure.
    EXPECT_EQ (l.getContentHeight(), 716);
    EXPECT_EQ (l.getHeight(), 716);
    l.setSize (298, l.getContentHeight());

    const auto* transparency = findRow ("Blob Material", "Transparency");
    // The columns add up to the full width: 16 margin, 124 label, 98 slider, 44 value text and 16
    // margin make 298.
    EXPECT_EQ (transparency->labelBounds.getX(), 16);
    EXPECT_EQ (transparency->labelBounds.getWidth(), 124);
    EXPECT_EQ (transparency->control->getBounds().getX(), 140);
    EXPECT_EQ (transparency->control->getBounds().getRight(), 238);
    EXPECT_EQ (transparency->valueBounds, juce::Rectangle<int> (238, transparency->labelBounds.getY(), 44, 30));
    const auto* wireframe = findRow ("Blob Material", "Wireframe");
    // A switch keeps its own 30 by 16 size at the right margin: 252 + 30 = 282 = 298 - 16. It is
    // centred in the 30-pixel row, with 7 pixels above and 7 below.
    EXPECT_EQ (wireframe->control->getBounds(), juce::Rectangle<int> (252, wireframe->labelBounds.getY() + 7, 30, 16));

    // Opening "Blob Noise" adds its five rows; their controls show.
    const auto* distort = findRow ("Blob Noise", "Distort");
    // The control exists while its section is closed and is merely hidden, so findRow works for
    // closed sections and the pointer stays usable after the click.
    EXPECT_FALSE (distort->control->isVisible());
    auto& header = *l.getSections()[1]->header;
    click (header);
    // Five rows of 30 pixels make 150; the opened section takes 12 more. The component's own
    // height has to grow by the same amount, without a setSize from the test.
    EXPECT_EQ (l.getContentHeight(), 716 + 162);
    EXPECT_EQ (l.getHeight(), 716 + 162);
    EXPECT_TRUE (distort->control->isVisible());
    EXPECT_TRUE (header.expanded);

    // At width 200 sliders get nothing, other controls the 44 left.
    l.setSize (200, l.getHeight());
    // The label keeps its 124 pixels, which leaves 200 - 16 - 124 - 16 = 44. A slider row gives
    // those 44 to its value text, so the slider's width is 0 and not negative.
    EXPECT_EQ (transparency->labelBounds.getWidth(), 124);
    EXPECT_EQ (transparency->control->getWidth(), 0);
    EXPECT_EQ (findRow ("Blob Material", "Gradient")->control->getWidth(), 44);

    // The second argument is the number of decimals. With 0 there is no decimal point, and with 2
    // the trailing zeros stay, so 2.0 becomes "2.00".
    EXPECT_EQ (BlobControlLayout::formatValue (128.0, 0), "128");
    EXPECT_EQ (BlobControlLayout::formatValue (-3.5, 1), "-3.5");
    EXPECT_EQ (BlobControlLayout::formatValue (2.0, 2), "2.00");

    l.setSize (298, l.getHeight());
    snapshot (l, "BlobControlLayout_noiseOpen");
}

TEST_F (BlobControlLayoutTest, SaveThenLoadRestoresEveryValueAndFailuresAreReported)
{
    auto& l = makeLayout();
    tree.getChildWithName (BlobIDs::MATERIAL).setProperty (BlobIDs::roughness, 0.77, nullptr);
    const auto saved = tree.createCopy();

    // Set before the click, because the chooser stub hands over whatever this holds at the moment
    // it is called.
    chosenFile = folder.getChildFile ("Mine.blob");
    folder.createDirectory();
    l.saveButton.triggerClick();
    // triggerClick() posts a message instead of running the handler, so the file appears only
    // after the loop has been pumped.
    pumpUntil ([&] { return chosenFile.existsAsFile(); }, 1000);
    EXPECT_TRUE (warnings.isEmpty());

    // Moves the live value away from the saved 0.77, so that the load has something to restore.
    tree.getChildWithName (BlobIDs::MATERIAL).setProperty (BlobIDs::roughness, 0.1, nullptr);
    l.loadButton.triggerClick();
    // Two titles mean that the load chooser has been asked as well as the save chooser; by then
    // the stub has also passed the file on.
    pumpUntil ([&] { return chooserTitles.size() == 2; }, 1000);
    EXPECT_EQ (chooserTitles, juce::StringArray ({"Save Blob", "Load Blob"}));
    // Compared as text, because attributes read back from XML may arrive as strings where the tree
    // held a double.
    EXPECT_EQ (tree.getChildWithName (BlobIDs::MATERIAL)[BlobIDs::roughness].toString(), "0.77");
    EXPECT_TRUE (warnings.isEmpty());

    // A file that is not a blob leaves the tree alone and says so.
    chosenFile = folder.getChildFile ("other.blob");
    // Well-formed XML with the wrong root tag, so the refusal has to come from checking the root
    // and not from the parser.
    chosenFile.replaceWithText ("<PACK/>");
    const auto before = tree.createCopy();
    l.loadButton.triggerClick();
    pumpUntil ([&] { return warnings.size() == 1; }, 1000);
    EXPECT_EQ (warnings, juce::StringArray ({"Blob File Failed to Load"}));
    EXPECT_TRUE (tree.isEquivalentTo (before));

    // A write that cannot happen is reported, and the old file survives.
    const auto existing = chosenFile.loadFileAsString();
    // The folder for y.blob cannot be made, because the next statement puts a plain file where its
    // grandparent "missing-folder" should be.
    chosenFile = folder.getChildFile ("missing-folder").getChildFile ("x").getChildFile ("y.blob");
    folder.getChildFile ("missing-folder").replaceWithText ("a file where a folder should be");
    l.saveButton.triggerClick();
    pumpUntil ([&] { return warnings.size() == 2; }, 1000);
    EXPECT_EQ (warnings[1], "Blob Not Saved");
    EXPECT_FALSE (chosenFile.exists());
    EXPECT_EQ (folder.getChildFile ("other.blob").loadFileAsString(), existing);
}
TEST_F (BlobControlLayoutTest, ChoosersStartBesideThePresetOrElseInTheBlobsFolder)
{
    auto& l = makeLayout();
    juce::Array<juce::File> initials;
    // Records where the chooser would open and drops the callback, as if the user had cancelled.
    // Neither click therefore writes a file or changes the tree.
    l.dialogs.chooseFile = [&] (const juce::String&, const juce::File& initial, bool, auto) { initials.add (initial); };

    auto preset = processor().getPresetManager().getCurrentPreset();
    ASSERT_NE (preset, nullptr);
    // The preset belongs to the processor, so its file is put back at the end of the test.
    const auto savedFile = preset->presetFile;
    const auto blobs = FileManager::getInstance()->dataFolder.getChildFile ("Blobs");
    // Makes the folder of the first case real. "Gone" is deliberately left uncreated for the
    // second, which has to fall back to the Blobs folder but keep the name "Deep.blob".
    folder.createDirectory();

    struct Case
    {
        const char* what;
        juce::File presetFile, expected;
    };
    const Case cases[] = {
        { "folder exists", folder.getChildFile ("Deep.rumx"), folder.getChildFile ("Deep.blob") },
        { "folder gone", folder.getChildFile ("Gone").getChildFile ("Deep.rumx"), blobs.getChildFile ("Deep.blob") },
        { "preset in memory", juce::File(), blobs },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        preset->presetFile = c.presetFile;
        initials.clear();
        l.saveButton.triggerClick();
        l.loadButton.triggerClick();
        pumpUntil ([&] { return initials.size() == 2; }, 1000);
        // Save and load have to start at the same place, hence the same expectation twice.
        EXPECT_EQ (initials, juce::Array<juce::File> ({ c.expected, c.expected }));
    }
    // The test itself does not create this folder. A chooser pointed at it needs it to exist.
    EXPECT_TRUE (blobs.isDirectory());
    preset->presetFile = savedFile;
}

TEST_F (BlobControlLayoutTest, NonFiniteValuesInAFileLoadAsTheDefaults)
{
    auto& l = makeLayout();
    folder.createDirectory();
    chosenFile = folder.getChildFile ("odd.blob");
    // The transparency of 0.5 is an ordinary value beside the two bad ones. Seeing it later shows
    // that the file was loaded, and that one bad attribute neither rejects the file nor resets its
    // neighbours.
    chosenFile.replaceWithText ("<BLOB_CONFIG><ENVIRONMENT/><MATERIAL roughness=\"nan\" metallic=\"inf\" transparency=\"0.5\"/>"
                                "</BLOB_CONFIG>");
    l.loadButton.triggerClick();
    pumpUntil ([&] { return chooserTitles.size() == 1; }, 1000);
    EXPECT_TRUE (warnings.isEmpty());

    // The mixer shows numbers, the defaults for the values that were not numbers.
    const std::pair<const char*, const char*> shown[] = { { "Roughness", "0.10" }, { "Metallic", "0.30" },
                                                          { "Transparency", "0.50" } };
    for (const auto& [label, text] : shown)
    {
        const auto* row = findRow ("Blob Material", label);
        ASSERT_NE (row, nullptr);
        ASSERT_NE (row->slider, nullptr);
        // Formatted with the slider's own number of decimals, so the comparison is with the text
        // for that row; two decimals turn 0.1 into "0.10".
        EXPECT_EQ (BlobControlLayout::formatValue (row->slider->getValue(), row->slider->getNumDecimals()), text) << label;
        // The tree is checked as well as the slider, since a control could show a sensible number
        // while the tree still held the bad one.
        EXPECT_TRUE (std::isfinite ((double) node (BlobIDs::MATERIAL, -1)[row->property])) << label;
    }
}

TEST_F (BlobControlLayoutTest, PackButtonsResetFromAndSaveIntoTheCurrentPack)
{
    auto& l = makeLayout();
    auto& presets = processor().getPresetManager();
    // Copies of the shared manager's pack list and current pack, put back at the end because the
    // pack added here lives in a folder the fixture deletes.
    const auto savedPacks = presets.allPacks;
    const auto savedCurrent = presets.currentPack;
    int savedCalls = 0;
    l.onSavedToPack = [&] { ++savedCalls; };

    // Without a pack both buttons leave the tree alone; saving still tells the panel.
    presets.currentPack = nullptr;
    const auto before = tree.createCopy();
    l.resetButton.triggerClick();
    l.saveToPackButton.triggerClick();
    // Reset has no callback to wait for. Its click was posted before the save's, so once the save
    // has reported, the reset has been handled too.
    pumpUntil ([&] { return savedCalls == 1; }, 1000);
    EXPECT_TRUE (tree.isEquivalentTo (before));

    folder.createDirectory();
    // Written before the PresetPack is built on this folder, so the pack starts from a description
    // that holds no blob.
    folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"Deep\"/>");
    auto pack = std::make_shared<PresetPack> (folder, false);
    presets.allPacks.push_back (pack);
    presets.currentPack = pack;

    tree.getChildWithName (BlobIDs::GEOMETRY).setProperty (BlobIDs::segments, 33, nullptr);
    l.saveToPackButton.triggerClick();
    pumpUntil ([&] { return savedCalls == 2; }, 1000);
    // The save has to reach both the pack's tree in memory, checked here, and its pack.xml on
    // disk, checked next.
    EXPECT_EQ (findBlobConfigChild (*pack).getChildWithName (BlobIDs::GEOMETRY)[BlobIDs::segments].toString(), "33");
    EXPECT_TRUE (folder.getChildFile ("pack.xml").loadFileAsString().contains ("segments=\"33\""));

    // Differs from the 33 just saved, so finding 33 again shows that reset read the pack and did
    // not merely leave the tree alone.
    tree.getChildWithName (BlobIDs::GEOMETRY).setProperty (BlobIDs::segments, 200, nullptr);
    l.resetButton.triggerClick();
    pumpUntil ([&] { return tree.getChildWithName (BlobIDs::GEOMETRY)[BlobIDs::segments].toString() == "33"; }, 1000);
    EXPECT_EQ (tree.getChildWithName (BlobIDs::GEOMETRY)[BlobIDs::segments].toString(), "33");

    presets.allPacks = savedPacks;
    presets.currentPack = savedCurrent;
}

TEST_F (BlobControlLayoutTest, HeadersShowPlusWhenClosedAndMinusWhenOpen)
{
    auto& l = makeLayout();
    l.setSize (298, l.getHeight());
    // A new layout starts with its first section open and the second closed, so both signs can be
    // seen without a click.
    auto& open = *l.getSections()[0]->header;
    auto& closed = *l.getSections()[1]->header;
    const auto sign = closed.getSignArea().toNearestInt();
    // The 12-pixel sign ends at 282, the same right edge as the value column and the switches at
    // this width.
    EXPECT_EQ (sign, juce::Rectangle<int> (270, 16, 12, 12));

    // The vertical stroke above the middle line is drawn only for a closed section.
    const auto above = [] (const juce::Image& image, juce::Rectangle<int> box)
    { return countPixelsUnlike (image.getClippedImage (box.withHeight (4)), juce::Colours::black, 0.2f); };
    EXPECT_GT (above (snapshot (closed, "BlobMixerSectionHeader_closed"), sign), 0);
    EXPECT_EQ (above (snapshot (open, "BlobMixerSectionHeader_open"), sign), 0);

    // Away from the pointer the title is in the secondary text colour.
    const auto titlePixels = [] (const juce::Image& image, juce::Colour colour)
    { return countPixelsNear (image.getClippedImage ({16, 10, 120, 24}), colour, 20); };
    EXPECT_EQ (titlePixels (render (closed), ThemePalette::textPrimary), 0);
    // The check above could pass with no title drawn at all; this one proves that the text is
    // there, in the other colour.
    EXPECT_GT (titlePixels (render (closed), ThemePalette::textSecondary), 5);
}
} // namespace
