#pragma once

#include "library/PackMessages.h"

class PackExporter;
class PackImporter;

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

    /** Gives the importer the question about a pack already in the library ("Replace",
        "Keep Both", "Cancel"), and the importer and exporter alert windows for what they
        report (a shower put there before, such as a test's, stays). */
    static void attachTo (PackImporter& importer, PackExporter& exporter);
};
