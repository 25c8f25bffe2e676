/*
 * Shows one of three full-size panels for the current sample: the editor, the missing-sample panel
 * or the load panel. Manager messages lead to updateSampleView, which reads the state again,
 * stores it in sampleLoaded and sampleMissing and switches the panels; painting and file drops
 * then go by those two flags. The title row is shared: while a start, end or loop value is dragged
 * its label replaces the title, until a timer brings the title back. A note beside the title names
 * dropped files that were refused, and its text decides whether it returns with the title.
 */
#include "SampleTab.h"

#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sampler.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LabelParameterAttachment.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/samples/LoadSampleDialog.h"
#include "ui/samples/MissingSampleDialog.h"
#include "ui/samples/SampleEditor.h"

#include <cmath>

namespace
{
// Read by the same index as valueLabels, so the two must keep the same length and order.
const char* const valueParameterIds[] = { "synth0-voice0-Sampler1-start", "synth0-voice0-Sampler1-end",
                                          "synth0-voice0-Sampler1-loop_start", "synth0-voice0-Sampler1-loop_end" };

void styleLabel (juce::Label& label)
{
    label.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    label.setJustificationType (juce::Justification::left);
    label.setColour (juce::Label::textColourId, ThemePalette::samplerChannel);
    label.setBorderSize ({ 0, 0, 0, 0 });
}

/** An existing folder with at least one file directly inside (any name). */
bool isFolderWithFiles (const juce::File& file)
{
    return file.isDirectory() && file.getNumberOfChildFiles (juce::File::findFiles, "*") > 0;
}

// juce::File expects absolute paths, so a relative one gives an empty File. Its file name is empty
// too, and the notes then fall back on the path as it was dropped.
juce::File fileOfPath (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void setDragCursor (juce::MouseCursor::StandardCursorType type)
{
    juce::Desktop::getInstance().getMainMouseSource().showMouseCursor (type);
}

/** Message 9 has no name of its own in the table; the sample views follow it too. */
constexpr int sampleViewMessage9 = 9;

/** Pixels between the title's text and the refused-files note. */
constexpr int refusedNoteGap = 12;
} // namespace

SampleTab::SampleTab (RumblixAudioProcessorEditor& owner) : editor (&owner)
{
    styleLabel (titleLabel);
    titleLabel.setText ("Sound", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    auto& params = owner.getProcessor().getParamManager();
    for (size_t i = 0; i < valueLabels.size(); ++i)
    {
        auto& entry = valueLabels[i];
        styleLabel (entry.label);
        // A parameter missing from the map leaves its label unbound.
        if (auto* parameter = params.getParameter (valueParameterIds[i]))
        {
            entry.attachment = std::make_unique<orv::LabelParameterAttachment> (*parameter, entry.label, false, nullptr);
            // The index is captured by value because the loop variable is gone when the callback
            // runs. The callback fires for any change of the parameter; showValueLabel sorts out
            // which ones count.
            entry.attachment->onParameterUpdate = [this, index = (int) i] { showValueLabel (index); };
        }
        addChildComponent (entry.label);
    }

    sampleEditor = std::make_unique<SampleEditor> (owner);
    addAndMakeVisible (*sampleEditor);
    missingDialog = std::make_unique<MissingSampleDialog> (owner);
    addAndMakeVisible (*missingDialog);
    loadDialog = std::make_unique<LoadSampleDialog> (owner);
    addAndMakeVisible (*loadDialog);

    refusedNote.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f));
    refusedNote.setColour (juce::Label::textColourId, ThemePalette::alertRed);
    refusedNote.setJustificationType (juce::Justification::centredLeft);
    refusedNote.setInterceptsMouseClicks (false, false);
    // Added after the panels, which fill the whole tab, so that it lies above them.
    addChildComponent (refusedNote);

    auto& processor = owner.getProcessor();
    // The panels must exist before this, since a message leads straight to code that uses them.
    // The first updateSampleView comes after registering, so a change in between is not missed.
    processor.getSynthManager().addListener (this, false);
    processor.getPresetManager().addListener (this, false);
    processor.getSampleManager().addListener (this, false);
    updateSampleView();
}

SampleTab::~SampleTab()
{
    auto& processor = editor->getProcessor();
    // Unregistering comes first, so that no manager calls into a tab being torn down.
    processor.getSynthManager().removeListener (this);
    processor.getPresetManager().removeListener (this);
    processor.getSampleManager().removeListener (this);
    stopTimer();
}

