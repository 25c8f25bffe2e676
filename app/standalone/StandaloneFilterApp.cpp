#include "StandaloneFilterApp.h"

#include "JackMessageSilencer.h"
#include "QuitSignalWatcher.h"
#include "library/Preset.h"
#include "shared/files/GuardedXmlReader.h"
#include "shared/identifiers/ThemePalette.h"

#include <cstring>

static_assert (StandaloneFilterApp::maxSettingsValueBytes > Preset::maxFileBytes * 4 / 3 + 1024,
               "the saved instrument state must fit in a settings value");

namespace
{
juce::String tooManyKeys (juce::int64 count)
{
    return juce::String (count) + " keys, more than the " + juce::String (StandaloneFilterApp::maxSettingsKeys)
           + " the app keeps";
}

juce::String tooLargeValue (const juce::String& key)
{
    return "the value of \"" + key.substring (0, 120) + "\" is larger than the "
           + juce::String (StandaloneFilterApp::maxSettingsValueBytes) + " bytes the app keeps";
}

// Why the body of a binary properties file would not read back as it was written,
// judged as the toolkit reads one: a 32-bit count, then that many pairs of 0-ended
// UTF-8 texts (a name that is not empty, then its value), and nothing more. Empty
// when it reads so; a body larger than any document we read is refused unread, and
// so is one of more keys or larger values than the app writes.
juce::String findBinaryProblem (juce::InputStream& body)
{
    juce::MemoryBlock data;
    body.readIntoMemoryBlock (data, (ssize_t) GuardedXmlReader::maxBytes + 1);
    if ((juce::int64) data.getSize() > GuardedXmlReader::maxBytes)
        return "larger than " + juce::String (GuardedXmlReader::maxBytes / (1024 * 1024)) + " MB";
    if (data.getSize() < 4)
        return "a binary settings file cut off before its count of entries";

    const auto count = (int) juce::ByteOrder::littleEndianInt (data.getData());
    if (count < 0)
        return "a binary settings file with a negative count of entries";
    if (count > StandaloneFilterApp::maxSettingsKeys)
        return "a binary settings file of " + tooManyKeys (count);

    const auto* bytes = static_cast<const char*> (data.getData());
    size_t at = 4;
    for (int entry = 0; entry < count; ++entry)
    {
        const auto keyAt = at;
        for (int text = 0; text < 2; ++text)
        {
            const auto* end = static_cast<const char*> (std::memchr (bytes + at, 0, data.getSize() - at));
            if (end == nullptr)
                return "a binary settings file cut off in entry " + juce::String (entry + 1) + " of "
                       + juce::String (count);
            const auto length = (size_t) (end - (bytes + at));
            if (text == 0 && length == 0)
                return "a binary settings file with an entry without a name";
            if (text == 1 && (juce::int64) length > StandaloneFilterApp::maxSettingsValueBytes)
                return "a binary settings file where " + tooLargeValue (juce::String::fromUTF8 (bytes + keyAt));
            if (! juce::CharPointer_UTF8::isValidString (bytes + at, (int) length))
                return "a binary settings file holding text that is not UTF-8";
            at += length + 1;
        }
    }

    if (at != data.getSize())
        return "a binary settings file with bytes left over after the entries it counts";
    return {};
}

// The keys the toolkit would take from a text properties file ("VALUE" elements named
// and holding a value, as an attribute or as one child element), judged as the app
// judges a binary one. Empty when they are few and small enough.
juce::String findXmlProblem (const juce::XmlElement& doc)
{
    juce::Array<const juce::XmlElement*> values;
    for (const auto* value : doc.getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name").isNotEmpty())
            values.add (value);
    if (values.size() > StandaloneFilterApp::maxSettingsKeys)
        return "a settings file of " + tooManyKeys (values.size());

    for (const auto* value : values)
    {
        const auto* child = value->getFirstChildElement();
        const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
        const auto bytes = child != nullptr ? child->toString (singleLine).getNumBytesAsUTF8()
                                            : value->getStringAttribute ("val").getNumBytesAsUTF8();
        if ((juce::int64) bytes > StandaloneFilterApp::maxSettingsValueBytes)
            return "a settings file where " + tooLargeValue (value->getStringAttribute ("name"));
    }
    return {};
}
} // namespace

StandaloneFilterApp::StandaloneFilterApp()
{
    const auto options = getPropertiesOptions();
    setAsideIfUnreadable (options.getDefaultFile());
    appProperties.setStorageParameters (options);
}

juce::File StandaloneFilterApp::setAsideIfUnreadable (const juce::File& file)
{
    if (! file.exists())
        return {};

    // The binary forms of the properties file ("PROP", and "CPRP" with a zlib stream)
    // are checked as the toolkit reads them, the text form as XML.
    juce::String problem;
    juce::FileInputStream in (file);
    const auto magic = in.openedOk() ? (juce::uint32) in.readInt() : 0u;
    if (magic == juce::ByteOrder::littleEndianInt ("PROP"))
    {
        if ((problem = findBinaryProblem (in)).isEmpty())
            return {};
    }
    else if (magic == juce::ByteOrder::littleEndianInt ("CPRP"))
    {
        juce::SubregionStream compressed (&in, 4, -1, false);
        juce::GZIPDecompressorInputStream body (compressed);
        if ((problem = findBinaryProblem (body)).isEmpty())
            return {};
    }
    else
    {
        const auto text = GuardedXmlReader::loadText (file, GuardedXmlReader::maxBytes, problem);
        if (problem.isEmpty())
            if (const auto doc = GuardedXmlReader::parse (text, &problem))
                if ((problem = findXmlProblem (*doc)).isEmpty())
                    return {};
    }

    // Unread, the file would be saved over at quit: it is kept under another name.
    const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + " (unreadable)" + file.getFileExtension())
                           .getNonexistentSibling (false);
    const bool moved = file.moveFileTo (aside);
    GuardedXmlReader::report ("cannot read " + file.getFullPathName(),
                              problem + (moved ? "; moved aside to " + aside.getFullPathName() + ", running on the defaults"
                                               : "; it could not be moved aside"));
    return moved ? aside : juce::File();
}

