#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PackExporter;

/** The save dialog of the pack export: "Choose where to export the pack...", proposing
    the pack's name + ".rumxpack" in the user's desktop folder (the home folder when
    there is no desktop folder). When it closes, the exporter writes the archive to the
    chosen file and shows the outcome (a cancel writes nothing). Each open replaces the
    kept dialog.

    Message thread.
*/
class PackExportChooser
{
public:
    PackExportChooser();
    ~PackExportChooser();

    /** Opens the dialog for the pack; the exporter must outlive it. */
    void open (PackExporter& exporter, const juce::String& packName);

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackExportChooser)
};
