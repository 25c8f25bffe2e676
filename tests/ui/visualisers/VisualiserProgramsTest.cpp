/*
 * Tests the set of visualiser programs that one processor feeds: three spectra, an oscilloscope
 * and a blob. Samples go in through one push method per program and are followed by the number of
 * samples waiting in its ring, which prepare() empties. One test arms an allocation counter around
 * a long run of pushes, and the last plays a note through the full processor to show that its
 * audio arrives there.
 */
#include "ui/visualisers/VisualiserPrograms.h"

#include "OfflineRender.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "shared/identifiers/ThemePalette.h"
#include "support/AllocationCounter.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct VisualiserProgramsTest : ::testing::Test
{
    // Declared before the programs, which are built on a reference to it. Members are destroyed in
    // reverse order, so the processor also outlives them.
    BareProcessor processor;
    VisualiserPrograms programs { processor };
};
} // namespace

TEST_F (VisualiserProgramsTest, BuildsThreeSpectraTheOscilloscopeAndTheBlob)
{
    EXPECT_EQ (programs.getBufferSize(), 20480);

    SpectrumRenderProgram<float>* spectra[] = { &programs.getSynthSpectrum(), &programs.getSamplerSpectrum(),
                                                &programs.getTectraSpectrum() };
    const juce::Colour colours[] = { ThemePalette::synthSpectrum, ThemePalette::samplerSpectrum, ThemePalette::tectra };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (spectra[i]->getLineColour(), colours[i]);
        EXPECT_EQ (spectra[i]->getFifoSize(), 20480);
        EXPECT_EQ (spectra[i]->getNumChannels(), 1);
        EXPECT_EQ (spectra[i]->getFFTOrder(), 11);
    }

    EXPECT_EQ (programs.getOscilloscope().getLineColour(), ThemePalette::synthSpectrum);
    EXPECT_EQ (programs.getOscilloscope().getNumChannels(), 2);
    EXPECT_EQ (programs.getOscilloscope().getFifoSize(), 20480);
    EXPECT_EQ (&programs.getBlob().getProcessor(), &processor);
}

TEST_F (VisualiserProgramsTest, PushesReachTheirOwnProgramAndPrepareEmptiesThemAll)
{
    const std::vector<float> a (64, 0.5f);
    // Each program gets a different number of samples, so a push that lands in the wrong ring
    // shows up in the counts below.
    programs.pushSynthSpectrum (a.data(), 10);
    programs.pushSamplerSpectrum (a.data(), 20);
    programs.pushTectraSpectrum (a.data(), 30);
    programs.pushOscilloscope (a.data(), a.data(), 40);
    // With one channel missing nothing is stored for the other either: the count stays at 40 and
    // does not become 104.
    programs.pushOscilloscope (a.data(), nullptr, 64); // a missing port is ignored
    programs.pushSynthSpectrum (nullptr, 64);

    EXPECT_EQ (programs.getSynthSpectrum().getNumReady(), 10);
    EXPECT_EQ (programs.getSamplerSpectrum().getNumReady(), 20);
    EXPECT_EQ (programs.getTectraSpectrum().getNumReady(), 30);
    EXPECT_EQ (programs.getOscilloscope().getNumReady(), 40);

    programs.prepare (96000.0);

    // The spectra and the oscilloscope have different types, so they are cast to their common base
    // to share one loop.
    for (AudioVisualizerRenderProgram<float>* program :
         { (AudioVisualizerRenderProgram<float>*) &programs.getSynthSpectrum(),
           (AudioVisualizerRenderProgram<float>*) &programs.getSamplerSpectrum(),
           (AudioVisualizerRenderProgram<float>*) &programs.getTectraSpectrum(),
           (AudioVisualizerRenderProgram<float>*) &programs.getOscilloscope() })
    {
        EXPECT_EQ (program->getSampleRate(), 96000.0);
        EXPECT_EQ (program->getNumReady(), 0);
    }

    EXPECT_EQ (programs.getOscilloscope().getDecimation(), 18);
    // FFT order 11 means 2048 points, so at 96 kHz a bin is 46.875 Hz wide and 20 kHz falls at
    // about bin 426.67.
    EXPECT_NEAR (programs.getSynthSpectrum().getMaxBin(), 20000.0f / (96000.0f / 2048.0f), 1.0e-3f);
}

TEST_F (VisualiserProgramsTest, AudioThreadPushesNeitherAllocateNorBlock)
{
    const std::vector<float> a (64, 0.25f), b (64, -0.25f);
    programs.prepare (48000.0);

    // Armed only after the vectors and prepare(), whose allocations are allowed and must not be
    // counted.
    AllocationCounter::ScopedArm arm;

    // A second of 64-sample sub-blocks, enough to fill and overrun every ring.
    for (int block = 0; block < 750; ++block)
    {
        // 750 blocks of 64 are 48000 samples for each program. A ring has no room left at the
        // 320th push, so more than half of the run takes the path that drops old samples.
        programs.pushSynthSpectrum (a.data(), 64);
        programs.pushSamplerSpectrum (a.data(), 64);
        programs.pushTectraSpectrum (b.data(), 64);
        programs.pushOscilloscope (a.data(), b.data(), 64);
    }

    EXPECT_EQ (arm.count(), 0u);
    // Full rings keep dropping the oldest block: 319 blocks of 64 fit in 20479 places.
    EXPECT_EQ (programs.getOscilloscope().getNumReady(), 319 * 64);
}

TEST (RumblixAudioProcessor, APlayedNoteReachesTheSpectraAndTheOscilloscope)
{
    RumblixAudioProcessor processor;
    auto& visualisers = VisualiserPrograms::of (processor);
    OfflineRender::NoteRequest request;
    request.note = 36;
    request.holdSeconds = 0.5;
    // Equal to the hold time, so the note is still held when the render ends.
    request.totalSeconds = 0.5;
    OfflineRender::renderNote (processor, request);

    // The rate arrives through the processor's own preparation, as the test never calls prepare()
    // on the programs itself.
    EXPECT_EQ (visualisers.getSynthSpectrum().getSampleRate(), request.sampleRate);
    EXPECT_GT (visualisers.getSynthSpectrum().getPushCounter(), 0);
    EXPECT_GT (visualisers.getSynthSpectrum().getNumReady(), 0);
    EXPECT_GT (visualisers.getOscilloscope().getNumReady(), 0);
}
