#include "LFOTab.h"

LFOTab::LFOTab (RumblixAudioProcessorEditor&)
{
}

LFOTab::~LFOTab() = default;
