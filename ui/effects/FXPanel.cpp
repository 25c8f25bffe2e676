#include "FXPanel.h"

FXPanel::FXPanel (RumblixAudioProcessorEditor&)
{
}

FXPanel::~FXPanel() = default;
