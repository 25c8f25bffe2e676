#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace OpenGLUtil
{
class ContextManager;
}

/** What the about page asks of the system: the facts of the technical report, the
    OpenGL texts, the clipboard and the web browser. The about page owns one; tests give
    it a fake.

    The real facts are only these: the framework version, "Linux" with the PRETTY_NAME
    of "/etc/os-release", the machine's maker and model from the DMI files (empty when
    unreadable), the CPU's vendor, model and core counts. Never the user's or the
    computer's name, paths, serial numbers or device names. Texts read from files keep
    printable characters only, on one line of at most 100 characters.
    Message thread only.
*/
class AboutServices
{
public:
    struct SystemFacts
    {
        juce::String juceVersion, operatingSystem, deviceManufacturer, deviceModel, cpuVendor, cpuModel;
        int physicalCores = 0;
        int logicalCores = 0;
    };

    struct OpenGLTexts
    {
        juce::String version, glslVersion, vendor, renderer;
    };

    virtual ~AboutServices();

    virtual SystemFacts readSystemFacts();
    /** The four implementation strings the context manager read; empty without one. */
    virtual OpenGLTexts readOpenGLTexts (OpenGLUtil::ContextManager* contextManager);
    virtual void copyToClipboard (const juce::String& text);
    virtual void openInBrowser (const juce::URL& address);

    /** The PRETTY_NAME value of an os-release file, unquoted; empty when absent. */
    static juce::String readPrettyName (const juce::File& osRelease);
    /** The first line of a small text file, trimmed; empty when unreadable. */
    static juce::String readFirstLine (const juce::File& file);
    /** Printable characters only, one line, at most 100 characters. */
    static juce::String cleaned (const juce::String& text);
};
