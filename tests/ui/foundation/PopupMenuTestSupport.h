#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Helpers for the look tests: a real popup menu shown inside a host component (so
    no desktop window is needed and its fade is visible), its row components, and
    look drawings rendered into images. Message thread.
*/
namespace popuptest
{
/** Shows the menu as a child of host with the options (plus host as parent) and
    returns the menu's window component, or null. */
inline juce::Component* showInside (juce::Component& host, juce::PopupMenu& menu,
                                    juce::PopupMenu::Options options = {})
{
    const int before = host.getNumChildComponents();
    menu.showMenuAsync (options.withParentComponent (&host));
    for (int i = host.getNumChildComponents(); --i >= before;)
        if (host.getChildComponent (i)->getName() == "menu")
            return host.getChildComponent (i);
    return nullptr;
}

/** Lets the look prepare a hidden component as it prepares a menu window, then runs
    the message loop until the component is fully opaque: the fade's length in ms
    (-1 when it never starts at 0 or never ends). A component already visible at full
    opacity must be left alone: then the result is 0. */
inline int fadeInMilliseconds (juce::LookAndFeel& look, bool startVisible = false)
{
    juce::Component host, window;
    host.setSize (200, 200);
    host.addChildComponent (window);
    window.setBounds (10, 10, 50, 50);
    window.setVisible (startVisible);
    const auto started = juce::Time::getMillisecondCounter();
    look.preparePopupMenuWindow (window);
    if (startVisible)
        return juce::Desktop::getInstance().getAnimator().isAnimating (&window) ? -1 : 0;
    if (! window.isVisible() || window.getAlpha() != 0.0f)
        return -1;
    while (window.getAlpha() < 1.0f && juce::Time::getMillisecondCounter() - started < 3000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return window.getAlpha() == 1.0f ? (int) (juce::Time::getMillisecondCounter() - started) : -1;
}

/** Dismisses every open menu and runs the message loop until their windows are gone
    (they are deleted asynchronously, and must go before their look does). */
inline void closeMenus()
{
    for (int i = 0; i < 200 && juce::PopupMenu::dismissAllActiveMenus(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}

/** The rows of a shown menu window, top to bottom. */
inline std::vector<juce::Component*> rows (juce::Component& window)
{
    std::vector<juce::Component*> result;
    for (auto* child : window.getChildren())
        result.push_back (child);
    std::sort (result.begin(), result.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
    return result;
}

/** An image of the given size (transparent, or filled with background) drawn into by the function. */
inline juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                         juce::Colour background = {})
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    if (! background.isTransparent())
        g.fillAll (background);
    paint (g);
    return image;
}

/** Draws one popup row through the look into an image over an opaque background. */
inline juce::Image drawItem (juce::LookAndFeel& look, int width, int height, bool isSeparator, bool isActive,
                             bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                             const juce::Drawable* icon = nullptr, juce::Colour background = juce::Colours::black,
                             const juce::String& shortcut = {})
{
    return draw (
        width, height,
        [&] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, { 0, 0, width, height }, isSeparator, isActive, isHighlighted, isTicked,
                                    hasSubMenu, text, shortcut, icon, nullptr);
        },
        background);
}

/** A panel in the main window's background colour, so that snapshots of widgets with
    light text on no background of their own are readable. */
struct DarkPanel : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1d1d1f)); }
};

/** Puts the system pointer over the component's centre (or far away when away is set).
    Component::isMouseOver reads the real pointer position, so hover drawings that use it
    need the pointer there, besides the hover event. */
