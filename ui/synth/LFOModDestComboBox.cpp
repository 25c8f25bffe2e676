/*
 * Shows where one of two modulation outputs is routed: a caption with a chevron on top, the
 * destination's name below, and a menu that opens on a mouse press anywhere in the component. The
 * constructor turns the output choice into a name, which the label lookup and the menu both use
 * together with moduleId. The label holds a copy of the destination name, so it follows a routing
 * change only when refreshDestination() runs. Hovering changes the caption and chevron colour and
 * shows the help tip.
 */
#include "LFOModDestComboBox.h"

#include "BinaryData.h"
#include "engine/processor/ModulationManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <algorithm>
#include <cmath>

LFOModDestComboBox::LFOModDestComboBox (RumblixAudioProcessorEditor& owner, bool isFirstOutput, juce::Colour colour)
    : editor (owner),
      firstOutput (isFirstOutput),
      outputName (isFirstOutput ? "out1" : "out2"),
      caption ("Destination " + juce::String (isFirstOutput ? "1" : "2"))
{
    comboLook.setColour (juce::ComboBox::focusedOutlineColourId, ThemePalette::pink);
    comboLook.setColour (juce::PopupMenu::highlightedTextColourId, ThemePalette::pink);

    destinationLabel.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::title));
    destinationLabel.setJustificationType (juce::Justification::bottomLeft);
    destinationLabel.setBorderSize ({ 0, 0, 0, 0 });
    destinationLabel.setColour (juce::Label::textColourId, colour);
    // Pointer events over the label go to this component instead, so label and caption act as one
    // target. The chevron is set up the same way.
    destinationLabel.setInterceptsMouseClicks (false, false);
    destinationLabel.addMouseListener (this, false);
    refreshDestination();
    addAndMakeVisible (destinationLabel);

    menu = std::make_unique<LfoDestPopMenu> (editor, moduleId + "-" + outputName);
    menu->setLookAndFeel (&comboLook);
    menu->update();

    chevron = orv::Drawable::fromData (BinaryData::arrowdownicon_svg, BinaryData::arrowdownicon_svgSize);
    // The icon may fail to load; the component then works without it, which is why each later use
    // checks for null.
    if (chevron != nullptr)
    {
        chevron->setColour (ThemePalette::textSecondary);
        if (auto* d = chevron->get())
        {
            d->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (d);
        }
    }

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

LFOModDestComboBox::~LFOModDestComboBox()
{
    destinationLabel.removeMouseListener (this);
    // The menu refers to comboLook, a member of this object, so the link is cut and the menu
    // destroyed here, while all members are still alive.
    if (menu != nullptr)
        menu->setLookAndFeel (nullptr);
    menu.reset();
    chevron.reset();
}

juce::Font LFOModDestComboBox::captionFont()
{
    // Shared by resized() and paint(), so the width that places the chevron matches the text as
    // drawn.
    return juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (15.0f);
}

void LFOModDestComboBox::refreshDestination()
{
    // The manager names an unrouted output "-"; here it leaves the label empty, so
    // only the caption shows.
    auto name = editor.getProcessor().getModulationManager().getDestinationName (moduleId, outputName);
    if (name == "-")
        name = {};
    destinationLabel.setText (name, juce::dontSendNotification);
}

void LFOModDestComboBox::resized()
{
    const auto font = captionFont();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    captionRect = { 0.0f, 0.0f, w, std::min (h, font.getHeight()) };

    const auto textWidth = font.getStringWidthFloat (caption);
    const auto m = std::min (w, textWidth);
    const auto gap = std::min (w - m, 5.0f);
    // With 200 px and a caption of 80, the gap is 5 and the chevron starts at 85. When space runs
    // short it keeps its size and is centred on the room left: at 82 px the gap is 2, the room 0,
    // and its centre falls on the right edge.
    const auto room = std::min (w - m - gap, (float) chevronSize);
    chevronArea = { m + gap + (room - (float) chevronSize) / 2.0f, (captionRect.getHeight() - (float) chevronSize) / 2.0f,
                    (float) chevronSize, (float) chevronSize };
    if (chevron != nullptr)
        if (auto* d = chevron->get())
            d->setTransformToFit (chevronArea, juce::RectanglePlacement::centred);

    // The label takes what is left under the caption: 25 px of a 40 px height. At 15 px or less it
    // gets none.
    const auto top = (int) std::floor (captionRect.getHeight());
    destinationLabel.setBounds (0, top, getWidth(), (int) std::ceil (h) - top);
}

juce::Colour LFOModDestComboBox::getCaptionColour() const
{
    return hovered ? ThemePalette::textPrimary : ThemePalette::textSecondary;
}

void LFOModDestComboBox::paint (juce::Graphics& g)
{
    const auto colour = getCaptionColour();
    // A component paints before its children, so the chevron is drawn in the new colour in the
    // same pass.
    if (chevron != nullptr)
        chevron->setColour (colour);

    g.setColour (colour);
    g.setFont (captionFont());
    g.drawText (caption, captionRect, juce::Justification::topLeft, true);
}

void LFOModDestComboBox::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    editor.getMainWindow().showHelpTip (helpText);
    repaint();
}

void LFOModDestComboBox::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
    repaint();
}

void LFOModDestComboBox::mouseDown (const juce::MouseEvent&)
{
    // Updated before each opening as well as in the constructor, so the menu is not shown as it
    // stood when it was built.
    menu->update();

    // The order matters: withTargetComponent() also sets the target area to the label's bounds, so
    // the shifted area has to be set after it or menuOffset would be lost.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&destinationLabel)
                             .withMaximumNumColumns (1)
                             .withTargetScreenArea (destinationLabel.getScreenBounds().translated (0, menuOffset))
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
    // Returns at once, with the menu still open after mouseDown() has ended, so a choice cannot be
    // read here.
    menu->showMenuAsync (options);
    repaint();
}
