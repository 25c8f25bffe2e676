#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace StandaloneTestSupport
{
/** A properties file in a fresh temporary folder, with the application's options. */
struct TemporaryProperties
{
    TemporaryProperties()
    {
        folder.createDirectory();
    }

    ~TemporaryProperties() { folder.deleteRecursively(); }

    std::unique_ptr<juce::PropertiesFile> open() const
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Rumblix";
        options.filenameSuffix = ".settings";
        options.millisecondsBeforeSaving = 3000;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return std::make_unique<juce::PropertiesFile> (file, options);
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("rumblix-standalone-test", {}, false);
    juce::File file = folder.getChildFile ("Rumblix.settings");
};

/** A properties file in one of the toolkit's forms holding the given keys, written
    here rather than by juce::PropertiesFile, which would take minutes for many keys.
    The XML form escapes each value into its "val" attribute, as the toolkit does. */
inline juce::MemoryBlock settingsBytes (juce::PropertiesFile::StorageFormat format,
                                        const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::MemoryOutputStream out;
    if (format == juce::PropertiesFile::storeAsXML)
    {
        // In one pass: a replace per character kind copies a long text once per match.
        const auto escaped = [] (const juce::String& text) {
            std::string result;
            for (const char c : text.toStdString())
                result += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : std::string (1, c);
            return juce::String::fromUTF8 (result.data(), (int) result.size());
        };
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
        for (const auto& [key, value] : entries)
            out << "  <VALUE name=\"" << escaped (key) << "\" val=\"" << escaped (value) << "\"/>\n";
        out << "</PROPERTIES>\n";
        return out.getMemoryBlock();
    }

    juce::MemoryOutputStream body;
    body.writeInt ((int) entries.size());
    for (const auto& [key, value] : entries)
    {
        body.writeString (key);
        body.writeString (value);
    }
    if (format == juce::PropertiesFile::storeAsBinary)
    {
        out.write ("PROP", 4);
        out << body.getMemoryBlock();
    }
    else
    {
        out.write ("CPRP", 4);
        juce::GZIPCompressorOutputStream zipped (out);
        zipped << body.getMemoryBlock();
    }
    return out.getMemoryBlock();
}

/** True when windows can go on a desktop. A test process is not a JUCE application,
    so Xlib's default handler would end it on the first harmless X error that a bare
    X server without a window manager reports; errors are ignored instead. */
inline bool prepareDesktop()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    using Handler = int (*) (void*, void*);
    if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (library, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
    return true;
}

inline void pump (int ms = 50)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace StandaloneTestSupport
