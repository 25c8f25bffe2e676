#pragma once

#include "engine/voice/SampleDescriptor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class RumblixAudioProcessorEditor;

namespace orv
{
class Drawable;
class RoundedButton;
} // namespace orv

/** The Sample tab's view for a sample whose file is gone: an alert icon, "Missing
    sample: “name”", a drop hint and the buttons "Relink" (choose the file again) and
    "Forget" (remove the sample from the library and the sampler), as a 138 px block
    centred vertically. Fills no background.

    relinkSample copies a readable audio file into the library folder of the sample's
    tag (never over another file, never outside "Samples"), points the row at it and
    loads it. Forget deletes the row, and the file only when it is the library's own.

    Message thread only; the file chooser's callback also runs there.
*/
class MissingSampleDialog : public juce::Component
{
public:
    MissingSampleDialog (RumblixAudioProcessorEditor&);
    ~MissingSampleDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Makes the missing sample use the file: copies it into "Samples/<primary tag>",
        rewrites the row's local path (its original path cleared) and loads it. Does
        nothing for an unreadable file, a sample without uuid, a tag that is no single
        folder name, or a failed copy. */
    void relinkSample (const juce::File& file);

    /** The Relink click: a file chooser titled after the missing file, starting at its
        last known place. */
    void chooseRelinkFile();
    /** The Forget click: deletes the library row (and the file when it lies inside
        "Samples"), then empties the sampler. Nothing for a sample without uuid. */
    void forgetSample();
    /** What the chooser's result does: relinkSample for an existing regular file, nothing
        for an empty result or a folder. */
    void relinkChosenFile (const juce::File& chosen);

    /** The file name of the missing sample's local path (text after the last separator). */
    juce::String getMissingFileName() const;
    /** The relink chooser's title and the file it starts at (its last known place). */
    juce::String getChooserTitle() const;
    juce::File getChooserStart() const;

    /** Starts the chooser; by default its native asynchronous dialog, whose result goes to
        relinkChosenFile. Tests replace it. */
    std::function<void (juce::FileChooser&, int flags)> launchChooser;

    orv::RoundedButton& getRelinkButton() noexcept { return *relinkButton; }
    orv::RoundedButton& getForgetButton() noexcept { return *forgetButton; }
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }

    orv::SampleDescriptor missingSample;

    static constexpr int blockHeight = 138;
    static constexpr int rowWidth = 190;
    static constexpr int rowHeight = 28;

private:
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<orv::RoundedButton> relinkButton;
    std::unique_ptr<orv::RoundedButton> forgetButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<orv::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MissingSampleDialog)
};
