/*
 * Builds the two tabs and, when the selection changes, animates the new page and the accent bar
 * through the desktop's shared animator. Pages, bar and tab look are owned here but used by the
 * tab component, so the order of creation and teardown matters.
 */
#include "SettingsTabs.h"

#include "shared/identifiers/ThemePalette.h"

SettingsTabs::SelectedTabIndicator::SelectedTabIndicator() = default;
SettingsTabs::SelectedTabIndicator::~SelectedTabIndicator() = default;

void SettingsTabs::SelectedTabIndicator::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::accent);
}

SettingsTabs::SettingsTabs (RumblixAudioProcessorEditor& owner)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), editor (owner)
{
    setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0x00000000));

    tabLookAndFeel = std::make_unique<TabbedLookAndFeel>();
    getTabbedButtonBar().setLookAndFeel (tabLookAndFeel.get());
    setTabBarDepth (tabBarDepth);

    generalSettings = std::make_unique<GeneralSettings> (editor);
    about = std::make_unique<About> (editor);
    // Adding the first tab selects it while the page has no size: that change does nothing.
    addTab ("Settings", juce::Colour (0x00000000), generalSettings.get(), false);
    addTab ("About", juce::Colour (0x00000000), about.get(), false);
    getTabbedButtonBar().setCurrentTabIndex (0, false);

    for (int i = 0; i < getNumTabs(); ++i)
        if (auto* button = getTabbedButtonBar().getTabButton (i))
            button->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Created last: until then currentTabChanged finds it null and returns. It starts at x 0,
    // under the first tab, which is the selected one.
    indicator = std::make_unique<SelectedTabIndicator>();
    indicator->setBounds (0, tabBarDepth, TabbedLookAndFeel::tabWidth, 3);
    addAndMakeVisible (*indicator);
}

SettingsTabs::~SettingsTabs()
{
    // The animator is shared and outlives this page, so its work on these components is stopped
    // first; false leaves them where they are.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    for (juce::Component* c :
         {static_cast<juce::Component*> (indicator.get()), static_cast<juce::Component*> (generalSettings.get()),
          static_cast<juce::Component*> (about.get())})
        animator.cancelAnimation (c, false);

    // The bar must let go of the look before the look is deleted below.
    getTabbedButtonBar().setLookAndFeel (nullptr);
    indicator.reset();
    tabLookAndFeel.reset();
    about.reset();
    generalSettings.reset();
}

// Replaces the tab component's own background and outline drawing, so the page behind shows
// through.
void SettingsTabs::paint (juce::Graphics&) {}

void SettingsTabs::resized()
{
    juce::TabbedComponent::resized();
}

void SettingsTabs::currentTabChanged (int newIndex, const juce::String&)
{
    auto* content = getCurrentContentComponent();
    if (content == nullptr || content->getWidth() == 0 || indicator == nullptr)
        return;

    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The fade starts from the current alpha, so it has to be zero first. The target bounds are
    // the present ones, so the page does not move.
    content->setAlpha (0.0f);
    animator.animateComponent (content, content->getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
    // Tab 1 puts the bar at x 100. Equal start and end speeds keep the motion even.
    animator.animateComponent (
        indicator.get(),
        {TabbedLookAndFeel::tabWidth * newIndex, tabBarDepth, indicator->getWidth(), indicator->getHeight()}, 1.0f,
        fadeMs, false, 1.0, 1.0);
}
