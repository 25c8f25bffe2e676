#include "ui/synth/SampleTab.h"

#include "engine/processor/Message.h"
#include "engine/processor/MessageId.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "library/SampleManager.h"
#include "shared/identifiers/ThemePalette.h"
#include "tests/support/GuiFixture.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/samples/LoadSampleDialog.h"
#include "ui/samples/MissingSampleDialog.h"
#include "ui/samples/SampleEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class SampleTabTest : public rumblix::test::GuiFixture
{
protected:
    void TearDown() override
    {
        processor().getSampleManager().sampleNotFound = false;
        GuiFixture::TearDown();
    }
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    static int shownViews (SampleTab& tab)
    {
        return (int) tab.getSampleEditor().isVisible() + (int) tab.getMissingDialog().isVisible()
               + (int) tab.getLoadDialog().isVisible();
    }
};
} // namespace

TEST_F (SampleTabTest, ShowsExactlyOneViewAndFollowsSampleMessages)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    EXPECT_EQ (shownViews (tab), 1);
    EXPECT_TRUE (tab.getLoadDialog().isVisible()) << "no sample at start";
    EXPECT_EQ (tab.getLoadDialog().getName(), "Sample Selector");
    for (juce::Component* view : { (juce::Component*) &tab.getSampleEditor(), (juce::Component*) &tab.getLoadDialog(),
                                   (juce::Component*) &tab.getMissingDialog() })
        EXPECT_EQ (view->getBounds(), tab.getLocalBounds());

    // A missing sample announced by the synth manager (direct delivery on the message thread).
    processor().getSampleManager().sampleNotFound = true;
    processor().getSynthManager().sendDirect (orv::Message (MessageId::sampleMissing));
    EXPECT_TRUE (tab.isSampleMissing());
    EXPECT_TRUE (tab.getMissingDialog().isVisible());
    EXPECT_EQ (shownViews (tab), 1);

    // Messages of other kinds change nothing.
    processor().getSampleManager().sampleNotFound = false;
    for (int id : { (int) MessageId::noteStarted, (int) MessageId::presetListChanged, 23 })
        processor().getSynthManager().sendDirect (orv::Message (id));
    EXPECT_TRUE (tab.getMissingDialog().isVisible());

    // The sample manager's message 17 refreshes the view.
    processor().getSampleManager().sendDirect (orv::Message (MessageId::sampleListLoaded));
    EXPECT_TRUE (tab.getLoadDialog().isVisible());
    EXPECT_EQ (shownViews (tab), 1);
}

TEST_F (SampleTabTest, MessagesFromAPoolThreadUpdateTheViewOnTheMessageThread)
{
    auto tab = std::make_unique<SampleTab> (ed());
    processor().getSampleManager().sampleNotFound = true;

    std::thread pool ([this] { processor().getSynthManager().sendDirect (orv::Message (MessageId::sampleMissing)); });
    pool.join();
    EXPECT_FALSE (tab->getMissingDialog().isVisible()) << "nothing changed off the message thread";
    ASSERT_TRUE (pumpUntil ([&] { return tab->getMissingDialog().isVisible(); }, 2000));
    EXPECT_EQ (shownViews (*tab), 1);

    // The tab goes while a hop is pending: the hop finds it gone.
    std::thread late ([this] { processor().getSynthManager().sendDirect (orv::Message (MessageId::sampleCleared)); });
    late.join();
    tab.reset();
    pump (50);
}

TEST_F (SampleTabTest, ValueLabelReplacesTheTitleWhileAButtonIsHeldThenTheTimerRestoresIt)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    auto* end = processor().getParamManager().getParameter ("synth0-voice0-Sampler1-end");
    ASSERT_NE (end, nullptr);
    const auto before = end->getValue();

    // Without a button held over the tab a change leaves the title alone.
    end->setValueNotifyingHost (0.5f);
    pumpUntil ([&] { return tab.getValueLabel (1).getText().isNotEmpty(); }, 500);
    pump (50);
    EXPECT_TRUE (tab.getTitleLabel().isVisible());

    press (tab, juce::Point<float> (240.0f, 200.0f));
    end->setValueNotifyingHost (0.7f);
    ASSERT_TRUE (pumpUntil ([&] { return tab.getValueLabel (1).isVisible(); }, 1000));
    release (tab, juce::Point<float> (240.0f, 200.0f));
    EXPECT_FALSE (tab.getTitleLabel().isVisible());
    for (int i : { 0, 2, 3 })
        EXPECT_FALSE (tab.getValueLabel (i).isVisible()) << i;
    EXPECT_EQ (tab.getValueLabel (1).getBounds(), juce::Rectangle<int> (16, 12, 218, 24));

    fireTimer (tab);
    EXPECT_TRUE (tab.getTitleLabel().isVisible());
    EXPECT_FALSE (tab.getValueLabel (1).isVisible());
    end->setValueNotifyingHost (before);
}

TEST_F (SampleTabTest, PaintsTheWholeCardWithoutASample)
{
    SampleTab tab (ed());
    tab.setSize (480, 280);
    ASSERT_FALSE (tab.isSampleLoaded());
    const auto image = snapshot (tab, "sample-tab-empty");
    EXPECT_EQ (image.getPixelAt (240, 260), ThemePalette::panelBackground);
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 16, 12, 218, 24 }), ThemePalette::samplerChannel, 40), 20)
        << "the title \"Sound\"";
}
