/*
 * Feeds the same inputs to the neural engine and to a slow double-precision model that reads the
 * same JSON description, and bounds the difference between their outputs. Descriptions come from a
 * seeded random generator or from the embedded pedal resources. Further tests need no reference:
 * they compare models stepped as a pair, or sharing weights, bit for bit with models stepped
 * alone. The parameterised tests repeat this for three vector settings, which are process-wide
 * switches that must be set before a model is built and put back afterwards. The last two tests
 * cover heap use while running and the refusal of bad descriptions.
 */
#include "shared/dsp/CpuFeatures.h"
#include "engine/effects/neural/LstmLayer.h"
#include "engine/effects/neural/Model.h"

#include "BinaryData.h"
#include "shared/identifiers/FXModulePrefixes.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>
#include <tuple>

using nlohmann::json;

namespace
{
// ---- An independent double-precision reference, reading the description directly. ----

using Vec = std::vector<double>;

double sigmoid (double x) { return 1.0 / (1.0 + std::exp (-x)); }

// Works in place. All the branches treat elements one by one except softmax, which needs the whole
// vector. A name that matches no branch leaves the values unchanged, so an unknown activation
// raises no error here.
void activate (const std::string& name, Vec& v)
{
    if (name == "tanh")
        for (auto& x : v) x = std::tanh (x);
    else if (name == "relu")
        for (auto& x : v) x = std::max (x, 0.0);
    else if (name == "sigmoid")
        for (auto& x : v) x = sigmoid (x);
    else if (name == "elu")
        for (auto& x : v) x = x > 0 ? x : std::expm1 (x);
    else if (name == "softmax")
    {
        // The assignment inside the sum stores each exponential while adding it up, so the second
        // loop divides the stored exponentials and not the inputs. For example, { 0, 0 } becomes {
        // 1, 1 } with sum 2, then { 0.5, 0.5 }.
        double sum = 0;
        for (auto& x : v) sum += (x = std::exp (x));
        for (auto& x : v) x /= sum;
    }
}

// Runs a description one step at a time with plain loops, looking the weights up in the JSON at
// each use. It is slow but has no packing or layout of its own that could hide an error in the
// engine. State carries over between steps until reset.
struct ReferenceModel
{
    explicit ReferenceModel (json d) : description (std::move (d)) { reset(); }

    // Builds one state per layer, in layer order, so that step can use the same index for both.
    // Layers without memory get a state too, which goes unused. The past starts empty because
    // conv1d sizes it itself on its first step.
    void reset()
    {
        states.clear();
        for (const auto& layer : description["layers"])
        {
            // The last entry of the shape is the layer's width; the entries before it may be null
            // and are not read.
            const size_t n = layer["shape"].back().get<size_t>();
            states.push_back ({ Vec (n, 0.0), Vec (n, 0.0), {} });
        }
    }

