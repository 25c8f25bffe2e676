/*
 * Lays out and connects the pages, bars and dialogs of the window and carries out three kinds of
 * request. Action messages from the bars and dialogs open and close dialogs; page changes fade
 * pages and slide one top bar out and the other in; dropped files are checked for size, unpacked
 * if zipped and imported one after another. The constructor leaves the children unbuilt, so
 * allocateAndInitChildComponents has to run before the window can show a page. Import steps are
 * queued on the message thread and carry a batch number, by which steps of an ended batch are
 * recognised and ignored.
 */
#include "MainWindow.h"

#include "engine/processor/FileManager.h"
#include "engine/processor/SettingsManager.h"
#include "library/ArchiveExtractor.h"
#include "library/PackImporter.h"
#include "library/UniqueTempFolder.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/AboutPanel.h"
#include "ui/browser/PackAlerts.h"
#include "ui/browser/PackImportDialog.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/SaveAsDialog.h"
#include "ui/browser/SettingsPanel.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/SideNavBar.h"
#include "ui/main/TopBar.h"
#include "ui/main/TopBarMacroPage.h"
#include "ui/main/macros/MacroEditDialog.h"
#include "ui/samples/EditSampleDialog.h"
#include "ui/synth/SynthPanel.h"

namespace
{
constexpr int fadeMs = 160;
constexpr int macroEditSlideMs = 500;
constexpr int slideTimerMs = 20;
constexpr int sideBarWidth = 56;
constexpr int topBarHeight = 56;
constexpr int macroTopHeight = 104;
constexpr int macroEditWidth = 410;
constexpr int resizerSize = 18;
constexpr double slideDuration = 0.6;

juce::ComponentAnimator& animator()
{
    return juce::Desktop::getInstance().getAnimator();
}

/** a moved towards b by p, each coordinate truncated towards zero. */
juce::Rectangle<int> movedTowards (juce::Rectangle<int> a, juce::Rectangle<int> b, float p)
{
    // A coordinate that does not change skips the float arithmetic and stays exact. Going from 0
    // to -56 at p = 0.3 gives -16.8, cut to -16.
    const auto lerp = [p] (int from, int to) { return from == to ? from : (int) ((float) from + (float) (to - from) * p); };
    return { lerp (a.getX(), b.getX()), lerp (a.getY(), b.getY()), lerp (a.getWidth(), b.getWidth()),
             lerp (a.getHeight(), b.getHeight()) };
}

/** The browser's background on the macro page: the blob's background colour at
    brightness 0.3, its saturation capped at 0.3. */
juce::Colour macroPageBrowserColour (juce::Colour blobBackground)
{
    // The saturation is taken before the brightness changes, as the channel spread over the
    // largest channel: (200, 100, 50) gives 0.75 and is capped to 0.3, while (100, 90, 80) gives
    // 0.2 and keeps it. Black would divide by zero and counts as 0.
    const auto r = blobBackground.getRed(), g = blobBackground.getGreen(), b = blobBackground.getBlue();
    const auto hi = juce::jmax (r, g, b), lo = juce::jmin (r, g, b);
    const float saturation = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
    return blobBackground.withBrightness (0.3f).withSaturation (juce::jmin (0.3f, saturation));
}

// The semicolon separates two accepted extensions. Folders and the empty file from fileFromPath
// fail the existence test.
bool isPackFile (const juce::File& file)
{
    return file.existsAsFile() && file.hasFileExtension ("rumpack;rumxpack");
}

// A juce::File must be built from an absolute path, so any other text becomes an empty file, which
// the callers' existence tests then reject.
juce::File fileFromPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

//==============================================================================
void MainWindow::DialogBackground::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::dialogDim);
}

//==============================================================================
MainWindow::MainWindow (RumblixAudioProcessorEditor& owner)
    : PanelManager (owner.getProcessor().getSettingsManager().state), editor (owner)
{
    setOpaque (true);
    // The tooltip window keeps itself above its siblings, so the overlay does too.
    dropTargetPainter.setAlwaysOnTop (true);
    slide.value = 0.0f;
    slide.forward = false;
    slide.mode = 0;
    slide.durationSeconds = slideSeconds;
    // This runs resized while the children are still null, so only the resizer corner is set here;
    // the full layout follows in allocateAndInitChildComponents.
    setSize (width, height);

    // Imports started from this window ask before replacing files of an existing pack;
    // what imports and exports report is shown in alert windows.
    auto& processor = editor.getProcessor();
    PackAlerts::attachTo (processor.getPackImporter(), processor.getPackExporter());
}

