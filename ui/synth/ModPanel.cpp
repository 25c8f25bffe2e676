#include "ModPanel.h"

#include "shared/identifiers/ThemePalette.h"

ModPanel::ModPanel (RumblixAudioProcessorEditor& owner) : InnerPanel (owner, "Mod", ThemePalette::textSecondary, false)
{
}

ModPanel::~ModPanel() = default;