inline void movePointer (juce::Component& c, bool away = false)
{
    juce::Desktop::setMousePosition (away ? juce::Point<int> (1919, 1079) : c.getScreenBounds().getCentre());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

/** Whether a pixel read back from an image (stored premultiplied) is the colour, each
    channel within one or two steps of rounding. */
inline bool sameColour (juce::Colour pixel, juce::Colour expected, int tolerance = 2)
{
    return std::abs (pixel.getAlpha() - expected.getAlpha()) <= tolerance
        && std::abs (pixel.getRed() - expected.getRed()) <= tolerance
        && std::abs (pixel.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (pixel.getBlue() - expected.getBlue()) <= tolerance;
}

/** Pixels (x, y) with colour near c (rgb within tolerance, alpha ignored) inside the area. */
inline int countNear (const juce::Image& image, juce::Colour c, juce::Rectangle<int> area, int tolerance = 12)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - c.getRed()) + std::abs (p.getGreen() - c.getGreen())
                    + std::abs (p.getBlue() - c.getBlue())
                <= tolerance)
                ++count;
        }
    return count;
}

/** The pixel of the area that differs most from the background. */
inline juce::Colour strongestInk (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area)
{
    juce::Colour best = background;
    int bestDistance = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            const int d = std::abs (p.getRed() - background.getRed()) + std::abs (p.getGreen() - background.getGreen())
                        + std::abs (p.getBlue() - background.getBlue());
            if (d > bestDistance)
            {
                bestDistance = d;
                best = p;
            }
        }
    return best;
}

/** Columns (x) of the area holding at least one pixel unlike the background. */
inline std::vector<int> inkColumns (const juce::Image& image, juce::Colour background, juce::Rectangle<int> area)
{
    std::vector<int> columns;
    area = area.getIntersection (image.getBounds());
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, y) != background)
            {
                columns.push_back (x);
                break;
            }
    return columns;
}

/** A 10 x 10 black square as an icon (the program's icons are drawn in black). */
inline std::unique_ptr<juce::Drawable> blackSquareIcon (juce::Colour colour = juce::Colours::black)
{
    auto icon = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
    icon->setPath (p);
    icon->setFill (colour);
    return icon;
}
/** Paints one popup row in every state through a look, one row under the other on
    the look's own menu background: a picture of the rows for snapshots. */
class RowGallery : public juce::Component
{
public:
    RowGallery (juce::LookAndFeel& lookToUse, int rowHeight, int separatorHeight)
        : look (lookToUse), rowH (rowHeight), separatorH (separatorHeight)
    {
        icon = blackSquareIcon();
        // Icons of the help look are white.
        whiteIcon = blackSquareIcon (juce::Colours::white);
        setSize (260, 2 * 10 + (int) std::size (rows) * rowH + separatorH);
    }

    void paint (juce::Graphics& g) override
    {
        look.drawPopupMenuBackground (g, getWidth(), getHeight());
        int y = 10;
        for (const auto& r : rows)
        {
            look.drawPopupMenuItem (g, { 0, y, getWidth(), rowH }, false, r.active, r.highlighted, r.ticked, r.subMenu,
                                    r.text, r.shortcut, r.withIcon ? (useWhiteIcon ? whiteIcon.get() : icon.get()) : nullptr,
                                    nullptr);
            y += rowH;
        }
        look.drawPopupMenuItem (g, { 0, y, getWidth(), separatorH }, true, false, false, false, false, {}, {}, nullptr, nullptr);
    }

    bool useWhiteIcon = false;

private:
    struct Row
    {
        const char* text;
        bool active, highlighted, ticked, subMenu, withIcon;
        const char* shortcut;
    };
    static constexpr Row rows[] = {
        { "Plain", true, false, false, false, false, "" },       { "Highlighted", true, true, false, false, false, "" },
        { "Ticked", true, false, true, false, false, "" },       { "Ticked highlighted", true, true, true, false, false, "" },
        { "Inactive", false, false, false, false, false, "" },   { "Sub-menu", true, false, false, true, false, "" },
        { "With icon", true, false, false, false, true, "" },    { "Icon highlighted", true, true, false, true, true, "" },
        { "Shortcut", true, false, false, false, false, "Ctrl+S" },
    };

    juce::LookAndFeel& look;
    int rowH, separatorH;
    std::unique_ptr<juce::Drawable> icon, whiteIcon;
};
} // namespace popuptest
