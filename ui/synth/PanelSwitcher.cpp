/*
 * Pairs a row of radio buttons with tab components by index and keeps one tab visible. Clicks and
 * outside calls both go through setCurrentTab(), which updates the index, the visibility and the
 * button before it tells the owner. The tabs are borrowed pointers and must outlive the switcher,
 * while the fades run on JUCE's desktop-wide animator.
 */
#include "PanelSwitcher.h"

#include "ui/browser/IconTextButton.h"
#include "ui/foundation/LookAndFeel.h"

#include <cmath>

PanelSwitcher::PanelSwitcher (const std::vector<juce::Component*>& tabComponents,
                              const std::vector<std::string>& tabNames, int radioGroupId,
                              const std::vector<juce::Colour>& colours, const std::vector<juce::Drawable*>& icons,
                              const std::vector<int>& iconInsets)
    : tabCount ((int) tabComponents.size()), names (tabNames), tabs (tabComponents)
{
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto button = std::make_unique<IconTextButton> (juce::String::fromUTF8 (names[i].c_str()),
                                                        orv::LookAndFeel::getFont (orv::LookAndFeel::body));
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioGroupId);

        auto* raw = button.get();
        const int index = (int) i;
        // The button owns this callback, so the raw pointer to it stays valid. The state test is
        // needed because JUCE also sends a click for the radio button being switched off.
        raw->onClick = [this, raw, index]
        {
            if (raw->getToggleState())
                setCurrentTab (index, animateOnClick);
        };

        if (i < colours.size())
        {
            raw->highlightTextColour = colours[i];
            raw->background.colour = colours[i];
            raw->background.repaint();
        }

        if (i < icons.size())
            raw->setIcon (icons[i], i < iconInsets.size() ? iconInsets[i] : 0);

        raw->setVisible (true);
        addAndMakeVisible (raw);
        buttons.push_back (std::move (button));
    }

    // Only marks the button, in step with currentIndex being 0. No tab is shown until
    // setCurrentTab() is called.
    if (! buttons.empty())
        buttons.front()->setToggleState (true, juce::dontSendNotification);
}

// The animator outlives this object, so running fades are cancelled here; false leaves the tabs as
// they are rather than jumping to the end state.
PanelSwitcher::~PanelSwitcher()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (auto* tab : tabs)
        if (tab != nullptr)
            animator.cancelAnimation (tab, false);

    while (! buttons.empty())
        buttons.pop_back();
}

// Names and tabs are separate lists, so a valid tab index can still have no button.
IconTextButton* PanelSwitcher::getButton (int index) const
{
    return juce::isPositiveAndBelow (index, (int) buttons.size()) ? buttons[(size_t) index].get() : nullptr;
}

void PanelSwitcher::setCurrentTab (int index, bool animate)
{
    if (tabCount <= 0)
        return;

    // The remembered index comes from outside (the settings manager): keep it in range.
    index = juce::jlimit (0, tabCount - 1, index);
    currentIndex = index;
    auto* target = tabs[(size_t) index];
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (animate)
    {
        // A tab already fully visible is left alone, so clicking the active button causes no
        // flicker. Otherwise the fade starts from 0, whatever alpha an earlier fade left.
        if (target != nullptr && (! target->isVisible() || target->getAlpha() != 1.0f))
        {
            if (target->getAlpha() != 0.0f)
                target->setAlpha (0.0f);
            target->setVisible (true);
            animator.animateComponent (target, target->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
        }

        for (size_t i = 0; i < tabs.size(); ++i)
        {
            auto* other = tabs[i];
            if ((int) i == index || other == nullptr)
                continue;
            // The true argument fades a snapshot in the tab's place, which is why the tab itself
            // can be hidden at once below. A tab that isn't on screen needs no fade.
            if (other->isShowing())
                animator.animateComponent (other, other->getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
            other->setVisible (false);
        }
    }
    else
    {
        if (target != nullptr)
            target->setVisible (true);
        for (size_t i = 0; i < tabs.size(); ++i)
            if ((int) i != index && tabs[i] != nullptr)
                tabs[i]->setVisible (false);
    }

    // Brings the button in line after a call from code. Sending no notification keeps its onClick
    // from calling back into this method.
    if (auto* button = getButton (index); button != nullptr && ! button->getToggleState())
        button->setToggleState (true, juce::dontSendNotification);

    // Runs last, so the owner sees the finished state, and also when the index hasn't changed.
    if (onTabChanged)
        onTabChanged (index);
}

void PanelSwitcher::resized()
{
    int free = getWidth();
    const int height = getHeight();

    // Lays out from the right, with free as the right edge still available. In a 215 px bar, a
    // last button with 20 px of text gets 22 + 16 = 38 and sits at x 177; one with 31 px before it
    // gets 47 and sits at 130. Once the space is used up, the remaining buttons get zero width.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    {
        auto& button = **it;
        const float fontHeight = button.font.getHeight();
        const float textWidth = button.font.getStringWidthFloat (button.getButtonText());
        const int content = (int) std::round (button.hasIcon ? textWidth + (fontHeight + 1.0f + 4.0f) : textWidth);
        const int width = juce::jmin (juce::jmax (content, 22) + 16, free);
        // Text-only buttons are 20 high; with an icon the height follows the font, so a font
        // height of 14 gives 23. Both are cut to the bar's height.
        const int buttonHeight = juce::jmin (button.hasIcon ? (int) std::round (fontHeight + 1.0f) + 8 : 20, height);
        button.setBounds (free - width, 0, width, buttonHeight);
        free -= width;
    }
}
