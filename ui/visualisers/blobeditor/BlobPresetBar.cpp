/*
 * Keeps track of where the edited blob came from (a file, a pack or neither) and offers menus to
 * load and save it. Loading copies values into the shared tree, and saving writes that tree out;
 * on success both go through becomeSource(), which records the new origin and advances a
 * generation number. Preview pictures are read from beside the source or captured later, and a
 * capture is dropped if the generation has moved on. Menu and dialog answers hold weak references,
 * since they can arrive after the bar is gone.
 */
#include "BlobPresetBar.h"

#include "BinaryData.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/GuardedImageReader.h"
#include "library/PresetManager.h"
#include "library/PresetPack.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/files/OwnTemporaryFiles.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/PackPictureCache.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/visualisers/blob/BlobConfig.h"

#include <algorithm>
#include <vector>

namespace
{
const juce::Colour shade{0x1a000000};
const juce::Colour darkShade{0x33000000};
// Applies when a shown blob has no usable picture; captures after a save use a delay of 0.
constexpr int previewCaptureDelayMs = 700;

std::unique_ptr<juce::Drawable> loadIcon (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

PresetManager& presetManagerOf (RumblixAudioProcessorEditor& editor)
{
    return editor.getProcessor().getPresetManager();
}

// Ignores case. As the heap's ordering it puts the last name on top, which is the one to discard.
bool comesBefore (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
}

// The folder's first BlobPresetBar::maxListedBlobs blob files by name, none of them a
// save's temporary file. Only those are held while the folder is read (a heap whose
// top is the last one kept), however many files it holds.
juce::Array<juce::File> listBlobFiles (const juce::File& folder, const juce::StringArray& written)
{
    std::vector<juce::File> kept;
    int found = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.blob", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (OwnTemporaryFiles::isTemporaryName (file.getFileName(), written))
            continue;
        ++found;
        kept.push_back (file);
        std::push_heap (kept.begin(), kept.end(), comesBefore);
        // With a limit of 2 and files c, a, b: c and a are held, b is pushed, and c is popped. The
        // final sort gives a, b.
        if ((int) kept.size() > BlobPresetBar::maxListedBlobs)
        {
            std::pop_heap (kept.begin(), kept.end(), comesBefore);
            kept.pop_back();
        }
    }
    std::sort_heap (kept.begin(), kept.end(), comesBefore);

    // The count is tested first, so isFirstReport() is not asked about a folder whose files all
    // fit. Its key contains the path, so each folder is treated separately.
    if (found > BlobPresetBar::maxListedBlobs && GuardedXmlReader::isFirstReport ("blobs left out|" + folder.getFullPathName()))
        GuardedXmlReader::report ("the Blobs folder " + folder.getFullPathName() + " holds " + juce::String (found) + " blobs",
                                  "the blob menu lists the first " + juce::String (BlobPresetBar::maxListedBlobs)
                                      + " by name, " + GuardedXmlReader::leftOut (found - BlobPresetBar::maxListedBlobs)
                                      + "; the files are left as they are");

    juce::Array<juce::File> files;
    files.ensureStorageAllocated ((int) kept.size());
    for (auto& file : kept)
        files.add (std::move (file));
    return files;
}
} // namespace

// The folder is created on demand at each call, so one deleted while the program runs comes back
// the next time it is needed.
juce::File getBlobsFolder()
{
    auto folder = FileManager::getInstance()->dataFolder.getChildFile ("Blobs");
    folder.createDirectory();
    return folder;
}

BlobPresetBar::BlobPresetBar (RumblixAudioProcessorEditor& owner, const juce::ValueTree& blobTree)
    : optionsButton ("BlobOptions",
                     loadIcon (BinaryData::preset_bar_options_icon_svg, BinaryData::preset_bar_options_icon_svgSize)),
      editor (owner),
      tree (blobTree)
{
    popupLook.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    popupLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);

    optionsButton.setTooltip ("Save and load blobs");
    optionsButton.onClick = [this] { showOptionsMenu(); };
    addAndMakeVisible (optionsButton);

    blobMenu.setLookAndFeel (&popupLook);
    optionsMenu.setLookAndFeel (&popupLook);
}

BlobPresetBar::~BlobPresetBar()
{
    // The menus borrow popupLook, which this bar owns, so they are detached before the members are
    // destroyed.
    blobMenu.setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);
}