MainWindow::~MainWindow()
{
    // No page change may reach a window that is half gone.
    stopFollowingSettings();
    stopTimer();
    // Import steps compare their batch number with this one, so a step that still arrives during
    // the teardown finds a different number and returns.
    ++batchId;

    // The animator belongs to the desktop and outlives this window, so its running animations must
    // let go of the children. Passing false leaves them where they are instead of jumping to the
    // end.
    for (auto* child : getChildren())
        animator().cancelAnimation (child, false);

    // The blob's tree is reached through the macro panel, so the listeners are detached while that
    // panel lives, and the panel itself is deleted last.
    if (macroPanel != nullptr)
        for (juce::ValueTree::Listener* l : { static_cast<juce::ValueTree::Listener*> (sideNavBar.get()),
                                              static_cast<juce::ValueTree::Listener*> (topBar.get()),
                                              static_cast<juce::ValueTree::Listener*> (topBarMacroPage.get()),
                                              static_cast<juce::ValueTree::Listener*> (presetBrowser.get()) })
            macroPanel->getBlobConfig().removeListener (l);

    // The macro-page top bar needs no test of its own: it is created after topBar and before
    // presetBrowser, so it exists when both do.
    if (topBar != nullptr && presetBrowser != nullptr)
    {
        topBar->removeActionListener (presetBrowser.get());
        topBarMacroPage->removeActionListener (presetBrowser.get());
    }

    removeChildComponent (&tooltipWindow);
    dialogBackground.reset();
    helpComponent.reset();
    editSampleDialog.reset();
    macroEditDialog.reset();
    presetBrowser.reset();
    saveAsDialog.reset();
    aboutPanel.reset();
    settingsPanel.reset();
    synthPanel.reset();
    sideNavBar.reset();
    topBarMacroPage.reset();
    topBar.reset();
    packImportDialog.reset();
    packFilesToImport.clear();
    // A window closed in the middle of a batch still removes what its dropped zips were unpacked
    // to.
    releaseZipFolder();
    macroPanel.reset();
}

