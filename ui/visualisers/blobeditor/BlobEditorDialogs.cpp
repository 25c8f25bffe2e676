/*
 * Supplies the working defaults behind the blob editor's dialog functions. The constructor assigns
 * a lambda to each public std::function, so a test or caller can swap any of them after
 * construction. The file, name and confirm functions return at once and hand the answer to a
 * callback later. showSaveFailure goes through showWarning, so a replaced warning function
 * receives save failures too.
 */
#include "BlobEditorDialogs.h"

#include "shared/files/GuardedXmlReader.h"

BlobEditorDialogs::BlobEditorDialogs()
{
    chooseFile = [this] (const juce::String& title, const juce::File& initial, bool forSaving,
                         std::function<void (const juce::File&)> onChosen)
    {
        // Assigning here destroys the previous chooser, so a second request ends a first one that
        // is still open.
        chooser = std::make_unique<juce::FileChooser> (title, initial, "*.blob", true);
        const int flags = forSaving ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                       | juce::FileBrowserComponent::warnAboutOverwriting)
                                    : (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
        // The chooser belongs to this object and is deleted with it, which cancels it.
        chooser->launchAsync (flags, [onChosen] (const juce::FileChooser& fc) { onChosen (fc.getResult()); });
    };

    showWarning = [] (const juce::String& title, const juce::String& message)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK"); };

    askName = [] (const juce::String& title, const juce::String& message, const juce::String& initialText,
                  std::function<void (int, const juce::String&)> onDone)
    {
        // Ownership passes to the modal machinery: the final true given to enterModalState deletes
        // the window when it is dismissed.
        auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("name", initialText);
        window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The callback must not rely on the window still existing; if it is gone, the answer is
        // still delivered, with empty text.
        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
        window->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [safeWindow, onDone] (int result)
                                     {
                                         juce::String text;
                                         if (safeWindow != nullptr)
                                             if (auto* editor = safeWindow->getTextEditor ("name"))
                                                 text = editor->getText();
                                         onDone (result, text);
                                     }),
                                 true);
    };

    confirm = [] (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                  std::function<void (bool)> onDone)
    {
        // The box reports 1 for the confirm button and 0 for Cancel, so closing it any other way
        // than by confirming counts as a no.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, confirmText, "Cancel",
                                            nullptr,
                                            juce::ModalCallbackFunction::create ([onDone] (int result) { onDone (result == 1); }));
    };

    reveal = [] (const juce::File& folder) { folder.revealToUser(); };
}

BlobEditorDialogs::~BlobEditorDialogs() = default;

void BlobEditorDialogs::showSaveFailure (const juce::File& target, const juce::String& problem)
{
    GuardedXmlReader::report ("could not save " + target.getFullPathName(), problem);
    showWarning ("Blob Not Saved", "Couldn't write " + target.getFullPathName() + ": " + problem);
}