// Every change of origin passes through here, so that the new generation cancels captures still
// waiting for the old one. The Save item passes references to this bar's own packName, blobFile
// and shownName down to this point; clearing the fields before assigning them would wipe the
// arguments.
void BlobPresetBar::becomeSource (int kind, const juce::String& name, const juce::File& fileToShow, const juce::String& pack)
{
    sourceKind = kind;
    shownName = name;
    blobFile = fileToShow;
    packName = pack;
    ++generation;
    repaint();
}

void BlobPresetBar::setPackBlob (const juce::String& name)
{
    // Here pack is the source kind, whereas inside becomeSource() the same word is the pack name
    // parameter.
    becomeSource (pack, name, {}, name);
    refreshPreview (true);
}

void BlobPresetBar::setUnsavedBlob (const juce::String& name)
{
    becomeSource (none, name, {}, {});
    // With no source there is no preview file, so this just clears the old picture.
    refreshPreview (false);
}

void BlobPresetBar::showSavedPack (const juce::String& name)
{
    becomeSource (pack, name, {}, name);
    // The pack's blob has just been saved, so a new picture is taken even if the pack already has
    // one. The old one stays visible until the new one arrives.
    capturePreview (0);
}

void BlobPresetBar::loadBlobFile (const juce::File& fileToLoad)
{
    const auto loaded = readBlobFile (fileToLoad);

    // A failed read returns before anything is touched, so the current blob, name and preview
    // remain.
    if (! loaded.isValid())
    {
        dialogs.showWarning ("Blob File Failed to Load", "The data in that file may be corrupt or an older file format.");
        return;
    }

    // The values go into the existing tree instead of replacing it. Other holders share that tree
    // by reference and would not follow a reassigned handle.
    copyPropertiesRecursive (loaded, tree);
    becomeSource (file, fileToLoad.getFileNameWithoutExtension(), fileToLoad, {});
    refreshPreview (true);
}

bool BlobPresetBar::packExists (const juce::String& name) const
{
    for (const auto& p : presetManagerOf (editor).allPacks)
        if (p->name == name)
            return true;
    return false;
}

// A blob file's picture sits beside it under the same name, so Wave.blob uses Wave.png; a pack's
// is in the pack folder. An unsaved blob, or a pack no longer in the list, gives an empty File,
// which callers must check for.
juce::File BlobPresetBar::getPreviewFile() const
{
    if (sourceKind == file)
        return blobFile.withFileExtension ("png");

    if (sourceKind == pack)
        for (const auto& p : presetManagerOf (editor).allPacks)
            if (p->name == packName)
                return p->folder.getChildFile ("blob_preview.png");

    return {};
}

void BlobPresetBar::refreshPreview (bool mayCapture)
{
    const auto previewFile = getPreviewFile();
    // Cleared first so that a missing or unreadable picture never leaves the previous blob's
    // preview on show.
    preview = {};

    if (previewFile != juce::File() && previewFile.existsAsFile())
        preview = atDrawnSize (GuardedImageReader::loadFrom (previewFile));

    repaint();

    // A capture is wanted just when the source has a place to store a picture, none could be
    // loaded, the caller allows it and the bar is on screen.
    if (previewFile != juce::File() && ! preview.isValid() && mayCapture && isShowing())
        capturePreview (previewCaptureDelayMs);
}

// Takes the picture in two asynchronous steps, the delay and then the snapshot, and checks after
// each that the bar exists and still shows the same source. Without the second check, a blob
// chosen during the snapshot could get the previous blob's picture written to its file.
void BlobPresetBar::capturePreview (int delayMs)
{
    if (! requestSnapshot)
        return;

    // The generation is captured by value now. If it is 7 here and another blob is chosen during
    // the delay, the bar holds 8 and the callback returns.
    juce::Timer::callAfterDelay (delayMs,
                                 [safeThis = juce::WeakReference<BlobPresetBar> (this), expected = generation]
                                 {
                                     if (safeThis == nullptr || safeThis->generation != expected || ! safeThis->requestSnapshot)
                                         return;

                                     safeThis->requestSnapshot (
                                         [safeThis, expected] (juce::Image image)
                                         {
                                             if (safeThis != nullptr && safeThis->generation == expected && image.isValid())
                                                 safeThis->writePreview (image);
                                         });
                                 });
}

