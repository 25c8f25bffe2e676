/*
 * Builds the preset browser and keeps it in step with the preset manager. The search field and
 * favourites button write their filter into the manager and call updateFilteredList; the action
 * message of that name comes back to actionListenerCallback, which refreshes the rows, the count,
 * the selection and the fades. Requests that concern the world outside, such as closing the
 * browser, leave as action messages. resized places everything from fixed numbers chosen by style,
 * so setStyle has to run it again. The manager and both scroll bars hold this object as a listener
 * until the destructor.
 */
#include "PresetBrowserDialog.h"

#include "BinaryData.h"
#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PackImporter.h"
#include "library/PresetManager.h"
#include "library/PresetPack.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/browser/FavouriteButton.h"
#include "ui/browser/PackList.h"
#include "ui/browser/PresetListBox.h"
#include "ui/browser/PresetListBoxModel.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/foundation/LookAndFeel.h"

namespace
{
// 256 x 256 icons drawn in black, recoloured at load.
constexpr const char* magnifierSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">)"
    R"(<circle cx="108" cy="108" r="76" fill="none" stroke="#000000" stroke-width="28"/>)"
    R"(<line x1="164" y1="164" x2="236" y2="236" stroke="#000000" stroke-width="32" stroke-linecap="round"/></svg>)";
constexpr const char* dropSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">)"
    R"(<path d="M48 112 V216 H208 V112" fill="none" stroke="#000000" stroke-width="20" stroke-linejoin="round"/>)"
    R"(<line x1="128" y1="24" x2="128" y2="164" stroke="#000000" stroke-width="20" stroke-linecap="round"/>)"
    R"(<polyline points="80,120 128,168 176,120" fill="none" stroke="#000000" stroke-width="20" )"
    R"(stroke-linecap="round" stroke-linejoin="round"/></svg>)";

// Does not return null: data that cannot be read gives an empty composite, so callers draw the
// result without a test. Only parts that are exactly black take the colour.
std::unique_ptr<juce::Drawable> drawable (const char* data, size_t size, juce::Colour colour)
{
    auto d = juce::Drawable::createFromImageData (data, size);
    if (d == nullptr)
        d = std::make_unique<juce::DrawableComposite>();
    d->replaceColour (juce::Colours::black, colour);
    return d;
}

std::unique_ptr<juce::Drawable> inlineSvg (const char* text, juce::Colour colour)
{
    return drawable (text, std::strlen (text), colour);
}

RumblixAudioProcessor& processorOf (RumblixAudioProcessorEditor& editor)
{
    // Relies on the editor belonging to a RumblixAudioProcessor.
    return *dynamic_cast<RumblixAudioProcessor*> (editor.getAudioProcessor());
}

std::unique_ptr<juce::DrawableButton> iconButton (const juce::String& name, const juce::String& tooltip, const char* data,
                                                  int size)
{
    auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
    const auto normal = drawable (data, (size_t) size, ThemePalette::textSecondary);
    const auto over = drawable (data, (size_t) size, ThemePalette::accent);
    // The button makes its own copies of both drawables, so the local ones may go at the end of
    // this function.
    button->setImages (normal.get(), over.get());
    button->setEdgeIndent (6);
    // Clicks toggle these buttons, and a transparent "on" background keeps the toggled state from
    // showing as a filled square.
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentWhite);
    button->setClickingTogglesState (true);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setTooltip (tooltip);
    return button;
}
} // namespace