    // Passes the input through the layers in order, each output becoming the next layer's input.
    // The input must be as long as the first kernel expects, since the loops take their bounds
    // from its size and not from the weights.
    double step (const Vec& input)
    {
        Vec x = input;
        for (size_t l = 0; l < description["layers"].size(); ++l)
        {
            const auto& layer = description["layers"][l];
            const auto& w = layer["weights"];
            const auto type = layer["type"].get<std::string>();
            const size_t n = layer["shape"].back().get<size_t>();
            auto& st = states[l];
            Vec y (n, 0.0);
            if (type == "dense")
            {
                for (size_t o = 0; o < n; ++o)
                {
                    // The sum starts from the bias. The kernel is indexed by input first and
                    // output second, here and in the recurrent layers.
                    y[o] = w[1][o].get<double>();
                    for (size_t i = 0; i < x.size(); ++i)
                        y[o] += w[0][i][o].get<double>() * x[i];
                }
            }
            else if (type == "lstm")
            {
                // Holds four blocks of n sums: input gate, forget gate, candidate, output gate.
                // With n = 20 they start at 0, 20, 40 and 60. All of them are formed from the old
                // h, so this loop must finish before the next one overwrites it.
                Vec z (4 * n);
                for (size_t j = 0; j < 4 * n; ++j)
                {
                    z[j] = w[2][j].get<double>();
                    for (size_t i = 0; i < x.size(); ++i) z[j] += w[0][i][j].get<double>() * x[i];
                    for (size_t k = 0; k < n; ++k) z[j] += w[1][k][j].get<double>() * st.h[k];
                }
                for (size_t k = 0; k < n; ++k)
                {
                    // The cell state is updated first because the output on the next line reads
                    // the new value, not the previous one.
                    st.c[k] = sigmoid (z[n + k]) * st.c[k] + sigmoid (z[k]) * std::tanh (z[2 * n + k]);
                    st.h[k] = sigmoid (z[3 * n + k]) * std::tanh (st.c[k]);
                }
                y = st.h;
            }
            else if (type == "gru")
            {
                // The input part and the recurrent part are kept apart, each with its own bias
                // row, because the reset gate scales the recurrent part alone, its bias included.
                // Adding them up early would give another kind of GRU.
                Vec a (3 * n), s (3 * n);
                for (size_t j = 0; j < 3 * n; ++j)
                {
                    a[j] = w[2][0][j].get<double>();
                    s[j] = w[2][1][j].get<double>();
                    for (size_t i = 0; i < x.size(); ++i) a[j] += w[0][i][j].get<double>() * x[i];
                    for (size_t k = 0; k < n; ++k) s[j] += w[1][k][j].get<double>() * st.h[k];
                }
                Vec h (n);
                for (size_t k = 0; k < n; ++k)
                {
                    // Blocks are ordered update gate, reset gate, candidate. The update gate
                    // weighs the old state: at zg = 1 the state is kept as it was, and at zg = 0
                    // it is replaced by the candidate.
                    const double zg = sigmoid (a[k] + s[k]), rg = sigmoid (a[n + k] + s[n + k]);
                    const double cand = std::tanh (a[2 * n + k] + rg * s[2 * n + k]);
                    h[k] = (1 - zg) * cand + zg * st.h[k];
                }
                st.h = y = h;
            }
            else if (type == "conv1d")
            {
                // The oldest input needed lies (taps - 1) * dil steps back. With 3 taps and
                // dilation 2 that is 4 steps, so 5 inputs are kept. The resize drops what is older
                // and, on the first step, fills the missing past with zeros.
                const size_t taps = layer["kernel_size"][0].get<size_t>(), dil = layer["dilation"][0].get<size_t>();
                st.past.insert (st.past.begin(), x); // newest first
                st.past.resize ((taps - 1) * dil + 1, Vec (x.size(), 0.0));
                for (size_t o = 0; o < n; ++o)
                {
                    y[o] = w[1][o].get<double>();
                    // Kernel tap 0 meets the oldest input and the last tap the newest. With 3 taps
                    // and dilation 2, the taps read past[4], past[2] and past[0].
                    for (size_t t = 0; t < taps; ++t)
                        for (size_t i = 0; i < x.size(); ++i)
                            y[o] += w[0][t][i][o].get<double>() * st.past[(taps - 1 - t) * dil][i];
                }
            }
            else if (type == "batchnorm")
            {
                // Normalises with the stored mean w[2] and variance w[3], then applies the scale
                // w[0] and the offset w[1]. Nothing is learned or updated while running, so this
                // layer has no state.
                const double eps = layer["epsilon"].get<double>();
                for (size_t i = 0; i < n; ++i)
                    y[i] = (x[i] - w[2][i].get<double>()) / std::sqrt (w[3][i].get<double>() + eps) * w[0][i].get<double>() + w[1][i].get<double>();
            }
            else if (type == "activation")
                y = x;
            // The recurrent layers already have their tanh and sigmoid in the formulas above, so
            // their activation entry must not be applied on top.
            if (type != "lstm" && type != "gru")
                activate (layer["activation"].get<std::string>(), y);
            x = y;
        }
        // Only the first output is returned, even when the last layer is wider, as in the softmax
        // case with three outputs. The activation has still seen them all.
        return x[0];
    }

    // Memory of one layer: h and c serve the recurrent types, where gru uses h alone, and past
    // holds earlier conv1d inputs, newest first.
    struct State
    {
        Vec h, c;
        std::vector<Vec> past;
    };
    json description;
    std::vector<State> states;
};

// ---- Random descriptions in the kit's format. ----

struct Maker
{
    // The seed is fixed, so a run can be repeated, but each draw moves the generator on. Two calls
    // with the same sizes therefore give different weights, which the tests use to get two models
    // of one shape.
    std::mt19937 rng { 1234 };
    double scale = 0.5;

