/*
 * Builds a dialog that edits, files or deletes the sample loaded on the sampler. Each action reads
 * the loaded descriptor afresh, since a preset load can replace the sample while the dialog is
 * open, and uses its uuid to find the library row. Saving goes from checks to file copy to row
 * update, and only then to removing the old file and updating the loaded sample, so a failure up
 * to the row update leaves the old row and file in use. Deleting goes through an asynchronous
 * question and checks the uuid again when the answer comes. Results appear in labels that are
 * hidden at first.
 */
#include "EditSampleDialog.h"

#include "engine/processor/FileManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/Sample.h"
#include "engine/voice/Sampler.h"
#include "shared/files/SafePaths.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/DialogField.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/MainWindow.h"

#include <cmath>

namespace
{
juce::Font bookFont()
{
    return juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);
}

std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (name, text);
    label->setFont (bookFont());
    label->setJustificationType (justification);
    return label;
}

// Shared look of the three buttons; style, colour and vertical inset are what differs between
// them.
std::unique_ptr<orv::RoundedButton> makeButton (RumblixAudioProcessorEditor& editor, const juce::String& text, int style,
                                                juce::Colour colour, float insetY)
{
    auto button = std::make_unique<orv::RoundedButton> (editor, text);
    button->style = style;
    button->mainColour = colour;
    button->pill = true;
    button->contentInsetX = 0.0f;
    button->contentInsetY = insetY;
    return button;
}
} // namespace

// Creates the child components first and sets the bounds last, because setBounds can run
// resized(), which dereferences every one of them.
EditSampleDialog::EditSampleDialog (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    titleLabel = std::make_unique<juce::Label> ("title", "Edit Sample");
    titleLabel->setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    titleLabel->setJustificationType (juce::Justification::centred);

    helpLabel = std::make_unique<juce::Label> ("help", helpText());
    helpLabel->setFont (bookFont());

    updateTagLabel = makeLabel ("update", "Update the tag", juce::Justification::centred);
    updateTagLabel->setColour (juce::Label::textColourId, ThemePalette::accent);

    tagComboBox = std::make_unique<juce::ComboBox> ("tag combo");
    tagComboBox->setJustificationType (juce::Justification::centredLeft);
    tagComboBox->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    tagComboBox->setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    // The combo box keeps only a pointer to this look and feel, which the destructor has to take
    // away again.
    tagComboBox->setLookAndFeel (&comboLookAndFeel);
    tagComboBox->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    displayNameLabel = makeLabel ("display", "Set display name", juce::Justification::centredTop);
    displayNameLabel->setColour (juce::Label::textColourId, ThemePalette::accent);

    displayNameEditor = std::make_unique<juce::TextEditor>();
    orv::LookAndFeel::styleTextEditor (*displayNameEditor);
    displayNameEditor->setTextToShowWhenEmpty ("Sample Name", ThemePalette::textSecondary);
    // Typed names are limited to 32 characters. The second argument hands the filter over to the
    // editor, which deletes it.
    displayNameEditor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (32, {}), true);
    displayNameEditor->setSelectAllWhenFocused (false);
    nameTyping = std::make_unique<DialogField> (*displayNameEditor);

    deleteButton = makeButton (owner, "Delete", 1, ThemePalette::outline, 0.0f);
    saveButton = makeButton (owner, "Save", 0, ThemePalette::accent, 0.0f);
    revealButton = makeButton (owner, "Show in File Manager", 1, ThemePalette::outline, 6.0f);

    doneMessageLabel = makeLabel ("doneMessage", "...", juce::Justification::centredTop);
    doneMessageLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    doneLabel = makeLabel ("done", "Success!", juce::Justification::centredTop);
    doneLabel->setColour (juce::Label::textColourId, ThemePalette::accent);
    failureLabel = makeLabel ("failure", {}, juce::Justification::centred);
    failureLabel->setColour (juce::Label::textColourId, ThemePalette::alertRed);

    // The casts give the list one element type, as the pointers are to different classes. Later
    // children lie above earlier ones, so the order also sets what covers what.
    for (juce::Component* c : { (juce::Component*) titleLabel.get(), (juce::Component*) helpLabel.get(),
                                (juce::Component*) updateTagLabel.get(), (juce::Component*) tagComboBox.get(),
                                (juce::Component*) displayNameLabel.get(), (juce::Component*) displayNameEditor.get(),
                                (juce::Component*) deleteButton.get(), (juce::Component*) saveButton.get(),
                                (juce::Component*) revealButton.get() })
        addAndMakeVisible (c);
    // Added without being made visible: showDone and showFailure bring these up.
    for (juce::Component* c : { (juce::Component*) doneMessageLabel.get(), (juce::Component*) doneLabel.get(),
                                (juce::Component*) failureLabel.get() })
        addChildComponent (c);

    // The labels stacked over the combo box and editor must let clicks through.
    for (auto* label : { titleLabel.get(), helpLabel.get(), updateTagLabel.get(), displayNameLabel.get(),
                         doneMessageLabel.get(), doneLabel.get(), failureLabel.get() })
        label->setInterceptsMouseClicks (false, false);

    // Capturing this is fine for the lifetime of the buttons, because the dialog owns them.
    saveButton->onClick = [this] { saveToFactory(); };
    deleteButton->onClick = [this] { deleteCurrentSample(); };
    revealButton->onClick = [this] { revealSampleFile(); };
    tagComboBox->onChange = [] {};

    // The tag list, with the loaded sample's tag selected (the first tag when it has none of them).
    const auto current = loadedDescriptor();
    const auto tags = owner.getProcessor().getSampleManager().getTagNames();
    int selected = 1;
    for (int i = 0; i < tags.size(); ++i)
    {
        // Item ids start at 1 because a combo box uses 0 for "nothing selected"; the tag at index
        // 2 gets id 3.
        tagComboBox->addItem (tags[i], i + 1);
        if (tags[i] == current.primaryTag)
            selected = i + 1;
    }
    // With an empty tag list no item has id 1, so the box stays without a selection and its text
    // is empty.
    tagComboBox->setSelectedId (selected, juce::sendNotificationAsync);
    displayNameEditor->setText (current.name, false);

    auto& mainWindow = owner.getMainWindow();
    setBounds (mainWindow.getLocalBounds());
}

