/*
 * Fetches the facts, OpenGL strings, clipboard and browser access that the about page needs. File
 * and CPU texts pass through cleaned() before they enter the facts, while the OpenGL strings are
 * handed on as they come. A missing or oversized file yields an empty text, not an error.
 */
#include "AboutServices.h"

#include "ui/visualisers/opengl/ContextManager.h"

namespace
{
// The files read here are a few hundred bytes; anything larger is not what we want.
constexpr juce::int64 maxFactFileBytes = 64 * 1024;

juce::String loadSmallText (const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxFactFileBytes)
        return {};
    return file.loadFileAsString();
}
} // namespace

AboutServices::~AboutServices() = default;

// Cuts at the first line feed, drops control characters, then trims, and only then limits the
// length, so outer blanks do not count towards the 100. A tab is removed, not replaced: "ACME\tInc
// \r\nx" becomes "ACMEInc".
juce::String AboutServices::cleaned (const juce::String& text)
{
    juce::String result;
    for (auto c : text.upToFirstOccurrenceOf ("\n", false, false))
        if (c >= 0x20 && c != 0x7f)
            result << juce::String::charToString (c);
    return result.trim().substring (0, 100);
}

juce::String AboutServices::readPrettyName (const juce::File& osRelease)
{
    for (auto line : juce::StringArray::fromLines (loadSmallText (osRelease)))
    {
        line = line.trim();
        // The first matching line wins. Only the first equals sign separates, so later ones stay
        // in the value.
        if (line.startsWith ("PRETTY_NAME="))
            return cleaned (line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted());
    }
    return {};
}

juce::String AboutServices::readFirstLine (const juce::File& file)
{
    return cleaned (loadSmallText (file));
}

AboutServices::SystemFacts AboutServices::readSystemFacts()
{
    SystemFacts facts;
    facts.juceVersion = juce::SystemStats::getJUCEVersion();
    // Without a pretty name the trim removes the trailing space and leaves "Linux".
    facts.operatingSystem = ("Linux " + readPrettyName (juce::File ("/etc/os-release"))).trim();
    facts.deviceManufacturer = readFirstLine (juce::File ("/sys/class/dmi/id/sys_vendor"));
    facts.deviceModel = readFirstLine (juce::File ("/sys/class/dmi/id/product_name"));
    facts.cpuVendor = cleaned (juce::SystemStats::getCpuVendor());
    facts.cpuModel = cleaned (juce::SystemStats::getCpuModel());
    facts.physicalCores = juce::SystemStats::getNumPhysicalCpus();
    facts.logicalCores = juce::SystemStats::getNumCpus();
    return facts;
}

AboutServices::OpenGLTexts AboutServices::readOpenGLTexts (OpenGLUtil::ContextManager* contextManager)
{
    // Four empty texts make the about page ask again at its next report.
    if (contextManager == nullptr)
        return {};
    // Each getter reads under the manager's own lock.
    return {contextManager->getGLVersion(), contextManager->getGLSLVersion(), contextManager->getGLVendor(),
            contextManager->getGLRenderer()};
}

void AboutServices::copyToClipboard (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);
}

void AboutServices::openInBrowser (const juce::URL& address)
{
    address.launchInDefaultBrowser();
}
