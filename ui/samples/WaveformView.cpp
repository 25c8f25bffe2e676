#include "WaveformView.h"

WaveformView::WaveformView (RumblixAudioProcessorEditor&)
{
}

WaveformView::~WaveformView() = default;
