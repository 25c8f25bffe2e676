#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The browser's "Favourites" filter pill: a star and the label "Favourites"; clicking
    toggles it. On it shows a filled accent star over a faint accent pill; off an
    outlined grey star, hovered a filled light grey one over a faint grey pill.
    Sizes in pixels (the pill is 100 x 24); message thread only.
*/
class FavouriteButton : public juce::Button
{
public:
    FavouriteButton();
    ~FavouriteButton() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** The star shown now (one of the four). */
    const juce::Drawable* getVisibleIcon() const;

    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::Drawable> onIcon, onHoverIcon, offIcon, offHoverIcon;

private:
    void showStateIcon();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FavouriteButton)
};
