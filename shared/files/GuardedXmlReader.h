#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way XML from disk or from a host reaches JUCE's parser.

    JUCE's parser recurses once per element level and expands the entities a document
    type declares, so a deeply nested or entity-laden text overflows the stack. Text is
    scanned first, without recursion, and handed to the parser only when it is at most
    maxBytes long, holds at most maxElements elements nested at most maxDepth deep
    (comments, CDATA sections and processing instructions are skipped as the parser
    skips them), declares no entities, escapes no more in its attribute values than
    maxAttributeCopyBytes allows and uses only the constructs the parser and the scan
    read alike. A refused text is treated by every caller as text that does not
    parse.

    Reports go to standard error, one line each ("Rumblix: <what>: <why>").
    Stateless; any thread.
*/
class GuardedXmlReader
{
public:
    /** Deepest element nesting that is read. */
    static constexpr int maxDepth = 64;
    /** Most elements a document may hold. The largest documents we read are presets
        and host states: one "PARAM" per catalogue parameter (391), eight others, a
        sample, up to 32 macro mappings and the user's connections; the embedded default
        preset holds 399 elements. Ten times that leaves room for thousands of
        connections, while each element becomes a tree node in memory: a text of
        hundreds of thousands of elements is refused within its first kilobytes. */
    static constexpr int maxElements = 4096;
    /** Largest text or file that is read, in bytes. */
    static constexpr juce::int64 maxBytes = 64 * 1024 * 1024;
    /** The parser builds an attribute value by appending to it, copying all of it so
        far, once for each character reference ("&lt;", "&#60;") and each run of text
        between them: a value of n bytes holding r references costs it about r * n
        bytes of copying. The document's sum of r * n over its attribute values is at
        most this: 256 references in a value of a megabyte, 4096 in one of 64 KB, any
        number of values without references. A few megabytes of escaped markup in
        one value would otherwise hold the parser for a minute. */
    static constexpr juce::int64 maxAttributeCopyBytes = 256 * 1024 * 1024;

    /** Why the text may not be handed to the parser; empty when it may. */
    static juce::String findProblem (const juce::String& text);

    /** As findProblem, for valid UTF-8 text in memory that ends with a 0 byte
        (numBytes not counting it) and must be one whole document: one that leaves an
        element open (cut off part-way) is refused too. No string is made of the text. */
    static juce::String findProblemInDocument (const char* utf8, size_t numBytes);

    /** The document of the text, as juce::parseXML gives it; null when the text is
        refused or does not parse, with the reason in problem when given. No report. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, juce::String* problem = nullptr);

    /** The document of a file (a regular file of at most maxFileBytes); null, with one
        line reported naming the file, when it cannot be read, is refused or does not
        parse. A missing file is null without a report. */
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, juce::int64 maxFileBytes = maxBytes);

    /** The text of a file for a caller that parses it itself (after findProblem); empty,
        with the reason in problem, for a missing, special, unreadable or too large file. */
    static juce::String loadText (const juce::File& file, juce::int64 maxFileBytes, juce::String& problem);

    /** The bytes of a file, as loadText checks it, followed by one 0 byte that the size
        does not count; empty, with the reason in problem, when loadText would refuse it. */
    static juce::MemoryBlock loadBytes (const juce::File& file, juce::int64 maxFileBytes, juce::String& problem);

    /** The document of a state block as juce::AudioProcessor::copyXmlToBinary writes it
        ("VC2!", a 32-bit little-endian text length, the UTF-8 text) of at most
        maxBlockBytes; null, with one line reported naming the source, when the block is
        damaged, too large, refused or does not parse. */
    static std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes,
                                                              const juce::String& source,
                                                              juce::int64 maxBlockBytes = maxBytes);

    /** As parseStateBlock, with the reason in problem and no report. */
    static std::unique_ptr<juce::XmlElement> readStateBlock (const void* data, int sizeInBytes, juce::String& problem,
                                                             juce::int64 maxBlockBytes = maxBytes);

    /** Writes "Rumblix: <what>: <why>" as one line to standard error. */
    static void report (const juce::String& what, const juce::String& why);

    /** The words a report of a cut list uses for what it leaves out: "1 is left out",
        "3 are left out". */
    static juce::String leftOut (juce::int64 count);

    /** True the first time this process gives the key (a kind of report and what it is
        about): a report made only then is made once, however often its cause is met
        again. */
    static bool isFirstReport (const juce::String& key);
};
