/*
 * Times how long the macro edit dialog takes to refresh with up to 32 assignments. The assignments
 * are made before the editor opens, and the timed loop only calls the dialog's refresh. The OpenGL
 * setting is changed for the run and put back once the editor is gone.
 */
#include "engine/processor/MacroManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/macros/MacroEditDialog.h"

#include <benchmark/benchmark.h>

namespace
{
// Rebuilding the macro edit dialog's list when both macros hold their full 16
// assignments: 32 rows of range sliders (target: under 10 ms).
void BM_MacroEditDialog_RebuildWith32Mappings (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    RumblixAudioProcessor processor;
    auto& settings = processor.getSettingsManager().state;
    const auto previousOpenGL = settings.getProperty (SettingsIDs::disableOpenGL);
    settings.setProperty (SettingsIDs::disableOpenGL, true, nullptr);

    // The first 32 host parameters that are not the macros themselves.
    auto& macros = processor.getMacroManager();
    int assigned = 0;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || ranged->getParameterID().startsWith ("macro"))
            continue;
        // Only accepted assignments count, so a refused parameter is passed over and the next one
        // tried. Counts 0 to 15 go to macroA, 16 to 31 to macroB.
        if (macros.assignParameterToMacro (ranged->getParameterID(), assigned < 16 ? "macroA" : "macroB") != nullptr)
            ++assigned;
        if (assigned == 32)
            break;
    }
    // Shows in the report whether the full 32 were reached.
    state.counters["mappings"] = assigned;

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        // The dialog is reached through the editor's main window, so this reference must not
        // outlive the editor.
        auto& dialog = *dynamic_cast<RumblixAudioProcessorEditor&> (*editor).getMainWindow().macroEditDialog;
        dialog.setVisible (true);

        for (auto _ : state)
        {
            dialog.refresh();
            benchmark::DoNotOptimize (dialog.getNumChildComponents());
        }
    }

    // A void value means the property was not set before, so it is removed rather than stored as
    // void.
    if (previousOpenGL.isVoid())
        settings.removeProperty (SettingsIDs::disableOpenGL, nullptr);
    else
        settings.setProperty (SettingsIDs::disableOpenGL, previousOpenGL, nullptr);
}
} // namespace

BENCHMARK (BM_MacroEditDialog_RebuildWith32Mappings)->Unit (benchmark::kMillisecond);
