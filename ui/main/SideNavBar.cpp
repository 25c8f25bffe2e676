#include "SideNavBar.h"

#include "BinaryData.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"

namespace
{
const juce::Identifier openPanelID { "openPanel" };
const juce::Colour accent { 0xfffcc400 };
const juce::Colour accentDim { 0xff5a522e };
const juce::Colour outline { 0xff586368 };
const juce::Colour macroPageOff { 0x66ffffff };

juce::Rectangle<int> interpolate (juce::Rectangle<int> start, juce::Rectangle<int> target, float s)
{
    const auto step = [s] (int a, int b) { return a == b ? a : (int) ((float) a + (float) (b - a) * s); };
    return { step (start.getX(), target.getX()), step (start.getY(), target.getY()),
             step (start.getWidth(), target.getWidth()), step (start.getHeight(), target.getHeight()) };
}
} // namespace

SideNavBar::SideNavBar (juce::ValueTree tree, RumblixAudioProcessorEditor& owner) : editor (owner), stateTree (tree)
{
    openPanel.referTo (stateTree, openPanelID, nullptr, 0);
    stateTree.addListener (this);
    readCurrentPanel();

    logo = std::make_unique<LogoButton> (editor);
    addAndMakeVisible (*logo);

    struct ButtonSpec
    {
        std::unique_ptr<NavBarButton>& slot;
        const char* name;
        const char* data;
        int size;
        int inset;
        int page;
    };
    const ButtonSpec specs[] = {
        { synthButton, "Synth", BinaryData::synthpanelicon_svg, BinaryData::synthpanelicon_svgSize, 3, 0 },
        { macroButton, "Macros", BinaryData::macropanelicon_svg, BinaryData::macropanelicon_svgSize, 2, 1 },
        { settingsButton, "Settings", BinaryData::settingspanelicon_svg, BinaryData::settingspanelicon_svgSize, 2,
          2 },
    };
    for (const auto& spec : specs)
    {
        spec.slot = std::make_unique<NavBarButton> (editor, spec.name, spec.data, (size_t) spec.size, spec.inset);
        auto& button = *spec.slot;
        button.setClickingTogglesState (true);
        button.setRadioGroupId (radioGroup);
        addAndMakeVisible (button);
        const int page = spec.page;
        button.onClick = [this, &button, page] { selectPanel (button, page); };
        button.addMouseListener (this, false);
    }

    flag = std::make_unique<NavBarButtonFlag> (&editor.getMainWindow());
    flag->textColour = accent;
    flag->backgroundColour = accentDim;
    flag->addMouseListener (this, false);
    flag->onHide = [this] { hoveredButton = nullptr; };

    previousPanel = currentPanel;
    updateButtons();
}

SideNavBar::~SideNavBar()
{
    stopTimer();
    stateTree.removeListener (this);
    flag->onHide = nullptr;
    flag->removeMouseListener (this);
    for (auto* button : { synthButton.get(), macroButton.get(), settingsButton.get() })
        button->removeMouseListener (this);
}

void SideNavBar::readCurrentPanel()
{
    currentPanel = stateTree.hasProperty (openPanelID) ? (int) stateTree.getProperty (openPanelID) : 0;
}

void SideNavBar::selectPanel (NavBarButton& button, int page)
{
    if (! button.getToggleState())
        return;
    if (page == currentPanel && stateTree.hasProperty (openPanelID))
        return;

    currentPanel = page;
    stateTree.setProperty (openPanelID, page, nullptr);
}

void SideNavBar::updateButtons()
{
    NavBarButton* const buttons[] = { synthButton.get(), macroButton.get(), settingsButton.get() };
    if (currentPanel >= 0 && currentPanel < 3)
        buttons[currentPanel]->setToggleState (true, juce::dontSendNotification);

    if (currentPanel == 0 || currentPanel == 2)
    {
        flag->textColour = accent;
        flag->backgroundColour = accentDim;
        if (previousPanel == 1)
        {
            macroAmount.value = 1.0f;
            macroAmount.forward = false;
            restartAnimation (animationIntervalMs);
        }
        else
        {
            resized();
        }
    }
    else if (currentPanel == 1)
    {
        flag->textColour = tint;
        flag->backgroundColour = tintDark;
        if (previousPanel == 1)
        {
            macroAmount.value = 1.0f;
            macroAmount.forward = true;
            animationUpdate (0.0);
            resized();
        }
        else
        {
            macroAmount.value = 0.0f;
            macroAmount.forward = true;
            restartAnimation (animationIntervalMs);
        }
    }
    else
    {
        resized();
    }
    flag->repaint();
}