//==============================================================================
PresetBrowserDialog::SearchBar::SearchBar()
{
    auto& t = textEditor;
    t.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::bodyBold));
    t.setMultiLine (false);
    t.setBorder ({});
    t.setIndents (0, 0);
    t.setJustification (juce::Justification::centredLeft);
    t.setInputRestrictions (35);
    t.setSelectAllWhenFocused (false);
    // The empty-field hint is the text colour at alpha 0x73, that is 115 / 255 or about 45
    // percent.
    t.setTextToShowWhenEmpty ("search", foregroundColour.withAlpha ((juce::uint8) 0x73));
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        t.setColour (id, juce::Colours::transparentBlack);
    t.setColour (juce::TextEditor::textColourId, foregroundColour);
    t.setColour (juce::CaretComponent::caretColourId, foregroundColour);
    t.setColour (juce::TextEditor::highlightedTextColourId, foregroundColour);
    t.setColour (juce::TextEditor::highlightColourId, foregroundColour.withAlpha ((juce::uint8) 0x40));
    t.onTextChange = [this] { textChanged(); };
    t.onEscapeKey = [this] { clear(); };
    t.onReturnKey = [this] { textEditor.giveAwayKeyboardFocus(); };
    addAndMakeVisible (t);

    juce::Path cross;
    // The cross is drawn in a unit square; the shape button scales it to its bounds with the
    // proportions kept, less the 9 px border set below.
    cross.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.18f);
    cross.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.18f);
    clearButton.setName ("ClearSearch");
    clearButton.setShape (cross, false, true, false);
    clearButton.setBorderSize (juce::BorderSize<int> (9));
    clearButton.setColours (foregroundColour.withAlpha ((juce::uint8) 0x99), foregroundColour.withAlpha ((juce::uint8) 0xe6),
                            foregroundColour);
    clearButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    clearButton.setTooltip ("Clear search");
    clearButton.onClick = [this] { clear(); };
    // Added without being shown, as the field starts empty; textChanged shows it once there is
    // text.
    addChildComponent (clearButton);

    magnifier = inlineSvg (magnifierSvg, foregroundColour);
}

PresetBrowserDialog::SearchBar::~SearchBar() = default;

void PresetBrowserDialog::SearchBar::textChanged()
{
    clearButton.setVisible (textEditor.getText().isNotEmpty());
    if (onSearchTextChanged)
        onSearchTextChanged (textEditor.getText());
}

void PresetBrowserDialog::SearchBar::clear()
{
    textEditor.clear();
    // TextEditor::clear does not call onTextChange, so the button and the filter are brought up to
    // date by hand.
    textChanged();
}

void PresetBrowserDialog::SearchBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // In a bar of 488 x 30 the magnifier is at (12, 7), the clear button runs from x = 458 to 482,
    // and the text takes 36 to 458. The clamps keep the widths from going negative in a very
    // narrow bar.
    magnifierBounds = { 12.0f, (float) (h - 16) / 2.0f, 16.0f, 16.0f };
    const auto c = juce::jmax (0, juce::jmin (w - 36, h));
    clearButton.setBounds (w - c, 0, juce::jmax (0, c - 6), h);
    textEditor.setBounds (36, 0, juce::jmax (0, w - c - 36), h);
}