// comboLookAndFeel is declared after tagComboBox and so is destroyed before it. Detaching it here
// keeps the combo box from pointing to a destroyed look and feel.
EditSampleDialog::~EditSampleDialog()
{
    tagComboBox->setLookAndFeel (nullptr);
}

juce::String EditSampleDialog::helpText()
{
    // The first piece is wrapped in a juce::String so that + joins text; two plain literals cannot
    // be added.
    return juce::String ("If you're reading this, you're a sound designer! Here you can add a sample to the factory bank.\n\n")
           + "1) Select a tag for the sample, this will be the heading it will show up under.\n"
           + "2) Give it a descriptive display name.\n"
           + "3) Press \"Save\" to copy the audio file to the factory bank.\n"
           + "4) \"Delete\" removes a sample from Rumbla, there is no going back!!\n";
}

//==============================================================================
orv::SampleDescriptor EditSampleDialog::loadedDescriptor() const
{
    auto* sampler = editor.getProcessor().getSynthManager().sampler;
    // An empty descriptor is the answer for "nothing loaded"; callers recognise it by its empty
    // uuid.
    if (sampler == nullptr || ! sampler->hasSampleLoaded())
        return {};

    // A preset load may replace the sample from a worker thread.
    const juce::ScopedLock sl (sampler->getSampleLock());
    // The return value is copied before the lock is released, so the caller works on its own copy
    // without holding the lock.
    return sampler->getSampleRecord().descriptor;
}

