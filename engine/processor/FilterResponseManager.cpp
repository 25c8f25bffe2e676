/*
 * Looks up the raw value pointers of the master EQ parameters once, at construction, and then
 * hands them out by band. The coefficient sets start out null and are stored and returned by the
 * same band index. Every access by band is range checked, so a bad index gives null or does
 * nothing. The polynomial product uses no member and works on its arguments alone.
 */
#include "FilterResponseManager.h"

FilterResponseManager::FilterResponseManager (RumblixAudioProcessor* processorToUse,
                                              const juce::AudioProcessorValueTreeState& parameters)
    : typeValues (findValues (parameters, "master2-master0-MasterEQ1-type_")),
      frequencyValues (findValues (parameters, "master2-master0-MasterEQ1-freq_")),
      qValues (findValues (parameters, "master2-master0-MasterEQ1-q_")),
      gainValues (findValues (parameters, "master2-master0-MasterEQ1-gain_")), processor (processorToUse)
{
}

FilterResponseManager::~FilterResponseManager() = default;

FilterResponseManager::ValuePointers
FilterResponseManager::findValues (const juce::AudioProcessorValueTreeState& parameters, const char* prefix)
{
    // Value-initialised, so each pointer starts as null. Parameter names count from 1 while the
    // array counts from 0: band 0 reads the prefix followed by "1", band 2 the prefix followed by
    // "3".
    ValuePointers values{};
    for (int band = 0; band < numBands; ++band)
        values[(size_t)band] = parameters.getRawParameterValue (juce::String (prefix) + juce::String (band + 1));

    return values;
}

std::atomic<float>* FilterResponseManager::valueAt (const ValuePointers& values, int band) noexcept
{
    return juce::isPositiveAndBelow (band, numBands) ? values[(size_t)band] : nullptr;
}

FilterResponseManager::Coefficients::Ptr FilterResponseManager::getCoefficients (int band) const
{
    return juce::isPositiveAndBelow (band, numBands) ? bandCoefficients[(size_t)band] : Coefficients::Ptr();
}

void FilterResponseManager::setCoefficients (int band, Coefficients::Ptr coefficients)
{
    // A band outside 0 to 2 is ignored, and the reference passed in is dropped on return.
    if (juce::isPositiveAndBelow (band, numBands))
        bandCoefficients[(size_t)band] = std::move (coefficients);
}

std::atomic<float>* FilterResponseManager::getTypeValue (int band) const noexcept
{
    return valueAt (typeValues, band);
}
std::atomic<float>* FilterResponseManager::getFrequencyValue (int band) const noexcept
{
    return valueAt (frequencyValues, band);
}
std::atomic<float>* FilterResponseManager::getQValue (int band) const noexcept
{
    return valueAt (qValues, band);
}
std::atomic<float>* FilterResponseManager::getGainValue (int band) const noexcept
{
    return valueAt (gainValues, band);
}

juce::Array<double> FilterResponseManager::multiplyPolynomials (const juce::Array<double>& x,
                                                                const juce::Array<double>& y)
{
    // Only trailing values may be missing: position alone decides whether a value is read as a
    // numerator or a denominator term.
    const auto at = [] (const juce::Array<double>& a, int i) { return i < a.size() ? a.getUnchecked (i) : 0.0; };

    // Indices 0 to 2 hold b0, b1, b2; indices 3 and 4 hold a1, a2, as the leading 1 of the
    // denominator is not stored. The result omits that 1 too, hence 9 values rather than 10. With
    // a1 = -0.5 and 0.25 and both a2 = 0, c5 = -0.5 + 0.25 = -0.25 and c6 = -0.5 * 0.25 = -0.125.
    const double x0 = at (x, 0), x1 = at (x, 1), x2 = at (x, 2), x3 = at (x, 3), x4 = at (x, 4);
    const double y0 = at (y, 0), y1 = at (y, 1), y2 = at (y, 2), y3 = at (y, 3), y4 = at (y, 4);

    // Numerators b(z) and denominators 1 + a1 z^-1 + a2 z^-2 multiplied term by term.
    return {x0 * y0,           x0 * y1 + x1 * y0, x0 * y2 + x1 * y1 + x2 * y0,
            x1 * y2 + x2 * y1, x2 * y2,           x3 + y3,
            x3 * y3 + x4 + y4, x3 * y4 + x4 * y3, x4 * y4};
}
