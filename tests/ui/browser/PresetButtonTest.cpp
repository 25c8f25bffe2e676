/*
 * Checks the bar that shows the current preset, in its two styles: layout, picture, star, menu,
 * hover fade and tint. The fixture builds the button over a temporary library, and tests act
 * through clicks, simulated time or direct calls, then compare the button's members with the
 * preset files. Choosing a preset goes through the manager, so the button is tested as a follower
 * of it. The last part covers a star that cannot be stored, run once per cause with a real alert
 * window, and there the file has to be made writable again before the library is removed.
 */
#include "BrowserLibrary.h"
#include "library/PresetPack.h"
#include "support/GuiFixture.h"
#include "ui/browser/PresetButton.h"
#include "ui/browser/PresetOptionsPopupMenuLNF.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
struct PresetButtonTest : public rumblix::test::GuiFixture
{
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    PresetManager& presets() { return processor().getPresetManager(); }

    // May be called more than once in a test. Each call replaces the library and the button, so a
    // reference returned earlier must not be used afterwards. Without packs the library is empty
    // and the button has no preset to show from it.
    orv::PresetButton& make (int style, int w, int h, std::initializer_list<BrowserLibrary::PackContents> packs = {})
    {
        library = std::make_unique<BrowserLibrary> (presets());
        library->make (packs);
        button = std::make_unique<orv::PresetButton> (ed(), style);
        button->setSize (w, h);
        // Alert windows would outlive the test; they are recorded instead.
        button->showAlert = [this] (const juce::String& title, const juce::String& message)
        { alerts.add (title + "|" + message); };
        return *button;
    }

    // Compares the pack as well as the preset name and searches the filtered list, so a hidden
    // preset is not selected. It returns after the load has ended and the button has had time to
    // hear of it.
    void choose (const juce::String& pack, const juce::String& preset)
    {
        auto& m = presets();
        for (size_t p = 0; p < m.filteredPacks.size(); ++p)
            for (size_t i = 0; i < m.filteredPacks[p]->presets.size(); ++i)
                if (m.filteredPacks[p]->name == pack && m.filteredPacks[p]->presets[i]->getName() == preset)
                    m.selectPreset ((int) p, (int) i, true);
        pumpUntil ([&] { return ! m.isLoading(); }, 5000);
        pump (30);
    }

    // The button goes before the library whose presets it shows, and both before the fixture's
    // editor and processor.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        button.reset();
        library.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<BrowserLibrary> library;
    std::unique_ptr<orv::PresetButton> button;
    juce::StringArray alerts;
};
} // namespace

TEST_F (PresetButtonTest, SlotsFollowTheStyleAndShrinkInsteadOfOverlapping)
{
    struct Case
    {
        int style, w, h;
        juce::Rectangle<int> favourite, options, previous, next, text;
    };
    // The star starts 12 px after the square thumbnail, whose side is the height: 40 + 12 = 52 and
    // 62 + 12 = 74. In style 0 three 26 px slots end at 514, 6 px from the edge, and the text runs
    // from 82 to 428, 8 px before the options. In style 1 the arrows are 42 px wide and end at
    // 691, and the text stops at 558, 12 px before the options.
    for (const auto& c : { Case { 0, 520, 40, { 52, 7, 26, 26 }, { 436, 7, 26, 26 }, { 462, 7, 26, 26 }, { 488, 7, 26, 26 }, { 82, 2, 346, 38 } },
                           Case { 1, 711, 62, { 74, 18, 26, 26 }, { 570, 18, 26, 26 }, { 607, 10, 42, 42 }, { 649, 10, 42, 42 }, { 110, 2, 448, 60 } } })
    {
        auto& b = make (c.style, c.w, c.h);
        EXPECT_EQ (b.thumbnailArea, juce::Rectangle<int> (0, 0, c.h, c.h));
        EXPECT_EQ (b.favouriteButton->getBounds(), c.favourite) << c.style;
        EXPECT_EQ (b.optionsButton->getBounds(), c.options) << c.style;
        EXPECT_EQ (b.previousButton->getBounds(), c.previous) << c.style;
        EXPECT_EQ (b.nextButton->getBounds(), c.next) << c.style;
        EXPECT_EQ (b.textArea, c.text) << c.style;
    }

    // 60 px cannot hold all the slots. The text width must stop at 0 instead of turning negative,
    // and the hover text must still begin to the right of the 40 px thumbnail.
    auto& narrow = make (0, 60, 40);
    EXPECT_EQ (narrow.textArea.getWidth(), 0);
    EXPECT_GE (narrow.hoverTextArea.getX(), 40);
}