void MainWindow::allocateAndInitChildComponents()
{
    topBar = std::make_unique<TopBar> (editor);
    topBarMacroPage = std::make_unique<TopBarMacroPage> (editor);
    sideNavBar = std::make_unique<SideNavBar> (settingsTree, editor);
    synthPanel = std::make_unique<SynthPanel> (editor);
    macroPanel = std::make_unique<MacroPanel> (editor);
    settingsPanel = std::make_unique<SettingsPanel> (editor);
    aboutPanel = std::make_unique<AboutPanel> (editor);
    aboutPanel->setBounds (60, 56, 1100, 650);
    aboutPanel->buildDate = juce::Time::getCompilationDate().toString (true, true);
    saveAsDialog = std::make_unique<SaveAsDialog> (editor);
    packImportDialog = std::make_unique<PackImportDialog> (editor);
    packImportDialog->onClose = [this] { closePackImportDialog(); };
    presetBrowser = std::make_unique<PresetBrowserDialog> (editor);
    macroEditDialog = std::make_unique<MacroEditDialog> (editor);
    helpComponent = std::make_unique<HelpComponent> (editor);
    dialogBackground = std::make_unique<DialogBackground>();

    // The window already has its size, so the layout is run by hand.
    if (getBounds() == juce::Rectangle<int> (0, 0, width, height))
        resized();
    else
        setBounds (0, 0, width, height);

    // Children added later lie in front, so this order sets the initial stacking: pages, then the
    // dimming background, the dialogs, the bars and finally the drop painter.
    for (auto* page : std::initializer_list<juce::Component*> { synthPanel.get(), macroPanel.get(), settingsPanel.get(),
                                                                aboutPanel.get(), dialogBackground.get() })
        addChildComponent (page);
    // Clicks on the dimming background arrive in mouseDown, which closes the macro edit dialog.
    dialogBackground->addMouseListener (this, true);
    for (auto* dialog : std::initializer_list<juce::Component*> { saveAsDialog.get(), packImportDialog.get(),
                                                                  presetBrowser.get(), macroEditDialog.get() })
        addChildComponent (dialog);
    for (auto* bar : std::initializer_list<juce::Component*> { helpComponent.get(), topBar.get(), sideNavBar.get(),
                                                               topBarMacroPage.get() })
        addAndMakeVisible (bar);
    addChildComponent (tooltipWindow);
    addAndMakeVisible (dropTargetPainter);

    // Page state: the settings page is never the page at start.
    onPanelChanged = [this] (guidefs::PanelID newPanel, guidefs::PanelID previous) { onPageChanged (newPanel, previous); };
    if (openPanel.get() == guidefs::settingsPanel)
        openPanel = guidefs::synthPanel;
    showComponent (getComponentForPanel (openPanel.get()));
    // When both ids are equal the page was just shown, and hiding it would undo that.
    if (openPanel.get() != previousPanel)
        hideComponent (getComponentForPanel (previousPanel));
    // Called by hand so that the bars, the help line and the browser's style match the first page.
    // If that is the macro page and the previous id is the same, the bars are placed at once
    // without sliding.
    onPanelChanged (openPanel.get(), previousPanel);

    topBar->addActionListener (this);
    topBar->addActionListener (presetBrowser.get());
    topBarMacroPage->addActionListener (this);
    topBarMacroPage->addActionListener (presetBrowser.get());
    saveAsDialog->addActionListener (this);
    presetBrowser->addActionListener (this);
    settingsPanel->addActionListener (this);

    auto& blob = macroPanel->getBlobConfig();
    blob.addListener (sideNavBar.get());
    blob.addListener (topBar.get());
    blob.addListener (topBarMacroPage.get());
    blob.addListener (presetBrowser.get());
    // Adding a listener does not tell it the current value, so a change message is sent for the
    // unchanged colour, and the four listeners just added can take their colours from it.
    blob.getChildWithName (BlobIDs::ENVIRONMENT).sendPropertyChangeMessage (BlobIDs::backgroundColor);
}

// A tip asked for before the children are built is dropped.
void MainWindow::showHelpTip (juce::StringRef text)
{
    if (helpComponent != nullptr)
        helpComponent->showTip (juce::String (text));
}

//==============================================================================
void MainWindow::resized()
{
    const int w = getWidth(), h = getHeight();
    resizerArea = { w - resizerSize, h - resizerSize, resizerSize, resizerSize };

    // A size change before the children exist stops here; allocateAndInitChildComponents runs the
    // layout again once they do.
    if (sideNavBar == nullptr || topBar == nullptr || synthPanel == nullptr || macroPanel == nullptr
        || settingsPanel == nullptr || aboutPanel == nullptr || helpComponent == nullptr)
        return;

    for (auto* c : std::initializer_list<juce::Component*> { saveAsDialog.get(), packImportDialog.get(),
                                                             presetBrowser.get(), dialogBackground.get(),
                                                             &dropTargetPainter, macroPanel.get() })
        if (c != nullptr)
            c->setBounds (0, 0, w, h);

    const int n = juce::jmin (w, sideBarWidth);
    sideNavBar->setBounds (0, 0, n, h);

    const int t = juce::jmin (h, topBarHeight);
    // Both the shown and the hidden place are stored, since animationUpdate moves the bar between
    // them. At a width of 1200 the shown bar is { 56, 0, 1144, 56 } and the hidden one has y =
    // -56, just above the window.
    topBarShownBounds = { n, 0, w - n, t };
    topBarHiddenBounds = { n, -topBarHeight, w - n, t };
    topBar->setBounds (topBarShownBounds);

    const int fullWidth = juce::jmax (w, 0);
    macroTopShownBounds = { 0, 0, fullWidth, macroTopHeight };
    macroTopHiddenBounds = { 0, -macroTopHeight, fullWidth, macroTopHeight };
    if (topBarMacroPage != nullptr)
        topBarMacroPage->setBounds (macroTopHiddenBounds);

    for (auto* page : std::initializer_list<juce::Component*> { synthPanel.get(), settingsPanel.get(), aboutPanel.get() })
        page->setBounds (n, t, w - n, h - t);

    const int e = juce::jmin (w - n, macroEditWidth);
    // At a width of 1200 the dialog is 410 wide, shown from x = 790 and hidden from x = 1200,
    // where it lies wholly beyond the right edge.
    macroEditShownBounds = { w - e, t, e, h - t };
    macroEditHiddenBounds = { w - e + macroEditWidth, t, e, h - t };
    if (macroEditDialog != nullptr)
    {
        // The slide-out animation leaves the dialog visible at its closed place, so
        // "open" is whether it is on the dialog stack.
        macroEditDialog->setBounds (isOnDialogStack (macroEditDialog.get()) ? macroEditShownBounds
                                                                            : macroEditHiddenBounds);
    }

    helpComponent->setBounds (72, 759, 480, 42);
}

