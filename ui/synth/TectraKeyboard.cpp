/*
 * Holds 36 key components in one row of indices, starting at a C, and lays them out as two blocks
 * of one and two octaves. The editor's note receiver calls keyFollowNoteChanged, which clears the
 * keys and lights those of the new note. resized derives both blocks from splitX, and layoutBlock
 * places the keys inside each.
 */
#include "TectraKeyboard.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

#include <cmath>

namespace
{
bool isBlackKey (int index)
{
    switch (index % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

constexpr float blockHeight = 33.0f;
constexpr float keyHeight = 21.0f;
constexpr float keyWidth = 21.0f;
} // namespace

TectraKeyboard::TectraKeyboard (RumblixAudioProcessorEditor& ed) : editor (ed)
{
    editor.getKeyFollowReceiver().addListener (this);

    for (int i = 0; i < numKeys; ++i)
    {
        keys.push_back (std::make_unique<TectraKeyComponent>());
        addAndMakeVisible (*keys.back());
    }
    // Black keys overlap the white ones, so they are raised once all keys have been added; false
    // leaves the keyboard focus alone.
    for (int i = 0; i < numKeys; ++i)
        if (isBlackKey (i))
            keys[(size_t) i]->toFront (false);
}

TectraKeyboard::~TectraKeyboard()
{
    editor.getKeyFollowReceiver().removeListener (this);
}

void TectraKeyboard::keyFollowNoteChanged (int, int newNote)
{
    // Clearing every key first means the previous note is not needed and only the latest one stays
    // lit.
    for (auto& key : keys)
    {
        key->lit = false;
        key->repaint();
    }

    // Note 40 lights keys 4 and 16, both an E, while note 30 lights only key 6. The upper limit of
    // 59 keeps newNote - 24 at 35, the last key.
    if (newNote >= 24 && newNote <= 59)
    {
        keys[(size_t) (newNote % 12)]->lit = true;
        if (newNote >= 36)
            keys[(size_t) (newNote - 24)]->lit = true;
    }
    repaint();
}

void TectraKeyboard::layoutBlock (juce::Rectangle<float> block, int firstKey, int numBlockKeys)
{
    // Whites step by 20 px along the lower row; blacks by 20 px along the upper row
    // from 10 px in, skipping a step after D# and A# (no black key at E-F and B-C).
    const float right = block.getRight();
    float whiteX = block.getX();
    float blackX = block.getX() + 10.0f;

    for (int i = firstKey; i < firstKey + numBlockKeys; ++i)
    {
        const bool black = isBlackKey (i);
        // A reference, so the step below advances only the row this key belongs to.
        float& x = black ? blackX : whiteX;
        const float y = black ? block.getY() : block.getY() + 12.0f;
        const float w = juce::jmax (0.0f, juce::jmin (right - x, keyWidth));
        const juce::Rectangle<float> area (x, y, w, keyHeight);
        keys[(size_t) i]->setBounds (area.getSmallestIntegerContainer());
        // Neighbours share a 1 px edge: seven whites take 7 * 20 + 1 = 141 px and fourteen take
        // 281, the block widths set in resized.
        x += w - 1.0f;

        if (black && (i % 12 == 3 || i % 12 == 10))
            x += 20.0f;
    }
}

void TectraKeyboard::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // With a width of 500 and splitX at 189, the sub block starts at 24 - 6 = 18 and the main
    // block at 15 + 189 - 8 = 196.
    const float s = juce::jmin (w, (float) splitX);
    const float y = (float) (int) ((h - blockHeight) / 2.0f) + 2.0f;

    subBlock = { (float) (int) ((s - 141.0f) / 2.0f) - 6.0f, y, 141.0f, blockHeight };
    mainBlock = { (float) (int) ((w - s - 281.0f) / 2.0f) + s - 8.0f, y, 281.0f, blockHeight };

    layoutBlock (subBlock, 0, 12);
    layoutBlock (mainBlock, 12, 24);
}

void TectraKeyboard::paintOverChildren (juce::Graphics& g)
{
    const juce::Font font (orv::LookAndFeel::getBookTypeface());
    const auto sized = font.withHeight (15.0f);
    const float fh = sized.getHeight();
    g.setFont (sized);
    g.setColour (ThemePalette::mutedA);

    auto label = [&] (const char* text, float x, float y) {
        g.drawText (text, juce::Rectangle<float> (x, y, 20.0f, fh), juce::Justification::centredLeft, false);
    };
    label ("C0", subBlock.getX() + 1.0f, subBlock.getBottom() + 1.0f);
    label ("C1", mainBlock.getX() + 2.0f, mainBlock.getBottom() + 1.0f);
    // The second octave of the main block starts seven white steps, or 140 px, in; the other 2 px
    // match the C1 label's inset.
    label ("C2", mainBlock.getX() + 142.0f, mainBlock.getBottom() + 1.0f);
}
