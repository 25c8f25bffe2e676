#pragma once

#include "ui/foundation/AnimatedValue.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/MacroDropTargetPainter.h"
#include "ui/main/PanelManager.h"

#include "library/PackImporter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AboutPanel;
class EditSampleDialog;
class HelpComponent;
class MacroEditDialog;
class MacroPanel;
class PackImportDialog;
class PresetBrowserDialog;
class RumblixAudioProcessorEditor;
class SaveAsDialog;
class SettingsPanel;
class SideNavBar;
class SynthPanel;
class TopBar;
class TopBarMacroPage;
class UniqueTempFolder;

/** The editor's root component: a fixed 1176 x 808 pixel window that the editor scales
    with its zoom. It owns the four pages, the side bar, the two top bars, every dialog,
    the help strip, the dim layer behind the macro edit dialog, a tooltip window and the
    overlay for macro drop marks; it lays them out, keeps the overlay on top, switches
    pages (with the 0.6 s top-bar slide to and from the macro page), opens and closes
    dialogs on the action strings it is sent, and imports pack files dropped on it.

    Children are built by allocateAndInitChildComponents, after the editor has stored
    the window (and attached the OpenGL context to it). Message thread only.
*/
class MainWindow : public juce::Component,
                   public PanelManager,
                   public juce::ActionListener,
                   public guihelpers::AnimationTimer,
                   public juce::DragAndDropContainer,
                   public juce::FileDragAndDropTarget
{
public:
    static constexpr int width = 1176;
    static constexpr int height = 808;
    /** Duration of the top-bar slide in seconds. */
    static constexpr float slideSeconds = 0.6f;
    /** Prefix of the folder a batch unpacks its zip archives into (below "Temp"). */
    static constexpr const char* zipImportPrefix = "Rumblix-ZipImport";

    /** Dims the window behind the macro edit dialog. */
    class DialogBackground : public juce::Component
    {
    public:
        DialogBackground() = default;
        void paint (juce::Graphics& g) override;
    };

    explicit MainWindow (RumblixAudioProcessorEditor& editor);
    ~MainWindow() override;

    /** Builds, adds and wires every child. */
    void allocateAndInitChildComponents();

    /** Shows a control's help text in the help strip. */
    void showHelpTip (juce::StringRef text);

    RumblixAudioProcessorEditor& getEditor() noexcept { return editor; }
    HelpComponent* getHelpComponent() noexcept { return helpComponent.get(); }
    SaveAsDialog* getSaveAsDialog() noexcept { return saveAsDialog.get(); }
    MacroDropTargetPainter& getDropTargetPainter() noexcept { return dropTargetPainter; }

    /** Takes the pack import dialog off the dialog stack (its close button). */
    void closePackImportDialog();

    /** Imports the pack files one after another while the pack import dialog lists
        them; refused while a batch runs. */
    void importPackFiles (const juce::Array<juce::File>& files);
    bool isImportBatchRunning() const noexcept { return batchRunning; }
    /** The folder the running batch unpacks zip archives into; empty when none. */
    juce::File getZipImportFolder() const;

    // juce::Component
    void mouseDown (const juce::MouseEvent& event) override;
    void childrenChanged() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void animationUpdate (double elapsedSeconds) override;
    void actionListenerCallback (const juce::String& message) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void showComponent (juce::Component* component) override;
    void hideComponent (juce::Component* component) override;
    juce::Component* getComponentForPanel (guidefs::PanelID panel) override;

    const AnimatedValue& getSlide() const noexcept { return slide; }
    juce::Rectangle<int> getResizerArea() const noexcept { return resizerArea; }
    juce::Rectangle<int> getMacroEditShownBounds() const noexcept { return macroEditShownBounds; }
    juce::Rectangle<int> getMacroEditHiddenBounds() const noexcept { return macroEditHiddenBounds; }

    // The children, owned here; null until allocateAndInitChildComponents. The sample
    // GUI replaces editSampleDialog (taking the old one off the stack first).
    std::unique_ptr<MacroPanel> macroPanel;
    std::unique_ptr<PackImportDialog> packImportDialog;
    std::unique_ptr<TopBar> topBar;
    std::unique_ptr<TopBarMacroPage> topBarMacroPage;
    std::unique_ptr<SideNavBar> sideNavBar;
    std::unique_ptr<SynthPanel> synthPanel;
    std::unique_ptr<SettingsPanel> settingsPanel;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<SaveAsDialog> saveAsDialog;
    std::unique_ptr<PresetBrowserDialog> presetBrowser;
    std::unique_ptr<MacroEditDialog> macroEditDialog;
    std::unique_ptr<EditSampleDialog> editSampleDialog;
    std::unique_ptr<HelpComponent> helpComponent;
    std::unique_ptr<DialogBackground> dialogBackground;

private:
    void onPageChanged (guidefs::PanelID newPanel, guidefs::PanelID previous);
    void startSlide (float from, bool forward);
    void importNextPack();
    void importPackAt (int batch, int index);
    void packImportEnded (int batch, int index, PackImporter::Outcome outcome, const juce::String& packName);
    void finishBatch();
    /** Lets go of the folder the dropped zip archives were unpacked into. */
    void releaseZipFolder();
    /** Imports nothing of a drop (its pack and zip files) whose packs unpack to more
        than cap in all: one line naming it and one alert. */
    void refuseDrop (const juce::Array<juce::File>& dropped, juce::int64 cap);
    /** Unpacks one zip archive into its own folder of the batch's zip folder and
        appends the packs found in it. */
    void collectPacksFromArchive (const juce::File& archive, juce::Array<juce::File>& packs);

    MacroDropTargetPainter dropTargetPainter;
    bool browserOpenedByDrag = false;
    juce::Array<juce::File> packFilesToImport;
    int nextPackIndex = 0;
    int batchId = 0;
    bool batchRunning = false;
    std::unique_ptr<UniqueTempFolder> zipFolder;
    int archivesUnpacked = 0;
    RumblixAudioProcessorEditor& editor;

    juce::Rectangle<int> resizerArea;
    juce::Rectangle<int> macroEditShownBounds, macroEditHiddenBounds;
    juce::Rectangle<int> topBarShownBounds, topBarHiddenBounds;
    juce::Rectangle<int> macroTopShownBounds, macroTopHiddenBounds;
    AnimatedValue slide;
    juce::TooltipWindow tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
