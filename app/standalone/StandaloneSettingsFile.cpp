#include "StandaloneSettingsFile.h"

#include "library/Preset.h"
#include "shared/files/GuardedXmlReader.h"

#include <cstring>
#include <utility>
#include <vector>

static_assert (StandaloneSettingsFile::maxValueBytes > Preset::maxFileBytes * 4 / 3 + 1024,
               "the saved instrument state must fit in a settings value");

namespace
{
using Entries = std::vector<std::pair<juce::String, juce::String>>;

/** What the app writes under a key it uses, with room to spare: the largest value it
    keeps there and how deep markup in it may nest (0: never markup). */
struct KeyLimits
{
    const char* key;
    juce::int64 maxBytes;
    int maxDepth;
};

// The device setup is one element with a child per enabled MIDI input: 2 deep, a few
// hundred bytes and about 150 more per input. A path is at most 4096 bytes; the flag
// and the window corner are a few characters.
constexpr KeyLimits usedKeys[] = {
    { StandaloneSettingsFile::audioSetupKey, 64 * 1024, 4 },
    { StandaloneSettingsFile::shouldMuteInputKey, 64, 0 },
    { StandaloneSettingsFile::filterStateKey, StandaloneSettingsFile::maxValueBytes, 0 },
    { StandaloneSettingsFile::lastStateFileKey, 16 * 1024, 0 },
    { StandaloneSettingsFile::windowXKey, 64, 0 },
    { StandaloneSettingsFile::windowYKey, 64, 0 },
};

const KeyLimits* findUsedKey (const juce::String& key)
{
    for (const auto& limits : usedKeys)
        if (key == limits.key)
            return &limits;
    return nullptr;
}

juce::String tooManyKeys (juce::int64 count)
{
    return juce::String (count) + " keys, more than the " + juce::String (StandaloneSettingsFile::maxKeys)
           + " the app keeps";
}

juce::String theValueOf (const juce::String& key)
{
    return "the value of \"" + key.substring (0, 120) + "\"";
}

juce::String tooLargeValue (const juce::String& key, juce::int64 maxBytes)
{
    return theValueOf (key) + " is larger than the " + juce::String (maxBytes) + " bytes the app keeps";
}

// Whether the toolkit would take the value for markup: its parser reads a document
// only from a '<' after any white space.
bool isMarkup (const juce::String& value)
{
    auto p = value.getCharPointer();
    p.incrementToEndOfWhitespace();
    return *p == '<';
}

// Element levels, text not counted; the guarded reader has bounded the recursion.
int depthOf (const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement())
            deepest = juce::jmax (deepest, depthOf (*child));
    return deepest + 1;
}

// Why a value of a used key is not one the app would write there; empty when it may be.
// Text that looks like markup but does not parse is left to the reader of the key.
juce::String findValueProblem (const KeyLimits& limits, const juce::String& value)
{
    if ((juce::int64) value.getNumBytesAsUTF8() > limits.maxBytes)
        return tooLargeValue (limits.key, limits.maxBytes);
    if (! isMarkup (value))
        return {};
    if (limits.maxDepth == 0)
        return theValueOf (limits.key) + " is markup, which the app never writes there";
    if (const auto refused = GuardedXmlReader::findProblem (value); refused.isNotEmpty())
        return theValueOf (limits.key) + " is markup the app never writes (" + refused + ")";
    if (const auto element = GuardedXmlReader::parse (value))
        if (const auto depth = depthOf (*element); depth > limits.maxDepth)
            return theValueOf (limits.key) + " is markup nested " + juce::String (depth) + " deep, deeper than the app writes";
    return {};
}

// The entries of used keys in the body of a binary file, read as the toolkit reads
// them: a 32-bit count, then that many pairs of 0-ended UTF-8 texts (a name that is not
// empty, then its value), and nothing more; or why it would not read back as it was
// written. A body larger than any document we read is refused unread, and so is one of
// more keys or larger values than the app writes.
juce::String readBinary (juce::InputStream& body, Entries& entries)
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
    if (count > StandaloneSettingsFile::maxKeys)
        return "a binary settings file of " + tooManyKeys (count);

    const auto* bytes = static_cast<const char*> (data.getData());
    size_t at = 4;
    for (int entry = 0; entry < count; ++entry)
    {
        juce::String texts[2]; // the name, then the value
        for (int text = 0; text < 2; ++text)
        {
            const auto* end = static_cast<const char*> (std::memchr (bytes + at, 0, data.getSize() - at));
            if (end == nullptr)
                return "a binary settings file cut off in entry " + juce::String (entry + 1) + " of "
                       + juce::String (count);
            const auto length = (size_t) (end - (bytes + at));
            if (text == 0 && length == 0)
                return "a binary settings file with an entry without a name";
            if (text == 1 && (juce::int64) length > StandaloneSettingsFile::maxValueBytes)
                return "a binary settings file where " + tooLargeValue (texts[0], StandaloneSettingsFile::maxValueBytes);
            if (! juce::CharPointer_UTF8::isValidString (bytes + at, (int) length))
                return "a binary settings file holding text that is not UTF-8";
            if (text == 0 || findUsedKey (texts[0]) != nullptr)
                texts[text] = juce::String::fromUTF8 (bytes + at, (int) length);
            at += length + 1;
        }
        if (findUsedKey (texts[0]) != nullptr)
            entries.emplace_back (texts[0], texts[1]);
    }

    if (at != data.getSize())
        return "a binary settings file with bytes left over after the entries it counts";
    return {};
}

