#include "LoadSampleDialog.h"

LoadSampleDialog::LoadSampleDialog (RumblixAudioProcessorEditor&)
{
}

LoadSampleDialog::~LoadSampleDialog() = default;
