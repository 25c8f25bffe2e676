/*
 * Computes the response curves of the three EQ bands and feeds them to the plotter. Hidden sliders
 * and toggles link the plotter's handles to the parameters, while a timer calls updateResponses,
 * which reads the live settings, builds coefficients through makeBandCoefficients, stores them in
 * the FilterResponseManager and passes changed ones on to the plotter. The timer runs only while
 * the component is showing, at an interval that depends on whether anything changed. Bands must be
 * added to the plotter before applyEnabled or updateResponses touches them.
 */
#include "MasterEQDisplay.h"

#include "engine/processor/FilterResponseManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <cmath>

namespace
{
// Joined with a setting and a one-based band number: band 0's frequency is
// "master2-master0-MasterEQ1-freq_1".
const juce::String prefix { "master2-master0-MasterEQ1-" };

constexpr std::string_view bandHelp[] = { "Low shelf EQ filter applied after effects", "None",
                                          "High shelf EQ filter applied after effects" };

using Coefficients = juce::dsp::IIR::Coefficients<double>;

// n is the tangent-warped cutoff of the bilinear transform. The numerator sums to zero, which
// blocks 0 Hz, and the gain at half the rate is 1. With n = 1 and q = 1, c is 1/3 and the values
// are 1/3, -2/3, 1/3 over 1, 0, 1/3.
Coefficients::Ptr highPass (double n, double q)
{
    const double c = 1.0 / (1.0 + n / q + n * n);
    return new Coefficients (c, -2.0 * c, c, 1.0, 2.0 * c * (n * n - 1.0), c * (1.0 - n / q + n * n));
}

// The mirror of highPass, written with m = 1/n, so n must not be zero. Gain is 1 at 0 Hz and zero
// at half the rate.
Coefficients::Ptr lowPass (double n, double q)
{
    const double m = 1.0 / n;
    const double c = 1.0 / (1.0 + m / q + m * m);
    return new Coefficients (c, 2.0 * c, c, 1.0, 2.0 * c * (1.0 - m * m), c * (1.0 - m / q + m * m));
}

Coefficients::Ptr squared (const Coefficients::Ptr& section)
{
    // Coefficients are reference counted, so the returned Ptr takes ownership of this object.
    auto product = new Coefficients();
    product->coefficients = FilterResponseManager::multiplyPolynomials (section->coefficients, section->coefficients);
    return product;
}

// a is the square root of the linear gain: the response is a * a at 0 Hz and 1 at half the rate.
// With a = 1, m is zero and numerator and denominator match, giving a flat line. The constructor
// divides all terms by the fourth argument, so they need no scaling here.
Coefficients::Ptr lowShelf (double a, double w, double q)
{
    const double p = a + 1.0, m = a - 1.0, s = std::sqrt (a) * std::sin (w) / q, cw = std::cos (w);
    return new Coefficients (a * (p - m * cw + s), 2.0 * a * (m - p * cw), a * (p - m * cw - s),
                             p + m * cw + s, -2.0 * (m + p * cw), p + m * cw - s);
}

// lowShelf with the signs of the cosine terms swapped, which moves the a * a gain to half the rate
// and leaves 1 at 0 Hz.
Coefficients::Ptr highShelf (double a, double w, double q)
{
    const double p = a + 1.0, m = a - 1.0, s = std::sqrt (a) * std::sin (w) / q, cw = std::cos (w);
    return new Coefficients (a * (p + m * cw + s), -2.0 * a * (m + p * cw), a * (p + m * cw - s),
                             p - m * cw + s, 2.0 * (m - p * cw), p - m * cw - s);
}

// The gain at the centre is a * a, so a = 2 gives 4, about +12 dB. a is also a divisor and must
// not be zero.
Coefficients::Ptr peak (double a, double w, double q)
{
    const double alpha = std::sin (w) / (2.0 * q), cw = std::cos (w);
    return new Coefficients (1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
}
} // namespace

MasterEQDisplay::MasterEQDisplay (RumblixAudioProcessorEditor& e) : editor (e)
{
    plotter = std::make_unique<FilterVisualizer<double>> (e);
    plotter->addListener (this);
    addAndMakeVisible (*plotter);

    auto& responses = e.getProcessor().getFilterResponseManager();
    // The plotter receives the addresses of the sliders, which stay put because the arrays are
    // members.
    for (int b = 0; b < numBands; ++b)
        plotter->addBand (responses.getCoefficients (b), &frequencySliders[(size_t) b], &gainSliders[(size_t) b],
                          &qSliders[(size_t) b], bandHelp[b]);

    auto& state = e.getProcessor().getParamManager().getValueTreeState();
    for (int b = 0; b < numBands; ++b)
    {
        const auto n = juce::String (b + 1);
        auto& toggle = onToggles[(size_t) b];
        addChildComponent (toggle);
        toggle.addListener (this);
        if (auto* on = state.getParameter (prefix + "on_" + n))
            toggleAttachments[(size_t) b] = std::make_unique<juce::ButtonParameterAttachment> (*on, toggle, nullptr);

        ReverseSlider* sliders[] = { &frequencySliders[(size_t) b], &qSliders[(size_t) b], &gainSliders[(size_t) b] };
        const char* names[] = { "freq_", "q_", "gain_" };
        for (int k = 0; k < 3; ++k)
        {
            addChildComponent (*sliders[k]);
            // Three attachments per band in the order of names: band 1's gain (k = 2) lands at
            // index 5 of 9.
            sliderAttachments[(size_t) (b * 3 + k)] = std::make_unique<ReverseSlider::SliderAttachment> (state, prefix + names[k] + n, *sliders[k]);
        }
        // A toggle whose parameter is off does not change state when attached and so sends no
        // click; the band is therefore set up explicitly.
        applyEnabled (b);
    }

    updateResponses();
    updateTimer();
}

MasterEQDisplay::~MasterEQDisplay()
{
    // Timer and listener go first, so no tick or reset request arrives while the attachments are
    // being released.
    stopTimer();
    plotter->removeListener (this);
    for (auto& attachment : toggleAttachments)
        attachment.reset();
    for (auto& attachment : sliderAttachments)
        attachment.reset();
    for (auto& toggle : onToggles)
        toggle.removeListener (this);
}

void MasterEQDisplay::updateTimer()
{
    if (isShowing())
    {
        // A running timer is left alone, so repeated notifications do not restart its countdown.
        if (! isTimerRunning())
            startTimer (pace.next (true));
    }
    else
    {
        stopTimer();
    }
}

void MasterEQDisplay::resized()
{
    plotter->setBounds (getLocalBounds());
}

void MasterEQDisplay::timerCallback()
{
    // The bands follow modulated settings; with nothing changing the display rests.
    if (const int ms = pace.next (updateResponses()); ms != getTimerInterval())
        startTimer (ms);
}

void MasterEQDisplay::applyEnabled (int band)
{
    auto& plotted = plotter->getBand (band);
    plotted.enabled = onToggles[(size_t) band].getToggleState();
    plotted.handle->setVisible (plotted.enabled);
    plotter->updateHandles();
}

void MasterEQDisplay::buttonClicked (juce::Button* button)
{
    for (int b = 0; b < numBands; ++b)
        if (button == &onToggles[(size_t) b])
            applyEnabled (b);
}

void MasterEQDisplay::bandResetRequested (int band)
{
    // An index outside 0 to 2 would run past the slider arrays.
    if (band < 0 || band >= numBands)
        return;
    frequencySliders[(size_t) band].resetToDefault();
    gainSliders[(size_t) band].resetToDefault();
}

MasterEQDisplay::Coefficients::Ptr MasterEQDisplay::makeBandCoefficients (int band, int type, float frequency, float q,
                                                                          float gain)
{
    const double fs = displayRate;
    const double f = juce::jmin ((double) frequency, 22050.0);
    // tan (pi f / fs) has no usable value at 0 Hz and at half the rate: keep it inside.
    const double n = std::tan (juce::MathConstants<double>::pi * juce::jlimit (2.0, 0.499 * fs, f) / fs);
    // The shelves and the peak take the angle w, the cut filters the tangent n. At 11025 Hz, a
    // quarter of the rate, w is pi / 2 and n is 1.
    const double w = juce::MathConstants<double>::twoPi * juce::jmax (f, 2.0) / fs;
    // Gains of -100 dB and below count as silence. +6 dB gives g of about 2.0 and a of about 1.41;
    // the floor on g keeps a above zero for the division in peak.
    const double g = gain > -100.0f ? std::pow (10.0, (double) gain / 20.0) : 0.0;
    const double a = std::sqrt (juce::jmax (g, 1.0e-15));
    const double qq = (double) q;
    // A second-order section has a gain equal to its Q at the cutoff, about 0.707 here, so two in
    // series give 0.5, about -6 dB.
    const double fourthOrderQ = 1.0 / std::sqrt (2.0);

    switch (band)
    {
        case 0:
            switch (type)
            {
                // First order, so q plays no part; type 2 ignores the band's q as well, and gain
                // matters to the shelf alone.
                case 0: return new Coefficients (1.0, -1.0, n + 1.0, n - 1.0);
                case 1: return highPass (n, qq);
                case 2: return squared (highPass (n, fourthOrderQ));
                case 3: return lowShelf (a, w, qq);
                default: return nullptr;
            }
        case 1:
            switch (type)
            {
                // The type numbers differ by band: 0 is a low shelf here, whereas in band 0 the
                // low shelf is 3.
                case 0: return lowShelf (a, w, qq);
                case 1: return peak (a, w, qq);
                case 2: return highShelf (a, w, qq);
                default: return nullptr;
            }
        case 2:
            switch (type)
            {
                case 0: return new Coefficients (n, n, n + 1.0, n - 1.0);
                case 1: return lowPass (n, qq);
                case 2: return squared (lowPass (n, fourthOrderQ));
                case 3: return highShelf (a, w, qq);
                default: return nullptr;
            }
        default:
            return nullptr;
    }
}

bool MasterEQDisplay::updateResponses()
{
    bool changed = false;
    auto& responses = editor.getProcessor().getFilterResponseManager();
    for (int b = 0; b < numBands; ++b)
    {
        auto* type = responses.getTypeValue (b);
        auto* frequency = responses.getFrequencyValue (b);
        auto* q = responses.getQValue (b);
        auto* gain = responses.getGainValue (b);
        // A band with a missing value keeps the coefficients it has.
        if (type == nullptr || frequency == nullptr || q == nullptr || gain == nullptr)
            continue;
        // Settings that did not change since the last tick give the same curve: nothing
        // is built (the tick then costs four reads a band).
        const BandSettings settings { (int) type->load(), frequency->load(), q->load(), gain->load() };
        if (settings == lastSettings[(size_t) b] && responses.getCoefficients (b) != nullptr)
            continue;
        // Recorded even when the build below returns null for a type the band lacks; the manager
        // then keeps its earlier coefficients.
        lastSettings[(size_t) b] = settings;
        changed = true;
        if (auto made = makeBandCoefficients (b, settings.type, settings.frequency, settings.q, settings.gain))
            responses.setCoefficients (b, made);
    }

    // cachedRate starts at 0 and displayRate is constant, so this runs on the first call only.
    if (cachedRate != displayRate)
    {
        cachedRate = displayRate;
        plotter->sampleRate = displayRate;
        plotter->updateHandles();
    }

    for (int b = 0; b < numBands; ++b)
    {
        auto current = responses.getCoefficients (b);
        if (current == nullptr)
            continue;
        // Compares the stored numbers, not the pointers, so a rebuilt but identical curve causes
        // no handle update. Because it reads the manager's copy, coefficients replaced there by
        // other code are picked up as well.
        if (current->coefficients != cachedCoefficients[(size_t) b])
        {
            cachedCoefficients[(size_t) b] = current->coefficients;
            plotter->getBand (b).coefficients = current;
            plotter->updateHandles();
            changed = true;
        }
    }

    // Also true when settings changed but the curve did not; timerCallback uses this to choose its
    // next interval.
    return changed;
}
