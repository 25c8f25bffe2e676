/*
 * Creates the cut slider with its two parameter identifiers, registers it for fading and places it
 * before the subclass's own widgets. The fade starts fully shown with direction 2, which moves
 * neither way.
 */
#include "FXControls.h"

#include "TwoParamSlider.h"

#include <algorithm>

namespace
{
constexpr int cutSliderHeight = 52;
constexpr int cutSliderInset = 11;
} // namespace

FXControls::FXControls (WidgetHost& e, ModuleInfo info)
    : editor (e), moduleInfo (std::move (info))
{
    fadeAmount = 0.0f;
    fadeDirection = 2;
    cutSlider = std::make_unique<TwoParamSlider> (editor, makeParamID (moduleInfo, "low"), makeParamID (moduleInfo, "high"));
    fadingComps.push_back (cutSlider.get());
    cutSlider->helpText = "Controls the amount of low and high frequencies that are removed from the affected signal";
    addAndMakeVisible (*cutSlider);
}

FXControls::~FXControls()
{
    // Members are destroyed before the container base, so the ticks end while the slider still
    // exists.
    stopTimer();
}

juce::String FXControls::makeParamID (const ModuleInfo& module, const juce::String& suffix)
{
    return module.getSharedModuleID() + "-" + suffix;
}

void FXControls::removeCutSlider()
{
    if (cutSlider == nullptr)
        return;
    // The container holds a plain pointer, so the entry has to go before the slider is destroyed
    // or the next fade would use it.
    fadingComps.erase (std::remove (fadingComps.begin(), fadingComps.end(), static_cast<FadingComp*> (cutSlider.get())),
                       fadingComps.end());
    removeChildComponent (cutSlider.get());
    cutSlider.reset();
}

void FXControls::resized()
{
    if (cutSlider != nullptr)
    {
        // In a panel 300 high with a 160 top area, the slider is 52 high at y = 108. A panel only
        // 40 high gives it all 40, from y = 0.
        const int top = std::min (getHeight(), topAreaHeight);
        const int d = std::min (top, cutSliderHeight);
        cutSlider->setBounds (cutSliderInset, top - d, std::max (getWidth() - 2 * cutSliderInset, 0), d);
    }
    layoutControls();
}
