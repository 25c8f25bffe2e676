/*
 * Turns typed names into file names and file names back into shown names. Both directions rest on
 * toSafeName: toPresetFileName extends its result, and presetName runs it again to see whether a
 * file was named after a given name. A change to that filter therefore also decides which existing
 * files still show their typed names. The accent folding and the path test stand apart from it.
 */
#include "PresetFileNames.h"

#include "shared/files/SafePaths.h"

#include <iterator>

// Built at start-up, so static objects in other source files must not use it in their
// constructors.
const juce::String PresetFileNames::extension { ".rumx" };

juce::String PresetFileNames::toSafeName (const juce::String& typedName)
{
    juce::String name;
    // Unfit characters are dropped, not replaced, so different typed names can meet on one file:
    // "A?" and "A*" both give "A".
    for (auto p = typedName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= 32 && c != 127 && juce::String ("\"#@,;:<>*^|?\\/").indexOfChar (c) < 0)
            name += juce::String::charToString (c);
    }

    // Leading dots would make hidden files (or "." and ".."); trailing dots and blanks
    // are dropped by some file systems and would make two names meet on one file.
    name = name.trim().trimCharactersAtStart (".").trimCharactersAtEnd (". ").trim();

    // Whole characters are cut, so no UTF-8 sequence is split: 101 letters of two bytes (202) lose
    // one and fit at 200. trimEnd removes a blank that the cut exposes.
    while (name.isNotEmpty() && (int) name.getNumBytesAsUTF8() > maxNameBytes)
        name = name.dropLastCharacters (1).trimEnd();

    return name;
}

juce::String PresetFileNames::toPresetFileName (const juce::String& typedName)
{
    auto name = toSafeName (typedName);
    if (name.endsWithIgnoreCase (extension))
    {
        // Refuses a bare extension: ". .rumx" is reduced to ".rumx", which leaves nothing before
        // it.
        if (toSafeName (name.dropLastCharacters (extension.length())).isEmpty())
            return {};
        return name;
    }
    return name.isEmpty() ? juce::String() : name + extension;
}

juce::String PresetFileNames::presetName (const juce::String& givenName, const juce::File& file)
{
    const auto fromFile = file.getFileNameWithoutExtension();
    const auto name = givenName.trim();
    // The comparison is case-sensitive and sees no extension on the file's side, so a given
    // "Bass.rumx" for that same file is shown as "Bass".
    if (name.length() > SafePaths::maxNameLength || toSafeName (name) != fromFile)
        return fromFile;
    // The comparison cannot catch a line break, because toSafeName drops it from the name before
    // comparing; the typed characters are tested here instead.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (SafePaths::isUnfitForName (*p))
            return fromFile;
    return name;
}

