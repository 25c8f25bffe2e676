#include "PackExportChooser.h"

#include "library/PackExporter.h"

PackExportChooser::PackExportChooser() = default;
PackExportChooser::~PackExportChooser() = default;

namespace
{
/** The desktop folder, or the home folder when there is no desktop folder (a fresh
    account): a file proposed in a missing folder could not be written. */
juce::File startingFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
} // namespace

void PackExportChooser::open (PackExporter& exporter, const juce::String& packName)
{
    chooser = std::make_unique<juce::FileChooser> ("Choose where to export the pack...",
                                                   startingFolder().getChildFile (packName + ".rumxpack"), "*");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [&exporter, packName] (const juce::FileChooser& fc)
                          { exporter.exportPackTo (packName, fc.getResult()); });
}