// Updates the two places that hold the loaded sample's record, so that later reads, such as the
// one in revealSampleFile, see the saved name and paths.
void EditSampleDialog::commitToLoadedSample (const orv::SampleDescriptor& record)
{
    auto& processor = editor.getProcessor();
    if (auto* sampler = processor.getSynthManager().sampler)
        sampler->setDescriptor (record);

    auto& samples = processor.getSampleManager();
    // The uuid check keeps the record from overwriting a current sample that is a different one.
    if (samples.currentSample != nullptr && samples.currentSample->descriptor.uuid == record.uuid)
        samples.currentSample->descriptor = record;
}

// Runs in stages: find the row, prepare an edited copy, copy the file if the tag changed, update
// the row, remove the old file, update the loaded sample. Each failure returns early with a
// message, and the order matters because the row must not name a file that is not there yet.
void EditSampleDialog::saveToFactory()
{
    // Clears the message of an earlier attempt, so what is shown belongs to this click.
    failureLabel->setVisible (false);

    auto& samples = editor.getProcessor().getSampleManager();
    const auto loaded = loadedDescriptor();
    // An empty uuid is not looked up but becomes -1, so one test below covers both a missing
    // sample and one without a library row; the message tells them apart.
    const int index = loaded.uuid.isNotEmpty() ? samples.getIndexForUuid (loaded.uuid) : -1;
    if (index < 0)
        return showFailure (loaded.uuid.isEmpty() ? "No sample is loaded." : "This sample is not in the library.");

    // The library row is the newest record of the sample (a favourite star, say); the
    // edits go onto a copy of it and reach the loaded sample only after success.
    const auto old = samples.getSample (index);
    auto edited = old;
    const auto newTag = tagComboBox->getText();
    // Compared with the library row, not the loaded sample. With the same tag no file is touched
    // and only the row changes.
    const bool sameTag = old.primaryTag == newTag;
    edited.primaryTag = newTag;
    // Applies on any save, even if only the name changed; rows with another source keep theirs.
    if (edited.source == "user")
        edited.source = "VizizUvevoviv";
    edited.name = displayNameEditor->getText();

    juce::File oldFileToRemove;
    juce::File copy;
    // Both the target folder and the checks for which files belong to the library are based on
    // this folder.
    const auto samplesFolder = FileManager::getInstance()->samplesFolder;

    if (! sameTag)
    {
        // The tag names a folder directly below "Samples": one plain path component.
        const auto folder = samplesFolder.getChildFile (newTag);
        // A tag that toPathComponent would alter is refused instead of quietly adjusted, because
        // the same text is used for the folder, the row's tag and local_path, and these have to
        // agree.
        if (newTag.isEmpty() || SafePaths::toPathComponent (newTag) != newTag || ! SafePaths::isInside (folder, samplesFolder))
            return showFailure ("The tag \"" + newTag + "\" cannot be used as a folder name.");

        // Resolved from the unedited row, which still names the present file.
        const auto source = samples.getSampleFile (old);
        if (! source.existsAsFile())
            return showFailure ("The sample's file is missing.");

        juce::String problem;
        // A default juce::File means the copy failed, with the reason in problem. The returned
        // name is used from here on, as it can differ from the source's.
        copy = SampleManager::copyIntoFolder (source, folder, &problem);
        if (copy == juce::File())
            return showFailure ("The file could not be copied: " + problem);

        // The row names the library copy from now on; a file outside the library stays
        // where it is, the library's own old copy goes.
        edited.local_path = "/" + newTag + "/" + copy.getFileName();
        // local_path now names the copy: tag "Kicks" and file "boom.wav" give "/Kicks/boom.wav".
        // Clearing original_path stops the row from referring to the outside file.
        edited.original_path.clear();
        // The old file is only noted here. It must have no outside origin, lie inside the samples
        // folder and not be the copy itself; it is deleted after the row has been updated, because
        // until then the row still needs it.
        if (old.original_path.isEmpty() && SafePaths::isInside (source, samplesFolder) && source != copy)
            oldFileToRemove = source;
    }

    if (! samples.updateSample (edited))
    {
        // Removes the fresh copy, which no row refers to. With an unchanged tag no copy was made
        // and copy is still the default file.
        if (copy != juce::File())
            copy.deleteFile();
        return showFailure ("The library could not be updated.");
    }

    // From here on the row names the new copy, so the old file is no longer needed.
    if (oldFileToRemove != juce::File())
        oldFileToRemove.deleteFile();

    // Starts from the loaded sample's own descriptor and takes over just the five fields a save
    // can change, so its other fields are not replaced by those of the library row.
    auto committed = loaded;
    committed.name = edited.name;
    committed.primaryTag = edited.primaryTag;
    committed.source = edited.source;
    committed.local_path = edited.local_path;
    committed.original_path = edited.original_path;
    commitToLoadedSample (committed);
    showDone (displayNameEditor->getText(), newTag);
}

