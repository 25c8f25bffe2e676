#include "PresetFileNames.h"

const juce::String PresetFileNames::extension { ".rumx" };

juce::String PresetFileNames::toSafeName (const juce::String& typedName)
{
    juce::String name;
    for (auto p = typedName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c >= 32 && c != 127 && juce::String ("\"#@,;:<>*^|?\\/").indexOfChar (c) < 0)
            name += juce::String::charToString (c);
    }

    // Leading dots would make hidden files (or "." and ".."); trailing dots and blanks
    // are dropped by some file systems and would make two names meet on one file.
    name = name.trim().trimCharactersAtStart (".").trimCharactersAtEnd (". ").trim();

    while (name.isNotEmpty() && (int) name.getNumBytesAsUTF8() > maxNameBytes)
        name = name.dropLastCharacters (1).trimEnd();

    return name;
}

juce::String PresetFileNames::toPresetFileName (const juce::String& typedName)
{
    auto name = toSafeName (typedName);
    if (name.endsWithIgnoreCase (extension))
    {
        if (toSafeName (name.dropLastCharacters (extension.length())).isEmpty())
            return {};
        return name;
    }
    return name.isEmpty() ? juce::String() : name + extension;
}

bool PresetFileNames::isInside (const juce::File& file, const juce::File& folder)
{
    return folder != juce::File() && file != juce::File() && file.isAChildOf (folder);
}
