/*
 * Each block is built in stages: the dry inputs are copied to the outputs, a looped recording is
 * read into four work channels, these are shaped by the envelope and the balance and then
 * filtered, and finally each pair is crossfaded with the dry signal already in the outputs. The
 * constructor binds parameters and ports and takes a share of the decoded recordings. prepare must
 * run before process, since it sizes the work channels, sets the ramp lengths and gives the
 * filters their rate. The play position and the smoothers carry over from one block to the next.
 */
#include "Noise.h"

#include "BinaryData.h"
#include "DryWet.h"
#include "engine/graph/ModuleBinder.h"
#include "engine/graph/VectorOps.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <mutex>

namespace orv
{
namespace
{
// Indices into inputBuffers, so the order must match the names given to bind.inputs in the
// constructor.
enum Port
{
    in0,
    in1,
    in2,
    in3,
    noiseADSRIn
};

// The float constant widened to double, so 48 kHz gives 75 steps, not 74.
constexpr double parameterRampSeconds = static_cast<double> (0.0015625f);

// Every recording is stepped as 48 kHz material, whatever its file says.
constexpr double recordingRate = 48000.0;

struct Resource
{
    const char* data;
    int size;
};

// The order must match the gains in recordingGain, because the same index selects both. An index
// outside 0 to 9 gives a null pointer, which decodeRecording turns into an empty buffer.
Resource resource (int index) noexcept
{
    switch (index)
    {
        case 0: return { BinaryData::_1_White_Noise_wav, BinaryData::_1_White_Noise_wavSize };
        case 1: return { BinaryData::_2_Tape_Hiss_wav, BinaryData::_2_Tape_Hiss_wavSize };
        case 2: return { BinaryData::_3_Tape_Hum_wav, BinaryData::_3_Tape_Hum_wavSize };
        case 3: return { BinaryData::_4_Tape_Air_wav, BinaryData::_4_Tape_Air_wavSize };
        case 4: return { BinaryData::_5_Tape_Crackle_wav, BinaryData::_5_Tape_Crackle_wavSize };
        case 5: return { BinaryData::_6_Clean_Vinyl_wav, BinaryData::_6_Clean_Vinyl_wavSize };
        case 6: return { BinaryData::_7_Dirty_Vinyl_wav, BinaryData::_7_Dirty_Vinyl_wavSize };
        case 7: return { BinaryData::_8_Space_Open_wav, BinaryData::_8_Space_Open_wavSize };
        case 8: return { BinaryData::_9_Space_Helium_aif, BinaryData::_9_Space_Helium_aifSize };
        case 9: return { BinaryData::_10_Space_Wind_aif, BinaryData::_10_Space_Wind_aifSize };
        default: return { nullptr, 0 };
    }
}

/** Mixes a pair's noise channels over its two dry outputs, the gains moving linearly
    across the block from the smoother's value before this block's step to after it. */
void mixPair (juce::SmoothedValue<float>& smoother, const float* wetA, const float* wetB, orv::AudioBuffer& outA,
              orv::AudioBuffer& outB, int n) noexcept
{
    // The current value must be read before getNextValue moves the smoother. Both calls come
    // before the length check, so an empty block still advances the ramp by one step.
    const float start = smoother.getCurrentValue();
    const float end = smoother.getNextValue();
    if (n <= 0)
        return;

    // The curve is evaluated only at the two ends of the block and the gains run straight between
    // them. The last sample stops one step short of the end: from 0 to 0.4 over 4 samples the
    // gains are 0, 0.1, 0.2 and 0.3, and the next block starts at 0.4.
    const float wetStart = dryWetCurve (start);
    const float dryStart = dryWetCurve (1.0f - start);
    const float wetStep = (dryWetCurve (end) - wetStart) / static_cast<float> (n);
    const float dryStep = (dryWetCurve (1.0f - end) - dryStart) / static_cast<float> (n);

    float* a = outA.getWritePointer (0);
    float* b = outB.getWritePointer (0);
    float wetGain = wetStart;
    float dryGain = dryStart;
    for (int i = 0; i < n; ++i)
    {
        a[i] = dryGain * a[i] + wetGain * wetA[i];
        b[i] = dryGain * b[i] + wetGain * wetB[i];
        wetGain += wetStep;
        dryGain += dryStep;
    }
}
} // namespace

// Taking the recordings here means the first instance pays for the decoding during construction,
// not in process.
Noise::Noise (ParamLookup& params, NodeManager& nodes, const ModuleInfo& moduleInfo)
    : SlotEffectModule (moduleInfo), recordings (sharedRecordings())
{
    ModuleBinder bind (*this, &params, nodes);
    noiseTypeParam = bind.choiceParam ("noise_type");
    amountParam = bind.floatParam ("amount");
    balanceParam = bind.floatParam ("balance");
    lowParam = bind.floatParam ("low");
    highParam = bind.floatParam ("high");
    onParam = bind.boolParam ("on");
    drywetCh0Param = bind.floatParam ("drywetCh0");
    drywetCh1Param = bind.floatParam ("drywetCh1");
    inputBuffers = bind.inputs ({ "in0", "in1", "in2", "in3", "noiseADSRIn", "amountModIn", "balanceModIn", "lowModIn", "highModIn", "drywetCh0ModIn", "drywetCh1ModIn" });
    // Outputs are added in channel order, because process copies input k to output k.
    outputBuffers.push_back (bind.output ("out0"));
    outputBuffers.push_back (bind.output ("out1"));
    outputBuffers.push_back (bind.output ("out2"));
    outputBuffers.push_back (bind.output ("out3"));
    init();
}

Noise::~Noise() = default;

juce::AudioBuffer<float> Noise::decodeRecording (const void* data, size_t numBytes)
{
    juce::AudioBuffer<float> result (2, 0);
    if (data == nullptr || numBytes == 0)
        return result;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // The false argument makes the stream read the caller's memory without copying it, so the data
    // must stay valid until the reader is destroyed at the end of this function.
    std::unique_ptr<juce::AudioFormatReader> reader (
        formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, numBytes, false)));
    // Buffer lengths are int, so a longer recording is treated like one that cannot be decoded.
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0
        || reader->lengthInSamples > std::numeric_limits<int>::max())
        return result;

    const int length = static_cast<int> (reader->lengthInSamples);
    // A file with more than two channels contributes only its first two.
    const int channels = juce::jmin (2, static_cast<int> (reader->numChannels));
    result.setSize (2, length);
    result.clear();
    if (! reader->read (&result, 0, length, 0, true, channels > 1))
        return juce::AudioBuffer<float> (2, 0);

    if (channels == 1)
        result.copyFrom (1, 0, result, 0, 0, length);
    return result;
}

