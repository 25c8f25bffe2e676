/*
 * Draws the progress of an import from rows and finished, which the owner changes directly.
 * Nothing here observes those members, so the owner has to trigger resized after changing the
 * number of rows and repaint after changing a text, a state or finished. resized derives
 * panelBounds from the row count, and contentArea, paint and the outside-click test all work from
 * that rectangle.
 */
#include "PackImportDialog.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
constexpr float panelWidth = 380.0f;
constexpr int rowHeight = 22;
constexpr int statusWidth = 90;

// Cut to whole pixels and used by both resized and paint, so the height reserved for the title
// matches the height drawn.
int titleHeight()
{
    return (int) orv::LookAndFeel::getFont (orv::LookAndFeel::heading).getHeight();
}
} // namespace

PackImportDialog::PackImportDialog (RumblixAudioProcessorEditor& owner) : editor (owner)
{
    closeButton = std::make_unique<orv::RoundedButton> (editor, "Close");
    closeButton->style = 0;
    closeButton->mainColour = ThemePalette::accent;
    closeButton->pill = true;
    closeButton->contentInsetX = 0.0f;
    closeButton->contentInsetY = 0.0f;
    closeButton->onClick = [this]
    {
        if (finished && onClose)
            onClose();
    };
    addAndMakeVisible (*closeButton);
}

PackImportDialog::~PackImportDialog() = default;

// Rounds outwards to whole pixels. In a 1001 px wide window the panel starts at 310.5, the inset
// area runs from 333.5 to 667.5, and the result spans 333 to 668.
juce::Rectangle<int> PackImportDialog::contentArea() const
{
    const auto inner = panelBounds.reduced (23.0f);
    const auto left = (int) std::floor (inner.getX());
    const auto top = (int) std::floor (inner.getY());
    return { left, top, (int) std::ceil (inner.getRight()) - left, (int) std::ceil (inner.getBottom()) - top };
}

void PackImportDialog::resized()
{
    // An empty list still gets the height of one row.
    const int n = juce::jmax (1, (int) rows.size());
    // Of the 113 px, 46 go to the two 23 px insets, 22 to the gap under the title and 29 to the
    // button, which leaves 16 px between the last row and the button. Three rows make the panel
    // 179 px plus the title height.
    const auto panelHeight = (float) (titleHeight() + rowHeight * n + 113);
    panelBounds = { ((float) getWidth() - panelWidth) * 0.5f, ((float) getHeight() - panelHeight) * 0.5f, panelWidth,
                    panelHeight };

    const auto content = contentArea();
    const int w = juce::jmin (content.getWidth(), 68);
    const int h = juce::jmin (content.getHeight(), 29);
    closeButton->setBounds (content.getX(), content.getBottom() - h, w, h);
}

void PackImportDialog::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::dialogDim);
    g.setColour (ThemePalette::popupBackground);
    g.fillRoundedRectangle (panelBounds, 8.0f);
    g.setColour (ThemePalette::popupOutline);
    // Moved in by half the line width, so the 1 px outline falls within the panel's edge.
    g.drawRoundedRectangle (panelBounds.reduced (0.5f), 8.0f, 1.0f);

    auto content = contentArea();
    const auto titleFont = orv::LookAndFeel::getFont (orv::LookAndFeel::heading);
    g.setFont (titleFont);
    g.setColour (ThemePalette::textPrimary);
    g.drawText (finished ? "Packs Imported" : "Importing Packs",
                content.removeFromTop (juce::jmin (content.getHeight(), titleHeight())),
                juce::Justification::centredLeft, true);
    content.removeFromTop (juce::jmin (content.getHeight(), rowHeight));

    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::body));
    for (const auto& row : rows)
    {
        auto line = content.removeFromTop (juce::jmin (content.getHeight(), rowHeight));
        // The status column is cut off first and the name gets the rest: with 334 px of content,
        // 90 go to the status and 244 to the name, which is shortened with an ellipsis if it is
        // longer.
        auto status = line.removeFromRight (juce::jmin (line.getWidth(), statusWidth));
        g.setColour (ThemePalette::textSecondary);
        g.drawText (row.name, line, juce::Justification::centredLeft, true);
        // Waiting and importing rows share the secondary colour; only their status text tells them
        // apart.
        g.setColour (row.state == imported ? ThemePalette::textPrimary
                     : row.state == failed ? importOverlayStateColour
                                           : ThemePalette::textSecondary);
        g.drawText (row.status, status, juce::Justification::centredRight, true);
    }
}

// Until the run has finished, a click beside the panel has no effect.
void PackImportDialog::mouseDown (const juce::MouseEvent& event)
{
    if (finished && !panelBounds.contains (event.position) && onClose)
        onClose();
}
