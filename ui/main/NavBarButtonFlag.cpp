/*
 * Paints a tab that mirrors one page button and passes presses and releases on to it. A call to
 * standFor copies the button's look and keeps a pointer to it, which the mouse handlers use and
 * popupHidden clears. The flag does not own the button, so the button must stay alive until then.
 */
#include "NavBarButtonFlag.h"

#include "ui/foundation/LookAndFeel.h"
#include "ui/main/NavBarButton.h"

NavBarButtonFlag::NavBarButtonFlag (juce::Component* parent)
    : PopupComponentBetter (parent), font (orv::LookAndFeel::getFont (orv::LookAndFeel::heading))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setAlwaysOnTop (true);
}

NavBarButtonFlag::~NavBarButtonFlag() = default;

void NavBarButtonFlag::standFor (NavBarButton& button)
{
    text = button.name;
    icon = button.icon;
    iconInset = button.iconInset;
    hoveredButton = &button;
    // The copied icon still has its place in the button, and setting an unchanged size would not
    // trigger a new fit, so it is run by hand.
    resized();
    repaint();
}

float NavBarButtonFlag::getTextWidth() const
{
    return font.getStringWidthFloat (text);
}

void NavBarButtonFlag::mouseDown (const juce::MouseEvent& e)
{
    // Button declares its mouse handlers protected; Component has them public and virtual, hence
    // the cast.
    if (hoveredButton != nullptr)
        static_cast<juce::Component*> (hoveredButton)->mouseDown (e.getEventRelativeTo (hoveredButton));
}

void NavBarButtonFlag::mouseUp (const juce::MouseEvent& e)
{
    if (hoveredButton != nullptr)
        static_cast<juce::Component*> (hoveredButton)->mouseUp (e.getEventRelativeTo (hoveredButton));
}

void NavBarButtonFlag::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, w, h, 8.0f, 8.0f, false, true, false, true);
    g.setColour (backgroundColour);
    g.fillPath (shape);

    g.setColour (textColour);
    g.fillPath (icon);

    const auto W = juce::jmax (w - 32.0f, 0.0f);
    const auto H = juce::jmax (h - 14.0f, 0.0f);
    // Right-aligns the name: at width 120 a 50-pixel text runs from 54 to 104. A name wider than W
    // is held to W and starts at 16.
    const auto t = juce::jmin (W, getTextWidth());
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (W + 16.0f - t, 7.0f, t, H), juce::Justification::centred, false);
}

void NavBarButtonFlag::resized()
{
    const auto boxWidth = juce::jmax (juce::jmin (juce::jmax (getWidth() - 32, 0), 24) - 2 * iconInset, 0);
    const auto boxHeight = juce::jmax (juce::jmax (getHeight() - 14, 0) - 2 * iconInset, 0);
    const juce::Rectangle<float> box ((float) (16 + iconInset), (float) (7 + iconInset), (float) boxWidth,
                                      (float) boxHeight);

    if (! box.isEmpty() && ! icon.getBounds().isEmpty())
        icon.applyTransform (icon.getTransformToScaleToFit (box, true));
}

void NavBarButtonFlag::popupHidden()
{
    hoveredButton = nullptr;
}
