/*
 * Takes dash-separated identifiers apart, picks or changes segments by position and puts them
 * together again. The identifier functions start with split, and those that rewrite end with join,
 * so an untouched segment, even an empty one, comes back as it was. Reads go through segmentAt and
 * writes through writeSegment, which keeps short identifiers from causing an out-of-range access.
 * The display-name lookup stands apart: it takes a bare name segment, such as getShortParamID
 * returns.
 */
#include "ParamHelpers.h"

namespace ParamHelpers
{
namespace
{
    // Splits at every "-" with no trimming; an empty identifier has no segments.
    juce::StringArray split (const juce::String& identifier)
    {
        juce::StringArray segments;
        if (identifier.isEmpty())
            return segments;

        // "a--b" gives "a", "" and "b", and a trailing dash gives a last empty segment, so
        // positions hold and join can restore the text.
        int start = 0;
        for (;;)
        {
            const int dash = identifier.indexOfChar (start, '-');
            if (dash < 0)
            {
                segments.add (identifier.substring (start));
                return segments;
            }
            segments.add (identifier.substring (start, dash));
            start = dash + 1;
        }
    }

    juce::String segmentAt (const juce::StringArray& segments, int index)
    {
        return juce::isPositiveAndBelow (index, segments.size()) ? segments[index] : juce::String();
    }

    // Writing past the end appends, without padding empty segments in between.
    void writeSegment (juce::StringArray& segments, int index, const juce::String& value)
    {
        if (juce::isPositiveAndBelow (index, segments.size()))
            segments.set (index, value);
        else
            segments.add (value);
    }

    juce::String join (const juce::StringArray& segments)
    {
        return segments.joinIntoString ("-");
    }
} // namespace

juce::String makeWildcardID (const juce::String& identifier, const juce::StringArray& parts)
{
    auto segments = split (identifier);

    for (const auto& part : parts)
    {
        // A part name other than these three is skipped and leaves the identifier alone.
        int index = -1;
        if (part == "level")
            index = 0;
        else if (part == "group")
            index = 1;
        else if (part == "module")
            index = 2;
        else
            continue;

        auto segment = segmentAt (segments, index);
        // A trailing "*" is dropped along with the digits, so a segment already in wildcard form
        // stays the same: "voice12" and "voice*" both end as "voice*". A segment made of digits
        // only becomes a bare "*".
        while (segment.isNotEmpty())
        {
            const auto last = segment.getLastCharacter();
            if (! (juce::CharacterFunctions::isDigit (last) || last == '*'))
                break;
            segment = segment.dropLastCharacters (1);
        }
        writeSegment (segments, index, segment + "*");
    }

    return join (segments);
}

juce::String getModInputID (const juce::String& parameterId, const juce::String& voiceCharacter)
{
    auto segments = split (parameterId);
    // With voice character "3", "synth0-voice*-ADSR1-attack" becomes
    // "synth0-voice3-ADSR1-attackModIn"; a group segment without "*" stays as it is.
    writeSegment (segments, 1, segmentAt (segments, 1).replace ("*", voiceCharacter));
    writeSegment (segments, 3, segmentAt (segments, 3) + "ModIn");
    return join (segments);
}

juce::String getModuleID (const juce::String& identifier)
{
    const auto segments = split (identifier);
    return segmentAt (segments, 0) + "-" + segmentAt (segments, 1) + "-" + segmentAt (segments, 2);
}

juce::String getShortParamID (const juce::String& identifier)
{
    return segmentAt (split (identifier), 3);
}

juce::String getShortDisplayName (const juce::String& shortParamId)
{
    static const std::pair<const char*, const char*> table[] = {
        { "global_tune", "Tune" },     { "global_fine_tune", "Tune" },
        { "volCh1", "Sampler" },       { "volCh2", "Tectra" },
        { "volCh0", "Synth" },         { "cutoff", "Cutoff" },
        { "drywetCh0", "Synth Mix" },  { "drywetCh1", "Sampler Mix" },
        { "outputVol", "Gain" },       { "drive", "Drive" },
        { "crunch", "Crunch" },        { "low", "Low Cut" },
        { "high", "High Cut" },        { "decimation", "Decimation" },
        { "bitMode", "Bit Mode" },     { "wobble", "Wobble" },
        { "noise", "Hiss" },           { "detune", "Super Wave Detune" },
        { "mix", "Super Wave Mix" },   { "pitch", "Tune" },
    };

    // The comparison is exact and case-sensitive, so "Cutoff" finds no entry and is returned by
    // the fallthrough below.
    for (const auto& [shortId, display] : table)
        if (shortParamId == shortId)
            return display;

    return shortParamId;
}
} // namespace ParamHelpers