// The entries of used keys in a text file as the toolkit takes them ("VALUE" elements
// named and holding a value, as an attribute or as one child element), judged as a
// binary one.
juce::String readXml (const juce::File& file, Entries& entries)
{
    juce::String problem;
    const auto text = GuardedXmlReader::loadText (file, GuardedXmlReader::maxBytes, problem);
    const auto doc = problem.isEmpty() ? GuardedXmlReader::parse (text, &problem) : nullptr;
    if (doc == nullptr)
        return problem;
    if (! doc->hasTagName ("PROPERTIES"))
        return "not a settings file (its root is \"" + doc->getTagName().substring (0, 120) + "\")";

    juce::Array<const juce::XmlElement*> named;
    for (const auto* value : doc->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name").isNotEmpty())
            named.add (value);
    if (named.size() > StandaloneSettingsFile::maxKeys)
        return "a settings file of " + tooManyKeys (named.size());

    for (const auto* value : named)
    {
        const auto name = value->getStringAttribute ("name");
        const auto* child = value->getFirstChildElement();
        const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
        const auto text = child != nullptr ? child->toString (singleLine) : value->getStringAttribute ("val");
        if ((juce::int64) text.getNumBytesAsUTF8() > StandaloneSettingsFile::maxValueBytes)
            return "a settings file where " + tooLargeValue (name, StandaloneSettingsFile::maxValueBytes);
        if (findUsedKey (name) != nullptr)
            entries.emplace_back (name, text);
    }
    return {};
}
} // namespace

StandaloneSettingsFile::StandaloneSettingsFile (const juce::PropertiesFile::Options& options,
                                                CompleteFileWriter::StreamOpener opener)
    : juce::PropertySet (options.ignoreCaseOfKeyNames),
      file (options.getDefaultFile()),
      millisecondsBeforeSaving (options.millisecondsBeforeSaving),
      openStream (std::move (opener))
{
    // The app sets aside a file that does not read before it gets here.
    read (file, getAllProperties());
}

StandaloneSettingsFile::~StandaloneSettingsFile()
{
    stopTimer();
}

juce::String StandaloneSettingsFile::read (const juce::File& file, juce::StringPairArray& values)
{
    values.clear();
    if (! file.exists())
        return {};

    // The binary forms ("PROP", and "CPRP" with a zlib stream) are read as the toolkit
    // reads them, the text form as XML.
    Entries entries;
    juce::String problem;
    {
        juce::FileInputStream in (file);
        const auto magic = in.openedOk() ? (juce::uint32) in.readInt() : 0u;
        if (magic == juce::ByteOrder::littleEndianInt ("PROP"))
        {
            problem = readBinary (in, entries);
        }
        else if (magic == juce::ByteOrder::littleEndianInt ("CPRP"))
        {
            juce::SubregionStream compressed (&in, 4, -1, false);
            juce::GZIPDecompressorInputStream body (compressed);
            problem = readBinary (body, entries);
        }
        else
        {
            problem = readXml (file, entries);
        }
    }

    // Keys the app does not use were left out: they are neither kept nor written back.
    for (const auto& [key, value] : entries)
    {
        if (problem.isNotEmpty())
            break;
        if ((problem = findValueProblem (*findUsedKey (key), value)).isEmpty())
            values.set (key, value);
    }

    if (problem.isNotEmpty())
        values.clear();
    return problem;
}

juce::String StandaloneSettingsFile::createDocumentText()
{
    juce::XmlElement doc ("PROPERTIES");
    const auto& keys = getAllProperties().getAllKeys();
    const auto& values = getAllProperties().getAllValues();

    for (int i = 0; i < keys.size(); ++i)
    {
        auto* element = doc.createNewChildElement ("VALUE");
        element->setAttribute ("name", keys[i]);

        // Markup (the device setup) is kept as an element, as the toolkit keeps it.
        if (isMarkup (values[i]))
            if (auto markup = GuardedXmlReader::parse (values[i]))
            {
                element->addChildElement (markup.release());
                continue;
            }
        element->setAttribute ("val", values[i]);
    }
    return doc.toString();
}

CompleteFileWriter::Outcome StandaloneSettingsFile::save()
{
    const juce::ScopedLock lock (getLock());
    stopTimer();

    // On the first start the folder is not there yet; CompleteFileWriter says why when
    // it cannot be made.
    file.getParentDirectory().createDirectory();
    auto saved = CompleteFileWriter::writeText (file, createDocumentText(), CompleteFileWriter::Mode::replace, openStream);
    if (saved)
        needsWriting = false;
    return saved;
}

bool StandaloneSettingsFile::saveIfNeeded()
{
    if (! needsWriting)
        return true;

    const auto saved = save();
    if (! saved)
        GuardedXmlReader::report ("could not save " + file.getFullPathName(), saved.problem);
    return saved.ok();
}

void StandaloneSettingsFile::propertyChanged()
{
    needsWriting = true;
    if (millisecondsBeforeSaving > 0)
        startTimer (millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

void StandaloneSettingsFile::timerCallback()
{
    saveIfNeeded();
}