// An index outside the table gives silence, whereas getRecording moves it to the nearest valid
// entry.
float Noise::recordingGain (int index) noexcept
{
    static constexpr float gains[numRecordings] = { 0.5f, 0.92f, 1.0f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f };
    return index >= 0 && index < numRecordings ? gains[index] : 0.0f;
}

std::shared_ptr<const Noise::Recordings> Noise::sharedRecordings()
{
    // Decoded once and shared while any instance lives: the four slots play the same files.
    static std::mutex mutex;
    // A weak pointer does not keep the recordings alive: their samples are freed with the last
    // shared pointer, and the next lock() then returns null.
    static std::weak_ptr<const Recordings> cache;

    // The lock covers the check, the decoding and the store, so two instances built at the same
    // time cannot both decode.
    const std::lock_guard<std::mutex> lock (mutex);
    if (auto existing = cache.lock())
        return existing;

    auto decoded = std::make_shared<Recordings>();
    for (int i = 0; i < numRecordings; ++i)
    {
        // A recording that fails leaves an empty entry in its place, so the other indices keep
        // their meaning.
        const auto r = resource (i);
        (*decoded)[(size_t) i] = decodeRecording (r.data, r.data != nullptr ? static_cast<size_t> (r.size) : 0);
    }
    cache = decoded;
    return decoded;
}

const juce::AudioBuffer<float>& Noise::getRecording (int index) const noexcept
{
    return (*recordings)[(size_t) juce::jlimit (0, numRecordings - 1, index)];
}

// The constructor calls this, but binding is done there and sizing in prepare, which leaves
// nothing to set up.
void Noise::init()
{
}

// Ends any running ramp at the current parameter values, so no glide from old settings is heard.
// The play position is left alone: only prepare sends the recording back to its start.
void Noise::reset()
{
    for (auto& channel : noiseBuffer)
        channel.clear();

    dryWetCh0Smoother.setCurrentAndTargetValue (drywetCh0Param->get());
    dryWetCh1Smoother.setCurrentAndTargetValue (drywetCh1Param->get());
    amountSmoother.setCurrentAndTargetValue (amountParam->get());

    for (auto& filter : highPass)
        filter.snapCutoff (lowParam->get());
    for (auto& filter : lowPass)
        filter.snapCutoff (highParam->get());
}

void Noise::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    sampleDuration = 1.0 / newSampleRate;

    // Sized here so process never has to grow it.
    const int length = juce::jmax (blockSize, orv::AudioBuffer::portLength);
    // An unchanged length keeps its storage; the old contents are cleared by reset() below in
    // either case.
    for (auto& channel : noiseBuffer)
        if (channel.getNumSamples() != length)
            channel.setSize (1, length);

    reset();

    const int steps = static_cast<int> (std::floor (newSampleRate * parameterRampSeconds));
    // This keeps the values just set by reset() and changes only the ramp length. At 44100 Hz the
    // product is 68.9, floored to 68 steps; process takes one step per block, so a change spreads
    // over 68 blocks.
    for (auto* smoother : { &dryWetCh0Smoother, &dryWetCh1Smoother, &amountSmoother })
        smoother->reset (steps);

    playPosition = 0.0;
    integerSampleRate = static_cast<int> (newSampleRate);

    for (auto& filter : highPass)
        filter.prepare (newSampleRate);
    for (auto& filter : lowPass)
        filter.prepare (newSampleRate);
}