    // Builds nested arrays with the outermost dimension first by calling itself on the remaining
    // ones: { 2, 3 } gives two arrays of three numbers. dims must hold at least one entry, as the
    // recursion ends at one and not at none.
    json values (std::vector<size_t> dims)
    {
        std::normal_distribution<double> d (0.0, scale);
        if (dims.size() == 1)
        {
            json a = json::array();
            for (size_t i = 0; i < dims[0]; ++i) a.push_back (d (rng));
            return a;
        }
        json a = json::array();
        const std::vector<size_t> rest (dims.begin() + 1, dims.end());
        for (size_t i = 0; i < dims[0]; ++i) a.push_back (values (rest));
        return a;
    }

    // The outer braces become a JSON object because each element is a pair that starts with a
    // string. The braced weights passed in by the callers hold arrays instead, so they become a
    // JSON array in the order given.
    static json layer (const char* type, const char* activation, size_t size, json weights)
    {
        return { { "type", type }, { "activation", activation }, { "shape", { nullptr, nullptr, size } }, { "weights", std::move (weights) } };
    }

    // Weights come in the order kernel, recurrent kernel, bias. The factor 4 stands for the three
    // gates and the candidate, matching the blocks the reference reads.
    json lstm (size_t in, size_t h) { return layer ("lstm", "", h, { values ({ in, 4 * h }), values ({ h, 4 * h }), values ({ 4 * h }) }); }
    // Three blocks per unit here, and a bias of two rows: the first for the input part and the
    // second for the recurrent part.
    json gru (size_t in, size_t h) { return layer ("gru", "", h, { values ({ in, 3 * h }), values ({ h, 3 * h }), values ({ 2, 3 * h }) }); }
    json dense (size_t in, size_t out, const char* act = "") { return layer ("dense", act, out, { values ({ in, out }), values ({ out }) }); }
    json conv (size_t in, size_t out, size_t taps, size_t dil, const char* act)
    {
        auto l = layer ("conv1d", act, out, { values ({ taps, in, out }), values ({ out }) });
        // The braces make one-element arrays, which the reference reads back with [0].
        l["kernel_size"] = { taps };
        l["dilation"] = { dil };
        return l;
    }
    json batchnorm (size_t n)
    {
        // The variances follow a rule because a normal draw could be negative, and the reference
        // takes their square root. For n = 4 they are 0.5, 0.6, 0.7 and 0.8.
        json variance = json::array();
        for (size_t i = 0; i < n; ++i) variance.push_back (0.5 + 0.1 * static_cast<double> (i));
        auto l = layer ("batchnorm", "", n, { values ({ n }), values ({ n }), values ({ n }), variance });
        l["epsilon"] = 0.001;
        return l;
    }

    static json model (size_t in, std::vector<json> layers) { return { { "in_shape", { nullptr, nullptr, in } }, { "layers", layers } }; }
};

// Steps both models on the same random inputs and returns the largest absolute difference. Neither
// is reset here, so the caller must bring them in at matching states. The inputs repeat from call
// to call because the generator is seeded anew.
double maxDifference (orvnn::Model& model, ReferenceModel& reference, int steps, double amplitude)
{
    std::mt19937 rng (99);
    std::uniform_real_distribution<double> d (-amplitude, amplitude);
    double worst = 0.0;
    for (int i = 0; i < steps; ++i)
    {
        Vec in (static_cast<size_t> (model.getInputSize()));
        for (auto& v : in) v = d (rng);
        // The draws are narrowed to float once and the reference gets those floats widened again.
        // Both thus see the same input, and its rounding does not count as a difference.
        std::vector<float> inF (in.begin(), in.end());
        worst = std::max (worst, std::abs (static_cast<double> (model.forward (inF.data())) - reference.step (Vec (inF.begin(), inF.end()))));
    }
    return worst;
}

// Gives a null JSON value when the resource is not found, which a caller has to check before
// building a model. The explicit size means the data need not end in a zero byte.
json embeddedModel (int index)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (PedalModelResources[index].toRawUTF8(), size);
    if (data == nullptr)
        return {};
    return json::parse (std::string (data, static_cast<size_t> (size)));
}

/** The outputs of a pair stepped together that differ (to the bit) from its models'
    copies stepped alone, over 2000 steps with all four started again at step 1000, and
    the peak of the first model's output. */
