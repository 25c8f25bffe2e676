#pragma once

#include "engine/processor/MessageListener.h"
#include "ui/browser/NewPackDialog.h"
#include "ui/browser/PackImportChooser.h"
#include "ui/browser/PresetButton.h"
#include "ui/visualisers/opengl/ValueTreePropertyChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class FavouriteButton;
class PackList;
class PresetListBox;
class PresetListBoxModel;
class RumblixAudioProcessorEditor;

/** The preset browser, laid over the whole main window: a 536 px wide panel with its
    own preset button, a search bar (at most 35 characters), the pack column, the
    preset list with a favourites filter, buttons to import a pack and to make a new
    one, and a fade at the bottom of the lists while they continue. Style 0 sits over
    the synth and settings pages, style 1 below the macro page's 104 px top bar, in the
    blob's colours. A click outside the panel sends "hide preset browser"; while packs
    are dragged over the window it shows "Drop a Pack to Import".
    The browser only writes the preset manager's filter inputs; the manager filters
    and announces the new list, on which the browser redraws.
    Sizes in pixels; message thread only.
*/
class PresetBrowserDialog : public juce::Component,
                            public juce::ActionBroadcaster,
                            public juce::ActionListener,
                            public orv::MessageListener,
                            public vtutil::ValueTreePropertyChangeListener,
                            public juce::ScrollBar::Listener
{
public:
    enum Style
    {
        normal = 0,
        macroPage = 1
    };

    static constexpr int rowHeight = 41;

    /** The rounded search field with its magnifier and clear button. */
    class SearchBar : public juce::Component
    {
    public:
        SearchBar();
        ~SearchBar() override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        /** Shows the clear button for a non-empty text and calls onSearchTextChanged. */
        void textChanged();
        void clear();

        juce::Colour backgroundColour { 0xff919191 };
        juce::Colour foregroundColour { 0xff111111 };
        juce::TextEditor textEditor { "PresetSearch" };
        juce::ShapeButton clearButton { "ClearSearch", {}, {}, {} };
        std::unique_ptr<juce::Drawable> magnifier;
        juce::Rectangle<float> magnifierBounds;
        std::function<void (const juce::String&)> onSearchTextChanged;
    };

    /** The fade at the bottom of the lists, with an arrow while a column continues;
        ignores the mouse. */
    class GradientComponent : public juce::Component
    {
    public:
        GradientComponent();
        void paint (juce::Graphics& g) override;

        std::unique_ptr<juce::Drawable> presetsArrow, packsArrow;
        bool packsContinue = true;
        bool presetsContinue = true;
        juce::Colour fillColour;
    };

    explicit PresetBrowserDialog (RumblixAudioProcessorEditor& editor, Style style = normal);
    ~PresetBrowserDialog() override;

    /** Style 0 or 1: applies it to the preset button, the list and the layout. */
    void setStyle (int newStyle);
    /** Shows or hides the drop hint; repaints only on a change. */
    void setDropOverlayShown (bool shown);
    /** Sets the count text and selects the current preset's row (force: search even
        when the remembered row still holds it). */
    void refreshCountAndSelection (bool force);
    /** Makes a pack of the typed name (the new-pack dialog's onCreate). */
    void createPackNamed (const juce::String& name);
    void showNewPackDialog();
    void hideNewPackDialog();
    /** Scrolls the list so that its selected row is visible ("show preset dialog"). */
    void scrollToSelectedRow();

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void actionListenerCallback (const juce::String& message) override;
    void handleMessage (const orv::Message& message) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    /** The panel colour of the macro look for a blob background colour. */
    static juce::Colour blobPanelColour (juce::Colour background);

    RumblixAudioProcessorEditor& editor;
    int style = normal;
    juce::Rectangle<int> panelBounds;
    juce::ScrollBar* presetListScrollBar = nullptr;
    juce::ScrollBar* packScrollBar = nullptr;
    std::unique_ptr<PresetListBoxModel> model;
    std::unique_ptr<PresetListBox> list;
    std::unique_ptr<PackList> packList;
    std::unique_ptr<juce::Viewport> packViewport;
    std::unique_ptr<juce::Label> packsTitle, presetsTitle, countLabel;
    std::unique_ptr<juce::DrawableButton> importPackButton, newPackButton;
    std::unique_ptr<FavouriteButton> favouritesToggle;
    SearchBar searchBar;
    bool dropOverlayShown = false;
    std::unique_ptr<juce::Drawable> dropIcon;
    std::unique_ptr<GradientComponent> bottomFade;
    std::unique_ptr<orv::PresetButton> presetButton;
    NewPackDialog newPackDialog;
    juce::Colour foregroundColour, backgroundColour;

    /** Starts a pack import with the browser's file chooser (tests replace it). */
    std::function<void()> startPackImport;
    PackImportChooser packImportChooser;

private:
    /** Sets the fade's arrows from both columns' scroll ranges (also when they were
        not scrolled: a list that now fits shows none). */
    void updateFadeFlags();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowserDialog)
};
