#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PackImporter;

/** The open dialog of the pack import: "Choose the pack you want to import...", in the
    user's desktop folder, for one ".rumpack" or ".rumxpack" file. The chosen archive
    goes to the importer, which shows the outcome (a cancel imports nothing). Each open
    replaces the kept dialog.

    Message thread.
*/
class PackImportChooser
{
public:
    PackImportChooser();
    ~PackImportChooser();

    /** Opens the dialog; the importer must outlive it. */
    void open (PackImporter& importer);

private:
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackImportChooser)
};
