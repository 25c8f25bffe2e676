#pragma once

#include "BlobEditorDialogs.h"
#include "BlobMixerIconButton.h"
#include "shared/files/CompleteFileWriter.h"
#include "ui/foundation/ORVPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

/** The "Blobs" folder below the data folder, made when missing. */
juce::File getBlobsFolder();

/** The bar at the top of the blob editor panel: the name and preview of the blob the
    live "BLOB_CONFIG" tree holds, a menu of the library's ".blob" files and of the packs'
    blobs, and an options menu to save, save as, save into the loaded pack, load a file
    and reveal the library. It remembers only where the shown blob came from (nothing,
    a file or a pack), its name and its preview. Previews are PNG files beside the blob
    file ("blob_preview.png" in a pack's folder); a missing one is captured from the
    rendered blob 700 ms after the blob is shown, and every save captures a fresh one.
    Files are written whole or not at all through hidden temporary files
    (CompleteFileWriter, OwnTemporaryFiles); the blob menu lists none and removes those
    that saves killed part-way left. A save that fails is one line on standard error,
    and a warning when the user asked for it.

    Threads: message thread only; deferred callbacks hold weak references and drop a
    result meant for an earlier blob (the generation counter).
*/
class BlobPresetBar : public juce::Component
{
public:
    enum SourceKind
    {
        none = 0,
        file = 1,
        pack = 2
    };

    /** Most blob files the blob menu lists: the first ones by name (ignoring case).
        Blobs are saved one at a time by hand, and a menu row is made for each; a
        folder holding more lists these and says once, in one line, how many it
        leaves out. */
    static constexpr int maxListedBlobs = 1000;

    BlobPresetBar (RumblixAudioProcessorEditor& editor, const juce::ValueTree& blobTree);
    ~BlobPresetBar() override;

    /** A pack's blob is shown: source pack, name and pack name `packName`. */
    void setPackBlob (const juce::String& packName);
    /** An unsaved blob is shown under `name`: source none. */
    void setUnsavedBlob (const juce::String& name);
    /** Reads a blob file into the live tree and shows it (a warning when it does not read). */
    void loadBlobFile (const juce::File& file);
    /** Loads the preview file, and captures one after 700 ms when it is missing, allowed
        and the bar is showing. */
    void refreshPreview (bool mayCapture);
    /** The preview file of the shown blob; none for an unsaved blob or a vanished pack. */
    juce::File getPreviewFile() const;
    /** Takes a snapshot of the blob after delayMs and writes it as the preview. */
    void capturePreview (int delayMs);
    /** Shows the pack as the source without loading anything, and captures its preview. */
    void showSavedPack (const juce::String& packName);

    void showBlobMenu();
    void showOptionsMenu();
    /** Fill the menus as showBlobMenu and showOptionsMenu show them. */
    void buildBlobMenu();
    void buildOptionsMenu();
    void chooseFileToLoad();
    void saveAs();
    void saveToFile (const juce::File& file, const juce::String& name);
    void saveToPack (const juce::String& packName);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Called with a callback that receives the next frame of the blob; may be empty. */
    std::function<void (std::function<void (juce::Image)>)> requestSnapshot;
    /** How blob and preview files are opened for writing; a file stream when empty (tests). */
    CompleteFileWriter::StreamOpener openStream;

    int getSourceKind() const noexcept { return sourceKind; }
    const juce::String& getShownName() const noexcept { return shownName; }
    const juce::String& getPackName() const noexcept { return packName; }
    const juce::File& getBlobFile() const noexcept { return blobFile; }
    /** The preview picture, kept at the size the preview square draws it at the
        largest zoom. */
    const juce::Image& getPreview() const noexcept { return preview; }
    int getGeneration() const noexcept { return generation; }
    juce::Rectangle<int> getPreviewArea() const noexcept { return previewArea; }
    juce::Rectangle<int> getNameArea() const noexcept { return nameArea; }
    juce::PopupMenu& getBlobMenu() noexcept { return blobMenu; }
    juce::PopupMenu& getOptionsMenu() noexcept { return optionsMenu; }

    BlobMixer::IconButton optionsButton;
    BlobEditorDialogs dialogs;

private:
    juce::Image atDrawnSize (const juce::Image& image) const;
    void becomeSource (int kind, const juce::String& name, const juce::File& fileToShow, const juce::String& pack);
    void choosePackBlob (const juce::String& name);
    void writePreview (const juce::Image& image);
    bool packExists (const juce::String& name) const;
    void setHover (bool shouldHover);

    RumblixAudioProcessorEditor& editor;
    juce::ValueTree tree;
    int sourceKind = none;
    juce::String shownName { "Default Blob" };
    juce::File blobFile;
    juce::String packName;
    juce::Image preview;
    int generation = 0;
    juce::Path backgroundPath, previewClip;
    juce::Rectangle<int> previewArea, nameArea;
    bool hovered = false;
    ORVPopupLNF popupLook;
    juce::PopupMenu blobMenu, optionsMenu;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BlobPresetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobPresetBar)
};
