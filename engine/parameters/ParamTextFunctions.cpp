/*
 * Turns parameter values into display text and typed text back into values, mostly in pairs per
 * unit and with no state between calls. The readers go through numberOf or integerOf, which take a
 * leading number and ignore what follows, so a unit needs handling only where it changes the
 * scale, as "ms" and "k" do. Floats shown as whole numbers pass through roundedWhole or
 * truncatedWhole, which keep NaN and huge values away from the int conversion. Display text is
 * rounded or cut, so a round trip can return a slightly different value.
 */
#include "ParamTextFunctions.h"

#include <cmath>
#include <limits>

namespace ParamHelpers
{
namespace
{
    // The leading decimal number of a text, as juce::String reads a double.
    float numberOf (const juce::String& text)
    {
        return (float) text.getDoubleValue();
    }

    // The leading whole number of a text, the way the C library's atoi reads it
    // (leading white space, optional sign, digits), held within the int range.
    int integerOf (const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (p.isWhitespace())
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = (*p == '-');
            ++p;
        }

        // Text without a digit at this point gives 0; so does "- 5", because the blank after the
        // sign ends the number.
        long long magnitude = 0;
        while (p.isDigit())
        {
            // Saturates at 2147483648, one above the int maximum, so long digit strings cannot
            // overflow and the int minimum stays reachable after negation; the final limit brings
            // the positive case down to 2147483647.
            magnitude = juce::jmin (magnitude * 10 + (long long) (*p - '0'), (long long) std::numeric_limits<int>::max() + 1);
            ++p;
        }

        const auto v = negative ? -magnitude : magnitude;
        return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max(), v);
    }

    // Rounds like roundToInt, with the input held where the conversion is defined.
    int roundedWhole (float v)
    {
        if (std::isnan (v))
            return 0;
        return juce::roundToInt (juce::jlimit (-1.0e9f, 1.0e9f, v));
    }

    int truncatedWhole (float v)
    {
        if (std::isnan (v))
            return 0;
        // The bounds lie inside the int range, where the cast is defined; NaN has to be caught
        // before, since limiting does not remove it.
        return (int) juce::jlimit (-2.0e9f, 2.0e9f, v);
    }

    juce::String oneDecimal (float v)
    {
        return juce::String ((double) v, 1);
    }

    juce::String degreeSuffix()
    {
        // The wrapper makes juce::String decode the bytes as UTF-8; a plain char pointer is taken
        // as ASCII.
        return juce::String (juce::CharPointer_UTF8 (" \xc2\xb0"));
    }

    juce::String minusInfinityDecibels()
    {
        return juce::String (juce::CharPointer_UTF8 ("-\t\xe2\x88\x9e dB"));
    }

    constexpr float decibelFloor = -60.0f;
} // namespace

FloatToText getDefaultStringFromValue()
{
    return [] (float value, int maximumLength)
    {
        juce::String text ((double) value, 7);
        // Cuts characters without rounding: 0.5 with length 4 gives "0.50".
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    };
}

TextToFloat getDefaultValueFromString()
{
    return [] (const juce::String& text) { return numberOf (text); };
}

juce::String getShortParamName (const juce::String& hostName)
{
    const int bar = hostName.indexOfChar ('|');
    if (bar < 0)
        return {};

    // A second bar ends the name: "A | B | C" gives "B " with its trailing blank, as only the
    // start is trimmed.
    const int nextBar = hostName.indexOfChar (bar + 1, '|');
    const auto piece = nextBar < 0 ? hostName.substring (bar + 1) : hostName.substring (bar + 1, nextBar);
    return piece.trimStart();
}

juce::String percentRoundedToText (float value, int)
{
    return juce::String (roundedWhole (value * 100.0f)) + " %";
}

float percentRoundedFromText (const juce::String& text)
{
    // Rounds to whole percents before scaling, so "49.6 %" gives 0.5, where percentFromText would
    // give 0.496.
    return (float) roundedWhole (numberOf (text)) * 0.01f;
}

juce::String percentToText (float value, int)
{
    return oneDecimal (value * 100.0f) + " %";
}

float percentFromText (const juce::String& text)
{
    return numberOf (text) * 0.01f;
}

juce::String percentTruncatedToText (float value, int)
{
    return juce::String (truncatedWhole (value * 100.0f)) + " %";
}

juce::String timeToText (float seconds, int)
{
    // The approximate test catches a value a rounding error below one second, which would
    // otherwise show as "1000 ms".
    if (seconds >= 1.0f || juce::approximatelyEqual (seconds, 1.0f))
        return oneDecimal (seconds) + " s";

    const float milliseconds = 1000.0f * seconds;
    if (seconds >= 0.01f)
        return juce::String (roundedWhole (milliseconds)) + " ms";

    return oneDecimal (milliseconds) + " ms";
}

