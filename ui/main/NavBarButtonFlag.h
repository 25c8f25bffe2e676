#pragma once

#include "ui/foundation/PopupComponentBetter.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NavBarButton;

/** The tab that slides out of the side bar while the pointer rests on a page button:
    the button's icon again, exactly over the button's own, and its name in the heading
    font, ending 16 px before the flag's rounded right edge. A press on the flag acts
    as a press on the button it stands for. Lives in the main window while shown.
    Pixels; message thread only.
*/
class NavBarButtonFlag : public PopupComponentBetter
{
public:
    explicit NavBarButtonFlag (juce::Component* targetParent);
    ~NavBarButtonFlag() override;

    /** Copies the button's name, icon and icon inset. */
    void standFor (NavBarButton& button);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void popupHidden() override;

    /** Width of the text in the flag's font. */
    float getTextWidth() const;

    juce::String text;
    juce::Font font;
    NavBarButton* hoveredButton = nullptr;
    juce::Colour textColour { 0xfffcc400 };
    juce::Colour backgroundColour { 0xff5a522e };
    juce::Path icon;
    int iconInset = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavBarButtonFlag)
};
