/*
 * Translates between two unit systems: the slider works in the target parameter's own units, while
 * the assignment stores its ends as 0 to 1 proportions. The constructor loads the stored ends
 * before it registers as a listener, so loading writes nothing back. From then on a thumb move
 * runs through sliderValueChanged, which stores the new ends and rebuilds the manager's saved
 * tree. Macro movement goes the other way and causes only a repaint, deferred when it arrives off
 * the message thread.
 */
#include "MacroRangeAttachment.h"

#include "ORVMacroSlider.h"
#include "engine/parameters/MacroAudioParameter.h"
#include "engine/parameters/MacroMapping.h"
#include "engine/processor/MacroManager.h"

namespace
{
juce::NormalisableRange<double> doubleRangeOf (const juce::NormalisableRange<float>& source)
{
    // Each conversion goes through a copy of the target's own range with the start and
    // end it is given, so skewed and custom-mapped targets keep their curve.
    return { (double) source.start,
             (double) source.end,
             [source] (double start, double end, double proportion)
             {
                 auto r = source;
                 r.start = (float) start;
                 r.end = (float) end;
                 return (double) r.convertFrom0to1 ((float) proportion);
             },
             [source] (double start, double end, double value)
             {
                 auto r = source;
                 r.start = (float) start;
                 r.end = (float) end;
                 return (double) r.convertTo0to1 ((float) value);
             },
             [source] (double start, double end, double value)
             {
                 auto r = source;
                 r.start = (float) start;
                 r.end = (float) end;
                 return (double) r.snapToLegalValue ((float) value);
             } };
}
} // namespace

MacroRangeAttachment::MacroRangeAttachment (juce::RangedAudioParameter& macro, MacroMapping& mapping,
                                            ORVMacroSlider& s, MacroManager& manager)
    : slider (s), macroParameter (macro), target (mapping.target), macroManager (manager)
{
    // Without a target there is no range to show; listening stays false, so the destructor does
    // not remove listeners that were not added.
    if (target == nullptr)
        return;

    auto* t = target;
    slider.textFromValueFunction = [t] (double value) { return t->getText (t->convertTo0to1 ((float) value), 0); };
    slider.valueFromTextFunction = [t] (const juce::String& text) { return (double) t->convertFrom0to1 (t->getValueForText (text)); };

    const auto& source = t->getNormalisableRange();
    range = doubleRangeOf (source);
    // The range constructor that takes conversion functions leaves interval and skew at their
    // defaults, so they are copied by hand.
    range.interval = (double) source.interval;
    range.skew = (double) source.skew;
    range.symmetricSkew = source.symmetricSkew;

    slider.setNormalisableRange (range);
    slider.valueRange = range;
    // For a linear target from 0 to 200, a stored start of 0.25 puts the lower thumb at 50.
    slider.setMinAndMaxValues (range.convertFrom0to1 ((double) mapping.rangeStart.load()),
                               range.convertFrom0to1 ((double) mapping.rangeEnd.load()), juce::dontSendNotification);
    slider.resized();

    slider.addListener (this);
    macroParameter.addListener (this);
    listening = true;
}

MacroRangeAttachment::~MacroRangeAttachment()
{
    if (listening)
    {
        slider.removeListener (this);
        macroParameter.removeListener (this);
    }
    // Comes after the listeners are removed; the other way round, a parameter change in between
    // could queue a new update.
    cancelPendingUpdate();
}

MacroMapping* MacroRangeAttachment::findMapping() const
{
    auto* macro = dynamic_cast<MacroAudioParameter*> (&macroParameter);
    if (macro == nullptr || target == nullptr)
        return nullptr;
    for (auto* mapping : macro->getMappings())
        if (mapping->target == target)
            return mapping;
    return nullptr;
}

void MacroRangeAttachment::sliderValueChanged (juce::Slider*)
{
    auto* mapping = findMapping();
    if (mapping == nullptr)
        return;

    // Back from target units to proportions: on a linear 0 to 200 target a thumb at 50 stores
    // 0.25. The clamp keeps rounding in the conversion from leaving 0 to 1.
    const auto pMin = (float) juce::jlimit (0.0, 1.0, range.convertTo0to1 (slider.getMinValue()));
    const auto pMax = (float) juce::jlimit (0.0, 1.0, range.convertTo0to1 (slider.getMaxValue()));
    if (mapping->rangeStart.load() != pMin)
        mapping->rangeStart.store (pMin);
    if (mapping->rangeEnd.load() != pMax)
        mapping->rangeEnd.store (pMax);

    rewriteMacrosState();
}

void MacroRangeAttachment::rewriteMacrosState()
{
    auto& tree = macroManager.state;
    // Counts down so that removing a child does not shift the indices still to be visited.
    for (int i = tree.getNumChildren(); --i >= 0;)
        tree.removeChild (i, nullptr);

    for (auto* m : macroManager.getMacros())
    {
        if (m == nullptr)
            continue;
        m->updateState();
        // A ValueTree node can have only one parent, so a copy is added and the macro keeps its
        // own state unattached. The null undo manager keeps the rewrite out of any undo history.
        tree.appendChild (m->state.createCopy(), nullptr);
    }
}

void MacroRangeAttachment::parameterValueChanged (int, float)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The direct repaint below already covers an update queued earlier from another thread.
        cancelPendingUpdate();
        slider.repaint();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void MacroRangeAttachment::handleAsyncUpdate()
{
    slider.repaint();
}