TEST_F (PresetButtonTest, ShowsTheCurrentPresetItsPackAndTheCentredSquareOfItsPicture)
{
    auto& b = make (0, 520, 40, { { "Bass Lines", { "Wobble", "Growl" } } });
    // A 300 x 100 picture: the thumbnail is its middle square, x 100 to 200.
    const auto picture = juce::File::createTempFile (".png");
    {
        juce::Image image (juce::Image::ARGB, 300, 100, true);
        image.clear ({ 0, 0, 300, 100 }, juce::Colours::red);
        image.clear ({ 100, 0, 100, 100 }, juce::Colours::blue);
        // The stream is closed at the end of this block, so the picture is complete on disk before
        // the pack reads it.
        juce::FileOutputStream out (picture);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    ASSERT_TRUE (presets().setPackImage (library->find ("Bass Lines"), picture).wasOk());
    // Deleted before anything is drawn, so the thumbnail cannot depend on the temporary file still
    // being there.
    picture.deleteFile();
    choose ("Bass Lines", "Wobble");

    EXPECT_EQ (b.presetName, "Wobble");
    EXPECT_EQ (b.packName, "Bass Lines");
    // Taken when drawn, at the drawn size: the 40 x 40 thumbnail at the largest zoom.
    snapshot (b, "PresetButton_thumbnail");
    ASSERT_TRUE (b.packThumbnail.isValid());
    // 40 px at a zoom of 2 gives 80.
    EXPECT_EQ (b.packThumbnail.getBounds(), juce::Rectangle<int> (80, 80));
    // Samples near the left edge, the middle and the right edge. If the whole picture were
    // squeezed in, x = 2 would fall at about 7 of 300 and be red. The limits leave some room for
    // blending during scaling.
    for (const auto x : { 2, 40, 77 })
    {
        const auto c = b.packThumbnail.getPixelAt (x, 40);
        EXPECT_TRUE (c.getBlue() > 220 && c.getRed() < 30) << x << ": " << c.toString();
    }

    // A pack whose manifest has no name.
    library->root().getChildFile ("Bass Lines/pack.xml").replaceWithText ("<PACK/>");
    // The manager has to reread the folder before the current pack and the filtered list can pick
    // up the changed manifest.
    presets().scanPresetFolder();
    presets().updateCurrentPack();
    presets().updateFilteredList();
    EXPECT_EQ (b.packName, "No Pack Set");

    const auto image = snapshot (b, "PresetButton_topBar");
    EXPECT_GT (countPixelsUnlike (image.getClippedImage (b.textArea), ThemePalette::buttonDark), 50);
}

TEST_F (PresetButtonTest, TheStarFollowsTheFavouriteWithoutCrossFadeAndRevertsWithoutAPreset)
{
    auto& b = make (0, 520, 40, { { "Pack", { "One", "Two" } } });
    choose ("Pack", "One");
    ASSERT_NE (b.currentPreset, nullptr);

    // Marked elsewhere (the list's star): on at once.
    presets().setPresetFavorited (library->preset ("Pack", "One").get(), true);
    EXPECT_TRUE (b.favouriteButton->getToggleState());
    // The ramp must already stand at its end: a change made elsewhere is shown without a fade.
    EXPECT_EQ (b.favouriteButton->toggleRamp.value, 1.0f);

    // Clicked here: stored in the file.
    click (*b.favouriteButton);
    // Reads the file into a new Preset, so the check sees what was stored and not what is held in
    // memory.
    EXPECT_FALSE (Preset (library->preset ("Pack", "One")->presetFile).isFavorited());

    // No preset: the star goes back.
    b.currentPreset.reset();
    // The star is off at this point, so the click turns it on; finding it off afterwards means the
    // button took the change back.
    click (*b.favouriteButton);
    EXPECT_FALSE (b.favouriteButton->getToggleState());
}

TEST_F (PresetButtonTest, OptionsMenuItemsReachTheirActions)
{
    auto& b = make (0, 520, 40, { { "Pack", { "One", "Two" } } });
    choose ("Pack", "One");
    int saves = 0;
    juce::Array<juce::File> revealed;
    juce::StringArray opened;
    // The three callbacks are replaced so that no dialog, file manager or web browser opens during
    // the test.
    b.onSavePresetRequested = [&] { ++saves; };
    b.revealFolder = [&] (const juce::File& f) { revealed.add (f); };
    b.openAddress = [&] (const juce::URL& url) { opened.add (url.toString (false)); };

    b.handleMenuResult (1);
    b.handleMenuResult (3);
    b.handleMenuResult (5);
    // Zero is what a popup menu returns when it is closed without a choice, so it must trigger
    // nothing: the counts below stay at one each.
    b.handleMenuResult (0);
    EXPECT_EQ (saves, 1);
    ASSERT_EQ (revealed.size(), 1);
    EXPECT_EQ (revealed[0], library->root().getChildFile ("Pack"));
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].contains (".invalid"));

    // A preset file that has gone with its folder: the parent folder is shown.
    library->root().getChildFile ("Pack").deleteRecursively();
    b.handleMenuResult (3);
    ASSERT_EQ (revealed.size(), 2);
    EXPECT_EQ (revealed[1], library->root());

    // Previous and next step through the filtered list.
    library->make ({ { "Pack", { "One", "Two" } } });
    choose ("Pack", "One");
    click (*b.nextButton);
    // Waits for the name too, since "not loading" alone can hold before the step has begun.
    pumpUntil ([&] { return ! presets().isLoading() && b.presetName == "Two"; }, 5000);
    EXPECT_EQ (b.presetName, "Two");

    // The menu's look puts the shortcut badge 16 px before the item's right edge.
    EXPECT_EQ (orv::PresetOptionsPopupMenuLNF::badgeArea ({ 0, 0, 200, 30 }), juce::Rectangle<float> (160, 6, 24, 18));
}

