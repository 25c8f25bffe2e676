/*
 * Links the pack importer and exporter to JUCE alert windows by filling their callback members.
 * Once attachTo has run, the importer can ask its question and gets the choice through the answer
 * function it passed in. The windows are asynchronous: each call returns before the user has
 * reacted, so work that depends on the choice belongs in that answer.
 */
#include "PackAlerts.h"

#include "library/PackExporter.h"
#include "library/PackImporter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The importer's question about a pack already in the library: "Replace" (result 1),
    "Keep Both" (2), "Cancel" (0, also Escape). */
void askAboutPackInLibrary (const juce::String& packName, const juce::String& freeName,
                            std::function<void (PackImporter::Existing)> answer)
{
    const auto options =
        juce::MessageBoxOptions()
            .withIconType (juce::MessageBoxIconType::QuestionIcon)
            .withTitle ("\"" + packName + "\" is already in your library")
            .withMessage ("Importing this pack would replace presets or files of your pack \"" + packName
                          + "\". Replace them, keep both (the imported pack becomes \"" + freeName
                          + "\"), or cancel the import?")
            .withButton ("Replace")
            .withButton ("Keep Both")
            .withButton ("Cancel");

    // JUCE numbers three buttons 1, 2 and 0 in the order they were added, so the withButton order
    // and this mapping must change together. The answer is captured by value because this function
    // has returned by the time it is called.
    juce::AlertWindow::showAsync (options,
                                  [answer] (int result)
                                  {
                                      answer (result == 1   ? PackImporter::Existing::replace
                                              : result == 2 ? PackImporter::Existing::keepBoth
                                                            : PackImporter::Existing::cancel);
                                  });
}
} // namespace

void PackAlerts::showAlertWindow (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}

void PackAlerts::attachTo (PackImporter& importer, PackExporter& exporter)
{
    // Set unconditionally, unlike the two alert showers below, which are filled in only when
    // empty.
    importer.askAboutExistingPack = askAboutPackInLibrary;
    if (importer.showAlert == nullptr)
        importer.showAlert = showAlertWindow;
    if (exporter.showAlert == nullptr)
        exporter.showAlert = showAlertWindow;
}
