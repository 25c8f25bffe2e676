#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The project's own web pages (the logo's home page and the help menu's links), all
    in one table, and the one way the editor opens them: the default web browser
    (xdg-open on Linux) unless a test has put its own opener in place.

    Message thread only.
*/
class WebLinks
{
public:
    enum Page
    {
        home = 0,            // the logo
        walkthroughVideos,   // help menu item 1
        tutorialVideo,       // help menu item 2
        forum,               // help menu item 3
        support,             // help menu item 4
        quickTips,           // help menu item 6
        numPages
    };

    /** The address of a page; an empty URL for a value outside the table. */
    static juce::URL getURL (int page);

    /** Opens the page's address with the current opener; nothing for a value outside
        the table. Returns whether an address was handed on. */
    static bool open (int page);

    using Opener = std::function<void (const juce::URL&)>;
    /** Replaces the opener (tests); null brings back the default web browser. */
    static void setOpener (Opener opener);

private:
    WebLinks() = delete;
};
