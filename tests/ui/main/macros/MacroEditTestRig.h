#pragma once

#include "support/GuiFixture.h"

#include "engine/parameters/MacroAudioParameter.h"
#include "engine/parameters/MacroMapping.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/macros/MacroEditDialog.h"
#include "ui/main/macros/MacroRangeControl.h"
#include "ui/main/macros/MacroRangeTitle.h"
#include "ui/main/macros/MacrosConfig.h"

namespace rumblix::test
{
/** The fixture of the macro edit list tests: the real editor and macro manager, with
    every assignment and both labels put back afterwards. */
struct MacroEditFixture : public GuiFixture
{
    static inline const juce::String cutoffID { "synth0-voice0-AnalogFilter1-cutoff" };
    static inline const juce::String resonanceID { "synth0-voice0-AnalogFilter1-res" };

    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    MainWindow& window() { return ed().getMainWindow(); }
    MacroManager& macros() { return processor().getMacroManager(); }
    MacroEditDialog& dialog() { return *window().macroEditDialog; }
    MacrosConfig& list() { return dialog().getMacrosConfig(); }
    MacroAudioParameter& macro (const juce::String& id)
    {
        return *dynamic_cast<MacroAudioParameter*> (processor().getParamManager().getParameter (id));
    }

    void SetUp() override
    {
        GuiFixture::SetUp();
        labelA = macro ("macroA").getMacroLabel();
        labelB = macro ("macroB").getMacroLabel();
    }

    void TearDown() override
    {
        for (const auto* id : { "macroA", "macroB" })
        {
            juce::StringArray targets; // the records shift as they are removed
            for (auto* m : macro (id).getMappings())
                targets.add (m->target->getParameterID());
            for (const auto& target : targets)
                macros().removeParameterFromMacro (target, id);
        }
        macros().setMacroLabel ("macroA", labelA);
        macros().setMacroLabel ("macroB", labelB);
        pump();
        GuiFixture::TearDown();
    }

    /** Posts nothing itself: lets the manager's posted messages arrive. */
    void settle() { pump (30); }

    /** Row kinds as letters: t title, r assignment, s spacer. */
    juce::String rowKinds()
    {
        juce::String text;
        for (const auto& row : list().getRows())
            text << (row.mapping != nullptr ? "r" : row.caption == "blank" ? "s" : "t");
        return text;
    }

    template <typename T>
    T* rowComponent (int row)
    {
        return dynamic_cast<T*> (list().getListBox().getComponentForRowNumber (row));
    }

    juce::String labelA, labelB;
};
} // namespace rumblix::test