void MainWindow::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::windowBackground);
}

void MainWindow::paintOverChildren (juce::Graphics& g)
{
    // The resizer is drawn from the origin, so the origin moves to the corner for this one call
    // and the saved state restores it. Drawing after the children keeps the grip visible over
    // them.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOrigin (resizerArea.getPosition());
    getLookAndFeel().drawCornerResizer (g, resizerArea.getWidth(), resizerArea.getHeight(),
                                        isMouseOverOrDragging (false), isMouseButtonDown (false));
}

// The parent test covers calls made before the painter is added or after it is removed. Moving it
// to the front can change the order and call this again, but by then it is in front and nothing
// moves, so the nesting ends.
void MainWindow::childrenChanged()
{
    if (dropTargetPainter.getParentComponent() == this)
        dropTargetPainter.toFront (false);
}

void MainWindow::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the window itself arrive here too, and the comparison drops them. The action
    // message is reused so that the open flag is cleared along with the dialog.
    if (dialogBackground != nullptr && event.eventComponent == dialogBackground.get())
        actionListenerCallback ("hide macro edit dialog");
}

//==============================================================================
void MainWindow::actionListenerCallback (const juce::String& message)
{
    if (message == "show saveas dialog")
        showDialog (saveAsDialog.get());
    else if (message == "hide saveas dialog")
        removeDialog (saveAsDialog.get());
    else if (message == "show preset dialog")
        showDialog (presetBrowser.get());
    else if (message == "hide preset browser")
        removeDialog (presetBrowser.get());
    else if (message == "show macro edit dialog")
    {
        // Refreshed before it is shown, because the slide-in animates a snapshot of the dialog
        // taken when it starts.
        if (macroEditDialog != nullptr)
            macroEditDialog->refresh();
        showDialog (macroEditDialog.get());
    }
    else if (message == "hide macro edit dialog")
    {
        removeDialog (macroEditDialog.get());
        // onPageChanged reads this flag to decide whether a page change must close the dialog, so
        // it has to fall with every way of closing it.
        editor.macroEditDialogOpen = false;
    }
    else if (message == "show edit sample")
        showDialog (editSampleDialog.get());
    else if (message == "hide edit sample")
        removeDialog (editSampleDialog.get());
    else if (message == "hide all dialogs")
        hideAllDialogs();
}

void MainWindow::showComponent (juce::Component* component)
{
    if (component == nullptr)
        return;

    // The macro edit dialog slides in from the right over the dimmed page, while other components
    // simply fade. The two speeds of 0.5 are below the average speed, so the slide starts and ends
    // gently.
    if (component == macroEditDialog.get())
    {
        if (dialogBackground != nullptr)
            animator().fadeIn (dialogBackground.get(), fadeMs);
        macroEditDialog->setVisible (true);
        animator().animateComponent (macroEditDialog.get(), macroEditShownBounds, 1.0f, macroEditSlideMs, true, 0.5, 0.5);
        return;
    }

    // A component already fully visible is left alone by fadeIn, so showing the help line again on
    // a page change does not make it flicker.
    animator().fadeIn (component, fadeMs);
}

