/*
 * Follows the zoom and spectrum resolution choices along their whole chain: the combo item, the
 * stored property, and the effect on the editor's size or on the FFT order of the three analysers.
 * The chain is also tested backwards, because key presses and writes to the settings have to
 * update the boxes. make() builds the page on an editor with a given zoom, and the tests pump the
 * message loop wherever an effect arrives later.
 */
#include "SettingsFixture.h"

#include "shared/identifiers/SettingsIDs.h"
#include "ui/browser/GraphicsSub.h"
#include "ui/visualisers/VisualiserPrograms.h"

namespace
{
struct GraphicsSubTest : public SettingsFixture
{
    // The page has to go before the base class tears down the editor it was built on.
    void TearDown() override
    {
        page.reset();
        SettingsFixture::TearDown();
    }

    // The factor goes to the editor, not to the page; the zoom box has to pick it up from there.
    GraphicsSub& make (float zoom = 0.9f)
    {
        page = std::make_unique<GraphicsSub> (ed (zoom));
        page->setSize (440, 540);
        return *page;
    }

    // The order is synth, sampler, tectra, and the tests below index it by position.
    std::array<int, 3> fftOrders()
    {
        auto& programs = VisualiserPrograms::of (processor());
        return {programs.getSynthSpectrum().getFFTOrder(), programs.getSamplerSpectrum().getFFTOrder(),
                programs.getTectraSpectrum().getFFTOrder()};
    }

    std::unique_ptr<GraphicsSub> page;
};

// Counts every property change of the settings tree.
struct ChangeCounter : public juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F (GraphicsSubTest, EachZoomItemSizesTheEditorAndStoresItsFactor)
{
    struct Item
    {
        int id;
        const char* text;
        double stored;
        int width, height;
    };
    // The label is the factor plus 0.1 as a percentage, so 0.6 reads "70%". The sizes are 1176 x
    // 808 times the factor with the fraction cut off: 0.6 gives 705.6 x 484.8, hence 705 x 484.
    const Item items[] = {{1, "70%", 0.6, 705, 484},     {2, "80%", 0.7, 823, 565},     {3, "90%", 0.8, 940, 646},
                          {4, "100%", 0.9, 1058, 727},   {5, "110%", 1.0, 1176, 808},   {6, "120%", 1.1, 1293, 888},
                          {7, "130%", 1.2, 1411, 969},   {8, "140%", 1.3, 1528, 1050},  {9, "150%", 1.4, 1646, 1131},
                          {10, "160%", 1.5, 1764, 1212}, {11, "170%", 1.6, 1881, 1292}, {12, "180%", 1.7, 1999, 1373},
                          {13, "190%", 1.8, 2116, 1454}, {14, "200%", 1.9, 2234, 1535}};

    auto& combo = make().getZoomCombo();
    ASSERT_EQ (combo.getNumItems(), 14);
    EXPECT_EQ (combo.getSelectedId(), 4); // the default 0.9 shows "100%"
    EXPECT_EQ (combo.getText(), "100%");