struct PairRun
{
    // Each output counts for itself, so a step can add 2 and a run at most 4000.
    int mismatches = 0;
    double peak = 0.0;
};

// The two sides get different signals, so state or input crossing from one to the other shows up
// even when both models have the same weights. pairA and aloneA must come from one description and
// start in the same state, and likewise the B models.
PairRun runPairAgainstAlone (orvnn::Model& pairA, orvnn::Model& pairB, orvnn::Model& aloneA, orvnn::Model& aloneB)
{
    PairRun run;
    for (int n = 0; n < 2000; ++n)
    {
        const float x = 1.5f * std::sin (0.031f * static_cast<float> (n)), y = 0.7f * std::cos (0.017f * static_cast<float> (n));
        float outA = 0.0f, outB = 0.0f;
        orvnn::Model::forwardPair (pairA, pairB, x, y, outA, outB);
        // The comparison is exact on purpose, with no tolerance: each != yields 0 or 1, and the
        // two are added to the count.
        run.mismatches += (outA != aloneA.forward (x)) + (outB != aloneB.forward (y));
        run.peak = std::max (run.peak, static_cast<double> (std::abs (outA)));
        // The reset comes after the comparison of step 1000, so step 1001 is the first to run from
        // the cleared state, with 999 steps left to compare.
        if (n == 1000)
            for (auto* model : { &pairA, &pairB, &aloneA, &aloneB })
                model->reset();
    }
    return run;
}
} // namespace

enum class Path
{
    widest,
    wide,
    portable
};

/** Runs each test on every LSTM code path: AVX-512 and AVX2/FMA (where the processor has
    them) and the portable fallback. */
class ModelOnEachPath : public ::testing::TestWithParam<Path>
{
protected:
    // The switches are set before the test body builds its models, as a model keeps the form it
    // was built in. A path the processor lacks is skipped, not failed, and the skip returns before
    // the switches are touched.
    void SetUp() override
    {
        if (GetParam() == Path::widest && ! orvnn::cpu::hasAvx512())
            GTEST_SKIP() << "no AVX-512 on this processor";
        if (GetParam() == Path::wide && ! orvnn::cpu::hasAvx2Fma())
            GTEST_SKIP() << "no AVX2/FMA on this processor";
        // The switches nest: portable turns both off, wide allows the first alone, and widest
        // allows both.
        orvnn::cpu::setWideVectorsAllowed (GetParam() != Path::portable);
        orvnn::cpu::setWidestVectorsAllowed (GetParam() == Path::widest);
    }
    // The switches outlive the test, so without this a portable run would leave the vector paths
    // off for the tests after it.
    void TearDown() override
    {
        orvnn::cpu::setWideVectorsAllowed (true);
        orvnn::cpu::setWidestVectorsAllowed (true);
    }

    /** Every LSTM layer of the model runs the path under test. */
    static void expectPath (const orvnn::Model& model)
    {
        // Layers that are not LSTMs fail the cast and are passed over, so a model without an LSTM
        // checks nothing here. The widest path counts as wide too, hence the test against portable
        // on the first expectation.
        for (int i = 0; i < model.getNumLayers(); ++i)
        {
            if (const auto* lstm = dynamic_cast<const orvnn::LstmLayer*> (&model.getLayer (i)))
            {
                EXPECT_EQ (lstm->usesWideVectors(), GetParam() != Path::portable);
                EXPECT_EQ (lstm->usesWidestVectors(), GetParam() == Path::widest);
            }
        }
    }
};

// The names end up in the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P (Model, ModelOnEachPath, ::testing::Values (Path::widest, Path::wide, Path::portable), [] (const auto& info) {
    return info.param == Path::widest ? "Widest" : (info.param == Path::wide ? "Wide" : "Portable");
});