void BlobPresetBar::writePreview (const juce::Image& image)
{
    const auto target = getPreviewFile();

    // The pack may have left the list since the capture was requested; the picture is then shown
    // but not stored.
    if (target != juce::File())
    {
        // Encoded first: the encoder does not check its writes. A failed write leaves
        // the old picture; the new one is still shown.
        juce::MemoryOutputStream encoded;
        juce::PNGImageFormat png;
        const auto saved = png.writeImageToStream (image, encoded)
                               ? CompleteFileWriter::writeData (target, encoded.getData(), encoded.getDataSize(),
                                                                CompleteFileWriter::Mode::replace, openStream)
                               : CompleteFileWriter::Outcome { "the picture could not be encoded" };
        if (! saved)
            GuardedXmlReader::report ("could not save " + target.getFullPathName(), saved.problem);
    }

    preview = atDrawnSize (image);
    repaint();
}

juce::Image BlobPresetBar::atDrawnSize (const juce::Image& image) const
{
    // A pack may bring a preview of thousands of pixels: only what the preview square
    // shows at the largest zoom is kept (64 x 64 is the bar's height in the panel).
    if (image.isNull())
        return image;
    // The area is empty until the first resized(), and a preview can be loaded before that.
    const auto area = previewArea.isEmpty() ? juce::Rectangle<int> (64, 64) : previewArea;
    const auto kept = PackPictureCache::keptSize (image.getWidth(), image.getHeight(), (float) area.getWidth(),
                                                  (float) area.getHeight());
    return PackPictureCache::shrink (image, kept.getWidth(), kept.getHeight());
}

void BlobPresetBar::buildBlobMenu()
{
    blobMenu.clear();

    // Saves killed part-way leave hidden temporary files: old ones go, none is listed.
    const juce::StringArray written { "*." + blobconfig::fileExtension, "*.png" };
    OwnTemporaryFiles::removeLeftovers (getBlobsFolder(), written, false);
    const auto files = listBlobFiles (getBlobsFolder(), written);

    blobMenu.addSectionHeader ("Library");

    if (files.isEmpty())
        blobMenu.addItem (juce::PopupMenu::Item ("Use Save As to add blobs").setEnabled (false));

    for (const auto& f : files)
    {
        juce::PopupMenu::Item item (f.getFileNameWithoutExtension());
        // The tick needs both the file kind and the same path, so a pack with the same name as a
        // file doesn't tick the file's item.
        item.setTicked (sourceKind == file && f.getFullPathName().equalsIgnoreCase (blobFile.getFullPathName()));
        // The menu answers later, so the action holds its own copy of the file and a weak
        // reference to the bar.
        item.setAction ([safeThis = juce::WeakReference<BlobPresetBar> (this), f]
                        {
                            if (safeThis != nullptr)
                                safeThis->loadBlobFile (f);
                        });
        blobMenu.addItem (std::move (item));
    }

    blobMenu.addSectionHeader ("Packs");

    const auto packs = presetManagerOf (editor).allPacks;
    for (const auto& p : packs)
    {
        juce::PopupMenu::Item item (p->name);
        // Packs without a blob are still listed, but can't be chosen.
        item.setEnabled (findBlobConfigChild (*p).isValid());
        item.setTicked (sourceKind == pack && p->name == packName);
        // The name is captured rather than the pack, and choosePackBlob() looks it up again, so a
        // pack removed while the menu is open leads to no action.
        item.setAction ([safeThis = juce::WeakReference<BlobPresetBar> (this), name = p->name]
                        {
                            if (safeThis != nullptr)
                                safeThis->choosePackBlob (name);
                        });
        blobMenu.addItem (std::move (item));
    }
}

void BlobPresetBar::showBlobMenu()
{
    buildBlobMenu();
    blobMenu.showMenuAsync (juce::PopupMenu::Options()
                                .withTargetScreenArea (localAreaToGlobal (nameArea))
                                .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards));
}

void BlobPresetBar::choosePackBlob (const juce::String& name)
{
    for (const auto& p : presetManagerOf (editor).allPacks)
        if (p->name == name)
        {
            const auto blob = findBlobConfigChild (*p);
            // Checked again because the pack's contents may have changed since the menu item was
            // enabled.
            if (! blob.isValid())
                return;

            // The values are copied before the source changes, so a preview capture started by
            // setPackBlob() belongs to the new blob.
            copyPropertiesRecursive (blob, tree);
            setPackBlob (name);
            return;
        }
}

