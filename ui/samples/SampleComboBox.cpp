#include "SampleComboBox.h"

#include "SamplePopMenuItem.h"
#include "engine/processor/SettingsManager.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "library/PersistentStore.h"
#include "library/SampleManager.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <algorithm>
#include <map>

namespace
{
constexpr const char* helpText = "Selects the sample to load";
constexpr const char* importedTag = "Imported";

/** Adds an entry to the submenu unless it holds the most it may; false when left out. */
bool addEntry (TagSubMenuPair& pair, int id, const juce::String& text)
{
    if (pair.entries >= SampleComboBox::maxSubmenuEntries)
    {
        pair.entriesLeftOut = true;
        return false;
    }

    ++pair.entries;
    pair.menu.addItem (id, text, true, false);
    return true;
}

/** One line, the first time a submenu of that name leaves entries out. */
void reportLeftOut (const TagSubMenuPair& pair, juce::StringArray& reported)
{
    if (! pair.entriesLeftOut || reported.contains (pair.tag))
        return;

    reported.add (pair.tag);
    GuardedXmlReader::report ("the sample menu \"" + pair.tag + "\" shows only the first "
                                  + juce::String (pair.entries) + " of its samples",
                              "a menu of more opens and closes too slowly; the others stay in the library");
}
} // namespace

SampleComboBox::SampleComboBox (RumblixAudioProcessorEditor& ed, const juce::String& componentName)
    : juce::ComboBox (componentName), editor (ed)
{
    lookAndFeel.setColour (juce::ComboBox::focusedOutlineColourId, ThemePalette::samplerChannel);
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::samplerChannel);
    lookAndFeel.setColour (juce::ComboBox::textColourId, ThemePalette::textSecondary);
    setLookAndFeel (&lookAndFeel);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setEditableText (false);
    setTextWhenNoChoicesAvailable ("ERROR : No options available!");

    // Kept unclamped: the id must name the entry that was really selected.
    onChange = [this] { lastSelectedId = juce::jmax (0, getSelectedId()); };
    addListener (this);

    chooseFiles = [this] (std::function<void (const juce::Array<juce::File>&)> done)
    {
        fileChooser = std::make_unique<juce::FileChooser> (
            "Please select the samples you want to load...",
            juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.wav; *.aif; *.AIFF; *.mp3; *.aac; *.mp4", true);
        // JUCE's own chooser (no system dialog) makes its "file:" field read-only when
        // several files may be chosen; there a typed path counts more than the extra files.
        auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
        if (juce::FileChooser::isPlatformDialogAvailable())
            flags |= juce::FileBrowserComponent::canSelectMultipleItems;
        fileChooser->launchAsync (flags, [done] (const juce::FileChooser& chooser) { done (chooser.getResults()); });
    };
}

SampleComboBox::~SampleComboBox()
{
    removeListener (this);
    tagMenus.clear();
    setLookAndFeel (nullptr);
}

//==============================================================================
void SampleComboBox::refreshMenu()
{
    // Built when it is needed, not before: a library at its bound makes a menu of tens
    // of MB, and a box out of view may never show it.
    menuOutOfDate = true;
}