TEST_P (ModelOnEachPath, MatchesDoublePrecisionReferenceForEveryLayerTypeAndActivation)
{
    Maker m;
    // The braces are evaluated from first to last and all draw from one generator. Adding or
    // resizing a case therefore changes the random weights of the cases after it.
    const std::vector<std::pair<const char*, json>> cases = {
        { "lstm20+dense", Maker::model (1, { m.lstm (1, 20), m.dense (20, 1) }) },
        { "lstm12+dense", Maker::model (1, { m.lstm (1, 12), m.dense (12, 1) }) },
        { "lstm16+dense", Maker::model (1, { m.lstm (1, 16), m.dense (16, 1) }) },
        { "lstm33 (two sweeps) + dense", Maker::model (1, { m.lstm (1, 33), m.dense (33, 1) }) },
        { "lstm5 (padded) two inputs", Maker::model (2, { m.lstm (2, 5), m.dense (5, 1) }) },
        { "gru+dense tanh", Maker::model (1, { m.gru (1, 7), m.dense (7, 1, "tanh") }) },
        { "conv elu, batchnorm, softmax", Maker::model (2, { m.conv (2, 4, 3, 2, "elu"), m.batchnorm (4), m.dense (4, 3, "softmax") }) },
        { "relu, sigmoid layer", Maker::model (1, { m.dense (1, 6, "relu"), Maker::layer ("activation", "sigmoid", 6, json::array()), m.dense (6, 1) }) },
        { "lstm tanh stack", Maker::model (1, { m.lstm (1, 9), m.lstm (9, 12), m.dense (12, 2, "sigmoid") }) },
    };
    for (const auto& [name, description] : cases)
    {
        SCOPED_TRACE (name);
        auto model = orvnn::Model::fromJson (description);
        expectPath (*model);
        ReferenceModel reference (description);
        EXPECT_LT (maxDifference (*model, reference, 2000, 4.0), 2.0e-5);

        // reset returns both to the start: the same run again agrees too.
        model->reset();
        reference.reset();
        EXPECT_LT (maxDifference (*model, reference, 200, 1.0), 2.0e-5);
    }
}

TEST_P (ModelOnEachPath, RunsEveryEmbeddedPedalModelLikeTheReference)
{
    for (int i = 0; i < PedalModelResources.size(); ++i)
    {
        SCOPED_TRACE (PedalModelResources[i].toStdString());
        const auto description = embeddedModel (i);
        ASSERT_FALSE (description.is_null());
        auto model = orvnn::Model::fromJson (description);
        ASSERT_EQ (model->getNumLayers(), 2);
        expectPath (*model);
        // The dense output is folded into the LSTM step: the comparison covers that form.
        const auto* lstm = dynamic_cast<const orvnn::LstmLayer*> (&model->getLayer (0));
        // This has to stop the test, since the next line reads through the pointer.
        ASSERT_NE (lstm, nullptr);
        EXPECT_TRUE (lstm->hasFoldedOutput());
        ReferenceModel reference (description);
        double worst = 0.0, peak = 0.0;
        // 4800 steps at 48000 per second are a tenth of a second, or 11 full cycles of the 110 Hz
        // sine.
        for (int n = 0; n < 4800; ++n)
        {
            const float x = 0.8f * std::sin (2.0f * 3.14159265f * 110.0f * static_cast<float> (n) / 48000.0f);
            const float y = model->forward (x);
            peak = std::max (peak, std::abs (static_cast<double> (y)));
            worst = std::max (worst, std::abs (y - reference.step ({ static_cast<double> (x) })));
        }
        EXPECT_LT (worst, 2.0e-5);
        // Two silent models would agree perfectly, so the output must also reach a real level.
        EXPECT_GT (peak, 0.1);
    }
}

TEST_P (ModelOnEachPath, PairStepGivesEachModelsOwnStepToTheBit)
{
    // Pairs as the pedal runs them (same description twice) and pairs that cannot be
    // swept together (other widths, other shapes, the generic layer path): each output
    // must equal what its model gives stepped alone.
    Maker m;
    const auto lstm20 = Maker::model (1, { m.lstm (1, 20), m.dense (20, 1) });
    const std::vector<std::tuple<const char*, json, json>> cases = {
        { "embedded width 20", embeddedModel (0), embeddedModel (0) },
        { "embedded width 12", embeddedModel (4), embeddedModel (4) },
        { "embedded width 16", embeddedModel (7), embeddedModel (7) },
        { "two sets of weights, width 20", lstm20, Maker::model (1, { m.lstm (1, 20), m.dense (20, 1) }) },
        { "width 33 (two passes)", Maker::model (1, { m.lstm (1, 33), m.dense (33, 1) }), Maker::model (1, { m.lstm (1, 33), m.dense (33, 1) }) },
        { "width 5, two inputs", Maker::model (2, { m.lstm (2, 5), m.dense (5, 1) }), Maker::model (2, { m.lstm (2, 5), m.dense (5, 1) }) },
        { "widths 20 and 16", lstm20, embeddedModel (7) },
        { "not foldable", Maker::model (1, { m.lstm (1, 9), m.dense (9, 2, "tanh") }), lstm20 },
    };
    for (const auto& [name, descriptionA, descriptionB] : cases)
    {
        SCOPED_TRACE (name);
        // Four separate models: even with equal descriptions, none has adopted another's weights,
        // so this covers pairs that hold equal weights in different places.
        auto pairA = orvnn::Model::fromJson (descriptionA), pairB = orvnn::Model::fromJson (descriptionB);
        auto aloneA = orvnn::Model::fromJson (descriptionA), aloneB = orvnn::Model::fromJson (descriptionB);
        expectPath (*pairA);
        const auto run = runPairAgainstAlone (*pairA, *pairB, *aloneA, *aloneB);
        EXPECT_EQ (run.mismatches, 0);
        EXPECT_GT (run.peak, 0.05);
    }
}

