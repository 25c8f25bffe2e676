#include "GuardedXmlReader.h"

#include "SafePaths.h"

#include <cstring>
#include <iostream>
#include <mutex>
#include <set>

namespace
{
using Pointer = juce::String::CharPointerType;

// The parser's own test for name characters, so that the scan reads names as it does.
bool isNameChar (juce::juce_wchar c) noexcept
{
    if (c < 128)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    return c >= 160 && juce::CharacterFunctions::isLetterOrDigit (c);
}

bool startsWith (Pointer p, const char* prefix)
{
    return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

// Moves past the end marker searched from `skip` characters on; false when there is none.
bool skipPast (Pointer& p, int skip, const char* endMarker)
{
    p += skip;
    const auto index = p.indexOf (juce::CharPointer_ASCII (endMarker));
    if (index < 0)
        return false;
    p += index + (int) std::strlen (endMarker);
    return true;
}

// Moves to the next '<', '&', stop character or end of the text at once, byte by byte: each
// is ASCII, which no byte of a multi-byte character equals, so the walk lands on a
// character boundary (a megabyte of attribute value is not decoded character by character).
Pointer skipPlainBytes (Pointer p, juce::juce_wchar stop) noexcept
{
    const char stops[] = { (char) stop, '<', '&', 0 };
    return Pointer (p.getAddress() + std::strcspn (p.getAddress(), stops));
}

// Moves past "&...;" when it reads as the parser reads it and skips no other text:
// a name, "#" and 1 to 12 digits, or "#x" and 1 to 8 hex digits, then ";".
bool skipEntity (Pointer& p)
{
    ++p; // '&'
    int count = 0;
    if (*p == '#')
    {
        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;
        for (; hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'); ++p)
            ++count;
        if (count < 1 || count > (hex ? 8 : 12))
            return false;
    }
    else
    {
        for (; isNameChar (*p); ++p)
            ++count;
        if (count < 1)
            return false;
    }

    if (*p != ';')
        return false;
    ++p;
    return true;
}

// Moves past the attributes and the end of a start tag whose name p is on. Sets
// opens when the tag opens an element ('>', not "/>"). Adds each attribute value's
// copying cost (its character references times its length in bytes) to copyBytes,
// refusing the tag once the document's total passes the limit. Empty, or the problem.
juce::String skipStartTag (Pointer& p, bool& opens, juce::int64& copyBytes)
{
    while (isNameChar (*p))
        ++p;

    for (;;)
    {
        p.incrementToEndOfWhitespace();
        const auto c = *p;
        if (c == '/' && p[1] == '>')
        {
            p += 2;
            opens = false;
            return {};
        }
        if (c == '>')
        {
            ++p;
            opens = true;
            return {};
        }
        if (! isNameChar (c))
            return p.isEmpty() ? "an unfinished tag" : "a tag holding something other than attributes";

        while (isNameChar (*p))
            ++p;
        p.incrementToEndOfWhitespace();
        if (*p != '=')
            return "an attribute without a value";
        ++p;
        p.incrementToEndOfWhitespace();

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return "an attribute value without quotes";

        const auto valueStart = p.getAddress();
        juce::int64 references = 0;
        for (++p; *p != quote;)
        {
            p = skipPlainBytes (p, quote);
            if (*p == quote)
                break;
            if (p.isEmpty())
                return "an unfinished attribute value";
            if (*p == '<')
                return "a '<' inside an attribute value";
            if (*p == '&')
            {
                if (! skipEntity (p))
                    return "a malformed character reference";
                ++references;
                continue;
            }
            ++p;
        }
        ++p;

        copyBytes += references * (juce::int64) (p.getAddress() - valueStart);
        if (copyBytes > GuardedXmlReader::maxAttributeCopyBytes)
            return "attribute values of more character references than the parser reads in time";
    }
}
// Walks the text as the parser will, without recursion. Whatever the two might read
// differently is refused, so the depth found here is never below the parser's. depth
// ends as the number of elements left open.
juce::String walk (Pointer p, int& depth)
{
    depth = 0;
    int elements = 0;
    juce::int64 copyBytes = 0;
    bool inDocument = false;

    while (! p.isEmpty())
    {
        const auto c = *p;
        if (c == '&')
        {
            if (! skipEntity (p))
                return "a malformed character reference";
            continue;
        }
        if (c != '<')
        {
            p = skipPlainBytes (p + 1, '<');
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            if (! skipPast (p, 4, "-->"))
                return "an unfinished comment";
        }
        else if (p[1] == '?')
        {
            if (! skipPast (p, 2, "?>"))
                return "an unfinished processing instruction";
        }
        else if (startsWith (p, "<![CDATA["))
        {
            if (! skipPast (p, 9, "]]>"))
                return "an unfinished CDATA section";
        }
        else if (startsWith (p, "<!DOCTYPE"))
        {
            if (inDocument)
                return "a document type declaration inside the document";

            // Its end found as the parser finds it: '<' and '>' counted.
            p += 9;
            const auto start = p;
            for (int open = 1; open > 0;)
            {
                if (p.isEmpty())
                    return "an unfinished document type declaration";
                const auto d = p.getAndAdvance();
                open += d == '<' ? 1 : (d == '>' ? -1 : 0);
            }
            if (juce::String (start, p).containsIgnoreCase ("entity"))
                return "a document type declaration with entities";
        }
        else if (p[1] == '/')
        {
            const auto close = p.indexOf ((juce::juce_wchar) '>');
            if (close < 0)
                return "an unfinished closing tag";
            p += close + 1;
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            ++p;
            if (! isNameChar (*p))
                return "a '<' that starts no element";

            // Counted before its tag is read: a refused text is not scanned further.
            if (++elements > GuardedXmlReader::maxElements)
                return "more than " + juce::String (GuardedXmlReader::maxElements) + " elements";

            inDocument = true;
            bool opens = false;
            if (const auto problem = skipStartTag (p, opens, copyBytes); problem.isNotEmpty())
                return problem;
            if (opens && ++depth > GuardedXmlReader::maxDepth)
                return "elements nested more than " + juce::String (GuardedXmlReader::maxDepth) + " deep";
        }
    }

    return {};
}
} // namespace

juce::String GuardedXmlReader::findProblem (const juce::String& text)
{
    // Strings hold UTF-8: their length in bytes is found without decoding them.
    if ((juce::int64) std::strlen (text.toRawUTF8()) > maxBytes)
        return "larger than " + juce::String (maxBytes / (1024 * 1024)) + " MB";

    int depth = 0;
    return walk (text.getCharPointer(), depth);
}

juce::String GuardedXmlReader::findProblemInDocument (const char* utf8, size_t numBytes)
{
    if ((juce::int64) numBytes > maxBytes)
        return "larger than " + juce::String (maxBytes / (1024 * 1024)) + " MB";

    int open = 0;
    if (auto problem = walk (Pointer (utf8), open); problem.isNotEmpty())
        return problem;
    return open > 0 ? "not XML, or cut off part-way" : juce::String();
}

std::unique_ptr<juce::XmlElement> GuardedXmlReader::parse (const juce::String& text, juce::String* problem)
{
    auto why = findProblem (text);
    std::unique_ptr<juce::XmlElement> document;
    if (why.isEmpty())
    {
        juce::XmlDocument parser (text);
        document = parser.getDocumentElement();
        if (document == nullptr)
            why = "not XML (" + (parser.getLastParseError().isNotEmpty() ? parser.getLastParseError() : juce::String ("empty")) + ")";
    }

    if (problem != nullptr)
        *problem = why;
    return document;
}

juce::MemoryBlock GuardedXmlReader::loadBytes (const juce::File& file, juce::int64 maxFileBytes, juce::String& problem)
{
    problem.clear();
    if (! file.exists())
        problem = "missing";
    else if (! SafePaths::isRegularFile (file))
        problem = "not a regular file";
    else if (file.getSize() > maxFileBytes)
        problem = "larger than " + juce::String (maxFileBytes) + " bytes";
    if (problem.isNotEmpty())
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
    {
        problem = "cannot be read (" + in.getStatus().getErrorMessage() + ")";
        return {};
    }

    // Read in one piece into a block of the file's size: a stream grown step by step
    // copies a large file many times over. One byte more tells a file that grew.
    const auto size = (size_t) in.getTotalLength();
    juce::MemoryBlock data (size + 2, false);
    auto* bytes = static_cast<char*> (data.getData());
    const auto read = in.read (bytes, (int) size + 1);
    if (in.getStatus().failed() || read < 0)
        problem = "cannot be read (" + in.getStatus().getErrorMessage() + ")";
    else if ((size_t) read > size)
        problem = "changed while it was read";
    if (problem.isNotEmpty())
        return {};

    bytes[read] = 0;
    data.setSize ((size_t) read + 1);
    return data;
}

juce::String GuardedXmlReader::loadText (const juce::File& file, juce::int64 maxFileBytes, juce::String& problem)
{
    const auto data = loadBytes (file, maxFileBytes, problem);
    if (problem.isNotEmpty() || data.isEmpty())
        return {};
    return juce::String::createStringFromData (data.getData(), (int) data.getSize() - 1);
}

std::unique_ptr<juce::XmlElement> GuardedXmlReader::parseFile (const juce::File& file, juce::int64 maxFileBytes)
{
    if (! file.exists())
        return nullptr;

    juce::String problem;
    const auto text = loadText (file, maxFileBytes, problem);
    auto document = problem.isEmpty() ? parse (text, &problem) : nullptr;
    if (document == nullptr)
        report ("cannot read " + file.getFullPathName(), problem);
    return document;
}

std::unique_ptr<juce::XmlElement> GuardedXmlReader::parseStateBlock (const void* data, int sizeInBytes,
                                                                     const juce::String& source,
                                                                     juce::int64 maxBlockBytes)
{
    juce::String problem;
    auto document = readStateBlock (data, sizeInBytes, problem, maxBlockBytes);
    if (document == nullptr)
        report ("refused " + source, problem);
    return document;
}

std::unique_ptr<juce::XmlElement> GuardedXmlReader::readStateBlock (const void* data, int sizeInBytes,
                                                                    juce::String& problem, juce::int64 maxBlockBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        problem = "not a saved state";
    else if ((juce::int64) sizeInBytes > juce::jmin (maxBlockBytes, maxBytes))
        problem = "larger than " + juce::String (juce::jmin (maxBlockBytes, maxBytes)) + " bytes";
    else
    {
        const auto* bytes = static_cast<const char*> (data);
        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        if (length <= 0)
            problem = "an empty saved state";
        else
            return parse (juce::String::fromUTF8 (bytes + 8, juce::jmin (sizeInBytes - 8, length)), &problem);
    }
    return nullptr;
}

bool GuardedXmlReader::isFirstReport (const juce::String& key)
{
    static std::mutex lock;
    static std::set<juce::String> reported;
    const std::scoped_lock scoped (lock);
    return reported.insert (key).second;
}

juce::String GuardedXmlReader::leftOut (juce::int64 count)
{
    return juce::String (count) + (count == 1 ? " is" : " are") + " left out";
}

void GuardedXmlReader::report (const juce::String& what, const juce::String& why)
{
    // One write per line, so that lines from several threads do not interleave.
    const auto line = "Rumblix: " + what + (why.isNotEmpty() ? ": " + why : juce::String()) + "\n";
    std::cerr << line.toStdString() << std::flush;
}
