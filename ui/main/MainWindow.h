#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The editor's root component: a fixed 1176 x 808 pixel window that the editor scales
    with its zoom. It paints the window background; the pages, bars and dialogs are
    built by allocateAndInitChildComponents once the editor has stored the window (and
    attached the OpenGL context to it).

    Message thread only.
*/
class MainWindow : public juce::Component
{
public:
    static constexpr int width = 1176;
    static constexpr int height = 808;

    explicit MainWindow (RumblixAudioProcessorEditor& editor);
    ~MainWindow() override;

    /** Builds, adds and wires every child. */
    void allocateAndInitChildComponents();

    /** Shows a control's help text in the help strip (nothing to show it in yet). */
    void showHelpTip (juce::StringRef text);

    RumblixAudioProcessorEditor& getEditor() noexcept { return editor; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    RumblixAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
