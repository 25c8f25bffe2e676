/*
 * Checks the conversions between parameter values and display texts. Two tables drive the broad
 * cases: one sends floats through the toText functions and compares strings exactly, the other
 * sends texts through the fromText functions and compares floats. Further tests feed written texts
 * back into the reader, and cover typed numbers beyond the usual spans, the int pairs, the default
 * pair and the short name. No state is shared beyond the constant floor text, so the tests may run
 * in any order.
 */
#include "engine/parameters/ParamTextFunctions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ParamHelpers;

namespace
{
// The floor text holds a tab after the minus sign, so a blank there would fail the comparison. The
// blank before "dB" also ends the last hex escape; without it the "d" would be read as another hex
// digit.
const juce::String minusInfinity { juce::CharPointer_UTF8 ("-\t\xe2\x88\x9e dB") };

struct ToTextCase
{
    // The int argument is passed as 0 for every row.
    juce::String (*toText) (float, int);
    float value;
    juce::String expected;
};

struct FromTextCase
{
    float (*fromText) (const juce::String&);
    juce::String text;
    float expected;
};
} // namespace

TEST (ParamTextFunctions, ValuesAreShownWithTheirUnits)
{
    // Rows sit on the edges where a text changes form. The float just below 1 must give "1.0 s"
    // and not a millisecond text, and 999.9 is cut to "999 Hz" so that kHz starts at exactly 1000.
    // The decibel floor is judged on the value and not on the rounded text: -59.99 shows "-60.0
    // dB", while -60 and below show minus infinity.
    const ToTextCase cases[] = {
        { percentRoundedToText, 0.5f, "50 %" },
        { percentRoundedToText, -0.5f, "-50 %" },
        { percentToText, 0.125f, "12.5 %" },
        { percentToText, 0.999f, "99.9 %" },
        { percentTruncatedToText, 0.999f, "99 %" },
        { percentTruncatedToText, 8.0f, "800 %" },
        { timeToText, 1.0f, "1.0 s" },
        { timeToText, 2.5f, "2.5 s" },
        { timeToText, 0.99999994f, "1.0 s" },
        { timeToText, 0.5f, "500 ms" },
        { timeToText, 0.01f, "10 ms" },
        { timeToText, 0.005f, "5.0 ms" },
        { timeToText, 0.001f, "1.0 ms" },
        { centsToText, 12.0f, "12 ct" },
        { frequencyToText, 440.0f, "440 Hz" },
        { frequencyToText, 999.9f, "999 Hz" },
        { frequencyToText, 1000.0f, "1.0 kHz" },
        { frequencyToText, 12500.0f, "12.5 kHz" },
        { decibelToText, 0.0f, "0.0 dB" },
        { decibelToText, 0.05f, "+ 0.1 dB" },
        { decibelToText, 0.78f, "+ 0.8 dB" },
        { decibelToText, -3.0f, "-3.0 dB" },
        { decibelToText, -59.99f, "-60.0 dB" },
        { decibelToText, -60.0f, minusInfinity },
        { decibelToText, -80.0f, minusInfinity },
        { lfoFrequencyToText, 2.5f, "2.5 Hz" },
        { lfoFrequencyToText, 1500.0f, "1.5 kHz" },
        { phaseToText, 0.25f, juce::String (juce::CharPointer_UTF8 ("90.0 \xc2\xb0")) },
        { integerToText, 2.5f, "2" },
        { integerToText, -7.9f, "-7" },
        { numberToText, 4.0f, "4.0" },
        { gainToText, 0.0f, "0.0 dB" },
        { gainToText, -0.04f, "-0.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.toText (c.value, 0), c.expected) << c.value;
}

TEST (ParamTextFunctions, TextsAreReadBackInTheParameterUnits)
{
    // Percent texts are divided by 100, and the rounded variant first goes to a whole percent:
    // 33.6 becomes 34, then 0.34. A lone "k" scales a frequency by 1000 but leaves an LFO
    // frequency at 2, which needs "kHz" in either case. Degrees are divided by 360 and limited to
    // 0 to 1, so 540 gives 1.5 and ends at 1. The literal -3.4600029f carries float residue of
    // about twelve float steps, more than the four that EXPECT_FLOAT_EQ accepts.
    const FromTextCase cases[] = {
        { percentRoundedFromText, "75 %", 0.75f },
        { percentRoundedFromText, "33.6", 0.34f },
        { percentRoundedFromText, "abc", 0.0f },
        { percentFromText, "12.5 %", 0.125f },
        { timeFromText, "250 ms", 0.25f },
        { timeFromText, "250 MS", 0.25f },
        { timeFromText, "1.5 s", 1.5f },
        { timeFromText, "0.5", 0.5f },
        { centsFromText, "12.9", 12.0f },
        { frequencyFromText, "1.2k", 1200.0f },
        { frequencyFromText, "1.2 kHz", 1200.0f },
        { frequencyFromText, "440 Hz", 440.0f },
        { lfoFrequencyFromText, "2k", 2.0f },
        { lfoFrequencyFromText, "1.5 KHz", 1500.0f },
        { phaseFromText, "180", 0.5f },
        { phaseFromText, "540", 1.0f },
        { phaseFromText, "-90", 0.0f },
        { integerFromText, "7.9", 7.0f },
        { integerFromText, "-7.9", -7.0f },
        { numberFromText, "4.5", 4.5f },
        { gainFromText, "-3.5 dB", -3.5f },
        { decibelFromText, "-3.456", -3.4600029f },
        { decibelFromText, "-12.0 dB", -12.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (c.fromText (c.text), c.expected) << c.text;
}

TEST (ParamTextFunctions, DecibelTextsOfTheProgramReadBack)
{
    // Positive values are written "+ 1.5 dB" and the floor as minus infinity; both
    // must read back as the values they show.
    for (float v : { 0.1f, 0.8f, 1.5f, 3.0f, 6.0f, 12.0f })
        EXPECT_NEAR (decibelFromText (decibelToText (v, 0)), v, 0.001f) << v;

    // The sign that stands for the floor reads back as -60, the highest value that is shown that
    // way.
    EXPECT_FLOAT_EQ (decibelFromText (minusInfinity), -60.0f);
    EXPECT_FLOAT_EQ (decibelFromText ("-inf dB"), -60.0f);
    EXPECT_FLOAT_EQ (decibelFromText ("+3"), 3.0f);
}

TEST (ParamTextFunctions, TypedValuesAreNotLimitedToANarrowerSpanThanAParameterMayHave)
{
    // The parameter limits to its own range (a compressor threshold reaches +6 dB,
    // a Q 8, a tape wobble 1.2, a velocity level -1).
    EXPECT_FLOAT_EQ (decibelFromText ("5"), 5.0f);
    // The -60 floor belongs to the display only; a typed value below it is kept.
    EXPECT_FLOAT_EQ (decibelFromText ("-80"), -80.0f);
    EXPECT_FLOAT_EQ (percentFromText ("300"), 3.0f);
    EXPECT_FLOAT_EQ (percentRoundedFromText ("-50"), -0.5f);
}

TEST (ParamTextFunctions, IntPairsReadTheLeadingWholeNumber)
{
    // The loop needs all three functions to have the same type, since the braced list deduces a
    // single element type.
    for (auto* fromText : { semitonesFromText, hertzIntFromText, octavesFromText })
    {
        EXPECT_EQ (fromText ("12 st"), 12);
        EXPECT_EQ (fromText ("+3"), 3);
        EXPECT_EQ (fromText (" 7"), 7);
        EXPECT_EQ (fromText ("-4 oct"), -4);
        // A text without a leading number yields 0 and no error.
        EXPECT_EQ (fromText ("st"), 0);
        // A number too large for an int stops at the maximum instead of wrapping round.
        EXPECT_EQ (fromText ("99999999999"), std::numeric_limits<int>::max());
    }

    EXPECT_EQ (semitonesToText (-3, 0), "-3 st");
    EXPECT_EQ (hertzIntToText (440, 0), "440 Hz");
    EXPECT_EQ (octavesToText (2, 0), "2 oct");
}

TEST (ParamTextFunctions, DefaultPairAndShortName)
{
    const auto toText = getDefaultStringFromValue();
    // With 0 the text has seven decimals; with 3 only its first three characters remain.
    EXPECT_EQ (toText (0.5f, 3), "0.5");
    EXPECT_EQ (toText (0.5f, 0), "0.5000000");
    EXPECT_EQ (toText (440.0f, 0), "440.0000000");

    const auto fromText = getDefaultValueFromString();
    // Reading stops at the unit, and a text without a number gives 0.
    EXPECT_FLOAT_EQ (fromText ("12.5 dB"), 12.5f);
    EXPECT_FLOAT_EQ (fromText ("abc"), 0.0f);

    // The short name is what lies between the first bar and the next one or the end, without the
    // blank after the bar. Without a bar, or with nothing behind it, the result is empty.
    EXPECT_EQ (getShortParamName ("synth: ADSR-3 | Attack"), "Attack");
    EXPECT_EQ (getShortParamName ("A|B|C"), "B");
    EXPECT_EQ (getShortParamName ("no bar"), "");
    EXPECT_EQ (getShortParamName ("ends in|"), "");
}
