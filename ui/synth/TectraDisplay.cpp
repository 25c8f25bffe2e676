/*
 * Draws level bars for the note being played, behind two pads that edit the same parameters. Two
 * sources feed it: parameter attachments store each value in a float and repaint, and a timer
 * polls the module's note class. getBars combines both into frequencies and heights, and paint
 * only places the result. The watcher calls updatePolling, which runs the timer only while the
 * display is showing and a module was found. The axis function places both the bars and the border
 * between the pads.
 */
#include "TectraDisplay.h"

#include "engine/processor/ParamManager.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/TectraOscillator.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <cmath>

namespace
{
// Fundamentals of C .. B in the lowest octave, in Hz.
constexpr std::array<float, 12> fundamentals { 32.70f, 34.65f, 36.71f, 38.89f, 41.20f, 43.65f,
                                               46.25f, 49.00f, 51.91f, 55.00f, 58.27f, 61.74f };

const juce::Colour thumbFill { 0xff74389c };
const juce::Colour arrowColour { 0xffcc66ff };

void stylePad (XYParamControl& pad)
{
    pad.setThemeColours (ThemePalette::tectra, thumbFill, ThemePalette::white, arrowColour);
    pad.setGradient (ThemePalette::tectra.withAlpha ((juce::uint8) 0x33), ThemePalette::tectra.withAlpha ((juce::uint8) 0));
    pad.enableArrowIcons();
}
} // namespace

TectraDisplay::TectraDisplay (RumblixAudioProcessorEditor& ed, const juce::String& subLevelID,
                              const juce::String& overtonesLevelID, const juce::String& intensityID,
                              const juce::String& moduleID)
    : editor (ed), watcher (*this, [this] { updatePolling(); })
{
    auto& processor = editor.getProcessor();
    auto& params = processor.getParamManager();
    // A lookup may give null; attach and the range set-up below each check for it.
    subLevelParam = params.getParameter (subLevelID);
    overtonesLevelParam = params.getParameter (overtonesLevelID);
    intensityParam = params.getParameter (intensityID);

    // Each attachment's callback writes through a reference to one of these floats. The floats are
    // declared before the attachments in the class, so they are destroyed after them; keep that
    // order.
    subLevelAttachment = attach (subLevelParam, subLevel);
    overtonesLevelAttachment = attach (overtonesLevelParam, overtonesLevel);
    intensityAttachment = attach (intensityParam, intensity);

    subPad = std::make_unique<XYParamControl> (editor, subLevelID, "Sub");
    stylePad (*subPad);
    subPad->setShowValueLabel (true);
    subPad->helpText = "Controls the level of the sub bass octave";
    addAndMakeVisible (*subPad);

    // The first ID is the horizontal axis and the second the vertical one, as the help text below
    // describes.
    mainPad = std::make_unique<XYParamControl> (editor, intensityID, overtonesLevelID, "Main Bass");
    stylePad (*mainPad);
    auto& rows = mainPad->getParamList().getRows();
    if (rows.size() == 2)
    {
        rows[0]->name = "Harmonics";
        rows[1]->name = "Level";
    }
    mainPad->getParamList().setListWidth (130);
    mainPad->helpText =
        "Horizontal drag controls the weighting of harmonic overtones, vertical drag controls their level";
    addAndMakeVisible (*mainPad);

    if (subLevelParam != nullptr)
    {
        // Skewed so that -8 dB sits half way up.
        levelRange = subLevelParam->getNormalisableRange();
        levelRange.symmetricSkew = false;
        const float span = levelRange.end - levelRange.start;
        const float proportion = (-8.0f - levelRange.start) / span;
        // The range raises a proportion to the power of skew, so ln 0.5 / ln p sends p to one
        // half. For a range of -60 to 0 dB, p is 52 / 60 = 0.867 and skew about 4.84. The
        // conditions keep out an empty range and a p whose logarithm is unusable or zero; the
        // parameter's own skew then stays.
        if (span > 0.0f && proportion > 0.0f && proportion < 1.0f)
            levelRange.skew = std::log (0.5f) / std::log (proportion);
    }
    if (overtonesLevelParam != nullptr)
        harmonicsRange = overtonesLevelParam->getNormalisableRange();

    // The cast gives null when the graph has no such module or it is of another type; polling then
    // never starts and no bars appear.
    tectraModule = dynamic_cast<orv::TectraOscillator*> (processor.getSynthManager().getGraph().getModule (moduleID));

    // An attachment reports only later changes by itself, so this loads the current values into
    // the cached floats.
    for (auto* a : { subLevelAttachment.get(), overtonesLevelAttachment.get(), intensityAttachment.get() })
        if (a != nullptr)
            a->sendInitialUpdate();

    // Maps 30 Hz to 0 and 260 Hz to 1. It must be set before resized, which calls it once the
    // display has a size.
    freqToNormalizedPosition = [] (float f) { return std::log (1.0f + 10.0f * (f - 30.0f) / 230.0f) / std::log (11.0f); };
    resized();
    updatePolling();
}