void PresetBrowserDialog::SearchBar::paint (juce::Graphics& g)
{
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() / 2.0f);
    magnifier->drawWithin (g, magnifierBounds, juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
PresetBrowserDialog::GradientComponent::GradientComponent() : fillColour (ThemePalette::panelBackground)
{
    // The fade lies over the bottom of both columns, so clicks have to pass through it to the rows
    // and tiles.
    setInterceptsMouseClicks (false, false);
    presetsArrow = drawable (BinaryData::arrowshaftdown_svg, (size_t) BinaryData::arrowshaftdown_svgSize,
                             ThemePalette::textSecondary);
    packsArrow = drawable (BinaryData::arrowshaftdown_svg, (size_t) BinaryData::arrowshaftdown_svgSize,
                           ThemePalette::textSecondary);
}

void PresetBrowserDialog::GradientComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The band ends where the columns end. In the 720 px panel the fade starts at y = 644, and 644
    // + 55 = 699 is the bottom of both; the arrows come after that, in the margin from 703 to 711.
    const auto d = juce::jmin (h, 55.0f);
    const juce::ColourGradient gradient (fillColour.withAlpha (0.0f), 0.0f, 0.0f, fillColour, 0.0f, d, false);

    if (packsContinue)
    {
        g.setGradientFill (gradient);
        g.fillRect (16.0f, 0.0f, 156.0f, d);
        packsArrow->drawWithin (g, { 84.0f, h - 17.0f, 8.0f, 8.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    if (presetsContinue)
    {
        // At a width of 520 this gives 296, so the band runs from x = 208 to 504, which in the
        // dialog is the right edge of the search bar. The part of the list beyond it is not faded.
        const auto r = w - 32.0f - 156.0f - 36.0f;
        g.setGradientFill (gradient);
        g.fillRect (208.0f, 0.0f, r, d);
        presetsArrow->drawWithin (g, { 208.0f + (r - 8.0f) / 2.0f, h - 17.0f, 8.0f, 8.0f }, juce::RectanglePlacement::centred,
                                  1.0f);
    }
}

//==============================================================================
PresetBrowserDialog::PresetBrowserDialog (RumblixAudioProcessorEditor& owner, Style)
    : editor (owner), newPackDialog (owner)
{
    setName ("PresetBrowserDialog");
    auto& manager = processorOf (editor).getPresetManager();

    // 1-2: the search bar; the new-pack dialog is built with the dialog.
    newPackDialog.setVisible (false);

    // 3: the browser's own preset button closes the browser.
    presetButton = std::make_unique<orv::PresetButton> (editor, orv::PresetButton::topBar);
    presetButton->setClickingTogglesState (true);
    presetButton->onClick = [this] { sendActionMessage ("hide preset browser"); };
    presetButton->onSavePresetRequested = [this] { sendActionMessage ("show saveas dialog"); };

    // 4: titles and the count.
    auto title = [] (const juce::String& name, const juce::String& text)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
        label->setColour (juce::Label::textColourId, ThemePalette::textPrimary);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setBorderSize ({});
        return label;
    };
    packsTitle = title ("PackTitle", "Packs");
    presetsTitle = title ("PresetTitle", "Presets");
    countLabel = std::make_unique<juce::Label> ("NumPresets", "0 / 0");
    countLabel->setFont (juce::Font (orv::LookAndFeel::getBookTypeface()).withHeight (16.0f));
    countLabel->setColour (juce::Label::textColourId, ThemePalette::textSecondary);
    countLabel->setJustificationType (juce::Justification::centredRight);

    // 5: the favourites filter.
    favouritesToggle = std::make_unique<FavouriteButton>();
    favouritesToggle->onClick = [this]
    {
        auto& presets = processorOf (editor).getPresetManager();
        presets.showFavouritesOnly = favouritesToggle->getToggleState();
        presets.updateFilteredList();
    };

    // 6: the search field shows the manager's text; an equal text does not refilter.
    searchBar.textEditor.setText (manager.searchText, false);
    searchBar.clearButton.setVisible (manager.searchText.isNotEmpty());
    searchBar.onSearchTextChanged = [this] (const juce::String& text)
    {
        auto& presets = processorOf (editor).getPresetManager();
        if (text == presets.searchText)
            return;
        presets.searchText = text;
        presets.updateFilteredList();
    };

    // 7-8: import and new pack.
    importPackButton = iconButton ("Create Pack", "Import Sound Pack", BinaryData::preset_download_icon_svg,
                                   BinaryData::preset_download_icon_svgSize);
    // The button reaches the chooser through this replaceable function; an empty one makes the
    // click do nothing.
    startPackImport = [this] { packImportChooser.open (processorOf (editor).getPackImporter()); };
    importPackButton->onClick = [this]
    {
        if (startPackImport)
            startPackImport();
    };
    newPackButton = iconButton ("Add Pack", "Create New Pack", BinaryData::plusicon_svg, BinaryData::plusicon_svgSize);
    newPackButton->onClick = [this] { showNewPackDialog(); };

    // 9: the preset list.
    model = std::make_unique<PresetListBoxModel> (&editor, &manager);
    list = std::make_unique<PresetListBox> ("preset listbox", model.get(), &editor);
    model->listBox = list.get();
    list->setRowHeight (rowHeight);
    // A vertical scroll step is one whole row.
    list->getViewport()->setSingleStepSizes (20, rowHeight);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list->setOutlineThickness (0);
    list->getViewport()->setScrollBarsShown (true, false, true, false);
    list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x33ffffff));

    // 10: the pack column.
    packList = std::make_unique<PackList> (editor);
    packViewport = std::make_unique<juce::Viewport> ("SIDE");
    // Passing false leaves ownership with packList; the viewport must not delete the column.
    packViewport->setViewedComponent (packList.get(), false);
    // No bar is shown, yet the third argument still allows vertical scrolling, for instance with
    // the wheel.
    packViewport->setScrollBarsShown (false, false, true, false);

    // 11: the fade.
    bottomFade = std::make_unique<GradientComponent>();

    addAndMakeVisible (*presetButton);
    addAndMakeVisible (*packsTitle);
    addAndMakeVisible (*presetsTitle);
    addAndMakeVisible (*favouritesToggle);
    addAndMakeVisible (searchBar);
    addAndMakeVisible (*importPackButton);
    addAndMakeVisible (*newPackButton);
    addAndMakeVisible (*list);
    addAndMakeVisible (*packViewport);
    // Children added later are drawn above earlier ones, so the fade has to follow the list and
    // the pack viewport.
    addAndMakeVisible (*bottomFade);

    // Registered only now because the callbacks use the list, the model, the pack column and the
    // fade without null tests.
    manager.addListener (this, true);
    manager.addActionListener (this);

    // 12: the new-pack dialog lies above everything.
    newPackDialog.onClose = [this] { hideNewPackDialog(); };
    newPackDialog.onCreate = [this] (juce::String name) { createPackNamed (name); };
    addChildComponent (newPackDialog);

    // 13.
    list->updateContent();
    refreshCountAndSelection (false);
    // Set near the end of construction. Until then both pointers are null and updateFadeFlags
    // returns at once.
    presetListScrollBar = &list->getVerticalScrollBar();
    packScrollBar = &packViewport->getVerticalScrollBar();
    presetListScrollBar->addListener (this);
    packScrollBar->addListener (this);
}