void MainWindow::hideComponent (juce::Component* component)
{
    if (component == nullptr)
        return;

    if (component == macroEditDialog.get())
    {
        if (dialogBackground != nullptr)
            animator().fadeOut (dialogBackground.get(), fadeMs);
        // The animator moves a snapshot and, as the final alpha is 1, makes the real dialog
        // visible again when it ends. Its visibility therefore does not tell whether it is open.
        animator().animateComponent (macroEditDialog.get(), macroEditHiddenBounds, 1.0f, macroEditSlideMs, true, 0.5, 0.5);
        macroEditDialog->setVisible (false);
        return;
    }

    // fadeOut hides the component at once and fades a snapshot, so isVisible is already false
    // while the fade still runs.
    animator().fadeOut (component, fadeMs);
}

// The result is null for an unlisted id or before the children are built; showComponent and
// hideComponent accept that.
juce::Component* MainWindow::getComponentForPanel (guidefs::PanelID panel)
{
    switch (panel)
    {
        case guidefs::synthPanel:    return synthPanel.get();
        case guidefs::macroPanel:    return macroPanel.get();
        case guidefs::settingsPanel: return settingsPanel.get();
        case guidefs::aboutPanel:    return aboutPanel.get();
    }
    return nullptr;
}

//==============================================================================
void MainWindow::onPageChanged (guidefs::PanelID newPanel, guidefs::PanelID previous)
{
    // The macro edit dialog does not stay open across a page change, whichever page comes next.
    if ((bool) editor.macroEditDialogOpen.getValue())
    {
        removeDialog (macroEditDialog.get());
        editor.macroEditDialogOpen = false;
    }

    juce::Colour browserColour;
    int browserStyle = PresetBrowserDialog::normal;

    if (newPanel == guidefs::macroPanel)
    {
        hideComponent (helpComponent.get());
        if (previous == guidefs::macroPanel)
        {
            // Equal ids mean the window starts on the macro page: the slide is set to its end, and
            // an update of zero seconds places both bars there and stops the timer.
            slide.value = 1.0f;
            slide.forward = true;
            animationUpdate (0.0);
        }
        else
        {
            startSlide (0.0f, true);
        }
        browserStyle = PresetBrowserDialog::macroPage;
        browserColour = macroPageBrowserColour (getBlobBackgroundColour (macroPanel->getBlobConfig()));
    }
    else if (newPanel == guidefs::synthPanel || newPanel == guidefs::settingsPanel)
    {
        showComponent (helpComponent.get());
        // Back from the macro page, or from the about page reached from it: the
        // macro-page top bar goes up again.
        if (previous == guidefs::macroPanel)
            startSlide (1.0f, false);
        else if (slide.value > 0.0f || slide.forward)
            startSlide (slide.value, false);
        browserColour = ThemePalette::panelBackground;
    }
    else
    {
        // The about page leaves the help line, both top bars and the browser as they were, so the
        // slide can still be at 1 when the next page opens.
        return;
    }

    presetBrowser->setStyle (browserStyle);
    presetBrowser->bottomFade->fillColour = browserColour;
    presetBrowser->bottomFade->repaint();
}

void MainWindow::startSlide (float from, bool forward)
{
    slide.value = from;
    slide.forward = forward;
    restartAnimation (slideTimerMs);
}

void MainWindow::animationUpdate (double elapsedSeconds)
{
    // The position is kept as time over duration, in double, so that ticks that add up
    // to the duration (or its half) land exactly on the end (or the middle).
    if (!slide.hasArrived())
    {
        const double d = slideDuration;
        // The position is turned into seconds and back: at value 0.5, a forward tick of 0.02 s
        // gives 0.32 / 0.6 = 0.533, a backward one 0.28 / 0.6 = 0.467. A late tick that overshoots
        // is clamped.
        const double t = (double) slide.value * d + (slide.forward ? elapsedSeconds : -elapsedSeconds);
        auto v = juce::jlimit (0.0, 1.0, t / d);
        // The value is stored as a float between ticks, so rounding can leave it a hair short of
        // the end; within a millionth it is set to exactly 0 or 1.
        if (std::abs (v - (slide.forward ? 1.0 : 0.0)) < 1.0e-6)
            v = slide.forward ? 1.0 : 0.0;
        slide.value = (float) v;
    }
    // Tested again after the step, so the timer stops on the tick that arrives while the code
    // below still puts the bars in their final places.
    if (slide.hasArrived())
        stopTimer();

    const float s = AnimatedValue::smoothstep (slide.value);
    // The first half of s moves the normal top bar and the second half the macro-page one: s =
    // 0.25 gives p1 = 0.5 and p2 = 0, s = 0.75 gives p1 = 1 and p2 = 0.5. Run backwards, the
    // macro-page bar leaves before the normal one returns.
    const float p1 = juce::jlimit (0.0f, 1.0f, 2.0f * s);
    const float p2 = juce::jlimit (0.0f, 1.0f, 2.0f * (s - 0.5f));

    if (topBar != nullptr)
        topBar->setBounds (movedTowards (topBarShownBounds, topBarHiddenBounds, p1));
    if (topBarMacroPage != nullptr)
        topBarMacroPage->setBounds (movedTowards (macroTopHiddenBounds, macroTopShownBounds, p2));
}