// Rebuilt at each opening because the label and state of the pack item depend on the pack loaded
// at that moment.
void BlobPresetBar::buildOptionsMenu()
{
    const auto current = presetManagerOf (editor).currentPack;
    const auto currentName = current != nullptr ? current->name : juce::String();
    optionsMenu.clear();

    // Actions receive the bar as an argument instead of capturing this, so the weak reference
    // check below covers each of them.
    const auto addItem = [this] (const juce::String& text, std::unique_ptr<juce::Drawable> icon, bool enabled,
                                 std::function<void (BlobPresetBar&)> action)
    {
        juce::PopupMenu::Item item (text);
        item.setEnabled (enabled);
        if (icon != nullptr)
            item.setImage (std::move (icon));
        item.setAction ([safeThis = juce::WeakReference<BlobPresetBar> (this), action]
                        {
                            if (safeThis != nullptr)
                                action (*safeThis);
                        });
        optionsMenu.addItem (std::move (item));
    };

    addItem ("Save", loadIcon (BinaryData::preset_bar_popup_menu_save_icon_svg, BinaryData::preset_bar_popup_menu_save_icon_svgSize),
             true,
             [] (BlobPresetBar& bar)
             {
                 // Save goes back to where the blob came from; a blob with no source has no target
                 // yet, so it takes the Save As route.
                 if (bar.sourceKind == pack)
                     bar.saveToPack (bar.packName);
                 else if (bar.sourceKind == file)
                     bar.saveToFile (bar.blobFile, bar.shownName);
                 else
                     bar.saveAs();
             });
    addItem ("Save As...", loadIcon (BinaryData::plus_circle_thin_svg, BinaryData::plus_circle_thin_svgSize), true,
             [] (BlobPresetBar& bar) { bar.saveAs(); });
    // The item saves to the pack named in its label, even if another pack is loaded while the menu
    // is open.
    addItem (current != nullptr ? "Save to " + currentName + " Pack" : juce::String ("Save to Loaded Pack"),
             loadIcon (BinaryData::preset_bar_popup_menu_download_icon_svg, BinaryData::preset_bar_popup_menu_download_icon_svgSize),
             current != nullptr, [currentName] (BlobPresetBar& bar) { bar.saveToPack (currentName); });
    optionsMenu.addSeparator();
    addItem ("Load from File...",
             loadIcon (BinaryData::preset_bar_popup_menu_pack_folder_icon_svg,
                       BinaryData::preset_bar_popup_menu_pack_folder_icon_svgSize),
             true, [] (BlobPresetBar& bar) { bar.chooseFileToLoad(); });
    addItem ("Reveal Blobs Folder", nullptr, true, [] (BlobPresetBar& bar) { bar.dialogs.reveal (getBlobsFolder()); });
}

void BlobPresetBar::showOptionsMenu()
{
    buildOptionsMenu();
    optionsMenu.showMenuAsync (juce::PopupMenu::Options()
                                   .withTargetComponent (&optionsButton)
                                   .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards));
}

void BlobPresetBar::chooseFileToLoad()
{
    dialogs.chooseFile ("Load Blob", getBlobsFolder(), false,
                        [safeThis = juce::WeakReference<BlobPresetBar> (this)] (const juce::File& result)
                        {
                            // Cancelling gives an empty file, and a name typed into the chooser
                            // may not exist; both are ignored.
                            if (safeThis != nullptr && result != juce::File() && result.existsAsFile())
                                safeThis->loadBlobFile (result);
                        });
}

void BlobPresetBar::saveAs()
{
    // A blob that already has a source gets a new name by default, such as "Wave Copy" for "Wave",
    // so accepting the suggestion doesn't target the original.
    const auto initial = (sourceKind == file || sourceKind == pack) ? shownName + " Copy" : shownName;

    dialogs.askName (
        "Save Blob As", "Name the blob. It is saved to your Blobs library.", initial,
        [safeThis = juce::WeakReference<BlobPresetBar> (this)] (int result, const juce::String& typed)
        {
            const auto text = typed.trim();
            // Cancel, a blank name and a bar that has since been deleted all end here without a
            // message.
            if (result != 1 || text.isEmpty() || safeThis == nullptr)
                return;

            // The typed name becomes one file name inside the library, never a path.
            const auto folder = getBlobsFolder();
            // Characters that are illegal in file names are removed, so "A/B" becomes AB.blob
            // while the title stays "A/B".
            const auto legal = juce::File::createLegalFileName (text);
            const auto target = folder.getChildFile (legal + "." + blobconfig::fileExtension);

            if (legal.isEmpty() || legal.containsOnly (".") || target.getParentDirectory() != folder)
            {
                safeThis->dialogs.showWarning ("Blob Not Saved",
                                               "\"" + text + "\" can't be used as a file name. Choose another name.");
                return;
            }

            if (target.existsAsFile())
            {
                // The question is answered later, so this path returns now and the callback does
                // the saving, with its own copies of the target and name.
                safeThis->dialogs.confirm ("Replace Blob?",
                                           "\"" + text + "\" already exists in your Blobs library. Replace it?", "Replace",
                                           [safeThis, target, text] (bool replace)
                                           {
                                               if (replace && safeThis != nullptr)
                                                   safeThis->saveToFile (target, text);
                                           });
                return;
            }

            safeThis->saveToFile (target, text);
        });
}