// Everything registered in the constructor is undone while the children still exist. Detaching the
// column from its viewport means neither refers to the other when the members are destroyed,
// whatever their order.
PresetBrowserDialog::~PresetBrowserDialog()
{
    auto& manager = processorOf (editor).getPresetManager();
    manager.removeListener (this);
    manager.removeActionListener (this);
    presetListScrollBar->removeListener (this);
    packScrollBar->removeListener (this);
    packViewport->setViewedComponent (nullptr, false);
}

juce::Colour PresetBrowserDialog::blobPanelColour (juce::Colour background)
{
    // The hue stays while brightness becomes 0.3 and saturation is capped there: saturation 0.8
    // with brightness 0.9 gives about 0.3 and 0.3, while a saturation of 0.1 stays near 0.1.
    const auto dark = background.withBrightness (0.3f);
    return dark.withSaturation (juce::jmin (dark.getSaturation(), 0.3f));
}

void PresetBrowserDialog::setStyle (int newStyle)
{
    style = newStyle;
    presetButton->style = newStyle;
    presetButton->updateStyle();
    presetButton->repaint();
    // The fade must end in the colour paint gives the panel, or its lower edge would show. The
    // same choice is made in paint and in valueTreePropertyChanged, so the three have to change
    // together.
    bottomFade->fillColour = style == macroPage ? blobPanelColour (backgroundColour) : ThemePalette::panelBackground;
    model->useBlobColours = style == macroPage;
    model->blobBackground = backgroundColour;
    list->updateContent();
    // Called directly because the style moves the children although the dialog's own bounds stay
    // the same, and setBounds would then not trigger it.
    resized();
    repaint();
}

void PresetBrowserDialog::setDropOverlayShown (bool shown)
{
    if (shown == dropOverlayShown)
        return;
    dropOverlayShown = shown;
    repaint();
}

// Writes "shown / all" from the filtered and the complete pack lists, then selects the row of the
// current preset without scrolling. With force set, the remembered row is not trusted and the row
// is searched anew, as is needed when filtering has moved the rows.
void PresetBrowserDialog::refreshCountAndSelection (bool force)
{
    auto& manager = processorOf (editor).getPresetManager();
    size_t shown = 0, all = 0;
    for (const auto& pack : manager.filteredPacks)
        shown += pack->presets.size();
    for (const auto& pack : manager.allPacks)
        all += pack->presets.size();
    countLabel->setText (juce::String ((juce::int64) shown) + " / " + juce::String ((juce::int64) all),
                         juce::dontSendNotification);

    const auto current = manager.getCurrentPreset();
    const auto uuid = current != nullptr ? current->getUuid() : juce::String();

    // A match means the same preset is still current, so its remembered row is taken without a
    // search. An empty uuid, when no preset is loaded, does not count as a match.
    if (! force && model->lastSelectedRow >= 0 && model->lastSelectedUuid == uuid && uuid.isNotEmpty())
    {
        list->selectRow (model->lastSelectedRow, true, true);
        return;
    }

    // Rows count one header per pack followed by its presets. With packs of 3 and 2 presets the
    // headers are rows 0 and 4, and the second preset of the second pack is row 6. If a uuid
    // occurs twice, the first row wins.
    int row = 0;
    for (const auto& pack : manager.filteredPacks)
    {
        ++row; // the header
        for (const auto& preset : pack->presets)
        {
            if (uuid.isNotEmpty() && preset->getUuid() == uuid)
            {
                // The selection follows without loading again: the model remembers it first.
                model->lastSelectedRow = row;
                model->lastSelectedUuid = uuid;
                list->selectRow (row, true, true);
                return;
            }
            ++row;
        }
    }
    // Reached when no preset is loaded or the filter hides it. The model's remembered row and uuid
    // are left as they were.
    list->deselectAllRows();
}

