/*
 * Lays out and runs the blob mixing panel around one shared ValueTree, which the preset bar and
 * the control layout also receive. Opening or closing sections goes through the layout's
 * onLayoutChanged callback back into resized(), which fits the scrolled content to its new height.
 * A random roll writes straight into the tree and then tells the preset bar that the blob has no
 * saved source. The title, die and triangle rectangles computed in resized() are shared by
 * painting and mouse handling.
 */
#include "BlobMixerPanel.h"

#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PresetManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
// The even-odd rule turns the two nested rounded squares into a frame 16 units thick. The fill
// must stay pure black, since that is the colour IconButton replaces.
const char* const dieSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">)"
    R"(<path fill="#000000" fill-rule="evenodd" d="M64 32 H192 A32 32 0 0 1 224 64 V192 A32 32 0 0 1 192 224 H64 A32 32 0 0 1 32 192 V64 A32 32 0 0 1 64 32 Z )"
    R"(M64 48 A16 16 0 0 0 48 64 V192 A16 16 0 0 0 64 208 H192 A16 16 0 0 0 208 192 V64 A16 16 0 0 0 192 48 Z"/>)"
    R"(<circle cx="92" cy="92" r="12" fill="#000000"/><circle cx="164" cy="92" r="12" fill="#000000"/>)"
    R"(<circle cx="128" cy="128" r="12" fill="#000000"/><circle cx="92" cy="164" r="12" fill="#000000"/>)"
    R"(<circle cx="164" cy="164" r="12" fill="#000000"/></svg>)";

// Returns null if the text can't be parsed; IconButton accepts that and draws no icon.
std::unique_ptr<juce::Drawable> makeDie()
{
    if (auto xml = juce::XmlDocument::parse (dieSvg))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

// The gradients a random blob may get: the colourful ones.
const int randomGradients[] = {5, 6, 7, 8, 9, 10, 15, 17, 18};
} // namespace

BlobMixerPanel::BlobMixerPanel (RumblixAudioProcessorEditor& owner, const juce::ValueTree& blobTree)
    : presetBar (owner, blobTree),
      randomButton ("RandomBlob", makeDie()),
      controlLayout (owner, blobTree),
      editor (owner),
      tree (blobTree)
{
    setOpaque (true);
    addAndMakeVisible (presetBar);

    randomButton.setTooltip ("Roll a random blob");
    randomButton.onClick = [this] { rollRandomBlob(); };
    addAndMakeVisible (randomButton);

    // The false keeps ownership here: controlLayout is a member, and the viewport must not delete
    // it.
    viewport.setViewedComponent (&controlLayout, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x33f1f1f1));
    addAndMakeVisible (viewport);

    controlLayout.onLayoutChanged = [this] { layoutChanged(); };
    // The pack is looked up when the save is reported, not when the panel is built, because the
    // current pack can change in between.
    controlLayout.onSavedToPack = [this]
    {
        if (const auto current = editor.getProcessor().getPresetManager().currentPack)
            presetBar.showSavedPack (current->name);
    };
}

BlobMixerPanel::~BlobMixerPanel() = default;

// The repaint is needed even if no bounds change, because the triangle's direction depends on
// which sections are open.
void BlobMixerPanel::layoutChanged()
{
    resized();
    repaint();
}

// With no sections this returns true.
bool BlobMixerPanel::areAllSectionsExpanded() const
{
    for (const auto& section : controlLayout.getSections())
        if (! section->header->expanded)
            return false;
    return true;
}

// The target state is worked out once before the loop: with two of three sections open, the result
// is false, so all three end up open.
void BlobMixerPanel::toggleAllSections()
{
    const bool expand = ! areAllSectionsExpanded();
    for (const auto& section : controlLayout.getSections())
    {
        section->header->expanded = expand;
        section->header->repaint();
    }

    if (controlLayout.onLayoutChanged)
        controlLayout.onLayoutChanged();
    else
        controlLayout.setSize (controlLayout.getWidth(), controlLayout.getContentHeight());

    // Setting an unchanged size does not trigger resized(), for example when the content still
    // fits the viewport, so the sections are laid out again explicitly.
    controlLayout.resized();
}