void SampleTab::handleMessage (const orv::Message& message)
{
    switch (message.id)
    {
        case MessageId::sampleChanged:
        case MessageId::presetApplied:
        case MessageId::sampleCleared:
        case sampleViewMessage9:
        case MessageId::sampleListLoaded:
        case MessageId::sampleMissing:
            break;
        default:
            return;
    }

    // The refused-files note is about the drop that loaded the sound: another sample or
    // preset replaces that sound.
    const bool soundReplaced = message.id == MessageId::sampleChanged || message.id == MessageId::presetApplied;

    // Direct delivery runs on the sender's thread, which may be a manager's pool:
    // components change on the message thread only.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (soundReplaced)
            clearRefusedNote();
        updateSampleView();
        return;
    }

    // The tab may be deleted before the posted call runs, so the call checks the SafePointer
    // first. The message itself is not captured, only the one flag needed from it.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SampleTab> (this), soundReplaced]
                                     {
                                         if (safe == nullptr)
                                             return;
                                         if (soundReplaced)
                                             safe->clearRefusedNote();
                                         safe->updateSampleView();
                                     });
}

void SampleTab::clearRefusedNote()
{
    refusedNote.setVisible (false);
    refusedNote.setText ({}, juce::dontSendNotification);
}

// Exactly one panel ends up visible. Missing wins over loaded: with both flags set the
// missing-sample panel shows, with neither the load panel. Call on the message thread only, as it
// changes components.
void SampleTab::updateSampleView()
{
    auto& processor = editor->getProcessor();
    auto* sampler = processor.getSynthManager().sampler;
    sampleLoaded = sampler != nullptr && sampler->hasSampleLoaded();
    auto& samples = processor.getSampleManager();
    sampleMissing = samples.sampleNotFound.load();

    if (sampleMissing)
    {
        // A uuid no longer in the list, or none (a load of a uuid without a row), gives
        // the default record: the panel then acts on no row and no file.
        orv::SampleDescriptor missing;
        if (const auto uuid = samples.missingSampleUuid; uuid.isNotEmpty())
        {
            // The entry is copied under the lock, so the panel does not depend on the list
            // afterwards. The lock ends with this block, before getNameInPreset takes the synth's
            // state lock; the two are not held together here.
            const juce::ScopedLock lock (samples.listLock);
            for (const auto& entry : samples.sampleList)
                if (entry.uuid == uuid)
                {
                    missing = entry;
                    break;
                }
        }
        missingDialog->setMissingSample (missing, getNameInPreset());
    }

    const bool showEditor = sampleLoaded && ! sampleMissing;
    sampleEditor->setVisible (showEditor);
    missingDialog->setVisible (sampleMissing);
    loadDialog->setVisible (! showEditor && ! sampleMissing);
    // The background's shape depends on the two flags as well.
    repaint();
}

// One usable path is enough to accept the whole drag; unsuitable files among the rest are dealt
// with on the drop. Extensions are compared in lower case, so "Kick.WAV" counts.
bool SampleTab::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        const auto file = fileOfPath (path);
        const auto extension = file.getFileExtension().toLowerCase();
        if (extension == ".wav" || extension == ".aiff" || extension == ".aif" || isFolderWithFiles (file))
            return true;
    }
    return false;
}

void SampleTab::fileDragEnter (const juce::StringArray&, int, int)
{
    setDragCursor (juce::MouseCursor::CopyingCursor);
}

void SampleTab::fileDragMove (const juce::StringArray&, int, int)
{
    setDragCursor (juce::MouseCursor::CopyingCursor);
}

void SampleTab::fileDragExit (const juce::StringArray&)
{
    setDragCursor (juce::MouseCursor::NormalCursor);
}

// A single folder with files is imported whole, even while a sample is missing. Other drops are
// imported as files, unless a sample is missing: then only the first path is used, to relink that
// sample or to be refused.
void SampleTab::filesDropped (const juce::StringArray& files, int, int)
{
    auto& samples = editor->getProcessor().getSampleManager();
    clearRefusedNote();

    if (files.size() == 1 && isFolderWithFiles (fileOfPath (files[0])))
    {
        samples.importDirOfSamples (fileOfPath (files[0]));
        return;
    }

    if (files.isEmpty())
        return;

    if (! sampleMissing)
    {
        // One result per dropped path that is not a folder, in order; null: refused.
        const auto imported = samples.importSampleFile (files);
        juce::StringArray refused;
        int next = 0;
        for (const auto& path : files)
        {
            const auto file = fileOfPath (path);
            // Folders have no entry in the results, so next advances only for the other paths.
            // Dropping a.wav, a folder and b.txt with the results { sample, null } matches the
            // null to b.txt, and the note reads "Not imported: b.txt". Paths beyond the end of the
            // results are passed over.
            if (file.isDirectory() || next >= imported.size())
                continue;
            auto* sample = imported[next++];
            if (sample == nullptr)
                refused.add (file.getFileName().isNotEmpty() ? file.getFileName() : path);
            else if (sample != samples.currentSample.get())
                delete sample; // the manager keeps only the one it made current
        }
        if (! refused.isEmpty())
        {
            // Written after the import, because a sampleChanged message handled during it would
            // clear the note again.
            refusedNote.setText ("Not imported: " + refused.joinIntoString (", "), juce::dontSendNotification);
            refusedNote.setVisible (true);
            refusedNote.toFront (false);
        }
    }
    else if (missingDialog->isInLibrary())
        missingDialog->relinkSample (fileOfPath (files[0]));
    else
        refuseRelink (files[0]);
}