TectraDisplay::~TectraDisplay()
{
    stopTimer();
}

std::unique_ptr<juce::ParameterAttachment> TectraDisplay::attach (juce::RangedAudioParameter* parameter,
                                                                  float& cachedValue)
{
    if (parameter == nullptr)
        return {};

    return std::make_unique<juce::ParameterAttachment> (*parameter, [this, &cachedValue] (float value) {
        cachedValue = value;
        repaint();
    });
}

void TectraDisplay::updatePolling()
{
    if (isShowing() && tectraModule != nullptr)
    {
        // Repeated notifications while the timer runs must not restart its interval. On a fresh
        // start the direct poll brings the note up to date without waiting for the first tick.
        if (! isTimerRunning())
        {
            startTimer (pollIntervalMs);
            pollNote();
        }
    }
    else
    {
        stopTimer();
    }
}

void TectraDisplay::pollNote()
{
    if (tectraModule == nullptr)
        return;

    // The module keeps the class of its last note after the voice falls silent (C before
    // the first): with nothing sounding there is no note to show.
    const bool sounding = editor.getProcessor().getSynthManager().isVoiceSounding();
    const int latest = sounding ? tectraModule->getCurrentNoteClass() : -1;
    // Repaints only when the note changes, not on each 25 ms tick.
    if (latest != noteIndex)
    {
        noteIndex = latest;
        repaint();
    }
}

std::vector<TectraDisplay::Bar> TectraDisplay::getBars() const
{
    std::vector<Bar> bars;
    // noteIndex is used as an index into the twelve fundamentals, so any value outside 0 to 11
    // must stop here.
    if (noteIndex < 0 || noteIndex > 11)
        return bars;

    const float f0 = fundamentals[(size_t) noteIndex];
    // Keeps 26 px free above a full bar: at a height of 154 the scale is 128 px, and a level of -8
    // dB gives 64 px under the skewed range.
    const float scale = (float) getHeight() - 26.0f;
    auto heightFor = [&] (float levelDb) { return scale * levelRange.convertTo0to1 (levelDb); };
    auto add = [&] (float f, float height) {
        if (height > 0.0f)
            bars.push_back ({ f, height });
    };

    add (f0, heightFor (juce::jlimit (levelRange.start, levelRange.end, subLevel)));

    const float v = harmonicsRange.convertTo0to1 (intensity);
    // Converts dB to a linear gain, treating -100 dB and below as silence.
    const float g = overtonesLevel > -100.0f ? std::pow (10.0f, overtonesLevel / 20.0f) : 0.0f;
    constexpr float amplitudeWeights[] { 0.65f, 0.52f, 0.26f };
    // Intensity scales the 2nd and 4th harmonics, while the 3rd keeps its full weight. With an
    // overtones level of 0 dB and v at 0.5, the amplitudes are 0.325, 0.52 and 0.13, or about
    // -9.8, -5.7 and -17.7 dB.
    const float intensityWeights[] { v, 1.0f, v };
    for (int k = 2; k <= 4; ++k)
    {
        const float a = g * amplitudeWeights[k - 2] * intensityWeights[k - 2];
        // A zero amplitude has no logarithm, so it becomes -100 dB, which is also the floor for
        // very small ones.
        const float level = a > 0.0f ? juce::jmax (20.0f * std::log10 (a), -100.0f) : -100.0f;
        add ((float) k * f0, heightFor (juce::jlimit (levelRange.start, levelRange.end, level)));
    }
    return bars;
}

void TectraDisplay::paint (juce::Graphics& g)
{
    const auto bars = getBars();
    if (bars.empty())
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    g.setColour (ThemePalette::tectra);
    // Each bar is 4 px wide and centred on its frequency. It runs 4 px past the bottom edge, so
    // its lower rounded corners are clipped and it seems to stand on the edge.
    for (const auto& bar : bars)
        g.fillRoundedRectangle (freqToNormalizedPosition (bar.frequency) * w - 2.0f, h - bar.height, 4.0f,
                                bar.height + 4.0f, 2.0f);
}

void TectraDisplay::resized()
{
    if (subPad == nullptr || mainPad == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    // With the default axis 64 Hz lies at 0.3785, so a width of 500 gives the left pad 189 px and
    // the right pad 311 px.
    const float r = juce::jmin (w, w * freqToNormalizedPosition (splitFrequency));
    subPad->setBounds (0, 0, juce::roundToInt (r), juce::roundToInt (h));
    mainPad->setBounds (juce::roundToInt (r), 0, juce::roundToInt (w - r), juce::roundToInt (h));
}
