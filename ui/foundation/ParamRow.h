#pragma once

#include "LabelParameterAttachment.h"
#include "ui/foundation/MacroBadge.h"
#include "ui/foundation/MacroDropTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class WidgetHost;

/** One row of a popup parameter list: the parameter's name on the left (rowText,
    Book 15), its value as editable text on the right (at most 50 px wide, single click
    edits, a typed value is one gesture), the row's macro badge (shown by the list) and
    the macro drop marks (corner size 5) while a macro is dragged over it. Sizes in px.

    A null parameter gives a disabled row named "N/A" (unless named) with an empty,
    unbound value text. Message thread only; host changes reach the value text through
    its attachment.
*/
class ParamRow : public juce::Component, public MacroDropTarget
{
public:
    ParamRow (WidgetHost& editor, juce::RangedAudioParameter* parameter, const juce::String& name);
    ~ParamRow() override;

    /** The text painted on the left: the name, or the parameter's short host name. */
    juce::String getShownName() const;

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    MacroBadge& getBadge() noexcept { return *badge; }

    /** A row without a parameter takes no macro. */
    bool isInterestedInDragSource (const SourceDetails&) override { return parameter != nullptr; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The name given by the owner; empty shows the parameter's short host name. The
        owner repaints after changing it. */
    juce::String name;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    juce::Label valueLabel;
    std::unique_ptr<orv::LabelParameterAttachment> attachment;
    std::unique_ptr<MacroBadge> badge;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamRow)
};
