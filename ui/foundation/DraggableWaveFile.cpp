/*
 * Builds a pill from two recoloured SVG images and turns a mouse drag on it into an external file
 * drag. The owner's filePath is checked when the drag happens, not when it is set. The dragging
 * flag carries the state of one press from mouseDrag to mouseUp. The drag itself goes through the
 * startExternalDrag callback, installed at the end of the constructor.
 */
#include "DraggableWaveFile.h"

#include "BinaryData.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
// Parses a fresh drawable on each call, so the same SVG can be held in two colours at once.
// Returns null when the data cannot be parsed, and callers have to allow for that.
std::unique_ptr<juce::Drawable> iconRecolouredTo (const char* data, int size, juce::Colour colour)
{
    auto drawable = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::black, colour);
    return drawable;
}
} // namespace

DraggableWaveFile::DraggableWaveFile() : backgroundColour (ThemePalette::controlBackground)
{
    // The icon is drawn in black; on the dark strip it takes the text colour.
    icon = iconRecolouredTo (BinaryData::drag_audio_file_svg, BinaryData::drag_audio_file_svgSize,
                             ThemePalette::textPrimary);
    if (icon != nullptr)
    {
        addAndMakeVisible (*icon);
        // Lets a press on the icon reach the pill, so a drag can start there too.
        icon->setInterceptsMouseClicks (false, false);
        icon->setTopLeftPosition (8, 9);
    }

    closeButton = std::make_unique<juce::DrawableButton> ("close btn", juce::DrawableButton::ImageRaw);
    auto normal = iconRecolouredTo (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize,
                                    ThemePalette::textSecondary);
    auto over = iconRecolouredTo (BinaryData::closexicon_svg, BinaryData::closexicon_svgSize, ThemePalette::accent);
    // The button makes its own copies of the images, so both locals may end with the constructor.
    closeButton->setImages (normal.get(), over.get());
    closeButton->setEdgeIndent (6);
    closeButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::white.withAlpha (0.0f));
    closeButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Only hides the pill: the name and path stay, and the owner can show it again.
    closeButton->onClick = [this] { setVisible (false); };
    addAndMakeVisible (*closeButton);
    // Without a readable close image the button gets an empty size and cannot be clicked.
    const auto closeSize = normal != nullptr ? normal->getDrawableBounds().getSmallestIntegerContainer()
                                             : juce::Rectangle<int>();
    closeButton->setBounds (92, 15, closeSize.getWidth(), closeSize.getHeight());

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    startExternalDrag = [this] (const juce::StringArray& files)
    { performExternalDragDropOfFiles (files, false, this, [] {}); };
}

DraggableWaveFile::~DraggableWaveFile() = default;

void DraggableWaveFile::mouseEnter (const juce::MouseEvent&)
{
    // The highlight appears only once the owner has given a name; the repaint is harmless
    // otherwise.
    if (fileName.isNotEmpty())
        backgroundColour = ThemePalette::dropAreaBackground;
    repaint();
}

void DraggableWaveFile::mouseExit (const juce::MouseEvent&)
{
    backgroundColour = ThemePalette::controlBackground;
    repaint();
}

void DraggableWaveFile::mouseDrag (const juce::MouseEvent&)
{
    if (dragging)
        return; // one external drag per press

    // Set before the path is checked, so a press on a missing file also uses up its one attempt
    // until mouseUp clears the flag.
    dragging = true;
    setMouseCursor (juce::MouseCursor::CopyingCursor);

    // The absolute-path test comes before the juce::File is made, because juce::File expects an
    // absolute path.
    if (filePath.isNotEmpty() && juce::File::isAbsolutePath (filePath) && juce::File (filePath).existsAsFile()
        && startExternalDrag != nullptr)
        startExternalDrag (juce::StringArray (filePath));
}

void DraggableWaveFile::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void DraggableWaveFile::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 2.0f);

    g.setColour (ThemePalette::outline);
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 8.0f, 1.0f);

    // The icon sits at x = 8, so the text starts 8 px after it: a 20 px icon ends at 28 and the
    // text begins at 36.
    const int iconWidth = icon != nullptr ? icon->getWidth() : 0;
    g.setColour (ThemePalette::textPrimary);
    g.setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (14.0f));
    g.drawText ("Drag File", juce::Rectangle<int> (iconWidth + 16, getHeight() / 4 + 3, 140, 14),
                juce::Justification::centredLeft, true);
}
