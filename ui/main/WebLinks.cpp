#include "WebLinks.h"

namespace WebLinks
{
namespace
{
Opener& currentOpener()
{
    static Opener opener;
    return opener;
}
} // namespace

juce::URL getAddress (Page page)
{
    switch (page)
    {
        case walkthroughVideos: return juce::URL ("https://rumblix.example.org/videos");
        case tutorialVideo:     return juce::URL ("https://rumblix.example.org/videos/sound-recreation");
        case quickTips:         return juce::URL ("https://rumblix.example.org/quick-tips");
        case forum:             return juce::URL ("https://rumblix.example.org/forum");
        case support:           return juce::URL ("https://rumblix.example.org/support");
        case homePage:          break;
    }
    return juce::URL ("https://rumblix.example.org");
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
