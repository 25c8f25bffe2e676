#pragma once

#include "OfflineRender.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/synth/TectraTab.h"

#include <set>

namespace rumblix::test
{
/** The sub-oscillator tab's tests: the real editor, its three parameters (put back
    after each test), a note played through the processor, and the lit keys. */
class TectraTabFixture : public GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    juce::RangedAudioParameter& param (const char* id) { return *processor().getParamManager().getParameter (id); }

    void setDb (const char* id, float db)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (db));
    }

    void TearDown() override
    {
        for (auto* id : { TectraTab::subLevelID, TectraTab::overtonesLevelID, TectraTab::intensityID })
            param (id).setValueNotifyingHost (param (id).getDefaultValue());
        GuiFixture::TearDown();
    }

    /** Plays the MIDI note through the processor until the sub-oscillator has sounded it. */
    void play (int note)
    {
        OfflineRender::prepare (processor(), 48000.0, 256, 2);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        OfflineRender::render (processor(), midi, 2048, 256, 2);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        OfflineRender::render (processor(), midi, 256, 256, 2);
    }

    std::set<int> litKeys (const TectraKeyboard& k)
    {
        std::set<int> lit;
        for (int i = 0; i < TectraKeyboard::numKeys; ++i)
            if (k.getKey (i).lit)
                lit.insert (i);
        return lit;
    }
};
} // namespace rumblix::test
