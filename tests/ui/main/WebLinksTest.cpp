#include "ui/main/WebLinks.h"

#include <gtest/gtest.h>

TEST (WebLinks, EveryPageHasItsOwnAddressOnTheReservedDomain)
{
    juce::StringArray seen;
    for (int page = 0; page < WebLinks::numPages; ++page)
    {
        const auto url = WebLinks::getAddress ((WebLinks::Page) page);
        SCOPED_TRACE (url.toString (false));
        EXPECT_EQ (url.getDomain(), "rumblix.invalid");
        EXPECT_TRUE (url.toString (false).startsWith ("https://"));
        EXPECT_FALSE (seen.contains (url.toString (false)));
        seen.add (url.toString (false));
    }
    EXPECT_EQ (WebLinks::getAddress ((WebLinks::Page) 99), WebLinks::getAddress (WebLinks::homePage));
}

TEST (WebLinks, OpenHandsTheAddressToTheOpener)
{
    juce::StringArray opened;
    WebLinks::setOpener ([&] (const juce::URL& url) { opened.add (url.toString (false)); });

    WebLinks::open (WebLinks::homePage);
    WebLinks::open (WebLinks::quickTips);
    WebLinks::setOpener (nullptr);

    EXPECT_EQ (opened, juce::StringArray (WebLinks::getAddress (WebLinks::homePage).toString (false),
                                          WebLinks::getAddress (WebLinks::quickTips).toString (false)));
}
