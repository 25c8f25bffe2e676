/*
 * Checks two jobs of FilterResponseManager: multiplying two second-order filter sections into one
 * fourth-order section, and giving access to each band's parameter values and stored coefficients.
 * The product is compared with hand-worked numbers and with the response of the two filters in
 * series. The band tests compare the manager's pointers with those of the parameter tree, once for
 * a full tree and once for a tree that lacks most of the parameters.
 */
#include "engine/processor/FilterResponseManager.h"
#include "engine/parameters/ParamTestProcessor.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
using Coefficients = FilterResponseManager::Coefficients;

// JUCE stores a second-order section as b0, b1, b2, a1, a2, divided by a0, which is itself left
// out. The array is returned as a copy.
juce::Array<double> layoutOf (const Coefficients& c)
{
    return c.coefficients;
}

TEST (FilterResponseManager, SquaringTheExampleSectionGivesItsCascade)
{
    const juce::Array<double> section{1.0, 2.0, 1.0, 0.5, 0.25};
    // The numerator 1, 2, 1 squared gives 1, 4, 6, 4, 1. The denominator has an implied leading 1,
    // so 1, 0.5, 0.25 squared gives 1, 1, 0.75, 0.25, 0.0625; its leading 1 is left out again,
    // which makes nine values.
    const juce::Array<double> expected{1.0, 4.0, 6.0, 4.0, 1.0, 1.0, 0.75, 0.25, 0.0625};

    EXPECT_EQ (FilterResponseManager::multiplyPolynomials (section, section), expected);
}

