/*
 * Checks the macro page: the geometry of its two knobs and their names, one gesture per drag,
 * label edits, colours taken from the blob tree, and the blob view with and without OpenGL. Each
 * test of the first fixture builds a page with make() and drives the processor's two macros, whose
 * labels and values are cleared again in TearDown. The last test works differently: it rebuilds
 * the editor with OpenGL enabled and uses the main window's own page, because the view needs a
 * real render program and a window on the desktop.
 */
#include "support/GestureLog.h"
#include "support/GuiFixture.h"

#include "engine/parameters/MacroAudioParameter.h"
#include "engine/processor/MacroManager.h"
#include "engine/processor/ParamManager.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/visualisers/VisualiserPrograms.h"
#include "ui/visualisers/blobeditor/BlobMixerPanel.h"
#include "ui/visualisers/blobeditor/BlobPresetBar.h"
#include "ui/visualisers/opengl/ContextManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/ThemePalette.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MacroPanel.h"
#include "ui/main/MainWindow.h"

#include <cmath>
#include <cstdlib>
#include <thread>
#include <utility>

namespace
{
class MacroPanelTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& ed() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }
    MacroManager& macros() { return processor().getMacroManager(); }
    juce::RangedAudioParameter* macro (const juce::String& id) { return processor().getParamManager().getParameter (id); }
    juce::String storedLabel (const juce::String& id)
    {
        return dynamic_cast<MacroAudioParameter*> (macro (id))->getMacroLabel();
    }

    // Builds the page at full window size without going through the main window. The fixture owns
    // it, so the reference holds until TearDown or another make() call. Tests that need a label or
    // value to be there at opening set it before calling this.
    MacroPanel& make()
    {
        page = std::make_unique<MacroPanel> (ed());
        page->setBounds (0, 0, MainWindow::width, MainWindow::height);
        page->setVisible (true);
        return *page;
    }

    void TearDown() override
    {
        // The macros belong to the processor, not to the page, so a label or value left here would
        // outlast the page. The drag test counts on knobs that start at 0.
        for (auto id : { "macroA", "macroB" })
        {
            macros().setMacroLabel (id, {});
            macro (id)->setValueNotifyingHost (0.0f);
        }
        // The page was built on the editor, so it goes before the base class tears down. Left to
        // the fixture's destructor, it would be deleted only after that.
        page.reset();
        pump (30);
        GuiFixture::TearDown();
    }

    std::unique_ptr<MacroPanel> page;
};

juce::Point<float> translation (const juce::Component& c)
{
    // mat02 and mat12 are the x and y offsets of a JUCE affine transform. They show where the
    // label's own origin lands after rotation.
    const auto t = c.getTransform();
    return { t.mat02, t.mat12 };
}
} // namespace

TEST_F (MacroPanelTest, LaysOutBothKnobsAndTheirVerticalNamesAroundTheBlob)
{
    auto& p = make();
    EXPECT_EQ (p.sliderA->getBounds(), juce::Rectangle<int> (113, 153, 236, 562));
    EXPECT_EQ (p.sliderB->getBounds(), juce::Rectangle<int> (827, 153, 236, 562));
    // Both names hang from the middle height of the knobs: 153 + 562 / 2 = 434.
    EXPECT_EQ (translation (p.labelA), juce::Point<float> (114.0f, 434.0f));
    EXPECT_EQ (translation (p.labelB), juce::Point<float> (1062.0f, 434.0f));
    EXPECT_EQ (p.labelA.getBounds(), juce::Rectangle<int> (0, 0, 562, 38));

    // Text of A runs upwards left of knob A, text of B downwards right of knob B.
    const auto a = p.labelA.getLocalBounds().toFloat().transformedBy (p.labelA.getTransform());
    // The labels are laid out flat at 562 x 38 and turned by their transforms. A covers x 114 to
    // 152 and runs up from y 434 to 434 - 562 = -128; B covers x 1062 - 38 = 1024 to 1062 and runs
    // down from y 434 to 996.
    const auto b = p.labelB.getLocalBounds().toFloat().transformedBy (p.labelB.getTransform());
    for (auto [shown, expected] : { std::pair { a, juce::Rectangle<float> (114.0f, -128.0f, 38.0f, 562.0f) },
                                    std::pair { b, juce::Rectangle<float> (1024.0f, 434.0f, 38.0f, 562.0f) } })
    {
        EXPECT_NEAR (shown.getX(), expected.getX(), 1.0e-3f);
        EXPECT_NEAR (shown.getY(), expected.getY(), 1.0e-3f);
        EXPECT_NEAR (shown.getWidth(), expected.getWidth(), 1.0e-3f);
        EXPECT_NEAR (shown.getHeight(), expected.getHeight(), 1.0e-3f);
    }
}