void SampleComboBox::rebuildMenu()
{
    menuBuilt = true;
    menuOutOfDate = false;
    const auto rememberedText = getText();
    clear (juce::dontSendNotification);
    tagMenus.clear();

    auto& samples = editor.getProcessor().getSampleManager();
    // Rows find their tag by name: thousands of tags for tens of thousands of rows. The
    // first pair of a name takes its rows, the others stay empty.
    std::map<juce::String, TagSubMenuPair*> tagsByName;
    for (auto& tag : samples.getTagNames())
    {
        tagMenus.push_back (std::make_unique<TagSubMenuPair> (tag));
        tagsByName.emplace (tag, tagMenus.back().get());
    }

    auto findTag = [&tagsByName] (const juce::String& tag) -> TagSubMenuPair*
    {
        const auto found = tagsByName.find (tag);
        return found != tagsByName.end() ? found->second : nullptr;
    };

    {
        const juce::ScopedLock sl (samples.listLock);
        libraryRows = samples.sampleList;
    }
    sampleCount = (int) libraryRows.size();
    rowKinds.assign (libraryRows.size(), RowKind::none);
    const auto current = currentDescriptor();
    currentUuid = current.uuid;

    importedMenu = std::make_unique<TagSubMenuPair> ("Imported Samples");

    // Each entry is a plain item here; the menu shown gets a row for it (showPopup).
    for (int i = 0; i < sampleCount; ++i)
    {
        const auto& d = libraryRows[(size_t) i];
        const bool imported = d.primaryTag == importedTag;
        // The submenu that shows the sample: its tag's, or "Imported Samples" for one of
        // "Imported" whose file is there (a missing one goes to the tag list's own
        // "Imported", which is never shown). Without one that lists it or has room for
        // it, the sample is not shown whether its file is there or not: not looked for.
        auto* target = imported ? importedMenu.get() : findTag (d.primaryTag);
        if (target == nullptr)
            continue;
        if (target->entries >= maxSubmenuEntries)
        {
            target->entriesLeftOut = true;
            continue;
        }

        const auto file = samples.getSampleFile (d);
        if (file == juce::File() || ! file.existsAsFile())
        {
            if (auto* tagPair = imported ? findTag (d.primaryTag) : target)
                addEntry (*tagPair, i + 1, d.name + " - missing!");
            continue;
        }

        const bool sameTag = d.primaryTag == current.primaryTag;
        if (sameTag)
            target->containsCurrentSample = true;

        addEntry (*target, i + 1, d.name);
        const bool mayMark = imported || sameTag;
        rowKinds[(size_t) i] = mayMark && d.uuid == current.uuid ? RowKind::currentRow : RowKind::row;
    }

    recentStartId = sampleCount + 3;
    const auto recent = samples.getRecentSamples();
    recentCount = (int) recent.size();
    recentMenu = std::make_unique<TagSubMenuPair> ("Recent Samples");
    for (int k = 0; k < recentCount; ++k)
        recentMenu->menu.addItem (recentStartId + k, juce::String (k + 1) + ".  " + recent[(size_t) k].name, true, false);

    // The submenus move into the root menu: a copy would hold every entry twice.
    auto* root = getRootMenu();
    root->addSubMenu (recentMenu->tag, std::move (recentMenu->menu));
    root->addSeparator();

    favouriteStartId = recentStartId + recentCount;
    // One more than are shown tells that some are left out.
    favourites = samples.getFavouriteSamples (maxSubmenuEntries + 1);
    favouriteMenu = std::make_unique<TagSubMenuPair> ("Favorite Samples");
    favouriteCount = juce::jmin ((int) favourites.size(), maxSubmenuEntries);
    for (int k = 0; k < favouriteCount; ++k)
        addEntry (*favouriteMenu, favouriteStartId + k, favourites[(size_t) k].name + " ");
    favouriteMenu->entriesLeftOut = (int) favourites.size() > favouriteCount;
    favourites.resize ((size_t) favouriteCount);
    reportLeftOut (*favouriteMenu, submenusCut);
    root->addSubMenu (favouriteMenu->tag, std::move (favouriteMenu->menu));
    root->addSeparator();

    reportLeftOut (*importedMenu, submenusCut);
    root->addSubMenu (importedMenu->tag, std::move (importedMenu->menu), true, std::unique_ptr<juce::Drawable>(),
                      importedMenu->containsCurrentSample);
    root->addSeparator();

    for (auto& pair : tagMenus)
    {
        if (pair->tag == importedTag)
            continue;
        reportLeftOut (*pair, submenusCut);
        root->addSubMenu (pair->tag, std::move (pair->menu), true, std::unique_ptr<juce::Drawable>(),
                          pair->containsCurrentSample);
    }

    clearItemId = sampleCount + 1;
    if (samplerHoldsSample())
    {
        root->addSeparator();
        root->addItem (clearItemId, "Clear Current Sample");
    }

    importItemId = sampleCount + 2;
    root->addSeparator();
    root->addItem (importItemId, "Import Samples");

    if (rememberedText.isNotEmpty())
        setText (rememberedText, juce::dontSendNotification);
}

std::unique_ptr<SamplePopMenuItem> SampleComboBox::makeRow (int id)
{
    const orv::SampleDescriptor* d = nullptr;
    bool current = false;

    if (id >= 1 && id <= sampleCount && rowKinds[(size_t) id - 1] != RowKind::none)
    {
        d = &libraryRows[(size_t) id - 1];
        current = rowKinds[(size_t) id - 1] == RowKind::currentRow;
    }
    else if (id >= favouriteStartId && id < favouriteStartId + favouriteCount)
    {
        d = &favourites[(size_t) (id - favouriteStartId)];
        current = d->uuid == currentUuid;
    }

    if (d == nullptr)
        return nullptr;

    auto row = std::make_unique<SamplePopMenuItem> (editor, d->name, *d);
    row->onButtonAreaPress = [safe = juce::WeakReference<SampleComboBox> (this)]
    {
        if (safe != nullptr)
            safe->ignoreMenuResult();
    };
    if (current)
        row->markAsCurrentSample();
    return row;
}

