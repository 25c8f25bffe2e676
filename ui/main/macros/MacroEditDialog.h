#pragma once

#include "MacrosConfig.h"
#include "engine/processor/MessageListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RumblixAudioProcessorEditor;

/** The side panel that lists every macro assignment (MacrosConfig); the main window
    slides it in from the right edge. With nothing assigned it shows a picture and two
    hints instead of the list.

    The list is rebuilt when the assignments or a macro's name change (messages 30
    and 31 of the macro manager) and before the dialog is shown; a rebuild that
    arrives while a macro's name is being typed waits until the typing ends.
    Message thread only.
*/
class MacroEditDialog : public juce::Component, public orv::MessageListener
{
public:
    explicit MacroEditDialog (RumblixAudioProcessorEditor& editor);
    ~MacroEditDialog() override;

    /** Rebuilds the assignment list and shows it or the empty state. */
    void refresh();
    /** Runs a rebuild that was held back while a name was being edited. */
    void runDeferredRefresh();

    bool hasAnyAssignments() const noexcept { return hasAssignments; }
    MacrosConfig& getMacrosConfig() noexcept { return macrosConfig; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleMessage (const orv::Message& message) override;

private:
    RumblixAudioProcessorEditor& editor;
    MacrosConfig macrosConfig;
    bool hasAssignments = false;
    bool refreshPending = false;
    juce::Image infographic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroEditDialog)
};
