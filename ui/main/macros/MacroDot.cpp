/*
 * Draws a macro's letter on a disc and owns the popup that edits the parameter's assignment.
 * updateLabel() finds the letter from the parameter ID or the macro manager, while
 * openConfigPopup(), called on a click or directly, looks the mapping up afresh and builds a new
 * popup for it. The popup is shown inside the main window but belongs to this badge, so it is
 * detached from its parent before it is replaced or destroyed.
 */
#include "MacroDot.h"

#include "MacroConfigPopup.h"
#include "MacroRangeControlPopup.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/MacroDropTarget.h"
#include "ui/main/MainWindow.h"

MacroDot::MacroDot (RumblixAudioProcessorEditor& ed, const juce::String& id)
    : MacroBadge (id), editor (ed)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setAlwaysOnTop (true);
    updateLabel();
}

MacroDot::~MacroDot()
{
    // The popup leaves the main window before it goes.
    if (configPopup != nullptr)
        if (auto* parent = configPopup->getParentComponent())
            parent->removeChildComponent (configPopup.get());
}

bool MacroDot::isConfigPopupShowing() const noexcept
{
    return configPopup != nullptr && configPopup->isPopupShowing();
}

void MacroDot::updateLabel()
{
    // Starts from the unassigned state, so a parameter without a macro, or an editor without the
    // expected processor, ends with an empty letter.
    isAssigned = false;
    labelText = {};

    // A macro's own ID needs no lookup: "macroB" gives the letter "B".
    if (parameterID.startsWith ("macro"))
    {
        labelText = parameterID.getLastCharacters (1);
        isAssigned = true;
    }
    else if (auto* processor = dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor()))
    {
        const auto macroID = processor->getMacroManager().getMacroForParameter (parameterID);
        if (macroID == "macroA" || macroID == "macroB")
        {
            labelText = macroID.getLastCharacters (1);
            isAssigned = true;
        }
    }

    repaint();
}

void MacroDot::openConfigPopup()
{
    auto* processor = dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
    if (processor == nullptr || parameterID.startsWith ("macro"))
        return;

    const auto macroID = processor->getMacroManager().getMacroForParameter (parameterID);
    // The label may be out of date by the time of the click, so the mapping itself is tested
    // before a popup is built around it.
    if (MacroRangeControlPopup::findMapping (editor, macroID, parameterID) == nullptr)
        return;

    if (configPopup != nullptr)
        if (auto* parent = configPopup->getParentComponent())
            parent->removeChildComponent (configPopup.get());
    // The popup gets its own copy of onConfigPopupClosed here. A callback set after this point
    // reaches only the next popup.
    configPopup = std::make_unique<MacroConfigPopup> (editor, parameterID, macroID, onConfigPopupClosed);

    auto& window = editor.getMainWindow();
    configPopup->setTargetParent (&window);

    // The badge's bounds are relative to its parent, so they are converted to the window's
    // coordinates before the popup is placed there.
    const auto badge = targetParent != nullptr ? window.getLocalArea (targetParent, getBounds()) : getBounds();
    // In a window 1000 wide, a badge at x 900 asks for 906 and gets 740, the last place where a
    // popup 260 wide fits. The inner jmax keeps the upper limit from going below zero in a window
    // smaller than the popup, which then sits at 0.
    const auto x = juce::jlimit (0, juce::jmax (0, window.getWidth() - configPopup->getWidth()), badge.getX() + 6);
    const auto y = juce::jlimit (0, juce::jmax (0, window.getHeight() - configPopup->getHeight()), badge.getY() + 2);
    configPopup->setTopLeftPosition (x, y);
    configPopup->show (true);
}

void MacroDot::mouseDown (const juce::MouseEvent&)
{
    openConfigPopup();
}

void MacroDot::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The halves are whole-number divisions, so the disc starts on a whole pixel even in a badge
    // of odd size: a width of 23 gives x 3.
    const juce::Rectangle<float> disc ((float) ((w - 16) / 2), (float) ((h - 16) / 2), 16.0f, 16.0f);

    juce::Path circle;
    circle.addEllipse (disc);
    juce::DropShadow (juce::Colour (0x80000000), 10, { 0, 4 }).drawForPath (g, circle);

    g.setColour (MacroDropTarget::getHighlightColour (editor));
    g.fillPath (circle);

    g.setColour (ThemePalette::windowBackground);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    g.drawText (labelText, getLocalBounds(), juce::Justification::centred, true);
}
