/*
 * Looks up page addresses by number and passes them to a replaceable opener, or to the default
 * browser when the opener is empty.
 */
#include "WebLinks.h"

namespace
{
// Placeholders until the project's site exists; ".invalid" never resolves.
const char* const addresses[WebLinks::numPages] = {
    "https://rumblix.invalid/",
    "https://rumblix.invalid/videos/walkthrough",
    "https://rumblix.invalid/videos/tutorial",
    "https://rumblix.invalid/forum",
    "https://rumblix.invalid/support",
    "https://rumblix.invalid/quick-tips",
};

WebLinks::Opener& currentOpener()
{
    // Built on first use, so it exists whichever function is called first.
    static WebLinks::Opener opener;
    return opener;
}
} // namespace

juce::URL WebLinks::getURL (int page)
{
    if (page < 0 || page >= numPages)
        return {};
    return juce::URL (addresses[page]);
}

bool WebLinks::open (int page)
{
    // Checked here as well as in getURL, so a bad page never reaches the opener as an empty URL.
    if (page < 0 || page >= numPages)
        return false;

    const auto url = getURL (page);
    if (auto& opener = currentOpener())
        opener (url);
    else
        url.launchInDefaultBrowser();
    return true;
}

void WebLinks::setOpener (Opener opener)
{
    currentOpener() = std::move (opener);
}
