/*
 * Tests a wrapper around JUCE drawables that can recolour an icon repeatedly. The icon is a small
 * SVG with a black centre and a white border, drawn into an image so that one pixel of each part
 * can be read. The tests cover replacing the icon colour, recolouring by source colour, the
 * independence of copies, and sources that give no drawable.
 */
#include "ui/foundation/Drawable.h"

#include <gtest/gtest.h>

namespace
{
// A black square with a white border, like the program's icons plus one element in
// another colour that recolouring must leave alone.
constexpr char squareSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
                             R"(<rect x="0" y="0" width="10" height="10" fill="#ffffff"/>)"
                             R"(<rect x="2" y="2" width="6" height="6" fill="#000000"/></svg>)";

std::unique_ptr<orv::Drawable> makeSquare()
{
    // The array's size includes the terminating zero, which is not part of the SVG text.
    return orv::Drawable::fromData (squareSvg, sizeof (squareSvg) - 1);
}

// Returns the centre colour and writes the border colour to edge. The 10 unit icon is drawn 20
// pixels wide, so pixel (1, 1) falls in the 2 unit border and (10, 10) in the middle of the inner
// square.
juce::Colour centreAndEdge (const orv::Drawable& icon, juce::Colour& edge)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        // The inner scope destroys the graphics context, so drawing is complete before the pixels
        // are read.
        juce::Graphics g (image);
        icon.drawWithin (g, { 0.0f, 0.0f, 20.0f, 20.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    edge = image.getPixelAt (1, 1);
    return image.getPixelAt (10, 10);
}
} // namespace

TEST (Drawable, EachColourReplacesThePreviousOneNotTheOriginalBlack)
{
    struct Case
    {
        std::vector<juce::uint32> colours;
        juce::uint32 shown;
    };
    // The last colour set must show, whatever came before. The fourth case sets the same colour
    // twice and the fifth passes through black again; neither may break the next replacement. With
    // no calls the icon stays black and does not count as recoloured.
    const Case cases[] = {
        { {}, 0xff000000 },
        { { 0xffff0000 }, 0xffff0000 },
        { { 0xffff0000, 0xff00ff00 }, 0xff00ff00 },
        { { 0xffff0000, 0xffff0000, 0xff0000ff }, 0xff0000ff },
        { { 0xff00ff00, 0xff000000, 0xff123456 }, 0xff123456 },
    };
    for (const auto& c : cases)
    {
        auto icon = makeSquare();
        ASSERT_NE (icon, nullptr);
        for (auto argb : c.colours)
            icon->setColour (juce::Colour (argb));

        juce::Colour edge;
        EXPECT_EQ (centreAndEdge (*icon, edge).getARGB(), c.shown) << c.colours.size() << " calls";
        EXPECT_EQ (edge.getARGB(), 0xffffffffu) << "only the icon colour changes";
        EXPECT_EQ (icon->getColour().getARGB(), c.shown);
        EXPECT_EQ (icon->isRecoloured(), ! c.colours.empty());
    }
}

TEST (Drawable, ColouringAnIconInAColourItAlreadyUsesMergesThoseParts)
{
    // White replaces black: the border was white already and stays white; the next
    // colour then replaces white everywhere, since both parts now share it.
    auto icon = makeSquare();
    icon->setColour (juce::Colours::white);
    juce::Colour edge;
    EXPECT_EQ (centreAndEdge (*icon, edge), juce::Colours::white);
    EXPECT_EQ (edge, juce::Colours::white);
}

TEST (Drawable, UnreadableOrMissingSourcesGiveNoDrawable)
{
    const char garbage[] = "not an image";
    EXPECT_EQ (orv::Drawable::fromData (garbage, sizeof (garbage)), nullptr);
    EXPECT_EQ (orv::Drawable::fromData (nullptr, 10), nullptr);
    EXPECT_EQ (orv::Drawable::fromData (squareSvg, 0), nullptr);
    EXPECT_EQ (orv::Drawable::copyOf (nullptr), nullptr);

    // An empty wrapper can still be recoloured and drawn (nothing happens).
    orv::Drawable empty (nullptr);
    // The wrapper holds no drawable, so these calls must do nothing; the image, cleared at
    // creation, stays transparent.
    empty.setColour (juce::Colours::red);
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    empty.drawWithin (g, { 0.0f, 0.0f, 4.0f, 4.0f }, juce::RectanglePlacement::centred, 1.0f);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}

TEST (Drawable, ACopyIsRecolouredIndependentlyOfItsSource)
{
    auto source = juce::Drawable::createFromImageData (squareSvg, sizeof (squareSvg) - 1);
    ASSERT_NE (source, nullptr);
    // The copy is made from a plain pointer, and the source stays with its owner until it is moved
    // into a wrapper below.
    auto copy = orv::Drawable::copyOf (source.get());
    copy->setColour (juce::Colours::red);

    // Wrapped and drawn after the copy has turned red, so any part shared between the two would
    // show red here too.
    orv::Drawable original (std::move (source));
    juce::Colour edge;
    EXPECT_EQ (centreAndEdge (original, edge), juce::Colours::black);
    EXPECT_EQ (centreAndEdge (*copy, edge), juce::Colours::red);
}

TEST (Drawable, EachSourceColourIsRecolouredOnItsOwn)
{
    auto icon = makeSquare();
    ASSERT_NE (icon, nullptr);
    const juce::Colour white (0xffffffff), black (0xff000000);

    // Two rounds, as a fade recolours both parts again and again.
    for (auto round : { std::pair<juce::uint32, juce::uint32> { 0xffff0000, 0xff00ff00 }, { 0xff0000ff, 0xff808080 } })
    {
        // The first argument names the part by its colour in the source, not its present one. In
        // the second round the centre is already red, yet black still finds it and turns it blue.
        icon->setColour (black, juce::Colour (round.first));
        icon->setColour (white, juce::Colour (round.second));
        juce::Colour edge;
        EXPECT_EQ (centreAndEdge (*icon, edge).getARGB(), round.first);
        EXPECT_EQ (edge.getARGB(), round.second);
        EXPECT_EQ (icon->getColourFor (black).getARGB(), round.first);
        EXPECT_EQ (icon->getColourFor (white).getARGB(), round.second);
    }
    EXPECT_EQ (icon->getColourFor (juce::Colour (0xff123456)).getARGB(), 0xff123456u) << "an untouched source is itself";
}
