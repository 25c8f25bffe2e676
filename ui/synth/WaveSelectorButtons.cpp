#include "WaveSelectorButtons.h"

WaveSelectorButtons::WaveSelectorButtons (RumblixAudioProcessorEditor&, int /*mode*/)
{
}

WaveSelectorButtons::~WaveSelectorButtons() = default;
