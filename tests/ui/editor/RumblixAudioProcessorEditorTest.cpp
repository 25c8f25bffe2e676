/*
 * Checks the plugin editor against a real processor: zoom and its storage, shortcut keys,
 * painting, the OpenGL switch and the shared look-and-feel. The stored zoom sets the size when an
 * editor opens, and afterwards every size change, by key or resize, is written back to the
 * settings tree as a zoom. Editors are local to each test and so close before the fixture's
 * processor. Two tests at file level need no editor at all and call free or static functions
 * directly.
 */
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/browser/SaveAsDialog.h"
#include "BinaryData.h"
#include "engine/processor/ParamManager.h"
#include "library/PresetManager.h"
#include "engine/processor/SettingsManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "shared/identifiers/SettingsIDs.h"
#include "ui/visualisers/opengl/RenderView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
class RumblixAudioProcessorEditorTest : public ::testing::Test
{
protected:
    // The settings file of an earlier test in this process may hold another zoom.
    void SetUp() override { settings().setProperty (SettingsIDs::interfaceZoom, 0.9, nullptr); }

    juce::ValueTree& settings() { return processor.getSettingsManager().state; }
    double storedZoom() { return (double) settings().getProperty (SettingsIDs::interfaceZoom); }

    // The command modifier is Ctrl on Windows and Linux and Cmd on macOS, so the zoom keys are
    // tested with the platform's own key. Further modifier bits can be added through the second
    // argument.
    static juce::KeyPress ctrl (juce::juce_wchar c, int extra = 0)
    {
        return juce::KeyPress ((int) c, juce::ModifierKeys (juce::ModifierKeys::commandModifier | extra), 0);
    }

    // The base size is 1176 by 808 and each side is rounded by itself: zoom 0.9 gives 1058.4 and
    // 727.2, so 1058 by 727.
    static void expectSizeFor (const juce::Component& editor, float zoom)
    {
        EXPECT_EQ (editor.getWidth(), juce::roundToInt (1176.0f * zoom));
        EXPECT_EQ (editor.getHeight(), juce::roundToInt (808.0f * zoom));
    }

    RumblixAudioProcessor processor;
};

TEST_F (RumblixAudioProcessorEditorTest, OpensAtTheStoredZoomOf09WithoutCreepingOnTheNextOpening)
{
    // Rounding is what could make the zoom creep: 1058 / 1176 is about 0.89966, not 0.9. If an
    // opening stored the zoom worked out from its rounded size, the next would start from that
    // value, so the stored 0.9 is checked each time.
    for (int opening = 0; opening < 3; ++opening)
    {
        RumblixAudioProcessorEditor editor (processor);
        EXPECT_NEAR (editor.getZoom(), 0.9f, 1e-6f);
        EXPECT_EQ (editor.getWidth(), 1058);
        EXPECT_EQ (editor.getHeight(), 727);
        EXPECT_NEAR (storedZoom(), 0.9, 1e-6);
    }
}

