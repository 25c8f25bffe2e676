#include "PackExportChooser.h"

#include "library/PackExporter.h"

PackExportChooser::PackExportChooser() = default;
PackExportChooser::~PackExportChooser() = default;

void PackExportChooser::open (PackExporter& exporter, const juce::String& packName)
{
    chooser = std::make_unique<juce::FileChooser> (
        "Choose where to export the pack...",
        juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile (packName + ".rumxpack"), "*");
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [&exporter, packName] (const juce::FileChooser& fc)
                          { exporter.exportPackTo (packName, fc.getResult()); });
}