TEST_F (MacroPanelTest, ArcKnobsPutTheirCirclesOutsideSoBothArcsSitNearTheMiddle)
{
    auto& p = make();
    // The expected centre is in the knob's own coordinates, and the angles run clockwise from
    // twelve o'clock, as JUCE's rotary parameters do.
    struct Case
    {
        ArcSlider* slider;
        juce::Point<float> centre;
        float startDegrees, endDegrees;
    };

    // A's circle reaches left to 347 - 279 = 68 and B's reaches right to -111 + 279 = 168. Either
    // way 68 pixels, half the 136 pixel handle, remain to the edge of the 236 pixel knob. B's end
    // angle is smaller than its start, so it turns anticlockwise as the value rises.
    for (auto& c : { Case { p.sliderA.get(), { 347.0f, 281.0f }, 220.0f, 320.0f },
                     Case { p.sliderB.get(), { -111.0f, 281.0f }, 140.0f, 40.0f } })
    {
        auto& s = *c.slider;
        EXPECT_FLOAT_EQ (s.arcDiameter, 558.0f);
        EXPECT_FLOAT_EQ (s.arcRadius, 279.0f);
        EXPECT_EQ (s.getArcCentre(), c.centre);
        // The sensitivity is the chord between the arc's ends: 2 x 279 x sin (100 / 2 degrees) is
        // about 427.4, cut to 427. Dragging by the height of the arc therefore covers the full
        // range.
        EXPECT_EQ (s.getMouseDragSensitivity(), 427);
        EXPECT_NEAR (juce::radiansToDegrees (s.getRotaryParameters().startAngleRadians), c.startDegrees, 1.0e-3);
        EXPECT_NEAR (juce::radiansToDegrees (s.getRotaryParameters().endAngleRadians), c.endDegrees, 1.0e-3);

        // The disc rides on the arc: at the bottom end at 0, at the top end at 1.
        for (float v : { 0.0f, 1.0f })
        {
            // The synchronous notification runs the listeners before setValue returns, so the
            // handle can be measured at once without pumping messages.
            s.setValue (v, juce::sendNotificationSync);
            const float angle = (v == 0.0f ? c.startDegrees : c.endDegrees) * juce::MathConstants<float>::pi / 180.0f;
            // Sine gives x and negated cosine gives y, because the angle starts at the top and y
            // grows downwards. For A at 0, 220 degrees gives about (167.7, 494.7), the bottom end;
            // at 1, 320 degrees gives about (167.7, 67.3). The 1.5 pixel tolerance absorbs
            // rounding to whole-pixel bounds.
            const auto expected = c.centre + juce::Point<float> (279.0f * std::sin (angle), -279.0f * std::cos (angle));
            EXPECT_NEAR ((float) s.handle.getBounds().getCentreX(), expected.x, 1.5f);
            EXPECT_NEAR ((float) s.handle.getBounds().getCentreY(), expected.y, 1.5f);
            EXPECT_EQ (s.handle.getWidth(), 136);
            EXPECT_TRUE (s.handle.getX() + 68 > 0 && s.handle.getX() + 68 < 236) << "the disc stays inside the knob";
        }
        s.setValue (0.0, juce::sendNotificationSync);
    }
}

TEST_F (MacroPanelTest, DiscsAre68PixelsWhateverTheValueAtOpening)
{
    // The value is set before the page exists, so the page opens with one knob away from 0 and the
    // other at 0.
    macro ("macroA")->setValueNotifyingHost (0.7f);
    auto& p = make();
    for (auto* s : { p.sliderA.get(), p.sliderB.get() })
        EXPECT_EQ (s->handle.getDisc(), juce::Rectangle<float> (34.0f, 34.0f, 68.0f, 68.0f));
}

