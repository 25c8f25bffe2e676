#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The disc with the macro's letter that travels under the pointer while a macro is
    dragged: the drag container makes the drag image from it. Filled with the blob's
    foreground colour. Always on top, hidden except while a drag runs.

    Pixels; message thread only.
*/
class DraggableMacroDot : public juce::Component
{
public:
    DraggableMacroDot (RumblixAudioProcessorEditor& editor, const juce::String& letter);
    ~DraggableMacroDot() override;

    void paint (juce::Graphics& g) override;

    RumblixAudioProcessorEditor& editor;
    juce::String letter;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableMacroDot)
};

/** The blob's foreground colour from the macro page's live blob tree; the palette's
    blob foreground before the page exists. */
juce::Colour liveBlobForeground (RumblixAudioProcessorEditor& editor);

/** The blob's background colour, as above. */
juce::Colour liveBlobBackground (RumblixAudioProcessorEditor& editor);
