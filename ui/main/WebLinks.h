#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The project's own web pages that the help menu and the logo open, in one table,
    and the one place that opens them: the default browser (xdg-open on Linux) unless
    a test has put its own opener in.

    Message thread only.
*/
namespace WebLinks
{
enum Page
{
    walkthroughVideos,
    tutorialVideo,
    quickTips,
    forum,
    support,
    homePage,
    numPages
};

/** The address of a page; the home page for a value outside the table. */
juce::URL getAddress (Page page);

using Opener = std::function<void (const juce::URL&)>;
/** Replaces the opener; an empty one brings back the default browser. */
void setOpener (Opener opener);

/** Opens the page with the current opener. */
void open (Page page);
} // namespace WebLinks
