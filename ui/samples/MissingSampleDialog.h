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

    A preset can name a sample the library holds no row for (from another library,
    say): there is no row to point at a file, so the panel names the sample as the
    preset does, says that it is not in this library, and leaves Relink disabled;
    Forget then only empties the sampler.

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

    /** What the panel reports: the library row of the missing sample (the default
        record when the library has none) and the name the preset gives it. */
    void setMissingSample (const orv::SampleDescriptor& row, const juce::String& presetsName);

    /** The missing sample has a row in the library (a uuid): relink and forget act on it. */
    bool isInLibrary() const noexcept { return missingSample.uuid.isNotEmpty(); }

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

    /** The file name of the missing sample's local path (text after the last separator);
        without one, the name the preset gives the sample. */
    juce::String getMissingFileName() const;
    /** The two lines the panel draws: "Missing sample: “name”" and the drop hint, or,
        for a sample that is not in the library, a line that says so. */
    juce::String getTitleText() const;
    juce::String getHintText() const;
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
    /** The sample's name in the preset's "Sample" entry. */
    juce::String nameInPreset;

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
