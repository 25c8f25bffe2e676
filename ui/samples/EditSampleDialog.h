#pragma once

#include "engine/voice/SampleDescriptor.h"
#include "ui/foundation/MinimalComboBoxLAF.h"
#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DialogField;
class RumblixAudioProcessorEditor;

/** The sample metadata dialog, laid over the whole main window (dimmed, with a
    428 x 448 panel centred and raised by 30 px): it gives the sample loaded on the
    first voice's sampler a tag and a display name, moves its file into that tag's
    folder below "Samples", deletes it, or shows its file in the file manager.

    Save edits a copy of the sample's library row and rewrites that row in place (by
    uuid); the loaded sample takes the new record only after everything succeeded. A
    new tag gets the file copied into "Samples/<tag>" under a free name; the old
    library file then goes, a file outside the library is kept and the row points to
    the copy. What fails is told in one line in the panel and changes nothing. Delete
    asks first and removes only files inside "Samples". A click outside the panel
    closes this dialog. Sizes in pixels; the dialog follows its parent's size.

    Message thread only (library writes and the file copy run in the click handlers).
*/
class EditSampleDialog : public juce::Component
{
public:
    /** Asks a yes/no question and calls back with the answer (asynchronously). */
    using Confirmer = std::function<void (const juce::String& question, std::function<void (bool)> answer)>;

    static constexpr float panelWidth = 428.0f;
    static constexpr float panelHeight = 448.0f;

    explicit EditSampleDialog (RumblixAudioProcessorEditor& editor);
    ~EditSampleDialog() override;

    /** The five lines of the help text. */
    static juce::String helpText();

    /** The Save click: renames and retags the loaded sample (see the class comment). */
    void saveToFactory();
    /** The Delete click: asks, then deletes the sample, empties the sampler and closes. */
    void deleteCurrentSample();
    /** The reveal click: shows the loaded sample's file when it exists. */
    void revealSampleFile();

    /** Whether the dialog shows its done state (after a successful Save). */
    bool isShowingDone() const noexcept { return doneLabel->isVisible(); }

    void mouseDown (const juce::MouseEvent& event) override;
    /** Showing, the display name field takes the keyboard focus. */
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;

    juce::Rectangle<float> panelBounds;

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> helpLabel;
    std::unique_ptr<juce::Label> updateTagLabel;
    std::unique_ptr<juce::ComboBox> tagComboBox;
    MinimalComboBoxLAF comboLookAndFeel;
    std::unique_ptr<juce::Label> displayNameLabel;
    std::unique_ptr<juce::TextEditor> displayNameEditor;
    std::unique_ptr<orv::RoundedButton> deleteButton;
    std::unique_ptr<orv::RoundedButton> saveButton;
    std::unique_ptr<orv::RoundedButton> revealButton;
    std::unique_ptr<juce::Label> doneMessageLabel;
    std::unique_ptr<juce::Label> doneLabel;
    /** The one-line reason a Save or Delete did nothing; hidden until then. */
    std::unique_ptr<juce::Label> failureLabel;

    /** Asks before Delete; tests replace it. */
    Confirmer confirm = confirmWithAlertWindow;
    /** Shows a file in the desktop's file manager; tests replace it. */
    std::function<void (const juce::File&)> revealFile = [] (const juce::File& f) { f.revealToUser(); };

    /** An OK/Cancel alert window; the answer is true for OK. */
    static void confirmWithAlertWindow (const juce::String& question, std::function<void (bool)> answer);

private:
    /** The descriptor of the sample on the first voice's sampler, copied under its
        lock; the default descriptor (empty uuid) when none is loaded. */
    orv::SampleDescriptor loadedDescriptor() const;
    /** Makes the record the loaded sample's own (sampler and current sample). */
    void commitToLoadedSample (const orv::SampleDescriptor& record);
    void showFailure (const juce::String& text);
    void showDone (const juce::String& name, const juce::String& tag);
    void deleteConfirmed (const juce::String& uuid);
    void close();

    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<DialogField> nameTyping;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditSampleDialog)
};