juce::String PresetFileNames::decomposed (const juce::String& name)
{
    // Unicode's canonical decompositions of U+00C0 to U+017F into a letter and one mark
    // (the mark as its offset from U+0300), eight to a row; base 0 where there is none.
    struct Decomposition
    {
        char base;
        juce::uint8 mark;
    };
    static constexpr juce::juce_wchar first = 0xc0;
    // Indexed by code point minus first, so the order and the empty entries must stay. U+010D
    // gives 0x4d = 77, the sixth entry of the tenth row: 'c' with mark U+030C.
    static constexpr Decomposition latin[] = {
        {'A', 0x00}, {'A', 0x01}, {'A', 0x02}, {'A', 0x03}, {'A', 0x08}, {'A', 0x0a}, {0, 0}, {'C', 0x27},
        {'E', 0x00}, {'E', 0x01}, {'E', 0x02}, {'E', 0x08}, {'I', 0x00}, {'I', 0x01}, {'I', 0x02}, {'I', 0x08},
        {0, 0}, {'N', 0x03}, {'O', 0x00}, {'O', 0x01}, {'O', 0x02}, {'O', 0x03}, {'O', 0x08}, {0, 0},
        {0, 0}, {'U', 0x00}, {'U', 0x01}, {'U', 0x02}, {'U', 0x08}, {'Y', 0x01}, {0, 0}, {0, 0},
        {'a', 0x00}, {'a', 0x01}, {'a', 0x02}, {'a', 0x03}, {'a', 0x08}, {'a', 0x0a}, {0, 0}, {'c', 0x27},
        {'e', 0x00}, {'e', 0x01}, {'e', 0x02}, {'e', 0x08}, {'i', 0x00}, {'i', 0x01}, {'i', 0x02}, {'i', 0x08},
        {0, 0}, {'n', 0x03}, {'o', 0x00}, {'o', 0x01}, {'o', 0x02}, {'o', 0x03}, {'o', 0x08}, {0, 0},
        {0, 0}, {'u', 0x00}, {'u', 0x01}, {'u', 0x02}, {'u', 0x08}, {'y', 0x01}, {0, 0}, {'y', 0x08},
        {'A', 0x04}, {'a', 0x04}, {'A', 0x06}, {'a', 0x06}, {'A', 0x28}, {'a', 0x28}, {'C', 0x01}, {'c', 0x01},
        {'C', 0x02}, {'c', 0x02}, {'C', 0x07}, {'c', 0x07}, {'C', 0x0c}, {'c', 0x0c}, {'D', 0x0c}, {'d', 0x0c},
        {0, 0}, {0, 0}, {'E', 0x04}, {'e', 0x04}, {'E', 0x06}, {'e', 0x06}, {'E', 0x07}, {'e', 0x07},
        {'E', 0x28}, {'e', 0x28}, {'E', 0x0c}, {'e', 0x0c}, {'G', 0x02}, {'g', 0x02}, {'G', 0x06}, {'g', 0x06},
        {'G', 0x07}, {'g', 0x07}, {'G', 0x27}, {'g', 0x27}, {'H', 0x02}, {'h', 0x02}, {0, 0}, {0, 0},
        {'I', 0x03}, {'i', 0x03}, {'I', 0x04}, {'i', 0x04}, {'I', 0x06}, {'i', 0x06}, {'I', 0x28}, {'i', 0x28},
        {'I', 0x07}, {0, 0}, {0, 0}, {0, 0}, {'J', 0x02}, {'j', 0x02}, {'K', 0x27}, {'k', 0x27},
        {0, 0}, {'L', 0x01}, {'l', 0x01}, {'L', 0x27}, {'l', 0x27}, {'L', 0x0c}, {'l', 0x0c}, {0, 0},
        {0, 0}, {0, 0}, {0, 0}, {'N', 0x01}, {'n', 0x01}, {'N', 0x27}, {'n', 0x27}, {'N', 0x0c},
        {'n', 0x0c}, {0, 0}, {0, 0}, {0, 0}, {'O', 0x04}, {'o', 0x04}, {'O', 0x06}, {'o', 0x06},
        {'O', 0x0b}, {'o', 0x0b}, {0, 0}, {0, 0}, {'R', 0x01}, {'r', 0x01}, {'R', 0x27}, {'r', 0x27},
        {'R', 0x0c}, {'r', 0x0c}, {'S', 0x01}, {'s', 0x01}, {'S', 0x02}, {'s', 0x02}, {'S', 0x27}, {'s', 0x27},
        {'S', 0x0c}, {'s', 0x0c}, {'T', 0x27}, {'t', 0x27}, {'T', 0x0c}, {'t', 0x0c}, {0, 0}, {0, 0},
        {'U', 0x03}, {'u', 0x03}, {'U', 0x04}, {'u', 0x04}, {'U', 0x06}, {'u', 0x06}, {'U', 0x0a}, {'u', 0x0a},
        {'U', 0x0b}, {'u', 0x0b}, {'U', 0x28}, {'u', 0x28}, {'W', 0x02}, {'w', 0x02}, {'Y', 0x02}, {'y', 0x02},
        {'Y', 0x08}, {'Z', 0x01}, {'z', 0x01}, {'Z', 0x07}, {'z', 0x07}, {'Z', 0x0c}, {'z', 0x0c}, {0, 0},
    };

    juce::String result;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const auto index = (size_t) (c - first);
        // Both bounds are tested before the table is read; a character below first would make the
        // index wrap.
        if (c >= first && index < std::size (latin) && latin[index].base != 0)
        {
            result += (juce::juce_wchar) latin[index].base;
            result += (juce::juce_wchar) (0x300 + latin[index].mark);
        }
        else
        {
            // Letters and marks that are already separate lie outside the table and pass
            // unchanged, which is what makes both spellings equal.
            result += c;
        }
    }
    return result;
}

bool PresetFileNames::isInside (const juce::File& file, const juce::File& folder)
{
    // Only paths are compared, so the file need not exist yet; Preset::rename relies on this to
    // check the target before moving.
    return folder != juce::File() && file != juce::File() && file.isAChildOf (folder);
}