TEST_P (ModelOnEachPath, ModelsFromOneDescriptionShareWeightsAndStepAsTheirOwnCopies)
{
    // The pedal's channels: models built from one description take one copy of the
    // weights, and a pair of them must still give each model's own step to the bit,
    // also after the model that first held the copy is gone.
    Maker m;
    const std::vector<std::pair<const char*, json>> cases = {
        { "embedded width 20", embeddedModel (0) },
        { "embedded width 12", embeddedModel (4) },
        { "embedded width 16", embeddedModel (7) },
        { "width 33 (two passes)", Maker::model (1, { m.lstm (1, 33), m.dense (33, 1) }) },
        { "width 5, two inputs", Maker::model (2, { m.lstm (2, 5), m.dense (5, 1) }) },
    };
    for (const auto& [name, description] : cases)
    {
        SCOPED_TRACE (name);
        auto owner = orvnn::Model::fromJson (description);
        auto a = orvnn::Model::fromJson (description), b = orvnn::Model::fromJson (description);
        auto aloneA = orvnn::Model::fromJson (description), aloneB = orvnn::Model::fromJson (description);
        // The adoption is chained: a takes the owner's copy and b takes it from a. The third call
        // then finds b already holding the owner's copy, which counts as success.
        EXPECT_TRUE (a->adoptWeights (*owner));
        EXPECT_TRUE (b->adoptWeights (*a));
        EXPECT_TRUE (b->adoptWeights (*owner)); // already the same copy
        // This resets the smart pointer, destroying the model, and is not Model::reset. The shared
        // weights must live on through a and b.
        owner.reset();
        EXPECT_EQ (runPairAgainstAlone (*a, *b, *aloneA, *aloneB).mismatches, 0);
    }

    // Only equal weights are shared: other weights, another width, a model that is not a
    // folded LSTM, and the model itself are refused.
    const auto lstm20 = Maker::model (1, { m.lstm (1, 20), m.dense (20, 1) });
    auto model = orvnn::Model::fromJson (lstm20);
    const std::vector<std::pair<const char*, json>> refused = {
        { "other weights", Maker::model (1, { m.lstm (1, 20), m.dense (20, 1) }) },
        { "another width", Maker::model (1, { m.lstm (1, 16), m.dense (16, 1) }) },
        { "not foldable", Maker::model (1, { m.lstm (1, 20), m.dense (20, 2) }) },
    };
    for (const auto& [name, description] : refused)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (model->adoptWeights (*orvnn::Model::fromJson (description)));
    }
    EXPECT_FALSE (model->adoptWeights (*model));

    // A model built for another path holds its weights in another form.
    if (GetParam() != Path::portable)
    {
        // The switch is off just for this one build and back on before the adoption is tried. On
        // the portable path both models would have the same form, so the check is left out there.
        orvnn::cpu::setWideVectorsAllowed (false);
        auto portable = orvnn::Model::fromJson (lstm20);
        orvnn::cpu::setWideVectorsAllowed (true);
        EXPECT_FALSE (model->adoptWeights (*portable));
    }
}