TEST (FilterResponseManager, ShortArraysCountMissingValuesAsZero)
{
    // Read as numerator 2, 0, 0 and denominator 1, 0, 0. The product doubles the other numerator
    // to 2, 4, 6 and leaves its denominator values 0.5 and 0.25 unchanged.
    const juce::Array<double> gainOnly{2.0};
    const juce::Array<double> section{1.0, 2.0, 3.0, 0.5, 0.25};

    EXPECT_EQ (FilterResponseManager::multiplyPolynomials (gainOnly, section),
               (juce::Array<double>{2.0, 4.0, 6.0, 0.0, 0.0, 0.5, 0.25, 0.0, 0.0}));
    // Two empty arrays still give nine values: the numerator is zero, and the denominator's 1 is
    // implied and so does not show.
    EXPECT_EQ (FilterResponseManager::multiplyPolynomials ({}, {}),
               (juce::Array<double>{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST (FilterResponseManager, ProductHasTheResponseOfTheTwoSectionsInSeries)
{
    constexpr double rate = 48000.0;
    const auto lowPass = Coefficients::makeLowPass (rate, 2000.0, 0.9);
    const auto peak = Coefficients::makePeakFilter (rate, 300.0, 2.0, 3.5);

    auto cascade = Coefficients::makeFirstOrderLowPass (rate, 1000.0); // replaced below
    cascade->coefficients = FilterResponseManager::multiplyPolynomials (layoutOf (*lowPass), layoutOf (*peak));
    // JUCE derives the order from the array's length: nine values give (9 - 1) / 2 = 4.
    ASSERT_EQ (cascade->getFilterOrder(), 4u);

    for (const double frequency : {20.0, 150.0, 300.0, 1000.0, 2000.0, 5000.0, 15000.0})
    {
        // Filters in series multiply their magnitudes and add their phases.
        const auto single =
            lowPass->getMagnitudeForFrequency (frequency, rate) * peak->getMagnitudeForFrequency (frequency, rate);
        // The tolerance is relative for magnitudes above 1 and stays at 1e-9 below that, so a
        // strongly damped frequency does not demand more precision than doubles give.
        EXPECT_NEAR (cascade->getMagnitudeForFrequency (frequency, rate), single, 1e-9 * std::max (1.0, single))
            << frequency << " Hz";
        // The sum of two phases can leave the range of -pi to pi in which a single phase is
        // reported. Going through a unit complex number wraps it: -2.0 + -2.0 = -4.0 becomes about
        // 2.28.
        EXPECT_NEAR (cascade->getPhaseForFrequency (frequency, rate),
                     std::arg (std::polar (1.0, lowPass->getPhaseForFrequency (frequency, rate) +
                                                    peak->getPhaseForFrequency (frequency, rate))),
                     1e-9)
            << frequency << " Hz";
    }
}

TEST (FilterResponseManager, ValuePointersFollowTheLiveBandParameters)
{
    ParamTestProcessor processor;
    auto& tree = processor.paramManager.getValueTreeState();
    const FilterResponseManager manager (nullptr, tree);

    for (int band = 0; band < FilterResponseManager::numBands; ++band)
    {
        // Bands count from 0 in the manager but from 1 in the parameter IDs, so band 1 reads
        // "gain_2".
        const auto suffix = juce::String (band + 1);
        const auto prefix = juce::String ("master2-master0-MasterEQ1-");
        EXPECT_EQ (manager.getTypeValue (band), tree.getRawParameterValue (prefix + "type_" + suffix));
        EXPECT_EQ (manager.getFrequencyValue (band), tree.getRawParameterValue (prefix + "freq_" + suffix));
        EXPECT_EQ (manager.getQValue (band), tree.getRawParameterValue (prefix + "q_" + suffix));
        EXPECT_EQ (manager.getGainValue (band), tree.getRawParameterValue (prefix + "gain_" + suffix));
        // A misspelt ID would give null on both sides and pass the comparisons above; this check
        // rules that out for the gain.
        EXPECT_NE (manager.getGainValue (band), nullptr);
        EXPECT_EQ (manager.getCoefficients (band), nullptr);
    }

    auto* gain = processor.paramManager.getParameter ("master2-master0-MasterEQ1-gain_2");
    ASSERT_NE (gain, nullptr);
    gain->setValueNotifyingHost (0.8f);
    // The host sets a normalised 0.8, while the tree's raw value holds the converted one, so the
    // expectation is converted too. The manager's pointer shows the change without being fetched
    // again.
    EXPECT_FLOAT_EQ (manager.getGainValue (1)->load(), gain->convertFrom0to1 (0.8f));

    // -1 and 3 lie just outside the bands and give null instead of reading past the ends.
    EXPECT_EQ (manager.getTypeValue (-1), nullptr);
    EXPECT_EQ (manager.getTypeValue (3), nullptr);
}

/** A processor whose tree has only some of the EQ's band parameters. */
class PartialEQProcessor : public BareProcessor
{
public:
    PartialEQProcessor() : tree (*this, nullptr, "PARAMS", createLayout()) {}

    juce::AudioProcessorValueTreeState tree;

private:
    // Static because it runs while the tree member is being initialised, when the object is not
    // yet complete.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        // These two IDs correspond to the type of band 0 and the frequency of band 2; every other
        // pointer is expected to be null.
        for (const auto* id : {"master2-master0-MasterEQ1-type_1", "master2-master0-MasterEQ1-freq_3"})
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID (id, 1), id, juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        return layout;
    }
};

TEST (FilterResponseManager, MissingBandParametersLeaveTheirPointersNull)
{
    PartialEQProcessor processor;
    const FilterResponseManager manager (nullptr, processor.tree);

    EXPECT_NE (manager.getTypeValue (0), nullptr);
    EXPECT_NE (manager.getFrequencyValue (2), nullptr);

    for (int band = 0; band < FilterResponseManager::numBands; ++band)
    {
        if (band != 0)
        {
            EXPECT_EQ (manager.getTypeValue (band), nullptr) << band;
        }
        if (band != 2)
        {
            EXPECT_EQ (manager.getFrequencyValue (band), nullptr) << band;
        }
        EXPECT_EQ (manager.getQValue (band), nullptr) << band;
        EXPECT_EQ (manager.getGainValue (band), nullptr) << band;
    }
}

TEST (FilterResponseManager, StoredCoefficientsAreKeptPerBand)
{
    PartialEQProcessor processor;
    FilterResponseManager manager (nullptr, processor.tree);
    const auto section = Coefficients::makeHighShelf (48000.0, 4000.0, 0.7, 2.0);

    manager.setCoefficients (1, section);
    manager.setCoefficients (5, section); // no such band: ignored

    EXPECT_EQ (manager.getCoefficients (0), nullptr);
    EXPECT_EQ (manager.getCoefficients (1), section);
    EXPECT_EQ (manager.getCoefficients (2), nullptr);
    // The ignored call for band 5 must not keep a reference either, or the count would be 3.
    EXPECT_EQ (section->getReferenceCount(), 2); // ours and the manager's
}
} // namespace
