#pragma once

#include "engine/processor/RumblixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MacroBadge;
class MacroDropTargetPainter;

/** What the parameter widgets need of the window they live in: the processor their
    parameters belong to, the help tip strip, the layer their popups are placed in, and
    the macro badges and drop marks. The editor implements it, so that the widgets
    build and test without the main window's classes.

    Message thread only.
*/
class WidgetHost
{
public:
    explicit WidgetHost (RumblixAudioProcessor& processorToUse) noexcept : processor (processorToUse) {}
    virtual ~WidgetHost() = default;

    /** Not virtual: widgets destroyed with the editor still reach it from their destructors,
        after the editor's own part is gone. */
    RumblixAudioProcessor& getProcessor() const noexcept { return processor; }

    /** Shows the text in the help strip. */
    virtual void showHelpTip (const juce::String& text) = 0;
    /** Shows why a gesture was refused in the help strip, whether the tips are on or off;
        it goes as a tip does. */
    virtual void showNote (const juce::String& text) = 0;
    /** Fades the help strip's tip out (nothing while the tips are off). */
    virtual void hideHelpTip() = 0;

    /** The component popups, value bubbles and parameter lists are placed in: the
        main window, at the base size. */
    virtual juce::Component& getPopupLayer() noexcept = 0;

    /** A new macro badge for the parameter; the caller owns and places it. */
    virtual std::unique_ptr<MacroBadge> createMacroBadge (const juce::String& parameterID) = 0;
    /** The colour of the drop marks and badges. */
    virtual juce::Colour getMacroHighlightColour() = 0;
    /** The overlay over the main window that draws drop marks for targets that ask it. */
    virtual MacroDropTargetPainter& getMacroDropTargetPainter() noexcept = 0;

private:
    RumblixAudioProcessor& processor;
};