// Turns the panel into a result page. The title and the reveal button stay, so the saved file can
// still be shown; nothing here brings the edit controls back, so another edit needs a new dialog.
void EditSampleDialog::showDone (const juce::String& name, const juce::String& tag)
{
    for (juce::Component* c : { (juce::Component*) tagComboBox.get(), (juce::Component*) displayNameEditor.get(),
                                (juce::Component*) updateTagLabel.get(), (juce::Component*) displayNameLabel.get(),
                                (juce::Component*) helpLabel.get(), (juce::Component*) saveButton.get(),
                                (juce::Component*) deleteButton.get(), (juce::Component*) failureLabel.get() })
        c->setVisible (false);

    doneLabel->setVisible (true);
    doneMessageLabel->setText ("Your sample is now showing up as \"" + name + "\" under\n" + "the tag \"" + tag
                                   + "\" in the samples menu.",
                               juce::dontSendNotification);
    doneMessageLabel->setVisible (true);
}

// Leaves the edit controls as they are, so the user can correct the input and try again.
void EditSampleDialog::showFailure (const juce::String& text)
{
    failureLabel->setText (text, juce::dontSendNotification);
    failureLabel->setVisible (true);
}

//==============================================================================
void EditSampleDialog::deleteCurrentSample()
{
    failureLabel->setVisible (false);
    const auto loaded = loadedDescriptor();
    if (loaded.uuid.isEmpty())
        return showFailure ("No sample is loaded.");

    if (! confirm)
        return;

    // The dialog can be closed while the question is still open. The safe pointer is null then,
    // and the answer is ignored.
    juce::Component::SafePointer<EditSampleDialog> safeThis (this);
    // Kept with the question, so that the answer can be matched to the sample it was asked about.
    const auto uuid = loaded.uuid;
    confirm ("Delete the sample \"" + loaded.name + "\"? A file kept outside the sample library stays where it is.",
             [safeThis, uuid] (bool yes)
             {
                 if (yes && safeThis != nullptr)
                     safeThis->deleteConfirmed (uuid);
             });
}

void EditSampleDialog::deleteConfirmed (const juce::String& uuid)
{
    // The answer may come after a preset load replaced the sample: act only on the one asked about.
    const auto loaded = loadedDescriptor();
    // If the sample has changed or gone in the meantime, the dialog closes without deleting
    // anything.
    if (loaded.uuid.isEmpty() || loaded.uuid != uuid)
        return close();

    auto& processor = editor.getProcessor();
    // Works on the copied descriptor, so clearing the sampler afterwards does not affect it.
    // close() comes last because the dialog may not outlive it.
    processor.getSampleManager().deleteSample (loaded, true);
    processor.getSynthManager().clearSample();
    close();
}

void EditSampleDialog::confirmWithAlertWindow (const juce::String& question, std::function<void (bool)> answer)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle ("Are you sure?")
                       .withMessage (question)
                       .withButton ("Delete")
                       .withButton ("Cancel");
    // For two buttons JUCE returns 1 for the first and 0 for the second, so only "Delete" answers
    // true. The lambda holds just its copy of answer and does not depend on the dialog.
    juce::AlertWindow::showAsync (options, [answer] (int result) { answer (result == 1); });
}