TEST_F (PresetButtonTest, HoverFadesOverTheTextAndLeavingForTheStarFadesBack)
{
    auto& b = make (0, 520, 40, { { "Pack", { "One" } } });
    juce::Component holder;
    holder.setSize (600, 100);
    holder.addAndMakeVisible (b);

    // Entering sets the flag at once, but the amount stays at 0 until time passes. Half of the
    // fade after 0.08 s means 0.16 s for the whole of it.
    hover (b, juce::Point<float> (200.0f, 20.0f));
    EXPECT_TRUE (b.hovering);
    EXPECT_EQ (b.hoverAmount, 0.0f);
    tick (0.08);
    EXPECT_NEAR (b.hoverAmount, 0.5f, 0.01f);

    hover (*b.favouriteButton);
    EXPECT_FALSE (b.hovering);
    // Leaving does not carry on from the 0.5 reached so far: the amount jumps to 1 and fades back
    // from there. After a further 0.2 s it must be at 0 with the timer stopped, so an idle button
    // costs no repaints.
    EXPECT_EQ (b.hoverAmount, 1.0f);
    tick (0.2);
    EXPECT_EQ (b.hoverAmount, 0.0f);
    EXPECT_FALSE (b.isTimerRunning());
    exit (b);
    // Takes the button out before the holder goes out of scope, as the fixture owns it and deletes
    // it later.
    holder.removeAllChildren();
}

