/*
 * Carries values both ways between three parameters and the display. Parameter callbacks go
 * through applyFromHost(), which stores the value and refreshes the display; drags come back
 * through the listener methods as gestures on cutoff and resonance. The display is held by
 * reference and must outlive this object.
 */
#include "FilterResponseAttachment.h"

#include "engine/parameters/RangeHelpers.h"

FilterResponseAttachment::FilterResponseAttachment (juce::RangedAudioParameter& cutoff,
                                                    juce::RangedAudioParameter& resonance,
                                                    juce::RangedAudioParameter& type, FilterResponse& d,
                                                    juce::UndoManager*)
    : display (d),
      cutoffAttachment (cutoff, [this] (float v) { applyFromHost ([this, v] { display.cutoff = v; }); }, nullptr),
      resonanceAttachment (resonance, [this] (float v) { applyFromHost ([this, v] { display.resonance = v; }); }, nullptr),
      typeAttachment (type, [this] (float v) { applyFromHost ([this, v] { display.filterType = juce::roundToInt (v); }); }, nullptr)
{
    // The ranges must be in place before the initial updates, which map the values through them to
    // build the curve and place the handle.
    display.cutoffRange = RangeHelpers::normRangeFromFloatToDouble (cutoff.getNormalisableRange());
    display.resonanceRange = RangeHelpers::normRangeFromFloatToDouble (resonance.getNormalisableRange());
    cutoffAttachment.sendInitialUpdate();
    resonanceAttachment.sendInitialUpdate();
    typeAttachment.sendInitialUpdate();
    display.addListener (this);
}

FilterResponseAttachment::~FilterResponseAttachment()
{
    display.removeListener (this);
}

template <typename Apply>
void FilterResponseAttachment::applyFromHost (Apply&& apply)
{
    // While the flag is set, filterResponseChanged() writes nothing. The guard puts the previous
    // value back on leaving.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    apply();
    display.updateCurve();
    display.updateHandlePosition();
    // Follows the handle's move, because the list is placed from the handle's bounds.
    display.placePopupList();
    display.repaint();
}

void FilterResponseAttachment::filterResponseChanged (FilterResponse&)
{
    if (updating || juce::ModifierKeys::currentModifiers.isRightButtonDown())
        return;
    // This write can call applyFromHost() at once, but that replaces only the cutoff, so the
    // dragged resonance is still there for the next line.
    cutoffAttachment.setValueAsPartOfGesture (display.cutoff);
    resonanceAttachment.setValueAsPartOfGesture (display.resonance);
}

void FilterResponseAttachment::filterResponseDragStarted (FilterResponse&)
{
    // Both gestures open even if the drag moves along one axis only, and filterResponseDragEnded()
    // closes both.
    cutoffAttachment.beginGesture();
    resonanceAttachment.beginGesture();
}

void FilterResponseAttachment::filterResponseDragEnded (FilterResponse&)
{
    cutoffAttachment.endGesture();
    resonanceAttachment.endGesture();
}
