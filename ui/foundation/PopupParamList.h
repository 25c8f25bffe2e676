#pragma once

#include "ParamRow.h"
#include "PopupComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class WidgetHost;

/** A hover popup listing a few parameters of a graphical control, one ParamRow each
    (23 px high): 100 x (12 + 23 per row) px, 24 px wider while any listed parameter
    has a macro, whose badges then fade in left of their rows on each show. It stays
    while a row's value is typed and starts hiding when that editor closes away from
    it. Rows are added once and never removed.

    Message thread only; value changes from other threads reach the rows through their
    attachments.
*/
class PopupParamList : public PopupComponent, private juce::Label::Listener
{
public:
    PopupParamList (WidgetHost& editor, juce::Component* targetParent);
    ~PopupParamList() override;

    /** Appends a row for the parameter; an empty name shows the parameter's short
        host name. A null parameter gives a disabled "N/A" row. */
    void addParameter (juce::RangedAudioParameter* parameter, const juce::String& name);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int, int) override {}
    void resized() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** The hide after the delay, as when the pointer leaves. */
    void startHiding();
    /** True while any row's value text is being typed. */
    bool isEditingValue() const;

    const std::vector<std::unique_ptr<ParamRow>>& getRows() const noexcept { return rows; }
    /** The list's width without badges (100 px unless the owner widens it for long names). */
    void setListWidth (int newWidth) noexcept { width = newWidth; }
    int getListWidth() const noexcept { return width; }

private:
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override {}
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    int width = 100;
    int height = 46;
    WidgetHost& editor;
    std::vector<std::unique_ptr<ParamRow>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupParamList)
};
