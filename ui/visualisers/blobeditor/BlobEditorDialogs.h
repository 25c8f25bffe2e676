#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The dialogs of the blob editor, as replaceable functions so that tests answer them
    without opening anything. The defaults use the toolkit's asynchronous file chooser
    (kept alive here until the next one) and asynchronous alert windows; every answer
    arrives later on the message thread, so callers hand in callbacks that check their
    owner still exists. Message thread only.
*/
class BlobEditorDialogs
{
public:
    BlobEditorDialogs();
    ~BlobEditorDialogs();

    /** Asks for a ".blob" file to write (forSaving, with an overwrite warning) or to
        read; onChosen gets the file, or an empty file when cancelled. */
    std::function<void (const juce::String& title, const juce::File& initial, bool forSaving,
                        std::function<void (const juce::File&)> onChosen)>
        chooseFile;

    /** A warning box with a single "OK" button. */
    std::function<void (const juce::String& title, const juce::String& message)> showWarning;

    /** A box with a text field named "name" and the buttons "Save" (1) and "Cancel" (0). */
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& initialText,
                        std::function<void (int result, const juce::String& text)> onDone)>
        askName;

    /** A question with the buttons confirmText and "Cancel"; onDone(true) on confirmText. */
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                        std::function<void (bool)> onDone)>
        confirm;

    /** Shows a folder in the system's file browser. */
    std::function<void (const juce::File& folder)> reveal;

    /** A blob the user saved could not be written: one line on standard error and the
        "Blob Not Saved" warning, both saying why. */
    void showSaveFailure (const juce::File& target, const juce::String& problem);

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobEditorDialogs)
};
