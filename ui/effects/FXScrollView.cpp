/*
 * Draws a miniature of the effects row and turns presses and drags on it into view positions.
 * updateEntries replaces the cells and the visible range, and paint and the mouse handlers work
 * from that stored copy. The strip does not move its outline itself: it asks for a position
 * through setViewX, and the outline follows when updateEntries is called with the new range. A
 * press fixes the reference points that the drag after it measures from.
 */
#include "FXScrollView.h"

#include "BinaryData.h"
#include "FXMenu.h"
#include "FXModuleBase.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/main/HelpComponent.h"
#include "ui/main/MainWindow.h"

#include <cmath>

namespace
{
struct SmallIcon
{
    const char* displayName;
    const char* data;
    int size;
};

// Names must match exactly, case included. Amber and Distortion share one drawing.
const SmallIcon smallIcons[] = {
    { "Tape", BinaryData::effect_tape_icon_small_svg, BinaryData::effect_tape_icon_small_svgSize },
    { "Crusher", BinaryData::effect_crusher_icon_small_svg, BinaryData::effect_crusher_icon_small_svgSize },
    { "Amber", BinaryData::effect_distortion_icon_small_svg, BinaryData::effect_distortion_icon_small_svgSize },
    { "Distortion", BinaryData::effect_distortion_icon_small_svg, BinaryData::effect_distortion_icon_small_svgSize },
    { "Compressor", BinaryData::effect_compressor_icon_small_svg, BinaryData::effect_compressor_icon_small_svgSize },
    { "Waveshaper", BinaryData::effect_waveshaper_icon_small_svg, BinaryData::effect_waveshaper_icon_small_svgSize },
    { "Noise", BinaryData::effect_noise_icon_small_svg, BinaryData::effect_noise_icon_small_svgSize },
    { "Pedals", BinaryData::effect_vintage_icon_small_svg, BinaryData::effect_vintage_icon_small_svgSize },
};

constexpr int cellGap = 3;
} // namespace

FXScrollView::FXScrollView (RumblixAudioProcessorEditor& e) : editor (e)
{
}

FXScrollView::~FXScrollView() = default;

std::unique_ptr<juce::Drawable> FXScrollView::createIcon (const juce::String& displayName, juce::Colour colour)
{
    for (const auto& entry : smallIcons)
    {
        if (displayName != entry.displayName)
            continue;
        auto icon = juce::Drawable::createFromImageData (entry.data, static_cast<size_t> (entry.size));
        // The drawings are recoloured by replacing pure black, so a shape in another colour keeps
        // it.
        if (icon != nullptr)
            icon->replaceColour (juce::Colour (0xff000000), colour);
        return icon;
    }
    return {};
}

void FXScrollView::updateEntries (const std::vector<std::unique_ptr<FXModuleBase>>& modules, const FXMenu* menu,
                                  float start, float end, float ratio)
{
    startFraction = start;
    // Keeps the range from being negative if the end arrives below the start.
    endFraction = juce::jmax (start, end);
    contentRatio = ratio;

    entries.clear();
    for (const auto& module : modules)
    {
        if (module == nullptr)
            continue;
        // A frame without a switch or its parameter counts as off. The value is read here once, so
        // a later switch shows only after another call.
        const auto* onParam = module->onOffStrip != nullptr ? module->onOffStrip->onParam : nullptr;
        const bool on = onParam != nullptr && onParam->getValue() != 0.0f;
        const auto& name = module->getModuleInfo().displayName;
        entries.push_back ({ name, createIcon (name, on ? ThemePalette::accent : ThemePalette::outline) });
    }

    if (menu != nullptr)
    {
        // The menu's slot is limited to the cells present: slot 3 with two effects puts the "+" at
        // index 2, the end. It has no icon, so paint centres its text alone.
        const auto at = static_cast<size_t> (juce::jlimit (0, static_cast<int> (entries.size()), menu->getSlot()));
        entries.insert (entries.begin() + static_cast<std::ptrdiff_t> (at), Entry { "+", nullptr });
    }

    repaint();
}

