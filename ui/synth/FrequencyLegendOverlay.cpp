#include "FrequencyLegendOverlay.h"

FrequencyLegendOverlay::FrequencyLegendOverlay (RumblixAudioProcessorEditor& ed) : editor (ed)
{
}

FrequencyLegendOverlay::~FrequencyLegendOverlay() = default;