void SampleComboBox::attachRows (bool attach)
{
    const int selectedId = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator iterator (*getRootMenu(), true); iterator.next();)
    {
        auto& item = iterator.getItem();
        if (item.itemID == 0)
            continue;

        if (! attach)
        {
            item.customComponent = nullptr;
            continue;
        }

        // As juce::ComboBox::showPopup does, the menu shown ticks the selected entry.
        item.isTicked = (item.itemID == selectedId);
        if (auto row = makeRow (item.itemID))
            item.customComponent = row.release();
    }
}

juce::PopupMenu SampleComboBox::getMenuToShow()
{
    juce::PopupMenu menu;
    if (getRootMenu()->getNumItems() == 0)
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
        return menu;
    }

    attachRows (true);
    menu = *getRootMenu();
    attachRows (false);
    return menu;
}

int SampleComboBox::findLibraryItem (const orv::SampleDescriptor& sample) const
{
    if (sample.uuid.isEmpty())
        return 0;
    // The menu is looked up only for the row of that uuid: a lookup walks every item.
    const auto row = std::find_if (libraryRows.begin(), libraryRows.end(),
                                   [&sample] (const orv::SampleDescriptor& d) { return d.uuid == sample.uuid; });
    if (row == libraryRows.end())
        return 0;
    const int id = (int) (row - libraryRows.begin()) + 1;
    // An entry built while the file was missing reads "... - missing!": not this sample.
    const int index = indexOfItemId (id);
    return index >= 0 && getItemText (index) == sample.name ? id : 0;
}

void SampleComboBox::showSample (const orv::SampleDescriptor& sample)
{
    // By identity, not by text: another entry may have the same name, and a menu built
    // while the file was missing has no entry of that text at all. Without a selected
    // entry the arrow keys would start from the top of the menu.
    int id = findLibraryItem (sample);
    if (id == 0 && menuOutOfDate && sample.uuid.isNotEmpty())
    {
        rebuildMenu();
        id = findLibraryItem (sample);
    }

    if (id > 0)
        setSelectedId (id, juce::dontSendNotification);
    else
        setText (sample.name, juce::dontSendNotification);
}

//==============================================================================
void SampleComboBox::mouseEnter (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseEnter (e);
    editor.getMainWindow().showHelpTip (helpText);
    grabKeyboardFocus();
}

void SampleComboBox::mouseExit (const juce::MouseEvent& e)
{
    juce::ComboBox::mouseExit (e);
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
}

bool SampleComboBox::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return juce::ComboBox::keyPressed (key);

    const int code = key.getKeyCode();
    const bool arrow = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey
                    || code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
    // The arrows step through the menu: one refreshed but never built is built now.
    if (arrow && menuOutOfDate && ! menuBuilt)
        rebuildMenu();

    const int id = getSelectedId();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
    {
        if (id >= 2 && sampleCount >= id - 1)
        {
            keyboardStep = true;
            return juce::ComboBox::keyPressed (key);
        }
        return true;
    }

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
    {
        if (id >= 0 && id < sampleCount)
        {
            keyboardStep = true;
            return juce::ComboBox::keyPressed (key);
        }
        return true;
    }

    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        editor.getProcessor().getSynthManager().clearSample();
        return true;
    }

    return juce::ComboBox::keyPressed (key);
}

void SampleComboBox::showPopup()
{
    if (menuOutOfDate)
        rebuildMenu();

    // As juce::ComboBox::showPopup, except that a press on a row's buttons chooses nothing.
    // The menu is shown from the one the box keeps: its window copies it, rows and all,
    // and the rows live as long as that window; the box keeps none of them.
    juce::PopupMenu noChoices;
    auto* menu = getRootMenu();
    const bool hasChoices = menu->getNumItems() > 0;
    if (hasChoices)
        attachRows (true);
    else
        (menu = &noChoices)->addItem (1, getTextWhenNoChoicesAvailable(), false, false);

    ignoreNextMenuResult = false;
    menu->setLookAndFeel (&lookAndFeel);
    juce::Label* label = nullptr;
    for (auto* child : getChildren())
        if ((label = dynamic_cast<juce::Label*> (child)) != nullptr)
            break;
    jassert (label != nullptr);

    menu->showMenuAsync (lookAndFeel.getOptionsForComboBoxPopupMenu (*this, *label),
                         [safe = juce::WeakReference<SampleComboBox> (this)] (int result)
                         {
                             if (safe == nullptr)
                                 return;
                             safe->hidePopup();
                             const bool ignore = std::exchange (safe->ignoreNextMenuResult, false);
                             if (result != 0 && ! ignore)
                                 safe->setSelectedId (result);
                         });

    if (hasChoices)
        attachRows (false);
}

