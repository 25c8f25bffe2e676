#include "SampleEditor.h"

SampleEditor::SampleEditor (RumblixAudioProcessorEditor&)
{
}

SampleEditor::~SampleEditor() = default;
