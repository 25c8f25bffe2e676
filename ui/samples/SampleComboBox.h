#pragma once

#include "MinimalComboBoxLAFWithCustomSelectionArea.h"
#include "TagSubMenuPair.h"
#include "engine/voice/SampleDescriptor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;
class SamplePopMenuItem;

/** The sampler's sample chooser: a combo box whose popup is the sample library menu
    (recent, favourite and imported samples, one submenu per tag, "Clear Current
    Sample", "Import Samples"). Choosing an entry clears the sampler, imports files
    through a chooser or loads a sample; the arrow keys step through the library
    (previewing 2 s of each when "playSamplePreviews" is on); Backspace and Delete
    clear the sampler.

    Item ids: library rows 1..sampleCount, clear sampleCount + 1, import + 2, then
    the recent entries, then the favourites; a choice is read against the menu last
    built. Message thread only.
*/
class SampleComboBox : public juce::ComboBox, public juce::ComboBox::Listener
{
public:
    /** The most entries one submenu holds; the rest are left out, with one line the
        first time. A menu window makes a component for each entry as it opens; as it
        closes it asks the window system about each one (twice for a row) and takes time
        growing with the square of their number: fifty thousand favourites held the
        message thread for over ten seconds, five thousand for a second on a busy machine.
        The list of tags, the root menu's entries, has the same bound
        (SampleManager::maxListedTags). */
    static constexpr int maxSubmenuEntries = 2000;

    /** Hands the chosen files to the callback (empty when cancelled). */
    using FileChooserFunction = std::function<void (std::function<void (const juce::Array<juce::File>&)>)>;

    SampleComboBox (RumblixAudioProcessorEditor& editor, const juce::String& componentName);
    ~SampleComboBox() override;

    /** Marks the menu as stale. A stale menu is rebuilt when it is needed: when the
        popup opens, when showSample finds no entry for the sample, and, for a menu never
        built, at the first arrow key. */
    void refreshMenu();
    /** Fills the menu from the library and sets the item ids. Its entries are plain
        items; the rows of library samples and favourites are made for the menu shown. */
    void rebuildMenu();
    /** A copy of the menu as the popup shows it: the selected entry ticked, and a row
        (SamplePopMenuItem) for every library sample whose file exists and every
        favourite, which lives as long as the copy. */
    juce::PopupMenu getMenuToShow();
    /** Shows the sample as the selection: its library entry when the menu has one
        (found by uuid; a stale menu is rebuilt first when it has none), so that the
        arrow keys step on from there; otherwise only its name. Sends nothing. */
    void showSample (const orv::SampleDescriptor& sample);
    /** Loads entry index of the recent list as it is now; nothing when out of range. */
    void loadRecentSample (int index);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void showPopup() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** The root note to load a library row with: its MIDI note text when that is a
        whole number 0..127, else -1 (keep the sample's own). */
    static int rootNoteFromText (const juce::String& midiNote);

    /** Opens the import chooser; replaced by tests. The default is an asynchronous
        JUCE file chooser. */
    FileChooserFunction chooseFiles;

    /** The uuid of the sample the sampler held when the last choice began ("" when
        it held none). */
    juce::String uuidBeforeChange;
    /** Called once a choice has been acted on (an import when its chooser answered),
        so that the sampler may hold another sample now. */
    std::function<void()> onChoiceHandled;

    /** A popup row calls this when a press lands in its button area: the menu's
        result is then not taken as a choice. */
    void ignoreMenuResult() noexcept { ignoreNextMenuResult = true; }

    bool keyboardStep = false;
    bool menuBuilt = false;
    bool menuOutOfDate = false;
    int sampleCount = 0;
    int clearItemId = 0;
    int importItemId = 0;
    int recentStartId = 0;
    int recentCount = 0;
    int favouriteStartId = 0;
    int favouriteCount = 0;
    int lastSelectedId = 0;

private:
    void importSamples();
    void finishImport (const juce::Array<juce::File>& files);
    void importFiles (const juce::Array<juce::File>& files);
    void restoreSelection();
    void previewCurrentSample();
    /** A copy of the descriptor of the sample the sampler holds (taken under its lock). */
    orv::SampleDescriptor currentDescriptor() const;
    bool samplerHoldsSample() const;
    int getSampleRate() const;

    RumblixAudioProcessorEditor& editor;

public:
    std::vector<std::unique_ptr<TagSubMenuPair>> tagMenus;

private:
    MinimalComboBoxLAFWithCustomSelectionArea lookAndFeel;

public:
    std::unique_ptr<TagSubMenuPair> recentMenu, favouriteMenu, importedMenu;
    std::vector<orv::SampleDescriptor> favourites;

private:
    enum class RowKind : juce::uint8
    {
        none,      ///< a plain entry (a missing file) or no entry at all
        row,       ///< shown as a row
        currentRow ///< shown as a row marked as the sampler's sample
    };

    int findLibraryItem (const orv::SampleDescriptor& sample) const;
    /** The row for an entry of the menu last built; null for a plain entry. */
    std::unique_ptr<SamplePopMenuItem> makeRow (int id);
    /** Puts the rows into the kept menu and ticks the selected entry, or takes the rows
        out again. */
    void attachRows (bool attach);

    bool ignoreNextMenuResult = false;
    // The library as the menu was last built from it: entry id k + 1 is element k.
    std::vector<orv::SampleDescriptor> libraryRows;
    std::vector<RowKind> rowKinds;
    // The uuid of the sampler's sample then: a favourite row of it is marked.
    juce::String currentUuid;
    // Submenus reported as cut at maxSubmenuEntries (once each).
    juce::StringArray submenusCut;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleComboBox)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleComboBox)
};