void PresetBrowserDialog::scrollToSelectedRow()
{
    auto* viewport = list->getViewport();
    const auto row = list->getSelectedRow();
    const auto viewY = viewport->getViewPositionY();
    const auto visibleHeight = viewport->getViewHeight();
    // Rounds up to the first row whose top is in view, while the next line rounds down to the last
    // whose bottom is. If rowHeight were 30, a view of 300 px scrolled to 45 would give rows 2 and
    // 10.
    const auto firstFully = (viewY + rowHeight - 1) / rowHeight;
    const auto lastFully = (viewY + visibleHeight) / rowHeight - 1;

    // Without a selection row is -1, which ends up here and is clamped to 0, so the list goes to
    // its top.
    if (row < firstFully)
        viewport->setViewPosition (0, juce::jmax (0, row * rowHeight));
    else if (row >= lastFully)
        viewport->setViewPosition (0, juce::jmax (0, rowHeight * (row + 1) - visibleHeight));
}

void PresetBrowserDialog::createPackNamed (const juce::String& name)
{
    auto& manager = processorOf (editor).getPresetManager();
    // On failure the dialog stays open with the reason, so the name can be corrected. Success only
    // hides it; the column is rebuilt when the manager's "PresetManager::createNewPack" message
    // arrives.
    if (const auto result = manager.createPack (name); result.failed())
    {
        newPackDialog.showMessage (result.getErrorMessage());
        return;
    }
    hideNewPackDialog();
}

void PresetBrowserDialog::showNewPackDialog()
{
    // A dialog that is fully shown is left alone; one that is still fading in starts again from
    // alpha 0.
    if (newPackDialog.isVisible() && newPackDialog.getAlpha() >= 1.0f)
        return;
    newPackDialog.setAlpha (0.0f);
    newPackDialog.setVisible (true);
    newPackDialog.toFront (true);
    // Bounds equal to the present ones make this a pure fade of 160 ms. The dialog itself is
    // animated, without a proxy, so it can be used while it appears.
    juce::Desktop::getInstance().getAnimator().animateComponent (&newPackDialog, newPackDialog.getBounds(), 1.0f, 160, false,
                                                                 1.0, 0.0);
}

void PresetBrowserDialog::hideNewPackDialog()
{
    if (! newPackDialog.isVisible())
        return;
    // With the proxy flag set the animator fades a snapshot of the dialog. The real one can
    // therefore be hidden at once, but only after this call, since the snapshot is taken from it
    // here.
    juce::Desktop::getInstance().getAnimator().animateComponent (&newPackDialog, newPackDialog.getBounds(), 0.0f, 160, true,
                                                                 1.0, 0.0);
    newPackDialog.setVisible (false);
    // Undoes what an interrupted fade-in may have left, so the hidden dialog is opaque again.
    newPackDialog.setAlpha (1.0f);
}

