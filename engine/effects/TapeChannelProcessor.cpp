/*
 * Runs one mono signal through the tape stages in a private work buffer, so the caller's channel
 * is written only at the very end. beginBlock hands the settings to the stages, copies the input
 * and applies the input gain; the hysteresis follows, then endBlock runs the later stages and
 * finishBlock applies the output gain and copies back. processPair walks two chains through the
 * same steps. prepare must come first: with an empty work buffer beginBlock returns null and the
 * audio stays as it was.
 */
#include "TapeChannelProcessor.h"

#include "engine/parameters/FloatParam.h"

// Keeps references, not copies, so the settings and the drive parameter must outlive the chain.
TapeChannelProcessor::TapeChannelProcessor (const InternalSetting& inGainToUse, const InternalSetting& outGainToUse, const orv::FloatParam& driveToUse,
                                            const InternalSetting& noiseDepthToUse, const InternalSetting& noiseAmountToUse,
                                            const InternalSetting& noiseVarianceToUse, const InternalSetting& flutterRateToUse,
                                            const InternalSetting& flutterDepthToUse, const InternalSetting& wowRateToUse,
                                            const InternalSetting& wowDepthToUse)
    : inGain (inGainToUse),
      outGain (outGainToUse),
      drive (driveToUse),
      noiseDepth (noiseDepthToUse),
      noiseAmount (noiseAmountToUse),
      noiseVariance (noiseVarianceToUse),
      flutterRate (flutterRateToUse),
      flutterDepth (flutterDepthToUse),
      wowRate (wowRateToUse),
      wowDepth (wowDepthToUse)
{
}

void TapeChannelProcessor::prepare (int maxBlockSize, double sampleRate)
{
    const int length = juce::jmax (1, maxBlockSize);
    if (work.getNumChannels() != 1 || work.getNumSamples() != length)
        work.setSize (1, length);
    // JUCE's setSize leaves newly allocated samples undefined by default, so the buffer is zeroed
    // on each prepare.
    work.clear();

    hysteresis.prepare (sampleRate);
    chew.prepare (sampleRate);
    degrade.prepare();
    wowFlutter.prepare (sampleRate);
}

// Ramps from the last block's gain and stops one step short, so the next block starts exactly on
// the new gain: 1.0 to 0.5 over 4 samples multiplies by 1.0, 0.875, 0.75 and 0.625. A steady gain
// of 1.0 touches nothing. n must be above 0 because it divides; beginBlock turns empty blocks away
// before either gain runs.
void TapeChannelProcessor::applyGain (float* samples, int n, float gain, float& previous) noexcept
{
    if (gain != previous)
    {
        const float start = previous;
        const float step = (gain - start) / static_cast<float> (n);
        for (int i = 0; i < n; ++i)
            samples[i] *= start + static_cast<float> (i) * step;
        previous = gain;
    }
    else if (gain == 0.0f)
    {
        juce::FloatVectorOperations::clear (samples, n);
    }
    else if (gain != 1.0f)
    {
        juce::FloatVectorOperations::multiply (samples, gain, n);
    }
}

float* TapeChannelProcessor::beginBlock (const juce::AudioBuffer<float>& buffer, int numSamples, int& n) noexcept
{
    // Modulation of 1 takes the drive to 0. With drive 0.8 and modulation 0.25, d is 0.6, so the
    // saturation is set to 0.9 and the hysteresis drive to 0.5 * 0.6 + 1.0 = 1.3.
    const float d = drive.get() * (1.0f - driveModulation);
    hysteresis.sat.set (1.5f * d);
    hysteresis.drive.set (static_cast<float> (0.5 * static_cast<double> (d) + 1.0));
    degrade.depth.set (noiseDepth.get());
    degrade.amount.set (noiseAmount.get());
    degrade.variance.set (noiseVariance.get());
    wowFlutter.rate.set (flutterRate.get());
    wowFlutter.depth.set (flutterDepth.get());
    wowFlutter.wowRate.set (wowRate.get());
    wowFlutter.wowDepth.set (wowDepth.get());

    // The shortest length wins, so neither buffer is overrun. The settings have already reached
    // the stages, even when the block turns out empty.
    n = juce::jmin (numSamples, buffer.getNumSamples(), work.getNumSamples());
    if (n <= 0 || buffer.getNumChannels() < 1)
        return nullptr;

    float* samples = work.getWritePointer (0);
    juce::FloatVectorOperations::copy (samples, buffer.getReadPointer (0), n);
    applyGain (samples, n, inGain.get(), inputGainPrevious);
    return samples;
}

void TapeChannelProcessor::endBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    float* samples = work.getWritePointer (0);
    chew.process (samples, n);
    degrade.process (samples, n);
    {
        // The no-denormals scope covers just this stage; processPair has the same scope, and the
        // two must stay alike for both paths to give the same samples.
        juce::ScopedNoDenormals noDenormals;
        wowFlutter.process (samples, n);
    }
    finishBlock (buffer, n);
}

void TapeChannelProcessor::finishBlock (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    float* samples = work.getWritePointer (0);
    applyGain (samples, n, outGain.get(), outputGainPrevious);
    juce::FloatVectorOperations::copy (buffer.getWritePointer (0), samples, n);
}

void TapeChannelProcessor::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    int n = 0;
    if (float* samples = beginBlock (buffer, numSamples, n))
    {
        hysteresis.process (samples, n);
        endBlock (buffer, n);
    }
}

void TapeChannelProcessor::processPair (TapeChannelProcessor& first, juce::AudioBuffer<float>& firstBuffer, TapeChannelProcessor& second,
                                        juce::AudioBuffer<float>& secondBuffer, int numSamples) noexcept
{
    int n1 = 0, n2 = 0;
    float* samples1 = first.beginBlock (firstBuffer, numSamples, n1);
    float* samples2 = second.beginBlock (secondBuffer, numSamples, n2);

    // The paired solve takes a single sample count, so both chains must be live with equal counts;
    // otherwise each live chain runs alone and a null one is skipped.
    if (samples1 != nullptr && samples2 != nullptr && n1 == n2)
    {
        HysteresisStage::processPair (first.hysteresis, samples1, second.hysteresis, samples2, n1);
    }
    else
    {
        if (samples1 != nullptr)
            first.hysteresis.process (samples1, n1);
        if (samples2 != nullptr)
            second.hysteresis.process (samples2, n2);
    }

    if (samples1 != nullptr && samples2 != nullptr && n1 == n2)
    {
        // The same stages in the same order per chain, the two chains' recursive filters
        // side by side.
        ChewStage::processPair (first.chew, samples1, second.chew, samples2, n1);
        first.degrade.process (samples1, n1);
        second.degrade.process (samples2, n1);
        {
            juce::ScopedNoDenormals noDenormals;
            WowFlutterStage::processPair (first.wowFlutter, samples1, second.wowFlutter, samples2, n1);
        }
        first.finishBlock (firstBuffer, n1);
        second.finishBlock (secondBuffer, n1);
        return;
    }

    if (samples1 != nullptr)
        first.endBlock (firstBuffer, n1);
    if (samples2 != nullptr)
        second.endBlock (secondBuffer, n2);
}