    // From the top down and back, so that every item is a real change.
    std::vector<Item> order (std::begin (items), std::end (items));
    // Starting at rbegin + 1 leaves out item 14, which was chosen just before. The walk is 1 to 14
    // and then 13 to 1, 27 steps.
    order.insert (order.end(), std::rbegin (items) + 1, std::rend (items));
    for (const auto& item : order)
    {
        SCOPED_TRACE (item.text);
        EXPECT_EQ (combo.getItemText (item.id - 1), item.text);
        combo.setSelectedId (item.id, juce::sendNotificationSync);
        pump (30);
        EXPECT_EQ (ed().getWidth(), item.width);
        EXPECT_EQ (ed().getHeight(), item.height);
        EXPECT_DOUBLE_EQ ((double)settings()[SettingsIDs::interfaceZoom], item.stored);
        EXPECT_EQ (combo.getSelectedId(), item.id);
    }
}

// The app's window lays the editor out again after it resized itself, to a height its
// aspect ratio rounds differently: the chosen zoom must survive that, and a new page
// (a restart) must tick it.
TEST_F (GraphicsSubTest, ChosenZoomIsKeptThroughTheWindowsOwnLayoutAndTickedAgain)
{
    struct Item
    {
        int id;
        double stored;
        const char* text; // as the settings file writes it
    };
    const Item items[] = { { 6, 1.1, "1.1" }, { 1, 0.6, "0.6" },   { 4, 0.9, "0.9" },
                           { 9, 1.4, "1.4" }, { 14, 1.9, "1.9" }, { 5, 1.0, "1.0" } };

    auto& combo = make().getZoomCombo();
    for (const auto& item : items)
    {
        SCOPED_TRACE (combo.getItemText (item.id - 1));
        combo.setSelectedId (item.id, juce::sendNotificationSync);
        pump (30);
        // Changing the height alone by one pixel stands in for the window's rounding. The zoom
        // must not be worked out again from such a size: at 0.9 the height goes from 727 to 728,
        // and 728 / 808 is about 0.901.
        for (const int nudge : { 1, -1 })
        {
            ed().setSize (ed().getWidth(), ed().getHeight() + nudge);
            pump (30);
        }

        const auto stored = settings()[SettingsIDs::interfaceZoom];
        // The stored factor is compared exactly, while the editor's zoom may be off by 1e-6. A
        // factor with rounding noise would also show in the text, which has to read "1.1" and not
        // a longer number.
        EXPECT_EQ ((double) stored, item.stored);
        EXPECT_EQ (stored.toString(), item.text);
        EXPECT_NEAR (ed().getZoom(), item.stored, 1e-6);
        EXPECT_EQ (combo.getSelectedId(), item.id);
        // A new box on the same editor stands in for the page after a restart.
        EXPECT_EQ (GraphicsSub::ZoomComboBox (ed()).getSelectedId(), item.id);
    }
}

TEST_F (GraphicsSubTest, ZoomKeysFollowedAndFactorsWithoutItemShowTheirPercentage)
{
    // 0.6 is the lowest item, so a single step out already leaves the list.
    auto& combo = make (0.6f).getZoomCombo();
    EXPECT_EQ (combo.getSelectedId(), 1);

    const juce::KeyPress zoomOut ('-', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress zoomIn ('=', juce::ModifierKeys::commandModifier, 0);
    key (ed(), zoomOut);
    pump (30);
    // Id 0 is JUCE's value for no selection. The box then has no text of its own, and the
    // percentage appears as the text for nothing selected.
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (combo.getText(), "");
    EXPECT_EQ (combo.getTextWhenNothingSelected(), "60%");

    key (ed(), zoomIn);
    pump (30);
    EXPECT_EQ (combo.getSelectedId(), 1);

    // A write to the settings has to take the same path: 2.0 lies above the last item and reads
    // 210% by the rule of factor plus 0.1.
    settings().setProperty (SettingsIDs::interfaceZoom, 2.0, nullptr);
    pump (30);
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (combo.getTextWhenNothingSelected(), "210%");
}

TEST_F (GraphicsSubTest, SpectrumResolutionSetsTheOrderOfAllThreeAnalysers)
{
    auto& box = *make().spectrumResolution.comboBox;
    const auto stored = (int)settings()[SettingsIDs::spectrumResolution];
    pump (30); // the stored resolution reaches the analysers once the page is built
    EXPECT_EQ (box.getSelectedId(), stored);
    // The order is the item id plus 9, so ids 1, 2 and 3 give 10, 11 and 12.
    EXPECT_EQ (fftOrders()[0], stored + 9);

    struct Case
    {
        int id;
        int order;
    };
    for (auto c : {Case{1, 10}, Case{3, 12}, Case{2, 11}})
    {
        SCOPED_TRACE (box.getItemText (c.id - 1));
        box.setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (fftOrders(), (std::array<int, 3>{c.order, c.order, c.order}));
        EXPECT_TRUE (settings()[SettingsIDs::spectrumResolution].isInt());
        EXPECT_EQ ((int)settings()[SettingsIDs::spectrumResolution], c.id);
    }

    // A change of the setting elsewhere selects its item and reaches the analysers.
    settings().setProperty (SettingsIDs::spectrumResolution, 1, nullptr);
    // Unlike a choice in the box, which acts before setSelectedId returns, a change of the
    // property needs the message loop.
    pump (30);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (fftOrders()[2], 10);
}

TEST_F (GraphicsSubTest, StoredResolutionOutsideTheItemsSelectsNothingAndUsesOrderEleven)
{
    settings().setProperty (SettingsIDs::spectrumResolution, 1, nullptr);
    // Order 10 is set first so that the 11 at the end must come from the fallback and not from a
    // value left over. By the rule of id plus 9, the stored 7 would ask for 16.
    VisualiserPrograms::of (processor()).getSynthSpectrum().setFFTOrder (10);
    settings().setProperty (SettingsIDs::spectrumResolution, 7, nullptr);
    auto& box = *make().spectrumResolution.comboBox;
    pump (30);
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (fftOrders(), (std::array<int, 3>{11, 11, 11}));
}

TEST_F (GraphicsSubTest, ChoosingTheSelectedItemAgainWritesNothing)
{
    auto& sub = make();
    // Both items are chosen once beforehand, so the later choice is sure to be a repeat.
    sub.spectrumResolution.comboBox->setSelectedId (3, juce::sendNotificationSync);
    sub.getZoomCombo().setSelectedId (4, juce::sendNotificationSync);
    pump (30);
    const auto size = ed().getBounds();

    ChangeCounter counter;
    auto tree = settings();
    tree.addListener (&counter);
    // Item 3 stands for order 12, so 11 serves as a marker: a second run of the handler would
    // replace it, even if it stored an equal value that the counter cannot see.
    VisualiserPrograms::of (processor()).getSynthSpectrum().setFFTOrder (11);
    sub.spectrumResolution.comboBox->setSelectedId (3, juce::sendNotificationSync);
    sub.getZoomCombo().setSelectedId (4, juce::sendNotificationSync);
    // Gives delayed work the chance to show up while the counter is still listening.
    pump (30);
    tree.removeListener (&counter);

    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (ed().getBounds(), size);
    EXPECT_EQ (fftOrders()[0], 11); // the handler did not run again
}