// All draws come from one generator in a fixed order, so a seeded makeRandom repeats the same
// blob. Adding, removing or moving a draw changes every value rolled after it.
void BlobMixerPanel::rollRandomBlob()
{
    auto random = makeRandom();
    const auto r = [&random] { return random.nextFloat(); };
    // A missing child node is skipped rather than created. The null undo manager means a roll is
    // not recorded for undo.
    const auto set = [this] (const juce::Identifier& child, const juce::Identifier& property, const juce::var& value)
    {
        auto node = tree.getChildWithName (child);
        if (node.isValid())
            node.setProperty (property, value, nullptr);
    };
    // The first argument is the width of the range and the second its lower end: (0.35, 0.05)
    // gives values from 0.05 to about 0.4.
    const auto scaled = [&r] (float range, float offset) { return (double) (range * r() + offset); };

    using namespace BlobIDs;
    const float hue = r();
    const float saturation = 0.35f * r();
    const auto colour = juce::Colour::fromHSV (hue, saturation, 1.0f, 1.0f);
    // Full alpha guarantees eight hex digits beginning with ff; toHexString does not pad with
    // zeros.
    set (MATERIAL, surfaceColor, juce::String::toHexString ((juce::int64) colour.getARGB()));
    // The 9 must match the length of randomGradients, or the index misses entries or runs past the
    // end.
    set (MATERIAL, surfaceGradient, randomGradients[random.nextInt (9)]);
    set (MATERIAL, roughness, scaled (0.35f, 0.05f));
    set (MATERIAL, metallic, scaled (0.5f, 0.1f));
    // True for about one roll in five.
    set (MATERIAL, wireframe, r() < 0.2f);
    set (MACRO_NOISE, distort, scaled (0.6f, 0.2f));
    set (MACRO_NOISE, frequency, scaled (1.2f, 0.8f));
    set (MACRO_NOISE, speed, scaled (0.7f, 0.3f));
    set (MACRO_NOISE, poleAmount, scaled (0.5f, 0.5f));
    set (SURFACE_NOISE, distort, scaled (2.3f, 0.2f));
    set (SURFACE_NOISE, frequency, scaled (1.4f, 0.6f));
    set (SURFACE_NOISE, numberOfWaves, scaled (13.0f, 3.0f));
    set (SURFACE_NOISE, speed, scaled (0.7f, 0.3f));
    set (SURFACE_NOISE, poleAmount, scaled (0.5f, 0.5f));

    presetBar.setUnsavedBlob ("Random Blob");
}

// Slices the space from the top, each piece taking at most what remains. At 400 x 800 the bar is
// 368 x 64 at (16, 16), the background starts at y 96 and is 688 high, and the title row is 52
// high. The triangle's area starts at x 348 and the die at x 312, leaving a title 280 wide; the
// viewport gets 688 - 52 - 8 = 628.
void BlobMixerPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int c = std::max (W - 32, 0);
    int d = std::max (H - 32, 0);

    const int b = std::min (d, 64);
    presetBar.setBounds (16, 16, c, b);
    const int g = std::min (d - b, 16);
    const int y = 16 + b + g;
    backgroundArea = {16, y, c, d - b - g};
    d -= b + g;

    const int t = std::min (std::max (W - 64, 0), 20);
    const int toggleX = std::max (W - 32, 32) - t;
    const int r = d < 0 ? 0 : std::min (d, 52);
    toggleArea = {toggleX, y, t, r};

    const int room = std::max (W - 64, 0) - t;
    const int f = room - std::min (room, 4);
    const int s = std::min (f, 32);
    // The die stays 32 pixels wide even when its slot s is narrower, and is then centred on that
    // slot.
    randomButton.setBounds (f - s - (32 - s) / 2 + 32, y + (r - 32) / 2, 32, 32);
    titleArea = {32, y, f - s, r};

    const int v = d - r - std::min (d - r, 8);
    viewport.setBounds (16, y + r, c, v);

    const int content = controlLayout.getContentHeight();
    // Width is given up for the scroll bar just when the content is taller than the view.
    const int layoutWidth = content > v ? c - viewport.getScrollBarThickness() : c;
    // Keeping the current position preserves the scroll offset, since the viewport scrolls by
    // moving this component.
    controlLayout.setBounds (controlLayout.getX(), controlLayout.getY(), layoutWidth, std::max (v, content));
}

void BlobMixerPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::popupBackground);
    g.setColour (juce::Colour (0x33000000));
    g.fillRoundedRectangle (backgroundArea.toFloat(), 16.0f);

    const auto colour = hovered ? ThemePalette::accent : ThemePalette::textSecondary;
    g.setColour (colour);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.drawText ("Blob Mixer", titleArea, juce::Justification::centredLeft, true);

    const auto box = juce::Rectangle<float> (10.0f, 10.0f).withCentre (toggleArea.toFloat().getCentre());
    juce::Path triangle;
    // The triangle points down when every section is open and right otherwise.
    if (areAllSectionsExpanded())
        triangle.addTriangle (box.getX(), box.getY() + 2.0f, box.getX() + 10.0f, box.getY() + 2.0f, box.getX() + 5.0f,
                              box.getY() + 9.0f);
    else
        triangle.addTriangle (box.getX() + 2.0f, box.getY(), box.getX() + 2.0f, box.getY() + 10.0f, box.getX() + 9.0f,
                              box.getY() + 5.0f);
    g.fillPath (triangle);
}

void BlobMixerPanel::mouseMove (const juce::MouseEvent& e)
{
    const bool now = titleArea.contains (e.getPosition()) || toggleArea.contains (e.getPosition());
    // Moves that don't cross the edge of the clickable row cause no repaint.
    if (now == hovered)
        return;
    hovered = now;
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint (titleArea.getUnion (toggleArea));
}

void BlobMixerPanel::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void BlobMixerPanel::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    if (titleArea.contains (e.getPosition()) || toggleArea.contains (e.getPosition()))
        toggleAllSections();
}