TEST_F (PresetButtonTest, TheTintReachesTheSmallButtonsOnlyInTheMacroLook)
{
    auto& top = make (0, 520, 40);
    // Style 0 stores the tint but must not pass it on, so its options button keeps the accent
    // colour.
    top.setTintColour (juce::Colours::hotpink);
    EXPECT_EQ (top.tintColour, juce::Colours::hotpink);
    EXPECT_EQ (top.optionsButton->mainColour, ThemePalette::accent);

    auto& macro = make (1, 711, 62, { { "Pack", { "One" } } });
    EXPECT_EQ (macro.nextButton->mainColour, ThemePalette::accent);
    // White at 0x66 / 255, or 40 % opacity, so whatever lies behind the button shows through.
    EXPECT_EQ (macro.optionsButton->backgroundColour, juce::Colour (0x66ffffff));
    macro.setTintColour (juce::Colours::hotpink);
    for (auto* b : { macro.optionsButton.get(), macro.previousButton.get(), macro.nextButton.get() })
        EXPECT_EQ (b->mainColour, juce::Colours::hotpink);

    juce::Image image (juce::Image::ARGB, 711, 62, true);
    {
        juce::Graphics g (image);
        // The image is filled first because the button's translucent parts need a background to be
        // judged against. The inner block ends the Graphics before the image is written.
        g.fillAll (juce::Colour (0xff3a2a5a));
        macro.paintEntireComponent (g, false);
    }
    writeSnapshot (image, "PresetButton_macroPage");
}

TEST_F (PresetButtonTest, AStarThatCannotBeStoredGoesBack)
{
    auto& b = make (0, 520, 40, { { "Pack", { "One", "Two" } } });
    choose ("Pack", "One");
    ASSERT_NE (b.currentPreset, nullptr);

    // A file that no longer reads as a preset is never rewritten.
    const auto file = library->preset ("Pack", "One")->presetFile;
    file.replaceWithText ("<PRESET><PARAMS>");

    // Captured around the click alone, so the report holds just what storing the star wrote.
    testing::internal::CaptureStderr();
    click (*b.favouriteButton);
    const juce::String report (testing::internal::GetCapturedStderr());

    EXPECT_FALSE (b.favouriteButton->getToggleState());
    // The failed click must be undone in three places: the star on screen, the preset in memory
    // and, below, the file, which has to keep its unreadable text.
    EXPECT_FALSE (b.currentPreset->isFavorited());
    EXPECT_EQ (file.loadFileAsString(), "<PRESET><PARAMS>");
    EXPECT_TRUE (report.startsWith ("Rumblix: did not store the favourite of " + file.getFullPathName())) << report;
}

namespace
{
/** A preset file the star cannot be stored in: how it came to be so and how it is put back. */
struct UnstorableFavourite
{
    // Becomes the last part of the test's name, where googletest accepts only letters, digits and
    // underscores.
    const char* name;
    bool byPermissions; // root writes into read-only folders all the same
    std::function<void (const juce::File& presetFile)> spoil;
    std::function<void (const juce::File& presetFile)> restore;
};

// Lets googletest print the case by its name; without it the failure message would show the
// struct's raw bytes.
std::ostream& operator<< (std::ostream& s, const UnstorableFavourite& c)
{
    return s << c.name;
}

// Runs the button fixture once per cause of failure, with a real alert window in place of a mere
// record.
struct PresetButtonAlertGui : public PresetButtonTest, public testing::WithParamInterface<UnstorableFavourite>
{
    // Modal windows are closed first, with a pump for each so that it can really go. Then the file
    // is restored, which must come before the base teardown: the library could not be removed from
    // a folder that is still read-only. A test skipped before it touched a file leaves spoiled
    // empty, and nothing is restored.
    void TearDown() override
    {
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            modal->exitModalState (0);
            pump (20);
        }
        if (spoiled != juce::File())
            GetParam().restore (spoiled);
        PresetButtonTest::TearDown();
    }