void PresetBrowserDialog::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    newPackDialog.setBounds (0, 0, w, h);

    // In both styles top + contentHeight is the panel's bottom edge: 128 + 640 = 104 + 664 = 768
    // and 56 + 664 = 720. Changing a panel height means changing contentHeight with it.
    int top = 0, contentHeight = 0;
    if (style == macroPage)
    {
        panelBounds = { (w - 536) / 2, 104, 536, 664 };
        // In this style the preset button lies above the panel, from y = 21 to 83; in the other it
        // is inside the panel's top.
        presetButton->setSize (711, 62);
        presetButton->setCentrePosition (w / 2, 52);
        top = 128;
        contentHeight = 640;
    }
    else
    {
        panelBounds = { (w - 536) / 2, 0, 536, 720 };
        presetButton->setBounds (panelBounds.getX() + 8, 8, 520, 40);
        top = 56;
        contentHeight = 664;
    }

    // Margins of 24 px on both sides of the 488 px search bar make up the 536 px panel. Below it
    // the packs take 156 px and the presets start after a gap of 36, at x + 192.
    const auto x = panelBounds.getX() + 24;
    searchBar.setBounds (x, top, 488, 30);
    const auto y1 = top + 30;
    packsTitle->setBounds (x, y1, 75, 48);
    importPackButton->setBounds (x + 108, y1 + 12, 24, 24);
    newPackButton->setBounds (x + 132, y1 + 12, 24, 24);
    presetsTitle->setBounds (x + 192, y1, 75, 48);
    favouritesToggle->setBounds (x + 388, y1 + 12, 100, 24);

    // Takes off the search bar (30), the title row (48) and a bottom margin (21), leaving 565 px,
    // or 541 in the macro page style.
    const auto remaining = contentHeight - 30 - 48 - 21;
    packViewport->setBounds (x, y1 + 48, 156, remaining);
    // Starts 8 px lower than the pack column and is 8 px shorter, so both end at the same height.
    // Its 311 px reach 15 px past the search bar, into the panel's margin.
    list->setBounds (x + 192, y1 + 56, 311, remaining - 8);

    const auto fadeHeight = juce::jmin (panelBounds.getHeight(), 76);
    bottomFade->setBounds (panelBounds.getX() + 8, panelBounds.getBottom() - fadeHeight,
                           juce::jmax (panelBounds.getWidth() - 16, 0), fadeHeight);
    // Has to come after the bounds are set, because the scroll ranges it reads depend on the new
    // heights.
    updateFadeFlags();
}

void PresetBrowserDialog::paint (juce::Graphics& g)
{
    // The whole dialog is dimmed first, so what lies behind it shows darkened around the panel.
    g.fillAll (ThemePalette::dialogDim);
    g.setColour (style == macroPage ? blobPanelColour (backgroundColour) : ThemePalette::panelBackground);
    g.fillRoundedRectangle (panelBounds.toFloat(), 8.0f);
}

void PresetBrowserDialog::paintOverChildren (juce::Graphics& g)
{
    const auto panel = panelBounds.toFloat();
    if (style == macroPage)
    {
        g.setColour (juce::Colour (0x33ffffff));
        // Half a pixel inwards puts the 1 px line on whole pixels and within the panel.
        g.drawRoundedRectangle (panel.reduced (0.5f), 8.0f, 1.0f);
    }

    if (! dropOverlayShown)
        return;

    g.setColour (ThemePalette::panelBackground.withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (ThemePalette::textSecondary.withAlpha ((juce::uint8) 0x99));
    // A 3 px stroke centred 1.5 px inside touches the panel's edge, and its radius of 6.5 is 8 -
    // 1.5, so the outer curve follows the panel's corners.
    g.drawRoundedRectangle (panel.getX() + 1.5f, panel.getY() + 1.5f, juce::jmax (panel.getWidth() - 3.0f, 0.0f),
                            juce::jmax (panel.getHeight() - 3.0f, 0.0f), 6.5f, 3.0f);

    // The 84 px are 48 for the icon, a gap of 12 and 24 for the text, centred as one block in the
    // panel.
    const juce::Rectangle<float> box (panel.getX() + 0.1f * panel.getWidth(), panel.getY() + (panel.getHeight() - 84.0f) / 2.0f,
                                      0.8f * panel.getWidth(), 84.0f);
    // Parsed at the first overlay and kept for later ones.
    if (dropIcon == nullptr)
        dropIcon = inlineSvg (dropSvg, ThemePalette::textPrimary);
    dropIcon->drawWithin (g, juce::Rectangle<float> (48.0f, 48.0f).withCentre ({ box.getCentreX(), box.getY() + 24.0f }),
                          juce::RectanglePlacement::centred, 1.0f);
    g.setFont (orv::LookAndFeel::getFont (orv::LookAndFeel::heading));
    g.setColour (ThemePalette::textPrimary);
    g.drawText ("Drop a Pack to Import", juce::Rectangle<float> (box.getX(), box.getY() + 60.0f, box.getWidth(), 24.0f),
                juce::Justification::centredTop, true);
}

void PresetBrowserDialog::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // Clicks on child components go to those, so this sees only bare areas. A click on the bare
    // panel does nothing; one on the dimmed surround asks for the browser to be closed.
    if (! panelBounds.contains (p))
        sendActionMessage ("hide preset browser");
}

