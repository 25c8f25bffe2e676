#pragma once

#include "FilterResponse.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Binds a FilterResponse to the filter's cutoff, resonance and type parameters. The
    display takes the cutoff and resonance ranges and the current values; a drag on the
    display is one host gesture on both cutoff and resonance; host changes redraw the
    curve and move the handle without being sent back, and nothing is written while the
    right mouse button is held.

    Values in the parameters' own units; message thread only.
*/
class FilterResponseAttachment : public FilterResponse::Listener
{
public:
    FilterResponseAttachment (juce::RangedAudioParameter& cutoff, juce::RangedAudioParameter& resonance,
                              juce::RangedAudioParameter& type, FilterResponse& display,
                              juce::UndoManager* undoManager = nullptr);
    ~FilterResponseAttachment() override;

    void filterResponseChanged (FilterResponse&) override;
    void filterResponseDragStarted (FilterResponse&) override;
    void filterResponseDragEnded (FilterResponse&) override;

private:
    template <typename Apply>
    void applyFromHost (Apply&& apply);

    FilterResponse& display;
    juce::ParameterAttachment cutoffAttachment, resonanceAttachment, typeAttachment;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseAttachment)
};
