/*
 * Lays out an envelope graph on a card with its sliders below, and ties the two together. The
 * graph receives pointers to the four stage sliders, and its hover callbacks come back here to
 * highlight the slider that belongs to a handle. Handles and stage sliders share the numbers 1 to
 * 4; the level slider is number 5 and has no handle. The sliders must therefore exist before the
 * graph and outlive it.
 */
#include "ADSRTab.h"

#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/NumberParamSlider.h"

namespace
{
constexpr int cardHeight = 128;
constexpr int timeSliderWidth = 60;
constexpr int sliderGap = 16;
constexpr int levelSliderWidth = 56;

constexpr const char* attackHelp = "Controls the amount of time it takes for the signal to reach its peak level";
constexpr const char* decayHelp = "Controls the amount of time it takes for the signal to drop to the sustain level, "
                                  "after hitting its initial peak";
constexpr const char* sustainHelp = "Controls the level that the signal remains at until the note is released, after "
                                    "the attack and decay portions have expired";
constexpr const char* releaseHelp = "Controls the amount of time it takes for the signal to return to 0, after the "
                                    "note has been released";
constexpr const char* levelHelp = "Controls how strongly the envelope is applied to the signal";
} // namespace

ADSRTab::ADSRTab (RumblixAudioProcessorEditor& e, juce::Colour colour, const juce::String& attackId,
                  const juce::String& decayId, const juce::String& sustainId, const juce::String& releaseId,
                  const juce::String& levelId, const juce::String& stageOutId, const juce::String& levelOutId)
    : editor (e)
{
    // The slider is added as a child here, but the returned pointer owns it and has to be stored
    // in a member.
    const auto makeSlider = [this, colour] (const juce::String& id, const char* help) {
        auto slider = std::make_unique<NumberParamSlider> (&editor, id, colour, 1);
        slider->helpText = help;
        addAndMakeVisible (*slider);
        return slider;
    };
    // These four come before the graph because it is given their raw pointers.
    attackSlider = makeSlider (attackId, attackHelp);
    decaySlider = makeSlider (decayId, decayHelp);
    sustainSlider = makeSlider (sustainId, sustainHelp);
    releaseSlider = makeSlider (releaseId, releaseHelp);

    // The graph binds the four parameters, owns the handles and the note dot, and
    // lights handle k while the pointer is over slider k.
    graph = std::make_unique<ADSRParamControl> (
        editor, std::array<juce::String, 4> { attackId, decayId, sustainId, releaseId }, stageOutId, levelOutId, colour,
        std::array<juce::Component*, 4> { attackSlider.get(), decaySlider.get(), sustainSlider.get(),
                                          releaseSlider.get() });
    addAndMakeVisible (*graph);
    graph->addListener (this);

    levelSlider = makeSlider (levelId, levelHelp);
}

// For parameters that share a prefix: with "env" the attack id becomes "env-attack" and the stage
// output "env-stageOut".
ADSRTab::ADSRTab (RumblixAudioProcessorEditor& e, juce::Colour colour, const juce::String& m)
    : ADSRTab (e, colour, m + "-attack", m + "-decay", m + "-sustain", m + "-release", m + "-level", m + "-stageOut",
               m + "-levelOut")
{
}

ADSRTab::~ADSRTab()
{
    // The graph listens to the sliders' mouse events: it goes before them.
    graph->removeListener (this);
    graph.reset();
}

NumberParamSlider& ADSRTab::getSlider (int index) noexcept
{
    // An index out of range goes to the nearest end: 0 gives the attack slider, 9 the level
    // slider.
    switch (juce::jlimit (1, 5, index))
    {
        case 1: return *attackSlider;
        case 2: return *decaySlider;
        case 3: return *sustainSlider;
        case 4: return *releaseSlider;
        default: return *levelSlider;
    }
}

void ADSRTab::setHighlight (int handle, bool on)
{
    // Must be tested before getSlider, whose clamping would turn handle 0 into the attack slider
    // and light the wrong one.
    if (handle < 1 || handle > 4)
        return;
    auto& slider = getSlider (handle);
    slider.highlighted = on;
    slider.repaint();
}

void ADSRTab::adsrHoverStarted (ADSRParamControl*, int handle)
{
    setHighlight (handle, true);
}

void ADSRTab::adsrHoverEnded (ADSRParamControl*, int handle)
{
    setHighlight (handle, false);
}

void ADSRTab::paint (juce::Graphics& g)
{
    juce::Path card;
    // Only the top corners are rounded. The card ends at 128 px, so the sliders stand below it.
    card.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) juce::jmin (getHeight(), cardHeight), 8.0f, 8.0f,
                              true, true, false, false);
    g.setColour (ThemePalette::panelBackground);
    g.fillPath (card);
}

void ADSRTab::resized()
{
    const int w = getWidth(), h = getHeight();
    const int t = juce::jmin (h, cardHeight);
    // In a tab of 400 x 220 the graph gets x 10, y 35, width 380 and height 88, ending 5 px above
    // the card's lower edge at 128. The limits at 0 keep a tiny tab from producing negative sizes.
    graph->setBounds (10, juce::jmin (h, 30) + 5, juce::jmax (0, w - 20), juce::jmax (0, t - juce::jmin (h, 30) - 10));

    const int y = t + 10;
    const int sliderHeight = juce::jmax (0, h - t - 20);
    int x = 16;
    int rest = juce::jmax (0, w - 32);
    // Cuts the next piece from the left of the slider row. When the row runs out, pieces shrink to
    // zero width instead of passing its right end.
    const auto take = [&] (int wanted) {
        const int width = juce::jmin (wanted, rest);
        const int at = x;
        x += width;
        rest -= width;
        return juce::Rectangle<int> (at, y, width, sliderHeight);
    };

    NumberParamSlider* timeSliders[] = { attackSlider.get(), decaySlider.get(), sustainSlider.get(), releaseSlider.get() };
    for (size_t i = 0; i < std::size (timeSliders); ++i)
    {
        // The returned rectangle is dropped on purpose: the call only moves x past the gap.
        if (i > 0)
            take (sliderGap);
        timeSliders[i]->setBounds (take (timeSliderWidth));
    }
    // The level slider is aligned to the right end using what the others left over. At width 400
    // they end at x 304 with 80 px remaining, so it takes 56 px from x 328 to 384.
    const int levelWidth = juce::jmin (levelSliderWidth, rest);
    levelSlider->setBounds (16 + juce::jmax (0, w - 32) - levelWidth, y, levelWidth, sliderHeight);
}
