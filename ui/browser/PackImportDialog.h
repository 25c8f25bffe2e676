#pragma once

#include "ui/foundation/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class RumblixAudioProcessorEditor;

/** The overlay that reports an import run over several pack archives: a centred panel
    with a title, one row per pack (name and status) and a "Close" button that acts only
    once the run has finished. A passive view: the main window fills its rows, marks it
    finished and shows and hides it. Sizes in pixels.

    Message thread only.
*/
class PackImportDialog : public juce::Component
{
public:
    enum RowState
    {
        waiting = 0,
        importing = 1,
        imported = 2,
        failed = 3
    };

    struct Row
    {
        juce::String name;
        juce::String status;
        int state = waiting;
    };

    explicit PackImportDialog (RumblixAudioProcessorEditor& editor);
    ~PackImportDialog() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    std::function<void()> onClose;
    RumblixAudioProcessorEditor& editor;
    std::unique_ptr<orv::RoundedButton> closeButton;
    std::vector<Row> rows;
    juce::Rectangle<float> panelBounds;
    bool finished = false;

private:
    juce::Rectangle<int> contentArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackImportDialog)
};
