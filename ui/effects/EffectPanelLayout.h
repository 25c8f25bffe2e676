#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

class FXComboBox;
class RumblixAudioProcessorEditor;

/** Layout and lookup helpers the effect panels share: the size a type box asks for,
    a row of knobs packed from the left, and the live values and parameters of the
    processor behind an editor. Pixels; message thread only.
*/
namespace EffectPanelLayout
{
/** The widest item text in the box's font rounded up plus 29, by the font height
    (truncated) plus 16. */
juce::Rectangle<int> comboSize (const FXComboBox& box);

/** Places the components left to right from x, each knobWidth wide (or the room
    left) with gap pixels (or the room left) between them, all within avail pixels. */
void packRow (std::initializer_list<juce::Component*> row, int x, int avail, int y, int height, int knobWidth,
              int gap);

/** The host parameter of that identifier; null when there is none. */
juce::RangedAudioParameter* findParameter (RumblixAudioProcessorEditor& editor, const juce::String& id);

/** A module's live value ("module-id-valueName") through the synth manager; 0 when the
    editor has no processor. */
float readLiveValue (RumblixAudioProcessorEditor& editor, const juce::String& path);
} // namespace EffectPanelLayout
