/*
 * Lays out a column of parameter rows and keeps a macro badge beside each. Adding a row recomputes
 * the height, which getContentSize then reports, widened when a badge is assigned. The onShow and
 * onHide callbacks carry the badges along with the list. Typing a value suspends the hide on
 * pointer exit, and editorHidden picks it up again.
 */
#include "PopupParamList.h"

#include "LookAndFeel.h"

namespace
{
constexpr int rowPadding = 8;
constexpr int listInset = 6;
constexpr int badgeSize = 36;
constexpr int badgeRoom = 24;
} // namespace

PopupParamList::PopupParamList (WidgetHost& ed, juce::Component* parent)
    : PopupComponent (parent), editor (ed)
{
    allowedSides = above | below | left | right;

    onShow = [this]
    {
        for (auto& row : rows)
        {
            auto& badge = row->getBadge();
            badge.updateLabel();
            if (badge.isAssigned)
                badge.show (true);
            else
                badge.hide (false, false);
        }
    };

    onHide = [this]
    {
        for (auto& row : rows)
            row->getBadge().hide (true, true);
    };
}

PopupParamList::~PopupParamList()
{
    // Both callbacks walk the rows, so they are dropped before the rows are, and before the base
    // destructor runs.
    onShow = nullptr;
    onHide = nullptr;
    for (auto& row : rows)
        row->getValueLabel().removeListener (this);
    rows.clear();
}

void PopupParamList::addParameter (juce::RangedAudioParameter* parameter, const juce::String& name)
{
    auto row = std::make_unique<ParamRow> (editor, parameter, name);
    auto& added = *row;
    rows.push_back (std::move (row));

    added.getValueLabel().addListener (this);
    // Nested children are included, so enter and exit events over a row's label also arrive at
    // this list.
    added.addMouseListener (this, true);
    added.getBadge().addMouseListener (this, false);
    addAndMakeVisible (added);

    added.getBadge().hide (true, true);
    added.getBadge().setTargetParent (this);

    // A new row changes the height even though the bounds have not changed, so the layout is run
    // by hand.
    resized();
}

void PopupParamList::getContentSize (int& w, int& h)
{
    w = width;
    h = height;

    // Only up to the first assigned badge: one is enough to make room for all.
    for (auto& row : rows)
    {
        auto& badge = row->getBadge();
        badge.updateLabel();
        if (badge.isAssigned)
        {
            w += badgeRoom;
            break;
        }
    }
}

void PopupParamList::resized()
{
    const auto rowHeight = orv::LookAndFeel::getFont (orv::LookAndFeel::body).getHeight() + (float) rowPadding;
    // With a 15 px font a row takes 23 px, so two rows give 58; the 12 is listInset at top and
    // bottom.
    height = juce::roundToInt (rowHeight * (float) rows.size() + 12.0f);

    auto area = contentArea.reduced (listInset); // width and height stay at least 0

    for (auto& row : rows)
    {
        const auto m = juce::jmin (area.getHeight(), (int) rowHeight);
        // Rows are right-aligned at the width without badges. With width 100 and a content area of
        // 124, area is 112 wide and r is 88, which leaves 24 px on the left.
        const auto r = juce::jmin (area.getWidth(), width - 2 * listInset);
        row->setBounds (area.getX() + area.getWidth() - r, area.getY(), r, m);

        // The badge is centred on that gap: s is 24, so it starts 6 px left of the area and
        // reaches 6 px over the row. In a 23 px row it starts 6 px above the top.
        const auto s = juce::jmin (area.getWidth() - r, badgeSize);
        row->getBadge().setBounds (area.getX() - (badgeSize - s) / 2, area.getY() + (m - badgeSize) / 2, badgeSize,
                                   badgeSize);
        area.removeFromTop (m);
    }
}

bool PopupParamList::isEditingValue() const
{
    for (auto& row : rows)
        if (row->getValueLabel().isBeingEdited())
            return true;
    return false;
}

void PopupParamList::startHiding()
{
    showing = false;
    startTimer (juce::jmax (1, hideDelayMs));
}

void PopupParamList::mouseEnter (const juce::MouseEvent& e)
{
    PopupComponent::mouseEnter (e);
}

void PopupParamList::mouseExit (const juce::MouseEvent& e)
{
    // The pointer may leave while a value is typed; editorHidden then starts the hide skipped
    // here.
    if (isEditingValue())
        return;
    PopupComponent::mouseExit (e);
}

void PopupParamList::editorHidden (juce::Label*, juce::TextEditor&)
{
    if (! isMouseOverOrDragging (false))
        startHiding();
}
