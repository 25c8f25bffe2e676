#pragma once

#include "AnimationTrack.h"
#include "ui/foundation/AnimationTimer.h"
#include "ui/foundation/Drawable.h"
#include "ui/foundation/FadingComp.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class RumblixAudioProcessorEditor;

namespace orv
{
class Pedals;
}

/** The pedal chooser of a pedal effect panel: one list, sorted by name without regard
    to case, of the three built-in impulse responses (choices 0-2), the ten models
    (3-12) and the module's user impulse files (32 + j). Painted like the effect combo
    box: the text and a small arrow in the accent colour, lightening over 0.16 s while
    hovered, greyed with the effect's fade.

    The box follows the "type" parameter and the module's user list: either change
    rebuilds the items from the module first, so a choice the list was rescanned under
    finds its file. A value the list does not hold (a reserved choice, a user slot
    without a file) is replaced by the first item, written with host notification. A
    choice the user makes writes the parameter the same way, only when it differs.
    Parameter changes may arrive on any thread; the box updates on the message thread.
    Everything else is message thread only.
*/
class PedalsTypeComboBox : public juce::ComboBox,
                           public guihelpers::AnimationTimer,
                           public FadingComp,
                           public juce::AudioProcessorParameter::Listener,
                           private juce::ChangeListener
{
public:
    using Entry = std::pair<int, juce::String>;
    static constexpr int animationIntervalMs = 20;
    static constexpr int firstUserChoice = 32;

    PedalsTypeComboBox (RumblixAudioProcessorEditor& editor, juce::StringRef parameterId, orv::Pedals* pedals);
    ~PedalsTypeComboBox() override;

    /** The entries for a module (its user files in its own order, then sorted); with
        no module, the built-in responses and the models. */
    static std::vector<Entry> buildEntries (orv::Pedals* pedals);
    /** Rebuilds the items from the module and selects the parameter's choice. */
    void refreshItems();
    /** Selects the item of a choice index without notification. When the list does
        not hold it, selects the first item and sets the parameter to that item's
        choice (with host notification) when it differs. */
    void selectItemForValue (int choiceIndex);
    /** The parameter's current choice index. */
    int getCurrentChoice() const;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void fadeChanged() override { repaint(); }
    void animationUpdate (double elapsedSeconds) override;

    /** The colour text and arrow are drawn in now. */
    juce::Colour getCurrentColour() const;
    /** The text drawn now: the selected item's, empty when none is selected. */
    juce::String getShownText() const;
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    juce::Colour accentColour;
    juce::Font font;
    AnimationTrack hoverTrack;

private:
    /** Moves a parameter change to the message thread without allocating. */
    struct ChoiceUpdate : public juce::AsyncUpdater
    {
        explicit ChoiceUpdate (PedalsTypeComboBox& b) : box (b) {}
        void handleAsyncUpdate() override { box.refreshItems(); }
        PedalsTypeComboBox& box;
    };

    void choose();
    /** The module's user list changed. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshItems(); }

    RumblixAudioProcessorEditor& editor;
    juce::RangedAudioParameter* parameter = nullptr;
    orv::Pedals* pedals = nullptr;
    std::vector<Entry> entries;
    std::unique_ptr<orv::Drawable> arrow;
    ChoiceUpdate choiceUpdate { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalsTypeComboBox)
};
