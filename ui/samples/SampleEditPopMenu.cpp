/*
 * Fills a popup menu with three rows and carries out whichever one is clicked. update empties the
 * menu and builds the rows afresh, so it has to run before each showing for the first row to match
 * the reverse parameter. Each row's action captures this menu, which therefore has to outlive the
 * time it is on screen. The play direction goes out through the parameter, while the metadata
 * dialog is handed to the main window, which owns it.
 */
#include "SampleEditPopMenu.h"

#include "EditSampleDialog.h"
#include "engine/processor/FileManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

SampleEditPopMenu::SampleEditPopMenu (juce::String reverseParameterIDToUse, RumblixAudioProcessorEditor& ed)
    : reverseParameterID (std::move (reverseParameterIDToUse)), editor (ed)
{
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::accent);
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, ThemePalette::textSecondary);
    setLookAndFeel (&lookAndFeel);
}

SampleEditPopMenu::~SampleEditPopMenu()
{
    // The menu must let go of lookAndFeel here, because that member is destroyed before the
    // PopupMenu base that refers to it.
    setLookAndFeel (nullptr);
}

void SampleEditPopMenu::update()
{
    clear();
    addSectionHeader ("Edit:");

    auto* reverse = editor.getProcessor().getParamManager().getParameter (reverseParameterID);
    const bool reverseOn = reverse != nullptr && reverse->getValue() != 0.0f;

    SampleEditPopItem playDirection (reverseOn ? "Play Forward" : "Play Reverse");
    playDirection.itemID = -1;
    playDirection.reverseWasOn = reverseOn;
    // wasOn is fixed when the row is built, so the click does what its label says even if
    // automation has moved the parameter since.
    playDirection.action = [this, wasOn = playDirection.reverseWasOn] { setPlayDirection (wasOn); };
    addItem (playDirection);

    juce::PopupMenu::Item metadata ("Edit Sample Metadata");
    metadata.itemID = -1;
    metadata.action = [this] { openMetadataDialog(); };
    addItem (metadata);

    juce::PopupMenu::Item reveal ("Show in File Manager");
    reveal.itemID = -1;
    reveal.action = [this] { revealLoadedSample(); };
    addItem (reveal);
}

void SampleEditPopMenu::setPlayDirection (bool reverseWasOn)
{
    // A full gesture with host notification, so the engine, the preset state and the
    // host's automation all see the change.
    if (auto* reverse = editor.getProcessor().getParamManager().getParameter (reverseParameterID))
    {
        reverse->beginChangeGesture();
        reverse->setValueNotifyingHost (reverseWasOn ? 0.0f : 1.0f);
        reverse->endChangeGesture();
    }
}

void SampleEditPopMenu::openMetadataDialog()
{
    auto& mainWindow = editor.getMainWindow();
    // The old dialog is detached from the window while it still exists, and only then deleted.
    if (auto* old = mainWindow.editSampleDialog.get())
    {
        mainWindow.removeDialog (old);
        mainWindow.removeChildComponent (old);
        mainWindow.editSampleDialog.reset();
    }

    mainWindow.editSampleDialog = std::make_unique<EditSampleDialog> (editor);
    mainWindow.addChildComponent (*mainWindow.editSampleDialog);
    mainWindow.showDialog (mainWindow.editSampleDialog.get());
}

juce::File SampleEditPopMenu::getLoadedSampleFile() const
{
    auto& synth = editor.getProcessor().getSynthManager();
    const auto& voices = synth.getVoices();
    auto* sampler = voices.empty() ? nullptr : voices.front()->sampler;
    if (sampler == nullptr)
        return {};

    orv::SampleDescriptor descriptor;
    {
        // A preset load may replace the sample from a worker thread.
        const juce::ScopedLock sl (sampler->getSampleLock());
        descriptor = sampler->getSampleRecord().descriptor;
    }

    // The folder and local_path are joined with no separator added, so local_path has to begin
    // with one: "/S" and "/kick.wav" give "/S/kick.wav".
    const auto path = descriptor.original_path.isNotEmpty()
                          ? descriptor.original_path
                          : (descriptor.local_path.isNotEmpty()
                                 ? FileManager::getInstance()->samplesFolder.getFullPathName() + descriptor.local_path
                                 : juce::String());

    // juce::File expects an absolute path, so a relative one is turned away before the File is
    // made.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    const juce::File file (path);
    return file.existsAsFile() ? file : juce::File();
}

void SampleEditPopMenu::revealLoadedSample()
{
    const auto file = getLoadedSampleFile();
    if (file != juce::File() && revealFile)
        revealFile (file);
}
