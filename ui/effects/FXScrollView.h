#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class FXMenu;
class FXModuleBase;
class RumblixAudioProcessorEditor;

/** The 35 px navigation strip under the effects row: one cell per effect frame (its
    small icon in the accent colour while the effect is on, the outline colour while
    it is off, and its name), a "+" cell where the effect menu is open, and an outline
    around the part of the row the viewport shows. Pressing outside the outline jumps
    the view there; dragging scrolls it; the wheel scrolls the row as the viewport does.

    Fractions are of the row's width; positions in pixels. Message thread only.
*/
class FXScrollView : public juce::Component
{
public:
    struct Entry
    {
        juce::String name;
        std::unique_ptr<juce::Drawable> icon;
    };

    explicit FXScrollView (RumblixAudioProcessorEditor& editor);
    ~FXScrollView() override;

    /** Rebuilds the cells from the row's frames (and its open menu) and stores the
        visible range: start and end as fractions of the row, ratio = row / view width. */
    void updateEntries (const std::vector<std::unique_ptr<FXModuleBase>>& modules, const FXMenu* menu, float start,
                        float end, float ratio);

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** The small icon for an effect's display name, black recoloured; none for an
        unknown name. */
    static std::unique_ptr<juce::Drawable> createIcon (const juce::String& displayName, juce::Colour colour);

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    float getStartFraction() const noexcept { return startFraction; }
    float getEndFraction() const noexcept { return endFraction; }
    float getContentRatio() const noexcept { return contentRatio; }
    bool isDraggable() const noexcept { return draggable; }

    /** Sets the row's view position to (x, 0) and answers the x the viewport kept. */
    std::function<int (int)> setViewX;
    std::function<void (const juce::MouseEvent&, const juce::MouseWheelDetails&)> onWheel;

    const juce::String helpText { "Drag this scrollbar to navigate through your effects" };

private:
    void showCursorForDrag();

    RumblixAudioProcessorEditor& editor;
    float startFraction = 0.0f;
    float endFraction = 1.0f;
    float contentRatio = 1.0f;
    std::vector<Entry> entries;
    float lastX = 0.0f;
    float pressX = 0.0f;
    float thumbStart = 0.0f;
    bool draggable = false;
    bool pointerOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXScrollView)
};