//==============================================================================
void MainWindow::closePackImportDialog()
{
    removeDialog (packImportDialog.get());
}

bool MainWindow::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (batchRunning)
        return false;

    // One importable file among the dragged ones is enough; filesDropped passes over the rest.
    for (const auto& path : files)
        if (PackImporter::isImportableFile (fileFromPath (path)))
            return true;
    return false;
}

void MainWindow::fileDragEnter (const juce::StringArray&, int, int)
{
    if (presetBrowser == nullptr)
        return;

    // The flag is set only if the drag itself opened the browser, so a browser that was open
    // before stays open when the drag leaves.
    if (!presetBrowser->isVisible())
    {
        showDialog (presetBrowser.get());
        browserOpenedByDrag = true;
    }
    presetBrowser->setDropOverlayShown (true);
}

void MainWindow::fileDragExit (const juce::StringArray&)
{
    if (presetBrowser == nullptr)
        return;

    presetBrowser->setDropOverlayShown (false);
    if (browserOpenedByDrag)
    {
        removeDialog (presetBrowser.get());
        browserOpenedByDrag = false;
    }
}

void MainWindow::filesDropped (const juce::StringArray& files, int, int)
{
    if (presetBrowser != nullptr)
        presetBrowser->setDropOverlayShown (false);
    // Cleared on a drop, so a browser opened by the drag stays open afterwards.
    browserOpenedByDrag = false;

    // One batch at a time: a drop while packs are being imported is refused.
    if (batchRunning)
        return;

    // What the drop may unpack to in all, the cap of one archive of the size of all
    // the dropped archives: the packs a zip holds may each pass their own cap, and
    // together fill the disk.
    juce::int64 droppedBytes = 0, zipDeclared = 0;
    // Collects the archives and packs that count towards the limit, so that refuseDrop can name
    // them.
    juce::Array<juce::File> counted;
    for (const auto& path : files)
    {
        const auto file = fileFromPath (path);
        const bool pack = isPackFile (file);
        const bool zip = ! pack && file.existsAsFile() && file.hasFileExtension ("zip");
        if (zip || pack)
        {
            counted.add (file);
            droppedBytes += file.getSize();
        }
        if (zip)
            zipDeclared += ArchiveExtractor::declaredBytes (file);
    }
    const auto cap = ArchiveExtractor::capFor (droppedBytes, {});
    // This first test uses the zips' declared sizes alone and comes before anything is unpacked;
    // the packs inside them can be measured only afterwards.
    if (zipDeclared > cap)
    {
        refuseDrop (counted, cap);
        return;
    }

    juce::Array<juce::File> packs;
    bool fromArchive = false;

    for (const auto& path : files)
    {
        const auto file = fileFromPath (path);
        if (isPackFile (file))
        {
            packs.add (file);
        }
        else if (file.existsAsFile() && file.hasFileExtension ("zip"))
        {
            const int before = packs.size();
            collectPacksFromArchive (file, packs);
            // A zip that yields no pack does not count, so one loose pack dropped beside it still
            // takes the single-file path below.
            fromArchive = fromArchive || packs.size() > before;
        }
    }

    if (packs.size() == 1 && !fromArchive)
    {
        // The pack does not come from a zip, but a zip without packs may have created the folder,
        // which is no longer needed.
        releaseZipFolder();
        editor.getProcessor().getPackImporter().importPackFile (packs.getFirst());
    }
    else if (!packs.isEmpty())
    {
        // Checked before any pack writes a byte.
        auto declared = zipDeclared;
        // Packs found in zips count on top of the zips themselves: a zip declaring 30 MB whose two
        // packs declare 40 MB each comes to 110 MB.
        for (const auto& pack : packs)
            declared += ArchiveExtractor::declaredBytes (pack);
        if (declared > cap)
            refuseDrop (counted, cap);
        else
            importPackFiles (packs);
    }
    else
    {
        releaseZipFolder();
    }
}

