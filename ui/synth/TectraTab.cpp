#include "TectraTab.h"

TectraTab::TectraTab (RumblixAudioProcessorEditor&)
{
}

TectraTab::~TectraTab() = default;
