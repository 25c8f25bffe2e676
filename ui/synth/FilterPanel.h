#pragma once

#include "ui/synth/InnerPanel.h"

class RumblixAudioProcessorEditor;

/** The filter card: type, cutoff, resonance, key follow and envelope amount. For now an empty stand-in with the final constructor, so the page can be
    laid out around it.

    Message thread only.
*/
class FilterPanel : public InnerPanel
{
public:
    FilterPanel (RumblixAudioProcessorEditor& owner);
    ~FilterPanel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};