void Noise::process (int numSamples)
{
    sumAllInputs (numSamples);
    // The length is held to the work channels and the ports, and a negative request becomes 0.
    // prepare gives all four work channels the same size, so checking the first is enough.
    const int n = juce::jmax (0, juce::jmin (numSamples, noiseBuffer[0].getNumSamples(), orv::AudioBuffer::portLength));

    const int type = juce::jlimit (0, numRecordings - 1, noiseTypeParam->getIndex());
    const float amount = amountParam->get();
    const float balance = balanceParam->get();
    const float lowCut = lowParam->get();
    const float highCut = highParam->get();
    const float mix0 = drywetCh0Param->get();
    const float mix1 = drywetCh1Param->get();

    amountSmoother.setTargetValue (amount);

    for (int k = 0; k < 4; ++k)
        orvdsp::copy (outputBuffers[(size_t) k]->getWritePointer (0), inputBuffers[(size_t) k]->getReadPointer (0), n);

    // One level serves the whole block. The target was set above, so a new amount already acts
    // here: going from 0 to 1 with 75 steps, this block plays at about 0.013.
    const float level = juce::jlimit (0.0f, 1.0f, amountSmoother.getNextValue());

    float* noise[4];
    for (size_t c = 0; c < 4; ++c)
        noise[c] = noiseBuffer[c].getWritePointer (0);

    // Read the recording with linear interpolation, wrapping to its first sample.
    const auto& recording = (*recordings)[(size_t) type];
    const int length = recording.getNumSamples();
    if (length > 0)
    {
        const float recordingLevel = recordingGain (type);
        const float* left = recording.getReadPointer (0);
        const float* right = recording.getReadPointer (1);
        // The step is the distance in recording samples per output sample: 0.5 at 96 kHz, about
        // 1.088 at 44.1 kHz.
        const auto step = static_cast<double> (static_cast<float> (recordingRate / static_cast<double> (integerSampleRate)));
        for (int i = 0; i < n; ++i)
        {
            const int j = juce::jmin (static_cast<int> (playPosition), length - 1);
            // With length 4 and position 3.25, j is 3, next is 0 and t is 0.25, so the result is
            // three quarters of the last sample and one quarter of the first.
            const int next = j + 1 >= length ? 0 : j + 1;
            const float t = static_cast<float> (playPosition) - static_cast<float> (j);
            const float l = ((1.0f - t) * left[j] + t * left[next]) * recordingLevel;
            const float r = ((1.0f - t) * right[j] + t * right[next]) * recordingLevel;
            noise[0][i] = noise[2][i] = level * l;
            noise[1][i] = noise[3][i] = level * r;
            // fmod keeps the fraction across the wrap, so the pitch stays steady: with length 4,
            // position 3.75 and step 0.5, the next position is 0.25, not 0.
            playPosition = std::fmod (playPosition + step, static_cast<double> (length));
        }
    }
    else
    {
        // A recording that could not be decoded plays silence.
        for (auto* channel : noise)
            orvdsp::clear (channel, n);
    }

    // Shaped by the voice envelope, then placed between left and right.
    const float* envelope = inputBuffers[noiseADSRIn]->getReadPointer (0);
    for (size_t c = 0; c < 4; ++c)
    {
        orvdsp::multiply (noise[c], envelope, noise[c], n);
        // Even channels carry left noise and odd ones right. The two gains add up to 1, so a
        // balance of 0.3 gives 0.7 left and 0.3 right.
        orvdsp::scalarMultiply (noise[c], (c % 2 == 0) ? 1.0f - balance : balance, noise[c], n);
    }

    // The filters glide to new cutoffs on their own, one step per block.
    for (size_t c = 0; c < 4; ++c)
    {
        // The input pointer is the work channel itself, so both filters run in place and the
        // low-pass receives the high-passed noise.
        const float* const channel[] = { noise[c] };
        highPass[c].process (channel, noiseBuffer[c], n, false, lowCut);
        lowPass[c].process (channel, noiseBuffer[c], n, false, highCut);
    }

    // Unlike the shared mix, each output takes its own noise channel.
    dryWetCh0Smoother.setTargetValue (mix0);
    // The target must be set before the call, because mixPair takes this block's only step of the
    // smoother. The outputs still hold the dry copy made at the start.
    mixPair (dryWetCh0Smoother, noise[0], noise[1], *outputBuffers[0], *outputBuffers[1], n);
    dryWetCh1Smoother.setTargetValue (mix1);
    mixPair (dryWetCh1Smoother, noise[2], noise[3], *outputBuffers[2], *outputBuffers[3], n);
}

// Neither the smoothers nor the play position move here, so the recording later continues from
// where it stopped.
void Noise::processBypassed (int)
{
}
} // namespace orv