void PresetBrowserDialog::visibilityChanged()
{
    if (isVisible())
        return;
    // A closed browser always drops the text filter.
    searchBar.textEditor.clear(); // also forgets the undo history
    // Clearing the editor sends no change callback, so the button and the filter are handled here.
    // The callback returns early when the search text was already empty, so such a close does not
    // refilter. The favourites filter is left as it is.
    searchBar.clearButton.setVisible (false);
    if (searchBar.onSearchTextChanged)
        searchBar.onSearchTextChanged ({});
}

void PresetBrowserDialog::actionListenerCallback (const juce::String& message)
{
    if (message == "PresetManager::updateFilteredList")
    {
        // The list has to learn its new row count before a row is selected. The search is forced
        // because the filter may have moved the current preset to another row.
        list->updateContent();
        refreshCountAndSelection (true);
        updateFadeFlags();
    }
    else if (message == "show preset dialog")
    {
        scrollToSelectedRow();
    }
    else if (message == "PresetManager::createNewPack")
    {
        // The old tiles are deleted first so that updatePacks builds the column afresh; the fades
        // follow, as the column's length may have changed.
        packList->clearRows();
        packList->updatePacks();
        updateFadeFlags();
    }
}

void PresetBrowserDialog::handleMessage (const orv::Message& message)
{
    if (message.id != MessageId::presetApplied)
        return;
    // The selection is not forced here: the filter is the same, so a row the model already
    // remembers for this preset is still right.
    list->updateContent();
    refreshCountAndSelection (false);
    updateFadeFlags();
}

void PresetBrowserDialog::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property.toString() != "backgroundColor" && property.toString() != "foregroundColor")
        return;

    // Both colours are read whichever of the two changed, so they stay a matching pair taken from
    // the same tree.
    backgroundColour = juce::Colour::fromString (tree["backgroundColor"].toString());
    foregroundColour = juce::Colour::fromString (tree["foregroundColor"].toString());
    presetButton->setTintColour (foregroundColour);
    model->blobBackground = backgroundColour;
    bottomFade->fillColour = style == macroPage ? blobPanelColour (backgroundColour) : ThemePalette::panelBackground;
    bottomFade->repaint();
    repaint();
}

void PresetBrowserDialog::updateFadeFlags()
{
    if (presetListScrollBar == nullptr || packScrollBar == nullptr)
        return;
    // Runs the scroll handler for each bar as if it had moved, so resizing and new content use the
    // same test as scrolling.
    scrollBarMoved (presetListScrollBar, presetListScrollBar->getCurrentRangeStart());
    scrollBarMoved (packScrollBar, packScrollBar->getCurrentRangeStart());
}

void PresetBrowserDialog::scrollBarMoved (juce::ScrollBar* bar, double)
{
    // There is more below when the content ends past the view. Content of 900 px in a 565 px view
    // continues at position 0, where the view ends at 565, but not at 335, where it ends at 900.
    const auto continues = [] (juce::ScrollBar& b) { return b.getRangeLimit().getEnd() > b.getCurrentRange().getEnd(); };
    bool changed = false;
    if (bar == packScrollBar)
    {
        const auto now = continues (*bar);
        changed = now != bottomFade->packsContinue;
        bottomFade->packsContinue = now;
    }
    else if (bar == presetListScrollBar)
    {
        const auto now = continues (*bar);
        changed = now != bottomFade->presetsContinue;
        bottomFade->presetsContinue = now;
    }
    // Scrolling calls this for each movement, while the flag flips only on reaching or leaving the
    // end, so the fade is rarely redrawn from here.
    if (changed)
        bottomFade->repaint();
}