float timeFromText (const juce::String& text)
{
    const auto lower = text.toLowerCase();
    // "ms" must be tested before "s", which it contains: "250 ms" gives 0.25, "2.5 s" gives 2.5. A
    // number without a unit counts as seconds.
    if (lower.contains ("ms"))
        return numberOf (lower.replace ("ms", "")) / 1000.0f;
    if (lower.contains ("s"))
        return numberOf (lower.removeCharacters ("s"));
    return numberOf (text);
}

juce::String centsToText (float value, int)
{
    return juce::String (roundedWhole (value)) + " ct";
}

float centsFromText (const juce::String& text)
{
    return (float) integerOf (text);
}

juce::String frequencyToText (float hertz, int)
{
    // Cutting instead of rounding keeps this branch from ever showing "1000 Hz": 999.9 gives "999
    // Hz", while 999.95 goes on to "1.0 kHz".
    if (hertz <= 999.9f)
        return juce::String (truncatedWhole (hertz)) + " Hz";
    return oneDecimal (hertz / 1000.0f) + " kHz";
}

float frequencyFromText (const juce::String& text)
{
    const float t = numberOf (text);
    return text.toLowerCase().contains ("k") ? t * 1000.0f : t;
}

juce::String decibelToText (float decibels, int)
{
    if (decibels > 0.0f)
        return "+ " + oneDecimal (decibels) + " dB";
    // NaN fails every comparison, so without its own test it would be shown as minus infinity.
    if (decibels > decibelFloor || std::isnan (decibels))
        return oneDecimal (decibels) + " dB";
    return minusInfinityDecibels();
}

float decibelFromText (const juce::String& text)
{
    // Reads the texts decibelToText writes: a "+" followed by a blank, and minus
    // infinity (shown at and below the floor) as the floor.
    auto rest = text.trimStart();
    // Removes the sign and the blank after it so that the digits lead the text for numberOf.
    if (rest.startsWithChar ('+'))
        rest = rest.substring (1).trimStart();

    if (rest.startsWithChar ('-'))
    {
        // Only the infinity test uses this copy; the number is read from rest, which still has its
        // minus sign. Trimming also removes the tab that decibelToText writes before the infinity
        // sign.
        const auto afterSign = rest.substring (1).trimStart();
        if (afterSign.startsWithChar ((juce::juce_wchar) 0x221e) || afterSign.startsWithIgnoreCase ("inf"))
            return decibelFloor;
    }

    // Snap to the 0.01 dB grid of the decibel ranges; the parameter limits the
    // result to its own range.
    const float t = numberOf (rest);
    // Counts steps from the floor and rounds to the nearest: -12.344 is 4765.6 steps up, becomes
    // 4766 and gives about -12.34.
    return decibelFloor + 0.01f * std::floor ((t - decibelFloor) / 0.01f + 0.5f);
}

juce::String lfoFrequencyToText (float hertz, int)
{
    if (hertz <= 999.9f)
        return oneDecimal (hertz) + " Hz";
    return oneDecimal (hertz / 1000.0f) + " kHz";
}

float lfoFrequencyFromText (const juce::String& text)
{
    const float t = numberOf (text);
    // Needs the full "khz", unlike frequencyFromText: "2 kHz" gives 2000, but "2k" gives 2.
    return text.toLowerCase().contains ("khz") ? t * 1000.0f : t;
}

juce::String phaseToText (float value, int)
{
    return oneDecimal (value * 360.0f) + degreeSuffix();
}

float phaseFromText (const juce::String& text)
{
    // Limits instead of wrapping: "90" gives 0.25, and "450" gives 1, not 0.25.
    return juce::jlimit (0.0f, 1.0f, numberOf (text) / 360.0f);
}

juce::String integerToText (float value, int)
{
    return juce::String (truncatedWhole (value));
}

float integerFromText (const juce::String& text)
{
    // Drops the fraction toward zero, as integerToText does: "-3.7" gives -3.
    return std::trunc (numberOf (text));
}

juce::String numberToText (float value, int)
{
    return oneDecimal (value);
}

float numberFromText (const juce::String& text)
{
    return numberOf (text);
}

juce::String gainToText (float decibels, int)
{
    return oneDecimal (decibels) + " dB";
}

float gainFromText (const juce::String& text)
{
    return numberOf (text);
}

juce::String semitonesToText (int value, int)
{
    return juce::String (value) + " st";
}

int semitonesFromText (const juce::String& text)
{
    // integerOf stops at the first character that is no digit, so "+7 st" gives 7 and "7.9" also
    // gives 7.
    return integerOf (text);
}

juce::String hertzIntToText (int value, int)
{
    return juce::String (value) + " Hz";
}

int hertzIntFromText (const juce::String& text)
{
    return integerOf (text);
}

juce::String octavesToText (int value, int)
{
    return juce::String (value) + " oct";
}

int octavesFromText (const juce::String& text)
{
    return integerOf (text);
}
} // namespace ParamHelpers
