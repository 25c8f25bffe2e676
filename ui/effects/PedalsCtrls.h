#pragma once

#include "PedalsAnimation.h"
#include "PedalsTypeComboBox.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/FXControls.h"
#include "ui/foundation/FilterComboBoxLNF.h"
#include "ui/foundation/ParamKnob.h"

#include <memory>

class RumblixAudioProcessorEditor;
class WidgetHost;

namespace orv
{
class Pedals;
}

/** The controls of a pedal effect module: the pedal drawing in the top area with the
    pedal chooser under it, the Amount knob below and the base's low/high cut slider.

    The panel takes audio files dragged onto it (".wav", ".aif", ".aiff", ".flac"):
    the first dropped path that is a regular file JUCE's audio formats can read is
    copied into the user impulse folder (as "name_1.ext", "name_2.ext" ... when the
    name is taken), every slot's pedal module takes the rescanned folder (so a user
    choice names the same file in every slot) and the new file becomes the chosen
    pedal. An overlay over the top area shows a plus while files hover and a check
    mark for 1.5 s after a copy. A copy that fails is reported on standard error.
    Pixels; message thread only.
*/
class PedalsCtrls : public FXControls, public juce::FileDragAndDropTarget
{
public:
    static constexpr int doneMarkMs = 1500;

    enum DropState
    {
        noOverlay = 0,
        dragging = 1,
        copied = 2
    };

    PedalsCtrls (RumblixAudioProcessorEditor& editor, ModuleInfo info, const bool& effectOn);
    ~PedalsCtrls() override;

    /** The pedal module of an identifier, or null when there is none of that type. */
    static orv::Pedals* findPedalsModule (WidgetHost& editor, const juce::String& moduleId);
    /** The path ends in ".wav", ".aif", ".aiff" or ".flac", in any letter case. */
    static bool isAudioFile (const juce::String& path);

    void paintOverChildren (juce::Graphics& g) override;
    void layoutControls() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    int getDropState() const noexcept { return dropState; }
    juce::Rectangle<int> getDropArea() const noexcept { return dropArea; }
    /** Where the overlay's icon is drawn. */
    juce::Rectangle<float> getOverlayIconArea() const;

    ParamKnob amountKnob;
    PedalsTypeComboBox typeBox;
    FilterComboBoxLNF typeBoxLook;
    PedalsAnimation animation;

private:
    /** Copies the file into the impulse folder under a free name; the copy or none. */
    static juce::File copyIntoImpulses (const juce::File& source);
    static bool isReadableAudio (const juce::File& file);

    std::unique_ptr<orv::Drawable> dropIcon, doneIcon;
    juce::Rectangle<int> dropArea;
    int dropState = noOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalsCtrls)
};

/** Builds a pedal panel for the module, its fade applied from effectOn. */
void makePedalsControls (std::unique_ptr<FXControls>& panel, RumblixAudioProcessorEditor& editor, const ModuleInfo& info,
                         const bool& effectOn);