TEST_F (MacroPanelTest, DraggingAKnobOrItsDiscIsOneGestureOnItsMacro)
{
    auto& p = make();
    for (auto* s : { p.sliderA.get(), p.sliderB.get() })
    {
        auto* parameter = s == p.sliderA.get() ? macro ("macroA") : macro ("macroB");
        // The log listens to the parameter itself, so it sees what the host would be told and not
        // just what the slider shows.
        rumblix::test::GestureLog gestures (parameter);

        // Half the chord upwards from the disc: half the range, the disc follows.
        const auto before = s->handle.getBounds().getCentre();
        press (s->handle);
        // The handle's centre is at (68, 68) in its own space. Moving up by 213.5 of the 427
        // pixels that make the full range gives 0.5, provided the macro starts at 0.
        drag (s->handle, { 68.0f, 68.0f - 213.5f });
        release (*s, s->getLocalPoint (&s->handle, juce::Point<float> (68.0f, 68.0f - 213.5f)));
        pump (30);
        EXPECT_NEAR (parameter->getValue(), 0.5f, 0.01f);
        // Half the range carries the disc from about y 495 to the knob's middle at 281, some 214
        // pixels. The limit of 150 proves that it follows without fixing the exact path.
        EXPECT_LT (s->handle.getBounds().getCentreY(), before.y - 150);
        const auto events = gestures.events();
        // rfind with position 0 matches only at the very start of the text. Together with the next
        // two checks this means that the gesture opens first, opens just once and is closed last.
        EXPECT_EQ (events.rfind ("begin", 0), 0u) << events;
        EXPECT_EQ (events.find ("begin", 1), std::string::npos) << events;
        EXPECT_EQ (events.substr (events.size() - 3), "end") << events;

        // A host change (any thread) moves the knob without writing back.
        rumblix::test::GestureLog host (parameter);
        // The change is made on another thread and joined, so the parameter already holds 0.2
        // here. The slider catches up once messages are pumped, hence the wait.
        std::thread ([parameter] { parameter->setValueNotifyingHost (0.2f); }).join();
        EXPECT_TRUE (pumpUntil ([&] { return std::abs (s->getValue() - 0.2) < 1.0e-3; }, 2000));
        // A lone "value" is the host's own change. If the slider wrote back, a second value or a
        // begin and end pair would appear in the log.
        EXPECT_EQ (host.events(), "value");
    }
}

TEST_F (MacroPanelTest, NamesFollowTheMacroLabelsAndARightClickEditIsStored)
{
    // B gets its name before the page is built and A afterwards, so both the initial read and the
    // later update are covered.
    macros().setMacroLabel ("macroB", "Drive");
    auto& p = make();
    EXPECT_EQ (p.labelA.getText(), "");
    EXPECT_EQ (p.labelB.getText(), "Drive");

    macros().setMacroLabel ("macroA", "Wobble");
    pump (30);
    EXPECT_EQ (p.labelA.getText(), "Wobble");

    // A left click edits nothing; a right click opens the editor and the edit is kept.
    click (p.labelA);
    EXPECT_EQ (p.labelA.getCurrentTextEditor(), nullptr);
    click (p.labelA, {}, {}, juce::ModifierKeys::rightButtonModifier);
    auto* textEditor = p.labelA.getCurrentTextEditor();
    ASSERT_NE (textEditor, nullptr);
    // Setting the text without a change message leaves the edit uncommitted; it is the return key
    // that ends the editing and stores the label.
    textEditor->setText ("Sweep", false);
    EXPECT_TRUE (key (*textEditor, juce::KeyPress (juce::KeyPress::returnKey)));
    pump (30);
    EXPECT_EQ (storedLabel ("macroA"), "Sweep");
    EXPECT_EQ (p.labelA.getText(), "Sweep");
    // Renaming the other macro refreshes names from the stored labels. A keeps "Sweep" only if the
    // edit really reached the macro and not just the label on screen.
    macros().setMacroLabel ("macroB", "Other");
    pump (30);
    EXPECT_EQ (p.labelA.getText(), "Sweep");
    EXPECT_EQ (p.labelB.getText(), "Other");
}

