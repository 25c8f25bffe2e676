/*
 * Opens an asynchronous file dialog and passes its result to the importer.
 */
#include "PackImportChooser.h"

#include "library/PackImporter.h"

PackImportChooser::PackImportChooser() = default;
PackImportChooser::~PackImportChooser() = default;

void PackImportChooser::open (PackImporter& importer)
{
    // Kept in a member because a juce::FileChooser must stay alive while its dialog is open.
    chooser = std::make_unique<juce::FileChooser> ("Choose the pack you want to import...",
                                                   juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                   "*.rumpack; *.rumxpack");
    // Also runs after a cancel, with an empty juce::File as the result.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [&importer] (const juce::FileChooser& fc) { importer.importPackFile (fc.getResult()); });
}
