#include "MissingSampleDialog.h"

MissingSampleDialog::MissingSampleDialog (RumblixAudioProcessorEditor&)
{
}

MissingSampleDialog::~MissingSampleDialog() = default;