TEST_F (MacroPanelTest, BlobColoursTintDiscsLettersAndNames)
{
    auto& p = make();
    auto environment = p.getBlobConfig().getChildWithName (BlobIDs::ENVIRONMENT);
    EXPECT_EQ (p.sliderA->handle.discColour, getBlobForegroundColour (p.getBlobConfig()));
    EXPECT_EQ (p.labelB.findColour (juce::Label::textColourId), getBlobForegroundColour (p.getBlobConfig()));

    // The colours are stored as ARGB hex text. No messages are pumped before the checks, so the
    // page has to react inside setProperty.
    environment.setProperty (BlobIDs::foregroundColor, "ff336699", nullptr);
    environment.setProperty (BlobIDs::backgroundColor, "ff112233", nullptr);
    for (auto* s : { p.sliderA.get(), p.sliderB.get() })
    {
        EXPECT_EQ (s->handle.discColour, juce::Colour (0xff336699));
        EXPECT_EQ (s->handle.textColour, juce::Colour (0xff112233));
    }
    for (auto* l : { &p.labelA, &p.labelB })
        EXPECT_EQ (l->findColour (juce::Label::textColourId), juce::Colour (0xff336699));

    // Other properties change nothing.
    environment.setProperty (BlobIDs::skybox, true, nullptr);
    EXPECT_EQ (p.sliderA->handle.discColour, juce::Colour (0xff336699));
}

TEST_F (MacroPanelTest, WithoutOpenGLThereIsNoViewButTheBlobTreeIsLive)
{
    ASSERT_FALSE (ed().isOpenGLEnabled());
    auto& p = make();
    // The view object exists even without OpenGL, and the blob tree is read through the page as
    // usual. What is absent is a parent component and a render program.
    ASSERT_NE (p.blobView, nullptr);
    EXPECT_EQ (p.blobView->getParentComponent(), nullptr);
    EXPECT_EQ (p.blobView->getRenderProgram(), nullptr);
    EXPECT_FLOAT_EQ (p.blobView->trackball.friction, 0.06f);
    EXPECT_TRUE (p.blobView->isBlobLoaded());
    EXPECT_TRUE (p.getBlobConfig().getChildWithName (BlobIDs::ENVIRONMENT).isValid());

    // Showing the page again must not switch on a view that has nothing to draw with, while the
    // knobs and names still come back.
    p.setVisible (false);
    p.setVisible (true);
    EXPECT_FALSE (p.blobView->isVisible());
    EXPECT_TRUE (p.sliderA->isVisible() && p.labelA.isVisible());
}

TEST_F (MacroPanelTest, PageSnapshot)
{
    macros().setMacroLabel ("macroA", "Wobble");
    macros().setMacroLabel ("macroB", "Drive");
    macro ("macroA")->setValueNotifyingHost (0.7f);
    auto& p = make();
    pump (30);
    auto image = snapshot (p, "MacroPanel_page");
    const auto blob = getBlobForegroundColour (p.getBlobConfig());
    // A disc 68 pixels across covers about 3630 pixels. Counting 3000 for each leaves room for its
    // letter and its soft edges.
    EXPECT_GT (countPixelsNear (image, blob, 12), 2 * 3000) << "two discs and two names";
    EXPECT_GT (countPixelsNear (image, ThemePalette::windowBackground, 6), image.getWidth() * image.getHeight() / 2);
}

namespace
{
// Real OpenGL on the shared X screen: runs alone.
class MacroPanelOpenGLGui : public rumblix::test::GuiFixture
{
protected:
    void TearDown() override
    {
        // The editor goes before the setting is put back, so no live editor sees OpenGL turned off
        // under it.
        deleteEditor();
        processor().getSettingsManager().state.setProperty (SettingsIDs::disableOpenGL, true, nullptr);
        GuiFixture::TearDown();
    }
};
} // namespace

