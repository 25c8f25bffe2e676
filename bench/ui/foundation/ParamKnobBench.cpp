/*
 * Times a software repaint of a page of 48 live parameter knobs on 12 titled cards. The knobs are
 * bound to the processor's first float parameters and need the editor, so the page is built in an
 * inner scope that ends before editor and processor go. Building and layout happen once, outside
 * the timed loop, which only paints.
 */
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"
#include "ui/foundation/ParamKnob.h"

#include <benchmark/benchmark.h>

namespace
{
// An effect panel: a rounded card with a title.
struct Panel : public juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.setColour (ThemePalette::knobBody.darker (0.6f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
        g.setColour (ThemePalette::textPrimary);
        g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
        g.drawText ("Panel " + juce::String (getComponentID()), 12, 6, getWidth() - 24, 20,
                    juce::Justification::centredLeft);
    }
};

// A full software repaint of a 1176 x 808 page: 12 panels of four knobs each, every
// knob with its name and value text showing (target: under 8 ms median).
void BM_ParamKnob_PageRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    processor.getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& rumblixEditor = dynamic_cast<RumblixAudioProcessorEditor&> (*editor);

    {
        juce::StringArray ids;
        // Stops at 48 ids, one for each of 12 x 4 knobs. With fewer float parameters the last
        // knobs would have no id of their own.
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p); ranged != nullptr && ids.size() < 48)
                ids.add (ranged->getParameterID());

        juce::Component page;
        page.setSize (1176, 808);
        // The page does not own its children; these vectors do. Holding pointers keeps each
        // component's address fixed while the vector grows.
        std::vector<std::unique_ptr<Panel>> panels;
        std::vector<std::unique_ptr<ParamKnob>> knobs;

        for (int p = 0; p < 12; ++p)
        {
            auto& panel = *panels.emplace_back (std::make_unique<Panel>());
            panel.setComponentID (juce::String (p + 1));
            // Four columns by three rows with 12-pixel gaps: panel 5 lands at column 1, row 1, so
            // at (302, 276). The last one ends at (1160, 792), inside the page.
            panel.setBounds (12 + (p % 4) * 290, 12 + (p / 4) * 264, 278, 252);
            page.addAndMakeVisible (panel);

            for (int k = 0; k < 4; ++k)
            {
                auto& knob = *knobs.emplace_back (std::make_unique<ParamKnob> (rumblixEditor, ids[p * 4 + k]));
                panel.addAndMakeVisible (knob);
                // Two by two within the card: k = 3 goes to (142, 140). Only the position is set
                // here, so the knob's size is left alone.
                knob.setTopLeftPosition (12 + (k % 2) * 130, 36 + (k / 2) * 104);
                knob.getValueLabel().setVisible (true);
            }
        }

        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            // The page is a plain component that paints no background, so the fill covers the
            // previous pass.
            g.fillAll (ThemePalette::windowBackground);
            page.paintEntireComponent (g, false);
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
    }
}
} // namespace

BENCHMARK (BM_ParamKnob_PageRepaint)->Unit (benchmark::kMillisecond);
