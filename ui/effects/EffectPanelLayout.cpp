/*
 * Sizes type boxes, packs rows of components from the left, and reaches parameters and live values
 * through the editor's processor. The functions keep no state; both lookups cast the processor and
 * fall back to null or 0 when the cast fails.
 */
#include "EffectPanelLayout.h"

#include "FXComboBox.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace EffectPanelLayout
{
juce::Rectangle<int> comboSize (const FXComboBox& box)
{
    float widest = 0.0f;
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = std::max (widest, box.font.getStringWidthFloat (box.getItemText (i)));
    // A widest text of 70.3 px and a font height of 15.8 give 71 + 29 = 100 by 15 + 16 = 31.
    return { static_cast<int> (std::ceil (widest)) + 29, static_cast<int> (box.font.getHeight()) + 16 };
}

void packRow (std::initializer_list<juce::Component*> row, int x, int avail, int y, int height, int knobWidth, int gap)
{
    int room = std::max (avail, 0);
    bool first = true;
    for (auto* c : row)
    {
        if (! first)
        {
            // Gaps use up the same room as the components: 100 px with 40 px knobs and 8 px gaps
            // give widths 40, 40 and 4, and a fourth component gets width 0.
            const int g = std::min (room, gap);
            x += g;
            room -= g;
        }
        first = false;
        const int w = std::min (room, knobWidth);
        c->setBounds (x, y, w, height);
        x += w;
        room -= w;
    }
}

juce::RangedAudioParameter* findParameter (RumblixAudioProcessorEditor& editor, const juce::String& id)
{
    if (auto* processor = dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor()))
        return processor->getParamManager().getParameter (id);
    return nullptr;
}

float readLiveValue (RumblixAudioProcessorEditor& editor, const juce::String& path)
{
    if (auto* processor = dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor()))
        return processor->getSynthManager().getModuleValue (path);
    return 0.0f;
}
} // namespace EffectPanelLayout
