#include "SuperSawOptionsPopup.h"

#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

SuperSawOptionsPopup::SuperSawOptionsPopup (RumblixAudioProcessorEditor& editor)
    : PopupComponentBetter (&editor.getMainWindow())
{
    hideOnMouseExit = false;
}

SuperSawOptionsPopup::~SuperSawOptionsPopup() = default;

bool SuperSawOptionsPopup::isComboMenuOpen() const
{
    return false;
}