TEST (Model, ForwardAndResetNeverAllocate)
{
    Maker m;
    // Each layer's input size must equal the width before it: 1 to 3, 4, 20, 20 and back to 1.
    // Building allocates, so all models exist before the counter is armed.
    auto model = orvnn::Model::fromJson (Maker::model (1, { m.conv (1, 3, 2, 3, "relu"), m.gru (3, 4), m.lstm (4, 20), m.batchnorm (20), m.dense (20, 1) }));
    auto lstm = Maker::model (1, { m.lstm (1, 20), m.dense (20, 1) });
    auto a = orvnn::Model::fromJson (lstm), b = orvnn::Model::fromJson (lstm);
    AllocationCounter::ScopedArm arm;
    float sum = 0.0f;
    for (int i = 0; i < 256; ++i)
    {
        float ya = 0.0f, yb = 0.0f;
        orvnn::Model::forwardPair (*a, *b, 0.01f * static_cast<float> (i), 0.5f, ya, yb);
        // a takes two steps in each turn and b one, so the pair also runs with its members at
        // different points. The sum uses every output, and one infinite or NaN value would show in
        // the final check.
        sum += model->forward (0.01f * static_cast<float> (i)) + a->forward (0.1f) + ya + yb;
    }
    model->reset();
    a->reset();
    EXPECT_EQ (arm.count(), 0u);
    EXPECT_TRUE (std::isfinite (sum));
}

TEST (Model, RefusesUnsupportedOrMalformedDescriptions)
{
    Maker m;
    const json good = Maker::model (1, { m.lstm (1, 4), m.dense (4, 1) });
    // The unedited description must be accepted first; otherwise the edits below could be refused
    // for a reason that has nothing to do with them.
    ASSERT_NO_THROW (orvnn::Model::fromJson (good));

    // Each edit breaks one thing in a fresh copy. Layer 0 is the LSTM, with kernel, recurrent
    // kernel and bias as weights 0, 1 and 2; layer 1 is the dense layer. The short bias, for
    // instance, has 15 values where width 4 needs 16.
    const std::vector<std::pair<const char*, std::function<void (json&)>>> edits = {
        { "unknown layer type", [] (json& d) { d["layers"][1]["type"] = "conv2d"; } },
        { "unknown activation", [] (json& d) { d["layers"][1]["activation"] = "gelu"; } },
        { "lstm with another activation", [] (json& d) { d["layers"][0]["activation"] = "relu"; } },
        { "missing in_shape", [] (json& d) { d.erase ("in_shape"); } },
        { "missing layers", [] (json& d) { d.erase ("layers"); } },
        { "empty layers", [] (json& d) { d["layers"] = json::array(); } },
        { "missing type", [] (json& d) { d["layers"][0].erase ("type"); } },
        { "missing activation", [] (json& d) { d["layers"][1].erase ("activation"); } },
        { "missing shape", [] (json& d) { d["layers"][0].erase ("shape"); } },
        { "missing weights", [] (json& d) { d["layers"][1].erase ("weights"); } },
        { "short lstm bias", [] (json& d) { d["layers"][0]["weights"][2].erase (0); } },
        { "short recurrent row", [] (json& d) { d["layers"][0]["weights"][1][3].erase (0); } },
        { "missing weight array", [] (json& d) { d["layers"][0]["weights"].erase (2); } },
        { "dense kernel of the wrong height", [] (json& d) { d["layers"][1]["weights"][0].erase (0); } },
        { "text weight", [] (json& d) { d["layers"][1]["weights"][1][0] = "x"; } },
        { "zero width", [] (json& d) { d["layers"][0]["shape"] = { nullptr, nullptr, 0 }; } },
        { "conv without kernel_size", [&m] (json& d) { d["layers"][0] = m.conv (1, 4, 2, 1, ""); d["layers"][0].erase ("kernel_size"); } },
        { "batchnorm without epsilon", [&m] (json& d) { d["layers"].insert (d["layers"].begin() + 1, m.batchnorm (4)); d["layers"][1].erase ("epsilon"); } },
    };
    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        json bad = good;
        edit (bad);
        // Written out instead of using EXPECT_THROW so that the message can be checked as well: a
        // refusal has to say something.
        try
        {
            orvnn::Model::fromJson (bad);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::exception& e)
        {
            EXPECT_STRNE (e.what(), "");
        }
    }
    // The text breaks off inside the layers array, so it is not valid JSON and there is no
    // complete description to examine.
    EXPECT_THROW (orvnn::Model::fromText ("{\"in_shape\": [null, null, 1], \"layers\": ["), std::exception);
}
