/*
 * Checks that page indices map to distinct https addresses and that opening a page hands its
 * address to a replaceable opener. The recording opener keeps the addresses as text, so the second
 * test can compare them with what the lookup returns.
 */
#include "ui/main/WebLinks.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingOpener
{
    RecordingOpener()
    {
        WebLinks::setOpener ([this] (const juce::URL& url) { opened.add (url.toString (false)); });
    }
    // The installed lambda points at this object, so it has to be taken out before the array goes.
    ~RecordingOpener() { WebLinks::setOpener (nullptr); }

    juce::StringArray opened;
};
} // namespace

TEST (WebLinks, EveryPageHasItsOwnAddressOnTheReservedDomain)
{
    juce::StringArray seen;
    for (int page = 0; page < WebLinks::numPages; ++page)
    {
        const auto url = WebLinks::getURL (page);
        SCOPED_TRACE (url.toString (false));
        EXPECT_EQ (url.getDomain(), "rumblix.invalid");
        EXPECT_TRUE (url.toString (false).startsWith ("https://"));
        EXPECT_FALSE (seen.contains (url.toString (false)));
        seen.add (url.toString (false));
    }
}

TEST (WebLinks, OpenHandsTheAddressToTheOpenerAndIgnoresPagesOutsideTheTable)
{
    RecordingOpener opener;

    EXPECT_TRUE (WebLinks::open (WebLinks::home));
    EXPECT_TRUE (WebLinks::open (WebLinks::quickTips));
    // Just below the first page, the first index past the last, and one far beyond.
    for (int outside : { -1, (int) WebLinks::numPages, 99 })
    {
        EXPECT_FALSE (WebLinks::open (outside));
        EXPECT_TRUE (WebLinks::getURL (outside).isEmpty());
    }

    EXPECT_EQ (opener.opened, juce::StringArray (WebLinks::getURL (WebLinks::home).toString (false),
                                                 WebLinks::getURL (WebLinks::quickTips).toString (false)));
}