TEST (RumblixAudioProcessorEditor, OpeningZoomShrinksToFitTheDisplay)
{
    struct Case
    {
        float stored;
        int userAreaHeight;
        bool logic;
        float expected;
    };
    // The largest zoom is the free height divided by 808, and a stored zoom above it is lowered to
    // it. For a height of 700, 0.9 would need 727 pixels, but only 660 remain after the 40 kept
    // free, giving about 0.817. A height of 0 switches the limit off, and NaN or a negative zoom
    // falls back to 0.9.
    const Case cases[] = {
        { 0.9f, 1000, false, 0.9f },            // 727 fits into 960
        { 0.9f, 700, false, 660.0f / 808.0f },  // 40 pixels left free
        { 0.9f, 700, true, 600.0f / 808.0f },   // Logic keeps 100
        { 2.0f, 1080, false, 1040.0f / 808.0f },
        { 1.2f, 0, false, 1.2f },               // no display known: as stored
        { std::nanf (""), 1080, false, 0.9f },  // unreadable value: the default
        { -1.0f, 1080, false, 0.9f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (RumblixAudioProcessorEditor::openingZoom (c.stored, c.userAreaHeight, c.logic), c.expected, 1e-6f)
            << c.stored << " on " << c.userAreaHeight;
}

TEST_F (RumblixAudioProcessorEditorTest, ZoomKeysStepByATenthWithinHalfToDouble)
{
    struct Case
    {
        float start;
        juce::KeyPress key;
        bool handled;
        float expected;
    };
    // A step past a limit stops at it, so 1.95 goes to 2.0 and not 2.05. At the limit the key
    // still counts as handled although nothing changes. Shift+N and Shift+S are reported as not
    // handled and must leave the zoom alone.
    const Case cases[] = {
        { 0.9f, ctrl ('='), true, 1.0f },
        { 0.9f, ctrl ('-'), true, 0.8f },
        { 1.95f, ctrl ('='), true, 2.0f },
        { 2.0f, ctrl ('='), true, 2.0f },
        { 0.55f, ctrl ('-'), true, 0.5f },
        { 0.5f, ctrl ('-'), true, 0.5f },
        { 0.9f, ctrl ('=', juce::ModifierKeys::shiftModifier), false, 0.9f }, // modifiers must match exactly
        { 0.9f, juce::KeyPress ('='), false, 0.9f },
        { 0.9f, juce::KeyPress ('n', juce::ModifierKeys::shiftModifier, 0), false, 0.9f },
        { 0.9f, juce::KeyPress ('S', juce::ModifierKeys::shiftModifier, 0), false, 0.9f },
    };

    // One editor serves all cases, so each one first sets its own start size and does not depend
    // on where the previous case ended.
    RumblixAudioProcessorEditor editor (processor);
    for (const auto& c : cases)
    {
        // A size sets the zoom, as a corner resize does.
        editor.setSize (juce::roundToInt (1176.0f * c.start), juce::roundToInt (808.0f * c.start));
        // Sizes are whole pixels, so the zoom read back is slightly off: 1.95 gives a width of
        // 2293 and a zoom of about 1.9498. Hence the tolerance of 0.001 here and below.
        ASSERT_NEAR (editor.getZoom(), c.start, 1e-3f);

        EXPECT_EQ (editor.keyPressed (c.key), c.handled) << c.key.getTextDescription() << " at " << c.start;
        EXPECT_NEAR (editor.getZoom(), c.expected, 1e-3f) << c.key.getTextDescription() << " at " << c.start;
        EXPECT_NEAR (storedZoom(), c.expected, 1e-3);
        expectSizeFor (editor, editor.getZoom());
    }
}

TEST_F (RumblixAudioProcessorEditorTest, RepeatedZoomStepsLandOnExactSizes)
{
    RumblixAudioProcessorEditor editor (processor);
    // Eleven steps of 0.1 lead from 0.9 to exactly the upper limit of 2.0, and the ten steps down
    // then lead to 1.0.
    for (int i = 0; i < 11; ++i)
        editor.keyPressed (ctrl ('='));
    EXPECT_NEAR (editor.getZoom(), 2.0f, 1e-6f);
    expectSizeFor (editor, 2.0f);

    for (int i = 0; i < 10; ++i)
        editor.keyPressed (ctrl ('-'));
    // Repeated float steps may leave a small error, but 0.0001 of zoom is only about 0.12 pixels
    // of width, so the rounded size must still be exact.
    EXPECT_NEAR (editor.getZoom(), 1.0f, 1e-4f);
    EXPECT_EQ (editor.getWidth(), 1176);
    EXPECT_EQ (editor.getHeight(), 808);
    EXPECT_NEAR (storedZoom(), 1.0, 1e-4);
}

TEST_F (RumblixAudioProcessorEditorTest, ResizingToBaseWidthStoresZoomOneAndScalesTheMainWindow)
{
    RumblixAudioProcessorEditor editor (processor);
    editor.setSize (1176, 808);
    EXPECT_NEAR (storedZoom(), 1.0, 1e-9);
    EXPECT_TRUE (editor.getMainWindow().getTransform().isIdentity());
    EXPECT_EQ (editor.getMainWindow().getWidth(), 1176);
    EXPECT_EQ (editor.getMainWindow().getHeight(), 808);

    editor.setSize (588, 404);
    EXPECT_NEAR (storedZoom(), 0.5, 1e-9);
    // getBoundsInParent() includes the transform, so this shows that the scaled main window fills
    // the half-size editor.
    EXPECT_EQ (editor.getMainWindow().getBoundsInParent(), juce::Rectangle<int> (0, 0, 588, 404));
}

TEST_F (RumblixAudioProcessorEditorTest, PaintsTheMainWindowOverTheWholeEditor)
{
    RumblixAudioProcessorEditor editor (processor);
    // The fixed scale of 1 makes image pixels equal editor coordinates, which the lookup of the
    // OpenGL areas below relies on.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    // OpenGL views draw through the context only; a software snapshot leaves them empty.
    juce::RectangleList<int> glViews;
    // A std::function is needed because the lambda calls itself. A hidden component is skipped
    // together with everything inside it, and getLocalArea() converts each view's bounds through
    // all parents, including the zoom transform, into editor coordinates.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (dynamic_cast<OpenGLUtil::RenderView*> (child) != nullptr)
                glViews.add (editor.getLocalArea (child, child->getLocalBounds()));
            collect (*child);
        }
    };
    collect (editor);

    // No black editor background shows anywhere; the title's pixels are there.
    int black = 0, accent = 0;
    // Samples every second pixel in both directions, a quarter of the image. A single near-black
    // sample outside the OpenGL views fails the test, while the accent count takes only strong red
    // and green with little blue.
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            if (glViews.containsPoint ({ x, y }))
                continue;
            const auto pixel = image.getPixelAt (x, y);
            black += pixel.getBrightness() < 0.02f ? 1 : 0;
            accent += (pixel.getRed() > 200 && pixel.getGreen() > 150 && pixel.getBlue() < 80) ? 1 : 0;
        }
    EXPECT_EQ (black, 0);
    EXPECT_GT (accent, 50);
}

