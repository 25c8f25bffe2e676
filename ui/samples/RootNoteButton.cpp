#include "RootNoteButton.h"

RootNoteButton::RootNoteButton (RumblixAudioProcessorEditor&)
{
}

RootNoteButton::~RootNoteButton() = default;
