#include "shared/files/GuardedXmlReader.h"

#include <benchmark/benchmark.h>

namespace
{
/** One attribute value of a megabyte of text followed by as many character references
    as the copying limit allows: each reference makes the parser copy the whole value. */
juce::String valueAtTheCopyLimit()
{
    const auto plain = juce::String::repeatedString ("x", 1024 * 1024);
    // The reader counts the value with its quotes; each reference is four bytes.
    const auto bytesWith = [&plain] (juce::int64 references) { return plain.length() + 2 + 4 * references; };
    juce::int64 references = 0;
    while ((references + 1) * bytesWith (references + 1) <= GuardedXmlReader::maxAttributeCopyBytes)
        ++references;
    return "<R v=\"" + plain + juce::String::repeatedString ("&lt;", (int) references) + "\"/>";
}
} // namespace

// The slowest attribute the reader hands on: a document at the copying limit, parsed.
static void BM_GuardedXmlReader_ParseValueAtTheCopyLimit (benchmark::State& state)
{
    const auto text = valueAtTheCopyLimit();
    if (GuardedXmlReader::findProblem (text).isNotEmpty())
        state.SkipWithError ("the document is over the limit");
    for (auto _ : state)
        benchmark::DoNotOptimize (GuardedXmlReader::parse (text));
}
BENCHMARK (BM_GuardedXmlReader_ParseValueAtTheCopyLimit)->Unit (benchmark::kMillisecond);

// The same megabyte without references: one copy.
static void BM_GuardedXmlReader_ParsePlainValueOfTheSameSize (benchmark::State& state)
{
    const auto text = "<R v=\"" + juce::String::repeatedString ("x", 1024 * 1024) + "\"/>";
    for (auto _ : state)
        benchmark::DoNotOptimize (GuardedXmlReader::parse (text));
}
BENCHMARK (BM_GuardedXmlReader_ParsePlainValueOfTheSameSize)->Unit (benchmark::kMillisecond);
