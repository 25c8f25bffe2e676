#include "FilterPanel.h"

#include "shared/identifiers/ThemePalette.h"

FilterPanel::FilterPanel (RumblixAudioProcessorEditor& owner) : InnerPanel (owner, "Filter", ThemePalette::teal, false)
{
}

FilterPanel::~FilterPanel() = default;
