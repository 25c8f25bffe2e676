#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The pill that offers the latest recording for dragging out of the editor into other
    applications: an audio-file icon, "Drag File" and a close button that hides it.

    Its owner writes fileName (the shown name, or "file not found") and filePath, then
    shows it. Each press starts at most one external file drag (XDND on Linux), and
    only when the file exists. Children keep the places given at construction; sizes in
    pixels. Message thread only.
*/
class DraggableWaveFile : public juce::Component, public juce::DragAndDropContainer
{
public:
    DraggableWaveFile();
    ~DraggableWaveFile() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    juce::String fileName;
    juce::String filePath;
    bool dragging = false;
    juce::Colour backgroundColour;
    std::unique_ptr<juce::Drawable> icon;
    std::unique_ptr<juce::DrawableButton> closeButton;

    /** Starts the external drag of the files (never movable); replaceable so tests can
        watch drags without a desktop drag-and-drop session. */
    std::function<void (const juce::StringArray& files)> startExternalDrag;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableWaveFile)
};