void FXScrollView::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int n = static_cast<int> (entries.size());
    // With one cell or none there is nothing to navigate, so neither cells nor outline are drawn.
    if (n <= 1)
    {
        g.fillAll (juce::Colours::transparentBlack);
        return;
    }

    // The width less n - 1 gaps, shared out and rounded down: 592 px and four cells give 583 / 4 =
    // 145, cells start at 0, 148, 296 and 444, and 3 px stay free at the right.
    const int c = (w - cellGap * n + cellGap) / n;
    const auto font = orv::LookAndFeel::getFont (orv::LookAndFeel::body).withHeight (15.0f);
    g.setFont (font);

    int x = 0;
    int remaining = w;
    for (const auto& entry : entries)
    {
        const int cw = juce::jmin (c, remaining);
        g.setColour (ThemePalette::innerPanelBackground);
        g.fillRoundedRectangle (juce::Rectangle<int> (x + 5, 5, juce::jmax (cw - 10, 0), juce::jmax (h - 10, 0)).toFloat(),
                                4.0f);

        const juce::Rectangle<int> area (x + 9, 9, juce::jmax (cw - 18, 0), juce::jmax (h - 18, 0));
        auto textArea = area;
        if (entry.icon != nullptr)
        {
            // Icon (16), gap (6) and name are centred as one group. In a 127 px area a 40 px name
            // makes t 62, so the group starts 32 px in and the name 22 px after that.
            const int t = font.getStringWidth (entry.name) + 22;
            const int i = juce::jmin (t, 16);
            const int bx = area.getX() + (area.getWidth() - t) / 2;
            const juce::Rectangle<int> iconBox (bx + 3, area.getY() + 3, juce::jmax (i - 6, 0),
                                                juce::jmax (area.getHeight() - 6, 0));
            entry.icon->drawWithin (g, iconBox.toFloat(), juce::RectanglePlacement::centred, 1.0f);
            const int gap = juce::jmin (t - i, 6);
            textArea = { bx + i + gap, area.getY(), t - i - gap, area.getHeight() };
        }

        g.setColour (ThemePalette::textSecondary);
        g.drawText (entry.name, textArea, juce::Justification::centred, true);

        const int gap = juce::jmin (remaining - cw, cellGap);
        x += cw + gap;
        remaining -= cw + gap;
    }

    // Drawn last, so the outline lies over the cells. The half pixel inset puts the 1 px line on
    // whole pixels: 0.25 to 0.75 of 600 px runs from 150.5 to 449.5.
    const float x0 = static_cast<float> (w) * startFraction;
    const float width = static_cast<float> (w) * endFraction - x0;
    g.setColour (pointerOver && draggable ? ThemePalette::accent : ThemePalette::separator);
    g.drawRoundedRectangle (x0 + 0.5f, 0.5f, width - 1.0f, static_cast<float> (h) - 1.0f, 8.0f, 1.0f);
}

void FXScrollView::showCursorForDrag()
{
    if (draggable)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void FXScrollView::mouseEnter (const juce::MouseEvent&)
{
    pointerOver = true;
    // Counts the "+" cell too, and is decided on entry, holding until the pointer enters again. It
    // governs the cursor and the outline's colour; the press and drag handlers do not look at it.
    draggable = entries.size() >= 3;
    setMouseCursor (draggable ? juce::MouseCursor (juce::MouseCursor::DraggingHandCursor)
                              : juce::MouseCursor (juce::MouseCursor::ParentCursor));
    editor.getMainWindow().showHelpTip (helpText);
    repaint();
}

void FXScrollView::mouseExit (const juce::MouseEvent&)
{
    pointerOver = false;
    HelpComponent::hideHelpTip (editor.getMainWindow().getHelpComponent());
    repaint();
    setMouseCursor (juce::MouseCursor::ParentCursor);
}

void FXScrollView::mouseDown (const juce::MouseEvent& e)
{
    showCursorForDrag();
    if (! setViewX)
        return;

    const float x = e.position.x;
    const float w = static_cast<float> (getWidth());
    lastX = pressX = x;
    // The outline's left edge at the press, in strip pixels.
    thumbStart = startFraction * w;
    if (x < thumbStart || x >= w * endFraction)
    {
        // Jump: the view's left edge goes to this row position. A drag from here
        // continues from the view where it landed.
        const int landed = setViewX (static_cast<int> (juce::jlimit (0.0f, 1.0e6f, x * contentRatio)));
        // Uses the position the viewport kept, not the one asked for. On a 600 px strip with ratio
        // 2, a press at 400 asks for 800, the view stops at 600, and the outline's start becomes
        // 300.
        if (contentRatio > 0.0f)
            thumbStart = static_cast<float> (landed) / contentRatio;
    }
}

void FXScrollView::mouseDrag (const juce::MouseEvent& e)
{
    const float x = e.position.x;
    // Skips purely vertical moves.
    if (x != lastX && setViewX)
    {
        const float w = static_cast<float> (getWidth());
        // The free length of the track; zero or less when the whole row is visible,
        // and then there is nothing to drag.
        const double freeLength = static_cast<double> (w) - static_cast<double> (endFraction - startFraction) * w;
        if (freeLength > 0.0)
        {
            // The view travels its whole range while the outline travels the free length. With a
            // 600 px strip, ratio 2 and half the row visible, a 150 px drag from the left end
            // gives 600 * 150 / 300 = 300, half of the 600 px range. Measuring from the press, not
            // the last event, keeps rounding from adding up and brings the view back when the
            // pointer returns.
            const double target = static_cast<double> (contentRatio) * thumbStart
                                  + (static_cast<double> (contentRatio) - 1.0) * w * (x - pressX) / freeLength;
            // A tiny free length can make the quotient overflow; such a target must not reach the
            // integer cast.
            if (std::isfinite (target))
                setViewX (static_cast<int> (juce::jlimit (0.0, 1.0e6, target)));
        }
    }
    lastX = x;
}

void FXScrollView::mouseUp (const juce::MouseEvent&)
{
    showCursorForDrag();
}

void FXScrollView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The base class is not called, so passing an unused wheel on to the parents is left to the
    // callback.
    if (onWheel)
        onWheel (e, wheel);
}
