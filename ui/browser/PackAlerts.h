#pragma once

#include "library/PackImporter.h"
#include "library/PackMessages.h"

#include <functional>

class PackExporter;

/** The alert windows of the pack export and import: the information alert with one
    "OK" button, shown asynchronously, and the question about a pack already in the
    library. The shower can be replaced (tests record the alerts instead).

    Message thread.
*/
class PackAlerts
{
public:
    using Shower = PackMessages::Shower;

    /** Shows an information alert window. */
    static void showAlertWindow (const juce::String& title, const juce::String& message);

    /** The importer's question about a pack already in the library: "Replace" (result 1),
        "Keep Both" (2), "Cancel" (0, also Escape). */
    static void askAboutPackInLibrary (const juce::String& packName, const juce::String& freeName,
                                       std::function<void (PackImporter::Existing)> answer);

    /** Gives the importer the question, and the importer and exporter alert windows for
        what they report (a shower put there before, such as a test's, stays). */
    static void attachTo (PackImporter& importer, PackExporter& exporter);
};