TEST_F (RumblixAudioProcessorEditorTest, OpenGLFollowsTheDisableSetting)
{
    {
        RumblixAudioProcessorEditor editor (processor);
        EXPECT_TRUE (editor.isOpenGLEnabled());
        EXPECT_NE (editor.getContextManager(), nullptr);
    }
    // The first editor has closed at the end of its block, so the setting changes with no editor
    // open and is checked on a newly opened one.
    settings().setProperty (SettingsIDs::disableOpenGL, "true", nullptr);
    RumblixAudioProcessorEditor editor (processor);
    EXPECT_FALSE (editor.isOpenGLEnabled());
    EXPECT_EQ (editor.getContextManager(), nullptr);
}

TEST_F (RumblixAudioProcessorEditorTest, ShiftNBringsBackTheDefaultPreset)
{
    RumblixAudioProcessorEditor editor (processor);
    auto* cutoff = processor.getParamManager().getParameter ("synth0-voice0-AnalogFilter1-cutoff");
    // The expected value comes from the preset embedded in the binary, so the test stays valid
    // when the preset's cutoff is changed.
    const auto preset = juce::parseXML (juce::String::createStringFromData (BinaryData::defaultpreset_rumx,
                                                                            BinaryData::defaultpreset_rumxSize));
    ASSERT_NE (preset, nullptr);
    const auto* stored = preset->getChildByName ("PARAMS")->getChildByAttribute ("id", cutoff->getParameterID());
    ASSERT_NE (stored, nullptr);
    // The preset stores the value in the parameter's own range, while getValue() returns 0 to 1,
    // so it is converted before comparing.
    const float original = cutoff->convertTo0to1 ((float) stored->getDoubleAttribute ("value"));
    // Moves the cutoff at least 0.4 away from the preset's value, whichever half that lies in, so
    // that a load which did nothing cannot pass.
    cutoff->setValueNotifyingHost (original > 0.5f ? 0.1f : 0.9f);

    // The key starts the load and yet is reported as not handled.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('N', juce::ModifierKeys::shiftModifier, 0)));
    // Loading goes on after the key press returns and needs the message loop. This waits at most
    // 50 rounds of 10 ms, and the further 20 ms let messages posted at the end of the load arrive.
    for (int i = 0; i < 50 && processor.getPresetManager().isLoading(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (processor.getPresetManager().getCurrentPresetName(), "New Preset");
    EXPECT_NEAR (cutoff->getValue(), original, 1e-6f);
}

TEST_F (RumblixAudioProcessorEditorTest, ShiftSOpensTheSaveDialogAndTheMacroDialogStartsClosed)
{
    RumblixAudioProcessorEditor editor (processor);
    auto& window = editor.getMainWindow();
    EXPECT_FALSE ((bool) editor.macroEditDialogOpen.getValue());
    EXPECT_TRUE (window.getDialogStack().empty());

    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('S', juce::ModifierKeys::shiftModifier, 0)));
    // Asserted, not just expected, because the next line reads element 0, which an empty stack
    // does not have.
    ASSERT_EQ (window.getDialogStack().size(), 1u);
    EXPECT_EQ (window.getDialogStack()[0], window.getSaveAsDialog());
    EXPECT_TRUE (window.getSaveAsDialog()->isVisible());

    // Other modifiers leave the key alone.
    editor.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
    editor.keyPressed (juce::KeyPress ('s', 0, 0));
    EXPECT_EQ (window.getDialogStack().size(), 1u);
}

