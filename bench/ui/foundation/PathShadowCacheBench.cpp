#include "ui/foundation/PathShadowCache.h"

#include <benchmark/benchmark.h>

namespace
{
// The macro page's handle shadow: a 68-pixel disc, blurred with radius 40 (a
// 150 x 150 image, 80 box passes each way). Runs on a resize only, never in paint.
juce::Path disc68()
{
    juce::Path disc;
    disc.addEllipse (0.0f, 0.0f, 68.0f, 68.0f);
    return disc;
}

void BM_PathShadowCache_SetPathDisc68Radius40 (benchmark::State& state)
{
    PathShadowCache shadow (juce::Colour (0x40000000), { 0, 4 }, 40);
    const auto disc = disc68();

    for (auto _ : state)
    {
        shadow.setPath (disc);
        benchmark::DoNotOptimize (shadow.getImage().getWidth());
    }
}

// One paint of that shadow in the software renderer: a tinted image fill (target: under 0.1 ms).
void BM_PathShadowCache_DrawDisc68Radius40 (benchmark::State& state)
{
    PathShadowCache shadow (juce::Colour (0x40000000), { 0, 4 }, 40);
    shadow.setPath (disc68());
    juce::Image canvas (juce::Image::ARGB, 300, 300, true, juce::SoftwareImageType());
    juce::Graphics g (canvas);

    for (auto _ : state)
        shadow.draw (g, { 116.0f, 112.0f });
}

// An inner shadow adds a path clip to each paint.
void BM_PathShadowCache_DrawInnerDisc68Radius10 (benchmark::State& state)
{
    PathShadowCache shadow (juce::Colour (0x40000000), { 0, 4 }, 10);
    shadow.inner = true;
    shadow.setPath (disc68());
    juce::Image canvas (juce::Image::ARGB, 300, 300, true, juce::SoftwareImageType());
    juce::Graphics g (canvas);

    for (auto _ : state)
        shadow.draw (g, { 116.0f, 112.0f });
}
} // namespace

BENCHMARK (BM_PathShadowCache_SetPathDisc68Radius40)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PathShadowCache_DrawDisc68Radius40)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PathShadowCache_DrawInnerDisc68Radius10)->Unit (benchmark::kMicrosecond);