    juce::File spoiled;
};
} // namespace

TEST_P (PresetButtonAlertGui, AStarThatCannotBeStoredSaysWhyInAnAlertWindow)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    auto& b = make (0, 520, 40, { { "Pack", { "One", "Two" } } });
    choose ("Pack", "One");
    ASSERT_NE (b.currentPreset, nullptr);
    const auto file = library->preset ("Pack", "One")->presetFile;
    // Set before the file is spoiled, so teardown restores it even if the test is skipped or fails
    // further down.
    spoiled = file;
    GetParam().spoil (file);
    const auto spoiledText = file.loadFileAsString();
    // Tries to create a file in the read-only folder. If that works, for instance for root, the
    // star could be stored after all and the test would prove nothing, so it is skipped. The probe
    // is not tried for causes that do not rest on permissions.
    if (const auto probe = file.getSiblingFile ("probe"); GetParam().byPermissions && probe.create().wasOk())
    {
        probe.deleteFile();
        GTEST_SKIP() << "this user may write into read-only folders";
    }

    // The editor's alert window, with what it was asked to show.
    b.showAlert = [this] (const juce::String& title, const juce::String& message)
    {
        alerts.add (title + "|" + message);
        PackAlerts::showAlertWindow (title, message);
    };

    testing::internal::CaptureStderr();
    click (*b.favouriteButton);
    // The text is not needed here, but the capture has to be ended, or stderr would stay
    // redirected.
    testing::internal::GetCapturedStderr();

    EXPECT_FALSE (b.favouriteButton->getToggleState());
    EXPECT_EQ (file.loadFileAsString(), spoiledText);

    // The same alert window as the other saves that fail: "Oops!", why, and "OK".
    juce::Component* modal = nullptr;
    // The window may open some time after the click, so it is polled for up to 3 seconds. If none
    // comes, modal stays null and so does the cast's result, which the ASSERT catches.
    pumpUntil ([&modal] { return (modal = juce::Component::getCurrentlyModalComponent()) != nullptr; }, 3000);
    auto* alert = dynamic_cast<juce::AlertWindow*> (modal);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Oops!");
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (alerts, juce::StringArray ("Oops!|The favourite could not be stored: Could not write "
                                          + file.getFullPathName()));
    auto* ok = buttonNamed (*alert, "OK");
    ASSERT_NE (ok, nullptr);
    click (*ok);
    EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 3000));
}

// Two causes: a folder without write permission and a file whose XML is cut short. The second
// needs no restoring, since a writable file can be deleted with the library. The last argument
// names the runs after their cause instead of numbering them.
INSTANTIATE_TEST_SUITE_P (
    Causes, PresetButtonAlertGui,
    testing::Values (
        UnstorableFavourite {
            "ReadOnlyPackFolder", true,
            [] (const juce::File& f)
            {
                // File and folder are both locked, because a writable folder would still allow a
                // new file to be put in the old one's place.
                f.setReadOnly (true);
                f.getParentDirectory().setReadOnly (true);
            },
            [] (const juce::File& f)
            {
                // Undone in reverse order: the folder is opened before the file in it is changed.
                f.getParentDirectory().setReadOnly (false);
                f.setReadOnly (false);
            } },
        UnstorableFavourite { "FileNoLongerAPreset", false, [] (const juce::File& f) { f.replaceWithText ("<PRESET><PARAMS>"); },
                              [] (const juce::File&) {} }),
    [] (const testing::TestParamInfo<UnstorableFavourite>& info) { return std::string (info.param.name); });
