#include "WebLinks.h"

namespace WebLinks
{
namespace
{
// Placeholders until the project's site exists; ".invalid" never resolves.
const char* const addresses[numPages] = {
    "https://rumblix.invalid/videos/walkthrough", // walkthroughVideos
    "https://rumblix.invalid/videos/tutorial",    // tutorialVideo
    "https://rumblix.invalid/quick-tips",         // quickTips
    "https://rumblix.invalid/forum",              // forum
    "https://rumblix.invalid/support",            // support
    "https://rumblix.invalid/",                   // homePage
};

Opener& currentOpener()
{
    static Opener opener;
    return opener;
}
} // namespace

juce::URL getAddress (Page page)
{
    const int index = (int) page;
    return juce::URL (addresses[index >= 0 && index < numPages ? index : (int) homePage]);
}

void setOpener (Opener opener)
{
    currentOpener() = std::move (opener);
}

void open (Page page)
{
    const auto address = getAddress (page);
    if (currentOpener())
        currentOpener() (address);
    else
        address.launchInDefaultBrowser();
}
} // namespace WebLinks
