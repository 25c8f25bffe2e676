#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <dlfcn.h>

#include <cstdlib>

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