StandaloneFilterApp::~StandaloneFilterApp()
{
    quitSignals = nullptr;
    mainWindow = nullptr;
}

juce::PropertiesFile::Options StandaloneFilterApp::getPropertiesOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rumblix";
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

StandaloneFilterWindow* StandaloneFilterApp::createWindow()
{
    return new StandaloneFilterWindow (getApplicationName(), ThemePalette::windowBackground,
                                       appProperties.getUserSettings(), false, {}, nullptr, {}, false);
}

void StandaloneFilterApp::initialise (const juce::String&)
{
    // On Linux the session (logout) and the terminal ask a program to quit by signal.
    quitSignals = std::make_unique<QuitSignalWatcher> ([this] { systemRequestedQuit(); });

    // The window's device scan asks for a JACK server; without one libjack would print
    // a screenful at every start.
    JackMessageSilencer::install();

    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
}

void StandaloneFilterApp::shutdown()
{
    quitSignals = nullptr;
    mainWindow = nullptr;
    saveSettings (appProperties);
}

bool StandaloneFilterApp::saveSettings (juce::ApplicationProperties& properties)
{
    if (properties.saveIfNeeded())
        return true;

    const auto* user = properties.getUserSettings();
    const auto file = user != nullptr ? user->getFile().getFullPathName() : juce::String ("the settings");
    GuardedXmlReader::report ("could not save " + file, {});
    return false;
}

void StandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // Dismissed components go on the next message loop turns; ask again shortly.
        juce::Timer::callAfterDelay (quitRetryMs, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    juce::JUCEApplicationBase::quit();
}
