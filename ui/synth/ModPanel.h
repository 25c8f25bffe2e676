#pragma once

#include "ui/synth/InnerPanel.h"

class RumblixAudioProcessorEditor;

/** The modulation card: envelope, LFO and glide tabs. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class ModPanel : public InnerPanel
{
public:
    ModPanel (RumblixAudioProcessorEditor& owner);
    ~ModPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModPanel)
};
