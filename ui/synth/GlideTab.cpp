#include "GlideTab.h"

GlideTab::GlideTab (RumblixAudioProcessorEditor&, juce::Colour)
{
}

GlideTab::~GlideTab() = default;
