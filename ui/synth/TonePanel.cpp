#include "TonePanel.h"

#include "shared/identifiers/ThemePalette.h"

TonePanel::TonePanel (RumblixAudioProcessorEditor& owner) : InnerPanel (owner, "Tone", ThemePalette::textSecondary, false)
{
}

TonePanel::~TonePanel() = default;