void SampleTab::refuseRelink (const juce::String& path)
{
    // The panel says why: the preset's sample has no row a file could be given to.
    const auto name = missingDialog->getMissingFileName();
    // The report carries the full path, the note on screen just the file name.
    GuardedXmlReader::report ("did not relink " + path,
                              (name.isNotEmpty() ? "the preset's sample " + name : juce::String ("the preset's sample"))
                                  + " is not in this library");
    const auto file = fileOfPath (path);
    refusedNote.setText ("Not relinked: " + (file.getFileName().isNotEmpty() ? file.getFileName() : path),
                         juce::dontSendNotification);
    refusedNote.setVisible (true);
    refusedNote.toFront (false);
}

// The sample name stored in the synth state, read under its lock. A state without a "Sample" child
// or without the name gives an empty string, which callers must expect.
juce::String SampleTab::getNameInPreset() const
{
    auto& synth = editor->getProcessor().getSynthManager();
    const juce::ScopedLock lock (synth.stateLock);
    return synth.state.getChildWithName ("Sample")["name"].toString();
}

void SampleTab::showValueLabel (int index)
{
    // Parameters also change through the host or a preset. Only a change made while a mouse button
    // is held on this tab or a child of it (the true) swaps the title for the value.
    if (! juce::isPositiveAndBelow (index, (int) valueLabels.size()) || ! isMouseButtonDown (true))
        return;

    titleLabel.setVisible (false);
    // The value is wider than the title: the note steps aside until the title is back.
    refusedNote.setVisible (false);
    for (size_t i = 0; i < valueLabels.size(); ++i)
        valueLabels[i].label.setVisible ((int) i == index);
    // Each further change restarts the timer, so the value stays until valueLabelMs after the last
    // one.
    startTimer (valueLabelMs);
}

void SampleTab::timerCallback()
{
    titleLabel.setVisible (true);
    // clearRefusedNote empties the text, so a note cleared while a value was showing stays hidden
    // here.
    refusedNote.setVisible (refusedNote.getText().isNotEmpty());
    for (auto& entry : valueLabels)
        entry.label.setVisible (false);
    stopTimer();
}

void SampleTab::paint (juce::Graphics& g)
{
    g.setColour (ThemePalette::panelBackground);
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (sampleLoaded && ! sampleMissing)
    {
        juce::Path band;
        // Behind the editor only the top 216 px are filled, with just the upper corners rounded; a
        // 300 px high tab leaves the lower 84 px unpainted here. The other two panels get the full
        // rounded background.
        band.addRoundedRectangle (0.0f, 0.0f, w, juce::jmin (h, 216.0f), 8.0f, 8.0f, true, true, false, false);
        g.fillPath (band);
    }
    else
    {
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    }
}

void SampleTab::resized()
{
    titleLabel.setBounds (labelArea);
    for (auto& entry : valueLabels)
        entry.label.setBounds (labelArea);
    const auto all = getLocalBounds();
    sampleEditor->setBounds (all);
    missingDialog->setBounds (all);
    loadDialog->setBounds (all);
    // In the title row, after the title's text and inside the title's area: the Sound
    // card's tab bar takes the rest of the row.
    const auto titleWidth = (int) std::ceil (titleLabel.getFont().getStringWidthFloat (titleLabel.getText()));
    // With a 200 px wide area and a 48 px title the note starts 60 px in and is 140 px wide. The
    // limit keeps its start inside the area when the title needs all of it, leaving a width of
    // zero.
    refusedNote.setBounds (labelArea.withTrimmedLeft (juce::jmin (labelArea.getWidth(), titleWidth + refusedNoteGap)));
}