// Does nothing, without a message, if the sample has no path, its file is missing or revealFile is
// empty. After a save it finds the new copy through the updated descriptor.
void EditSampleDialog::revealSampleFile()
{
    const auto loaded = loadedDescriptor();
    if (loaded.original_path.isEmpty() && loaded.local_path.isEmpty())
        return;

    const auto file = editor.getProcessor().getSampleManager().getSampleFile (loaded);
    if (file != juce::File() && file.existsAsFile() && revealFile)
        revealFile (file);
}

// The main window takes the dialog away. Callers in this class make this their last step and touch
// no members afterwards.
void EditSampleDialog::close()
{
    editor.getMainWindow().removeDialog (this);
}

//==============================================================================
void EditSampleDialog::mouseDown (const juce::MouseEvent& event)
{
    // Left and top edges belong to the panel, right and bottom do not.
    if (! panelBounds.contains (event.position))
        close();
}

// Passes showing and hiding on to the name field's helper, which the constructor has created
// before the dialog can be shown.
void EditSampleDialog::visibilityChanged()
{
    if (isVisible())
        nameTyping->dialogShown();
    else
        nameTyping->dialogHidden();
}

void EditSampleDialog::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::dialogDim);
    g.setColour (ThemePalette::popupBackground);
    g.fillRoundedRectangle (panelBounds, 8.0f);
    g.setColour (ThemePalette::popupOutline);
    // The half pixel inset puts the middle of the 1 px line at pixel centres, so the outline stays
    // sharp and inside the panel.
    g.drawRoundedRectangle (panelBounds.getX() + 0.5f, panelBounds.getY() + 0.5f, panelBounds.getWidth() - 1.0f,
                            panelBounds.getHeight() - 1.0f, 8.0f, 1.0f);
}

// Places everything relative to the panel. In a 1000 x 700 window the panel starts at x = 286 and
// y = 126 - 30 = 96, and the content area is 382 x 402 at (309, 119).
void EditSampleDialog::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    panelBounds = { (w - panelWidth) / 2.0f, (h - panelHeight) / 2.0f - 30.0f, panelWidth, panelHeight };

    // Rounds outwards to whole pixels: an odd window width puts the panel on a half pixel and
    // makes the content 383 wide instead of 382.
    const auto content = panelBounds.reduced (23.0f).getSmallestIntegerContainer();
    const int l = content.getX(), t = content.getY(), cw = content.getWidth();
    const int rest = content.getHeight() - 101; // what is left below the help strip

    titleLabel->setBounds (l, t + 1, cw, 32);
    helpLabel->setBounds (l, t + 44, cw, 122);
    // The text is centred in a tall box: with rest = 301 its middle is at t + 56 + 150, just above
    // the combo box at t + 221. The box covers the combo box, hence the click-through setting in
    // the constructor.
    updateTagLabel->setBounds (l, t + 56, cw, rest);
    doneLabel->setBounds (l, t + 106, cw, rest);
    doneMessageLabel->setBounds (l, t + 193, cw, rest - 32);
    tagComboBox->setBounds (l + 60, t + 221, 262, 32);
    displayNameLabel->setBounds (l, t + 278, cw, rest - 32);
    displayNameEditor->setBounds (l + 60, t + 303, 262, 32);
    // Fits the gap between the name field, which ends at t + 335, and the buttons at t + 363.
    failureLabel->setBounds (l, t + 336, cw, 24);
    saveButton->setBounds (l + 60, t + 363, 68, 29);
    deleteButton->setBounds (l + 136, t + 363, 68, 29);
    // "Show in File Manager" is longer than the 108 px the row leaves: the button grows
    // to its text plus a margin, towards the panel's right side.
    const int revealWidth = juce::jlimit (108, cw - 216, (int) std::ceil (revealButton->getIdealWidth()) + 20);
    // With a content width of 382 the width lies between 108 and 166: an ideal width of 130 gives
    // 150, while 170 is cut to 166, which ends exactly at the content's right edge.
    revealButton->setBounds (l + 216, t + 363, revealWidth, 29);
}

// Keeps the dimmed area over the whole parent; a changed size leads to resized(), which centres
// the panel again.
void EditSampleDialog::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}