void SideNavBar::animationUpdate (double elapsedSeconds)
{
    flagMove.advance (elapsedSeconds);
    macroAmount.advance (elapsedSeconds);
    if (flagMove.hasArrived() && macroAmount.hasArrived())
        stopTimer();

    for (auto* button : { synthButton.get(), macroButton.get(), settingsButton.get() })
    {
        button->onColour = accent.interpolatedWith (tint, macroAmount.value);
        button->offColour = outline.interpolatedWith (macroPageOff, macroAmount.value);
        button->repaint();
    }

    flag->setBounds (interpolate (flagStart, flagTarget, AnimatedValue::smoothstep (flagMove.value)));

    if (flag->hoveredButton != nullptr && ! flag->isPopupShowing() && pointerOverFlagOrButtons())
        flag->show (true);

    resized();
    repaint();
}

NavBarButton* SideNavBar::buttonFor (juce::Component* c) const noexcept
{
    for (auto* button : { synthButton.get(), macroButton.get(), settingsButton.get() })
        if (c == button)
            return button;
    return nullptr;
}

bool SideNavBar::pointerOverFlagOrButtons() const
{
    // The component each pointer is over, as the event dispatch tracks it (already the
    // new one while the old one is told that the pointer left).
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (auto* under = source.getComponentUnderMouse())
            for (juce::Component* c : { (juce::Component*) flag.get(), (juce::Component*) synthButton.get(),
                                        (juce::Component*) macroButton.get(), (juce::Component*) settingsButton.get() })
                if (under == c || c->isParentOf (under))
                    return true;
    return false;
}

void SideNavBar::mouseEnter (const juce::MouseEvent& e)
{
    auto* button = buttonFor (e.eventComponent);
    if (button == nullptr)
        return; // the bar itself, the flag or anything else

    flag->standFor (*button);

    const juce::Rectangle<int> inBar (0, button->getY() + button->getHeight() / 2 - 19,
                                      (int) std::ceil (flag->getTextWidth() + 80.0f), 38);
    const auto target = editor.getMainWindow().getLocalArea (this, inBar);

    if (hoveredButton != nullptr)
    {
        flagStart = flagTarget;
        flagTarget = target;
        flagMove.value = 0.0f;
        flagMove.forward = true;
        restartAnimation (animationIntervalMs);
    }
    else
    {
        flagStart = flagTarget = target;
        flag->setBounds (target);
        flag->show (true);
    }
    hoveredButton = button;
}

void SideNavBar::mouseExit (const juce::MouseEvent&)
{
    if (pointerOverFlagOrButtons())
        return;
    flag->hide (true, true);
}

float SideNavBar::slideOut() const noexcept
{
    if (getWidth() == 0)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, 2.0f * AnimatedValue::smoothstep (macroAmount.value));
}

void SideNavBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    g.setColour (ThemePalette::panelBackground);
    g.fillRect (juce::Rectangle<float> (-w * slideOut(), 0.0f, w, (float) getHeight()));
}

void SideNavBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const float k = slideOut();

    logo->setBounds ((int) (8.0f - (float) w * k), 8, juce::jmax (w - 16, 0), h >= 56 ? 40 : juce::jmax (h - 16, 0));

    const int x = (w - 36) / 2;
    const int y = (h - 84) / 2;
    synthButton->setBounds (x, y, 36, 36);
    macroButton->setBounds (x, y + 48, 36, 36);

    const int settingsY = juce::jmax (h - 48, 0);
    settingsButton->setBounds (x, settingsY, 36, juce::jmin (36, juce::jmax (h - 12 - settingsY, 0)));
}

void SideNavBar::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == stateTree && property == openPanelID)
    {
        readCurrentPanel();
        updateButtons();
        previousPanel = currentPanel;
    }
    else if (property == BlobIDs::backgroundColor || property == BlobIDs::foregroundColor)
    {
        tint = juce::Colour ((juce::uint32) tree.getProperty (BlobIDs::foregroundColor).toString().getHexValue32());
        const auto w = tint.withMultipliedSaturation (0.57f);
        tintDark = w.withMultipliedBrightness (0.36f).withAlpha (w.getAlpha());
        animationUpdate (0.0);
        updateButtons();
    }
}

void SideNavBar::valueTreeRedirected (juce::ValueTree&)
{
    readCurrentPanel();
    updateButtons();
    previousPanel = currentPanel;
}
