#pragma once

#include "ui/synth/InnerPanel.h"

class RumblixAudioProcessorEditor;

/** The tone card: spectrum, master EQ, output meters and master volume. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class TonePanel : public InnerPanel
{
public:
    TonePanel (RumblixAudioProcessorEditor& owner);
    ~TonePanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonePanel)
};
