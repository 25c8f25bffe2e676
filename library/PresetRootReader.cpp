#include "PresetRootReader.h"

#include "shared/files/GuardedXmlReader.h"
#include "shared/files/SafePaths.h"

#include <cstring>
#include <string_view>

namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The parser's name characters; every byte of a multi-byte character counts as one.
bool isNameByte (char c) noexcept
{
    const auto b = (unsigned char) c;
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == '-'
           || b == ':' || b == '.' || b >= 0x80;
}

// Enough bytes for SafePaths::maxNameLength characters, each written as a character reference.
constexpr size_t maxValueBytes = (size_t) SafePaths::maxNameLength * 12;

// A listed value, as the parser reads it, cut to the length of a name.
juce::String decodeValue (std::string_view raw, char quote)
{
    const auto text = juce::String::fromUTF8 (raw.data(), (int) juce::jmin (raw.size(), maxValueBytes));
    if (! text.containsChar ('&'))
        return text.substring (0, SafePaths::maxNameLength);

    // References read by the parser itself, on a document of this one value; one cut
    // off by the length limit is dropped.
    const auto q = juce::String::charToString ((juce::juce_wchar) quote);
    for (const auto& candidate : { text, text.upToLastOccurrenceOf ("&", false, false) })
        if (const auto xml = GuardedXmlReader::parse ("<a v=" + q + candidate + q + "/>"))
            return xml->getStringAttribute ("v").substring (0, SafePaths::maxNameLength);
    return {};
}

// Walks the text up to the end of the root's start tag: the listed properties, or an
// invalid tree and why.
juce::ValueTree scanRoot (std::string_view text, juce::String& problem)
{
    size_t pos = 0;
    const auto refuse = [&problem] (const char* why)
    {
        problem = why;
        return juce::ValueTree();
    };
    const auto ended = [&] { return refuse ("not XML, or cut off part-way"); };
    const auto at = [&] (std::string_view prefix) { return text.substr (pos, prefix.size()) == prefix; };
    const auto skipSpace = [&]
    {
        while (pos < text.size() && isSpace (text[pos]))
            ++pos;
    };

    if (at ("\xef\xbb\xbf"))
        pos += 3;

    for (;;)
    {
        skipSpace();
        if (pos >= text.size() && text.find_first_not_of (" \t\r\n") == std::string_view::npos)
            return refuse ("empty");
        if (text.size() - pos < 4)
            return ended();

        std::string_view end;
        if (at ("<?"))
            end = "?>";
        else if (at ("<!--"))
            end = "-->";
        else if (at ("<!"))
            return refuse ("a document type declaration before the preset");
        else if (text[pos] != '<')
            return refuse ("not XML, or cut off part-way");
        else
            break;

        const auto found = text.find (end, pos + 2);
        if (found == std::string_view::npos)
            return ended();
        pos = found + end.size();
    }

    const auto nameStart = ++pos;
    while (pos < text.size() && isNameByte (text[pos]))
        ++pos;
    if (pos >= text.size())
        return ended();
    if (text.substr (nameStart, pos - nameStart) != "PRESET")
        return refuse ("not a preset (its root is not \"PRESET\")");

    juce::ValueTree tree ("PRESET");
    for (;;)
    {
        skipSpace();
        if (pos + 1 >= text.size())
            return ended();
        if (text[pos] == '>' || at ("/>"))
            return tree;
        if (! isNameByte (text[pos]))
            return refuse ("a tag holding something other than attributes");

        const auto keyStart = pos;
        while (pos < text.size() && isNameByte (text[pos]))
            ++pos;
        const auto key = text.substr (keyStart, pos - keyStart);
        skipSpace();
        if (pos >= text.size())
            return ended();
        if (text[pos] != '=')
            return refuse ("an attribute without a value");
        ++pos;
        skipSpace();
        if (pos >= text.size())
            return ended();

        const auto quote = text[pos];
        if (quote != '"' && quote != '\'')
            return refuse ("an attribute value without quotes");
        const auto valueStart = pos + 1;
        const auto valueEnd = text.find (quote, valueStart);
        if (valueEnd == std::string_view::npos)
            return ended();
        const auto value = text.substr (valueStart, valueEnd - valueStart);
        if (value.find ('<') != std::string_view::npos)
            return refuse ("a '<' inside an attribute value");
        pos = valueEnd + 1;

        if (key == "favorited")
            tree.setProperty ("favorited", (bool) juce::var (decodeValue (value, quote)), nullptr);
        else if (key == "name" || key == "uuid" || key == "pack")
            tree.setProperty (juce::Identifier (juce::String (key.data(), key.size())), decodeValue (value, quote),
                              nullptr);
    }
}
} // namespace

juce::ValueTree PresetRootReader::readText (const char* text, size_t numBytes, juce::String& problem)
{
    problem.clear();
    return scanRoot ({ text, numBytes }, problem);
}

juce::ValueTree PresetRootReader::read (const juce::File& file, juce::int64 maxFileBytes, juce::String& problem)
{
    // One read into a block of the file's size, ended by a 0 byte.
    const auto data = GuardedXmlReader::loadBytes (file, maxFileBytes, problem);
    if (problem.isNotEmpty())
        return {};
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto read = (int) data.getSize() - 1;

    // The whole file is checked as a load checks it, so that a damaged preset is
    // reported when it is listed; only its parse is left to the load. Text that is not
    // UTF-8 is read as a load reads it.
    if (! juce::CharPointer_UTF8::isValidString (bytes, read))
    {
        const auto text = juce::String::createStringFromData (bytes, read);
        problem = GuardedXmlReader::findProblem (text);
        return problem.isEmpty() ? readText (text.toRawUTF8(), text.getNumBytesAsUTF8(), problem) : juce::ValueTree();
    }

    problem = GuardedXmlReader::findProblemInDocument (bytes, (size_t) read);
    return problem.isEmpty() ? readText (bytes, (size_t) read, problem) : juce::ValueTree();
}
