/*
 * A button that opens the home page and shows an arrow over its logo while hovered. setStyle
 * copies one row of the style table into the fields and calls resized, which derives the arrow's
 * two end squares from them. On painting, the hover ramp's value blends between those squares in
 * arrowPath and also sets the arrow's opacity, so the arrow shrinks towards the top-right corner
 * as it appears.
 */
#include "LogoButton.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/WebLinks.h"

namespace
{
// One row per style: sizes in pixels, colours as ARGB.
struct StyleSizes
{
    float inset, strokeWidth, bigSquare, smallSquare, margin, headLength;
    juce::uint32 logoColour, background;
    float logoInset;
};

const StyleSizes styles[2] = {
    { 5.25f, 1.3f, 10.0f, 5.25f, 6.5f, 3.0f, 0xfffcc400, 0xff1d2125, 6.0f },
    { 8.0f, 2.0f, 15.0f, 8.0f, 10.0f, 4.5f, 0xffffffff, 0x33ffffff, 10.0f },
};
} // namespace

LogoButton::LogoButton (RumblixAudioProcessorEditor& owner) : orv::AnimatedButton (owner, "Logo")
{
    logo = orv::Drawable::fromData (BinaryData::logo_xl_svg, (size_t) BinaryData::logo_xl_svgSize);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    onClick = [] { WebLinks::open (WebLinks::homePage); };
    // Comes after the logo is loaded, because setStyle also tints it.
    setStyle (0);
}

LogoButton::~LogoButton() = default;

void LogoButton::setStyle (int newStyle)
{
    // Clamped because it indexes the two-row table: 5 becomes 1, -3 becomes 0.
    style = juce::jlimit (0, 1, newStyle);
    const auto& s = styles[style];

    if (logo != nullptr)
        logo->setColour (juce::Colour (s.logoColour));

    inset = s.inset;
    strokeWidth = s.strokeWidth;
    bigSquare = s.bigSquare;
    smallSquare = s.smallSquare;
    margin = s.margin;
    headLength = s.headLength;
    background = juce::Colour (s.background);
    logoInset = s.logoInset;

    // Called by hand, since a style change alters the squares while the button's size may stay the
    // same.
    resized();
    repaint();
}

void LogoButton::resized()
{
    const auto W = juce::jmax ((float) getWidth() - 2.0f * inset, 0.0f);
    const auto H = juce::jmax ((float) getHeight() - 2.0f * inset, 0.0f);

    const auto big = juce::jmin (W, bigSquare);
    // In style 0 at 40 x 40, W is 29.5: the big square starts at (18.25, 11.75) with side 10, the
    // small one at (29.5, 5.25) with side 5.25.
    bigRect = { inset + W - big - margin, inset + margin, big, juce::jmin (H, bigSquare) };

    const auto small = juce::jmin (W, smallSquare);
    smallRect = { inset + W - small, inset, small, juce::jmin (H, smallSquare) };
}

juce::Path LogoButton::arrowPath (float v) const
{
    juce::Path p;
    if (v == 0.0f)
        return p;

    // A straight blend of position and size: halfway between the squares above, x is 23.875 and
    // the width 7.625.
    const auto r = juce::Rectangle<float> (bigRect.getX() + (smallRect.getX() - bigRect.getX()) * v,
                                           bigRect.getY() + (smallRect.getY() - bigRect.getY()) * v,
                                           bigRect.getWidth() + (smallRect.getWidth() - bigRect.getWidth()) * v,
                                           bigRect.getHeight() + (smallRect.getHeight() - bigRect.getHeight()) * v);

    // The shaft is the square's rising diagonal. The two head strokes meet at its top-right
    // corner, each running half a stroke width past it to fill the corner that butt ends would
    // leave open.
    p.startNewSubPath (r.getX(), r.getBottom());
    p.lineTo (r.getRight(), r.getY());
    p.startNewSubPath (r.getRight() - headLength, r.getY());
    p.lineTo (r.getRight() + strokeWidth / 2.0f, r.getY());
    p.startNewSubPath (r.getRight(), r.getY() + headLength);
    p.lineTo (r.getRight(), r.getY() - strokeWidth / 2.0f);
    return p;
}

void LogoButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    if (logo != nullptr)
        logo->drawWithin (g,
                          { logoInset, logoInset, juce::jmax (w - 2.0f * logoInset, 0.0f),
                            juce::jmax (h - 2.0f * logoInset, 0.0f) },
                          juce::RectanglePlacement::centred, 1.0f);

    const auto v = hoverRamp.value;
    if (v != 0.0f)
    {
        g.setColour (arrowColour.withAlpha ((juce::uint8) juce::roundToInt (v * 255.0f)));
        g.strokePath (arrowPath (v), juce::PathStrokeType (strokeWidth, juce::PathStrokeType::mitered,
                                                           juce::PathStrokeType::butt));
    }
}