//==============================================================================
void SampleComboBox::comboBoxChanged (juce::ComboBox* box)
{
    if (box != this)
        return;

    uuidBeforeChange = samplerHoldsSample() ? currentDescriptor().uuid : juce::String();
    const bool fromKeyboard = std::exchange (keyboardStep, false);
    const int id = getSelectedId();
    auto& synth = editor.getProcessor().getSynthManager();

    if (id == 0 || id == clearItemId)
    {
        synth.clearSample();
    }
    else if (id == importItemId)
    {
        importSamples();
    }
    else if (id >= 1 && id <= sampleCount)
    {
        if (synth.loadSampleByIndex (id - 1))
            if (auto* store = PersistentStore::getInstance())
                store->addRecentSample (currentDescriptor());
    }
    else if (id >= recentStartId && id < recentStartId + recentCount)
    {
        loadRecentSample (id - recentStartId);
    }
    else if (id >= favouriteStartId && id < favouriteStartId + favouriteCount)
    {
        const auto k = (size_t) (id - favouriteStartId);
        if (k < favourites.size())
            synth.loadSampleByUuid (favourites[k].uuid, rootNoteFromText (favourites[k].midiNote), false);
    }
    else
    {
        setSelectedId (lastSelectedId, juce::dontSendNotification);
    }

    if (fromKeyboard && SettingsManager::isPlaySamplePreviewsOn (editor.getProcessor().getSettingsManager().state))
        previewCurrentSample();

    if (id != importItemId && onChoiceHandled)
        onChoiceHandled();
}

void SampleComboBox::loadRecentSample (int index)
{
    auto* store = PersistentStore::getInstance();
    if (store == nullptr)
        return;

    const auto recent = store->getRecentSamples();
    if (index < 0 || index >= (int) recent.size())
        return;

    const auto& entry = recent[(size_t) index];
    editor.getProcessor().getSynthManager().loadSampleByUuid (entry.uuid, rootNoteFromText (entry.midiNote), false);
}

int SampleComboBox::rootNoteFromText (const juce::String& midiNote)
{
    const auto text = midiNote.trim();
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return -1;

    const int note = text.getIntValue();
    return note <= 127 ? note : -1;
}

//==============================================================================
void SampleComboBox::importSamples()
{
    if (chooseFiles == nullptr)
    {
        restoreSelection();
        return;
    }

    // The chooser answers later, after onChange stored the import entry: keep the
    // selection from before so that a cancel or a failure can go back to it.
    const int previousId = lastSelectedId;
    chooseFiles ([safe = juce::WeakReference<SampleComboBox> (this), previousId] (const juce::Array<juce::File>& files)
    {
        if (safe != nullptr)
        {
            safe->lastSelectedId = previousId;
            safe->finishImport (files);
        }
    });
}

void SampleComboBox::finishImport (const juce::Array<juce::File>& files)
{
    uuidBeforeChange = samplerHoldsSample() ? currentDescriptor().uuid : juce::String();
    importFiles (files);
    if (onChoiceHandled)
        onChoiceHandled();
}

void SampleComboBox::importFiles (const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
    {
        restoreSelection();
        return;
    }

    juce::StringArray paths;
    for (auto& file : files)
        paths.add (file.getFullPathName());

    auto& samples = editor.getProcessor().getSampleManager();
    const auto loaded = samples.importSampleFile (paths);

    // The first file's sample belongs to the manager, any other one to us.
    for (int i = 1; i < loaded.size(); ++i)
        std::unique_ptr<orv::Sample> { loaded[i] };

    auto* first = loaded.isEmpty() ? nullptr : loaded.getFirst();
    if (first == nullptr || ! editor.getProcessor().getSynthManager().setSample (first, false))
        restoreSelection();
}

void SampleComboBox::restoreSelection()
{
    setSelectedId (lastSelectedId, juce::dontSendNotification);
}

void SampleComboBox::previewCurrentSample()
{
    editor.getProcessor().getSampleManager().loadSampleForPreview (currentDescriptor(), getSampleRate(), 2.0);
}

int SampleComboBox::getSampleRate() const
{
    return (int) editor.getProcessor().getSampleRate();
}

orv::SampleDescriptor SampleComboBox::currentDescriptor() const
{
    auto* sampler = editor.getProcessor().getSynthManager().sampler;
    if (sampler == nullptr)
        return {};

    const juce::ScopedLock sl (sampler->getSampleLock());
    return sampler->getSampleRecord().descriptor;
}

bool SampleComboBox::samplerHoldsSample() const
{
    auto* sampler = editor.getProcessor().getSynthManager().sampler;
    return sampler != nullptr && sampler->hasSampleLoaded();
}