TEST_F (RumblixAudioProcessorEditorTest, PollsTheVoicesKeyFollowForTheKeyboardDisplays)
{
    RumblixAudioProcessorEditor editor (processor);
    EXPECT_TRUE (editor.getKeyFollowReceiver().isPolling());
    // Nothing is playing in a fresh processor, and -1 stands for no note.
    EXPECT_EQ (editor.getKeyFollowReceiver().getCurrentNote(), -1);
}

TEST_F (RumblixAudioProcessorEditorTest, EditorsShareOneLookAndFeelThatIsJucesDefaultWhileAnyIsOpen)
{
    // Held by pointer so that it can be closed while the second editor, on its own processor,
    // stays open. Closing it must neither destroy the shared object nor reset JUCE's default,
    // which the second editor still uses.
    auto first = std::make_unique<RumblixAudioProcessorEditor> (processor);
    RumblixAudioProcessor otherProcessor;
    RumblixAudioProcessorEditor second (otherProcessor);

    EXPECT_EQ (&first->getSharedLookAndFeel(), &second.getSharedLookAndFeel());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second.getSharedLookAndFeel());
    EXPECT_EQ (&second.getLookAndFeel(), &second.getSharedLookAndFeel());

    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second.getSharedLookAndFeel());
}

TEST (RumblixAudioProcessorEditor, BlobColoursReadHexadecimalArgbAndDefaultToTransparentBlack)
{
    juce::ValueTree blob (BlobIDs::BLOB_CONFIG);
    // Tried first without an environment child and then with one that has no colour properties;
    // both must give transparent black.
    EXPECT_EQ (getBlobForegroundColour (blob), juce::Colour());
    EXPECT_EQ (getBlobBackgroundColour (blob), juce::Colour());

    juce::ValueTree environment (BlobIDs::ENVIRONMENT);
    blob.appendChild (environment, nullptr);
    EXPECT_EQ (getBlobForegroundColour (blob).getARGB(), 0u);

    // A ValueTree is a handle to shared data, so properties set here after appendChild() are
    // visible through blob. The text is eight hex digits with alpha first, in either letter case:
    // "80FFFFFF" is white at alpha 0x80.
    environment.setProperty (BlobIDs::foregroundColor, "ff102030", nullptr);
    environment.setProperty (BlobIDs::backgroundColor, "80FFFFFF", nullptr);
    EXPECT_EQ (getBlobForegroundColour (blob).getARGB(), 0xff102030u);
    EXPECT_EQ (getBlobBackgroundColour (blob).getARGB(), 0x80ffffffu);
}
} // namespace