void MainWindow::refuseDrop (const juce::Array<juce::File>& dropped, juce::int64 cap)
{
    // Does nothing when the first size test refused the drop, as no folder exists yet; after the
    // second it removes the packs already unpacked.
    releaseZipFolder();
    const auto first = dropped.getFirst().getFullPathName();
    const auto others = dropped.size() > 1 ? " and the files dropped with it" : "";
    GuardedXmlReader::report ("did not import " + first + others,
                              "its packs unpack to more than " + juce::String (cap)
                                  + " bytes in all, the most a drop of its size may hold");
    editor.getProcessor().getPackImporter().showResult (PackImporter::failed, {});
}

void MainWindow::collectPacksFromArchive (const juce::File& archive, juce::Array<juce::File>& packs)
{
    // The zips of one drop share a folder, made when the first is met and kept until the batch
    // ends, because the queued packs are files inside it.
    if (zipFolder == nullptr)
    {
        const auto temp = FileManager::getInstance()->dataFolder.getChildFile ("Temp");
        zipFolder = std::make_unique<UniqueTempFolder> (temp, zipImportPrefix);
        archivesUnpacked = 0;
    }
    if (!zipFolder->isValid())
        return;

    // Numbered folders: two archives of one name never share a folder.
    const auto target = zipFolder->getFolder().getChildFile (juce::String (++archivesUnpacked));
    if (!target.createDirectory().wasOk())
        return;

    // It holds whole packs, each capped again when it is imported.
    const auto extracted = ArchiveExtractor::extract (archive, target, ArchiveExtractor::bundleLimits());
    // An archive that extracts without error but leaves nothing behind is reported as a failure
    // too.
    const bool empty = target.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0;
    if (extracted.failed() || empty)
    {
        GuardedXmlReader::report ("did not unpack " + archive.getFullPathName(),
                                  extracted.failed() ? extracted.getErrorMessage()
                                                     : juce::String (ArchiveExtractor::noEntriesProblem));
        // Only this archive's numbered folder goes, and packs found in earlier ones stay queued.
        // Passing false keeps the deletion from following symbolic links out of the folder.
        target.deleteRecursively (false);
        return;
    }

    // The search covers subfolders. Names starting with "._" are macOS companion files that carry
    // a pack's extension without being one, and links are skipped because they may point outside
    // the folder.
    for (const auto& found : target.findChildFiles (juce::File::findFiles, true, "*.rumxpack;*.rumpack"))
        if (!found.getFileName().startsWith ("._") && !found.isSymbolicLink())
            packs.add (found);
}

void MainWindow::releaseZipFolder()
{
    // Only what this batch unpacked goes, through the folder object that made it; a
    // "Temp" left empty goes with it, as after an import or an export.
    if (zipFolder == nullptr)
        return;
    // The folder goes first, since "Temp" can be empty only after that.
    zipFolder.reset();
    PackImporter::removeTempLeftovers();
}

juce::File MainWindow::getZipImportFolder() const
{
    return zipFolder != nullptr && zipFolder->isValid() ? zipFolder->getFolder() : juce::File();
}

void MainWindow::importPackFiles (const juce::Array<juce::File>& files)
{
    if (batchRunning || packImportDialog == nullptr)
        return;

    batchRunning = true;
    // The new number makes steps still queued from an earlier batch stale.
    const int batch = ++batchId;
    packFilesToImport = files;
    nextPackIndex = 0;

    // The rows are built in the order of the files, so one index serves both lists through the
    // whole batch.
    packImportDialog->rows.clear();
    for (const auto& f : files)
        packImportDialog->rows.push_back ({ f.getFileName(), "Waiting", PackImportDialog::waiting });
    packImportDialog->finished = false;
    // The dialog cannot be closed by its button until finishBatch enables it again.
    packImportDialog->closeButton->setEnabled (false);
    packImportDialog->resized();
    packImportDialog->repaint();
    showDialog (packImportDialog.get());

    // Importing starts from a later message, so the drop handler returns first. The safe pointer
    // turns null if the window is deleted before the message is delivered.
    juce::Component::SafePointer<MainWindow> safeThis (this);
    juce::MessageManager::callAsync (
        [safeThis, batch]
        {
            if (safeThis != nullptr && safeThis->batchId == batch)
                safeThis->importNextPack();
        });
}