TEST_F (MacroPanelOpenGLGui, DrawsTheBlobBehindTheKnobsAndLeavesTheRenderListBeforeItIsDeleted)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    auto& settings = processor().getSettingsManager().state;
    // Both settings are written before the editor is deleted and built anew, so the new one starts
    // with OpenGL and with the macro page open.
    settings.setProperty (SettingsIDs::disableOpenGL, false, nullptr);
    settings.setProperty (SettingsIDs::openPanel, 1, nullptr);
    deleteEditor();
    auto& ed = dynamic_cast<RumblixAudioProcessorEditor&> (editor());
    ASSERT_TRUE (ed.isOpenGLEnabled());
    // A JUCE OpenGL context needs a native window to attach to, so the editor has to be on the
    // desktop and visible before anything can be drawn.
    ed.addToDesktop (0);
    ed.setVisible (true);

    auto& window = ed.getMainWindow();
    auto& page = *window.macroPanel;
    auto& view = *page.blobView;
    auto* manager = ed.getContextManager();
    EXPECT_EQ (view.getRenderProgram(), &VisualiserPrograms::of (processor()).getBlob());
    EXPECT_EQ (view.getParentComponent(), &page);
    EXPECT_EQ (view.getBounds(), page.getLocalBounds());
    // JUCE paints children in index order, so a lower index lies further back.
    EXPECT_LT (page.getIndexOfChildComponent (&view), page.getIndexOfChildComponent (page.sliderA.get()))
        << "knobs lie above the blob";
    EXPECT_TRUE (view.isVisible());

    juce::Image image;
    // The callback writes to the local image by reference, which is why the test waits for it
    // here.
    view.requestSnapshot ([&image] (juce::Image i) { image = i; });
    ASSERT_TRUE (pumpUntil ([&] { return image.isValid(); }, 15000)) << "the page's blob is drawn";
    writeSnapshot (image, "MacroPanel_blob_opengl");
    EXPECT_NE (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getARGB(),
               getBlobBackgroundColour (page.getBlobConfig()).getARGB());

    // Hiding the page closes the blob editor panel; showing it again leaves it closed.
    ASSERT_TRUE (view.keyPressed (juce::KeyPress ('b', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0)));
    // The shortcut is what opens the blob editor panel, so the panel can be null until the key has
    // been handled.
    ASSERT_NE (view.getMixerPanel(), nullptr);
    EXPECT_TRUE (view.getMixerPanel()->isVisible());

    // A blob saved from the panel gets its 256 x 256 preview from the real view.
    auto& bar = view.getMixerPanel()->presetBar;
    const auto saved = getBlobsFolder().getChildFile ("GL Preview.blob");
    bar.saveToFile (saved, "GL Preview");
    const auto previewFile = bar.getPreviewFile();
    // The preview arrives after saveToFile has returned, because the view has to draw it first.
    // The file's appearance is the signal.
    ASSERT_TRUE (pumpUntil ([&] { return previewFile.existsAsFile(); }, 15000)) << "no preview written";
    const auto preview = juce::ImageFileFormat::loadFrom (previewFile);
    EXPECT_EQ (preview.getWidth(), 256);
    EXPECT_EQ (preview.getHeight(), 256);
    EXPECT_NE (preview.getPixelAt (128, 128).getARGB(), getBlobBackgroundColour (page.getBlobConfig()).getARGB())
        << "the blob, not the empty background, is in the preview";
    writeSnapshot (preview, "MacroPanel_blob_preview");
    // Both files were written to the blobs folder and not to a scratch folder, so they are removed
    // by hand.
    saved.deleteFile();
    previewFile.deleteFile();

    page.setVisible (false);
    EXPECT_FALSE (view.isVisible());
    EXPECT_FALSE (view.getMixerPanel()->isVisible());
    page.setVisible (true);
    EXPECT_TRUE (view.isVisible());
    EXPECT_FALSE (view.getMixerPanel()->isVisible());

    // Deleted while frames are drawn: the view leaves the render list first.
    const int views = manager->getNumViews();
    window.macroPanel.reset();
    EXPECT_EQ (manager->getNumViews(), views - 1);
    // Gives the render loop time to draw further frames after the view is gone, which would expose
    // a manager that still used it.
    pump (200);
}