// Writes the tree to the target and makes that file the source. On failure the source stays as it
// was, so a later Save still goes to the earlier place.
void BlobPresetBar::saveToFile (const juce::File& target, const juce::String& name)
{
    // The title is set before writing so that the file contains the new name.
    if (tree.isValid())
        tree.setProperty (BlobIDs::title, name, nullptr);

    if (const auto saved = writeBlobFile (target, tree, openStream); ! saved)
    {
        dialogs.showSaveFailure (target, saved.problem);
        return;
    }

    // The source must change before the capture starts: capturePreview() remembers the current
    // generation, and writePreview() finds its target from the current source.
    becomeSource (file, name, target, {});
    capturePreview (0);
}

void BlobPresetBar::saveToPack (const juce::String& name)
{
    // Covers a pack that was removed after it became the source or after the menu was built.
    if (name.isEmpty() || ! packExists (name))
        return;

    if (! presetManagerOf (editor).saveBlobConfigToPack (name, tree))
    {
        dialogs.showWarning ("Blob Not Saved", "Couldn't write the blob into the pack " + name + ".");
        return;
    }

    // As with files, the origin changes after a successful write and before the capture, so that
    // the picture goes into this pack's folder.
    becomeSource (pack, name, {}, name);
    capturePreview (0);
}

void BlobPresetBar::setHover (bool shouldHover)
{
    if (hovered == shouldHover)
        return;
    hovered = shouldHover;
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void BlobPresetBar::mouseMove (const juce::MouseEvent& e)
{
    setHover (nameArea.contains (e.getPosition()) || previewArea.contains (e.getPosition()));
}

void BlobPresetBar::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void BlobPresetBar::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    if (nameArea.contains (e.getPosition()) || previewArea.contains (e.getPosition()))
        showBlobMenu();
}

// Works from left to right with r as the width still free. At 368 x 64 the preview takes 64, the
// name starts at x 80 after a gap of 16, and 12 is kept at the right. The options button lands at
// x 324, and the name gets 240, ending 4 pixels before the button.
void BlobPresetBar::resized()
{
    const int w = getWidth(), h = getHeight();
    backgroundPath.clear();
    backgroundPath.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 16.0f);

    const int s = std::min (w, h);
    previewArea = {0, 0, s, h};
    previewClip.clear();
    previewClip.addRoundedRectangle (0.0f, 0.0f, (float) s, (float) h, 16.0f);

    int r = w - s;
    const int g = std::min (r, 16);
    const int x = s + g;
    r -= g;
    r -= std::min (r, 12);
    const int b = std::min (r, 32);
    // The button keeps its 32 pixels when its slot b is narrower, centred on that slot.
    optionsButton.setBounds (x + r - b - (32 - b) / 2, (h - 32) / 2, 32, 32);
    r -= b;
    r -= std::min (r, 4);
    nameArea = {x, 0, r, h};
}

void BlobPresetBar::paint (juce::Graphics& g)
{
    g.setColour (hovered ? darkShade : shade);
    g.fillPath (backgroundPath);

    {
        // The saved state limits the rounded clip to this block; otherwise the name drawn below
        // would be clipped away.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (previewClip);
        g.setColour (juce::Colours::white);

        if (preview.isValid())
        {
            const auto area = previewArea.toFloat();
            const float pw = (float) preview.getWidth(), ph = (float) preview.getHeight();
            // The larger ratio fills the square and crops the excess. For a 128 x 64 picture in a
            // 64 x 64 area, k is max(0.5, 1) = 1 and ox is -32, so 32 pixels are cut from each
            // side.
            const float k = std::max (area.getWidth() / pw, area.getHeight() / ph);
            const float ox = area.getX() + (area.getWidth() - pw * k) / 2.0f;
            const float oy = area.getY() + (area.getHeight() - ph * k) / 2.0f;
            g.drawImageTransformed (preview, juce::AffineTransform::scale (k).translated (ox, oy));
        }
        else
        {
            g.setColour (darkShade);
            g.fillPath (previewClip);
        }
    }

    g.setColour (hovered ? ThemePalette::accent : ThemePalette::textSecondary);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText (shownName, nameArea, juce::Justification::centredLeft, true);
}