void MainWindow::importNextPack()
{
    // Each pack passes through importNextPack, importPackAt and packImportEnded, which calls back
    // here. With three packs the indices 0, 1 and 2 are handed out, and the fourth call ends the
    // batch.
    if (nextPackIndex >= packFilesToImport.size())
    {
        finishBatch();
        return;
    }

    const int i = nextPackIndex++;
    if (i < (int) packImportDialog->rows.size())
    {
        packImportDialog->rows[(size_t) i].state = PackImportDialog::importing;
        packImportDialog->rows[(size_t) i].status = "Importing...";
        packImportDialog->repaint();
    }

    juce::Component::SafePointer<MainWindow> safeThis (this);
    const int batch = batchId;
    // Each pack starts from its own message, so a long batch does not nest deeper with every pack.
    juce::MessageManager::callAsync (
        [safeThis, batch, i]
        {
            if (safeThis != nullptr)
                safeThis->importPackAt (batch, i);
        });
}

void MainWindow::importPackAt (int batch, int index)
{
    // A step of a batch that has ended (or of a window being torn down) does nothing.
    if (batch != batchId || !batchRunning)
        return;

    // A file that has disappeared since the drop is recorded as failed, and the batch goes on.
    const auto file = juce::isPositiveAndBelow (index, packFilesToImport.size()) ? packFilesToImport[index] : juce::File();
    if (! isPackFile (file))
    {
        packImportEnded (batch, index, PackImporter::Outcome::failed, {});
        return;
    }

    // A pack already in the library is asked about before the next one starts.
    auto& importer = editor.getProcessor().getPackImporter();
    juce::Component::SafePointer<MainWindow> safeThis (this);
    const juce::ScopedValueSetter<bool> quiet (importer.quiet, true);
    // The batch and index travel with the callback, so an answer that comes later still finds its
    // own row.
    importer.importPackArchiveAsking (file, file.hasFileExtension ("rumpack"),
                                      [safeThis, batch, index] (PackImporter::Outcome outcome, const juce::String& packName)
                                      {
                                          if (safeThis != nullptr)
                                              safeThis->packImportEnded (batch, index, outcome, packName);
                                      });
}

void MainWindow::packImportEnded (int batch, int index, PackImporter::Outcome outcome, const juce::String& packName)
{
    // A late result from an ended batch must not touch the rows or start a second chain of
    // imports.
    if (batch != batchId || ! batchRunning)
        return;

    if (juce::isPositiveAndBelow (index, (int) packImportDialog->rows.size()))
    {
        auto& row = packImportDialog->rows[(size_t) index];
        if (packName.isNotEmpty())
            row.name = packName;
        // An outcome that is neither imported nor failed uses the waiting state, and the status
        // text tells it apart as "Cancelled".
        row.state = outcome == PackImporter::Outcome::imported ? PackImportDialog::imported
                    : outcome == PackImporter::Outcome::failed ? PackImportDialog::failed
                                                               : PackImportDialog::waiting;
        row.status = outcome == PackImporter::Outcome::imported ? "Imported"
                     : outcome == PackImporter::Outcome::failed ? "Failed"
                                                                : "Cancelled";
        packImportDialog->repaint();
    }

    // A failed or cancelled pack does not stop the ones after it.
    importNextPack();
}

void MainWindow::finishBatch()
{
    // Released only after the last pack, since packs from zips are read out of this folder.
    // Clearing batchRunning then lets the window accept drops again.
    releaseZipFolder();
    batchRunning = false;
    packImportDialog->finished = true;
    packImportDialog->closeButton->setEnabled (true);
    packImportDialog->repaint();
}
