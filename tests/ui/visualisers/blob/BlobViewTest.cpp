/*
 * Runs a BlobView inside the plugin's editor and checks the shortcut for the editor panel, the
 * blob that comes with a pack, turning by mouse, how often frames are asked for, and the drawn
 * picture. Packs are written to a temporary folder and made current on the preset manager; the
 * view picks them up when a message arrives. The drawing test renders through an OpenGL context on
 * another thread and gets its snapshots by callback, so it waits with pumpUntil before it looks at
 * a result.
 */
#include "support/AllocationCounter.h"
#include "support/GuiFixture.h"

#include "engine/processor/Message.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "library/PresetManager.h"
#include "shared/identifiers/BlobIDs.h"
#include "ui/editor/RumblixAudioProcessorEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/visualisers/VisualiserPrograms.h"
#include "ui/visualisers/blob/BlobConfig.h"
#include "ui/visualisers/blob/BlobView.h"
#include "ui/visualisers/blobeditor/BlobMixerPanel.h"
#include "ui/visualisers/opengl/ContextManager.h"
#include "ui/visualisers/programs/BlobRenderProgram.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{
using Mods = juce::ModifierKeys;

// Adds the typed editor and throwaway packs to the GUI fixture. packs is just an unused path until
// makePack creates a folder below it, so a test without packs leaves nothing to delete.
class BlobViewTest : public rumblix::test::GuiFixture
{
protected:
    RumblixAudioProcessorEditor& rumblixEditor() { return dynamic_cast<RumblixAudioProcessorEditor&> (editor()); }

    // A pack folder with a manifest, optionally carrying a blob of the given background.
    std::shared_ptr<PresetPack> makePack (const juce::String& name, juce::String background = {})
    {
        const auto folder = packs.getChildFile (name);
        folder.createDirectory();
        juce::String blob;

        // Without a background the manifest is an empty PACK element with a name and no
        // BLOB_CONFIG. With one, backgroundColor is the sole property besides the title, which
        // leaves the rest to the defaults.
        if (background.isNotEmpty())
            blob = "<BLOB_CONFIG title=\"" + name + "\"><ENVIRONMENT backgroundColor=\"" + background
                 + "\"/></BLOB_CONFIG>";

        folder.getChildFile ("pack.xml").replaceWithText ("<PACK name=\"" + name + "\">" + blob + "</PACK>");
        return std::make_shared<PresetPack> (folder, false);
    }

    juce::File packs = juce::File::createTempFile ("packs");

    ~BlobViewTest() override { packs.deleteRecursively(); }
};

// Counts frames and, while measuring, the allocations the frame's drawing makes on the
// render thread.
class CountingBlobView : public BlobView<float>
{
public:
    using BlobView<float>::BlobView;

    // Arms the counter for the frame about to be drawn. measuring is set by the test's thread and
    // read here on the render thread, hence the atomic.
    void preRender() override
    {
        if (measuring.load())
            arm.emplace();
    }

    void postRender() override
    {
        // Asks arm and not measuring, because the test can switch measuring off between the two
        // hooks; a frame that was armed is still counted and disarmed. The count is read before
        // reset destroys the object that holds it.
        if (arm.has_value())
        {
            allocations += (int) arm->count();
            arm.reset();
        }

        ++frames;
    }

    std::atomic<bool> measuring { false };
    std::atomic<int> frames { 0 }, allocations { 0 };

private:
    std::optional<AllocationCounter::ScopedArm> arm;
};

juce::uint32 background (const juce::ValueTree& tree)
{
    return getBlobBackgroundColour (tree).getARGB();
}
} // namespace

TEST_F (BlobViewTest, CtrlAltBTogglesOneEditorPanelAtTheMainWindowsRightEdge)
{
    BlobView<float> view (rumblixEditor());
    auto& window = rumblixEditor().getMainWindow();

    // Later steps pick cases[0] and cases[4] by index as the rejected and the accepted key, so new
    // rows belong at the end. Both letter cases are accepted, but an extra Shift is not.
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool consumed;
    } cases[] = {
        { "Ctrl+Alt+Shift+B", juce::KeyPress ('b', Mods::ctrlModifier | Mods::altModifier | Mods::shiftModifier, 0), false },
        { "Ctrl+B", juce::KeyPress ('b', Mods::ctrlModifier, 0), false },
        { "Alt+B", juce::KeyPress ('b', Mods::altModifier, 0), false },
        { "Ctrl+Alt+C", juce::KeyPress ('c', Mods::ctrlModifier | Mods::altModifier, 0), false },
        { "Ctrl+Alt+B", juce::KeyPress ('b', Mods::ctrlModifier | Mods::altModifier, 0), true },
        { "Ctrl+Alt+upper B", juce::KeyPress ('B', Mods::ctrlModifier | Mods::altModifier, 0), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BlobView<float>::isEditorShortcut (c.key), c.consumed) << c.what;

    EXPECT_FALSE (view.keyPressed (cases[0].key));
    EXPECT_EQ (view.getMixerPanel(), nullptr);

    const auto shortcut = cases[4].key;
    ASSERT_TRUE (view.keyPressed (shortcut));
    auto* panel = view.getMixerPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getParentComponent(), &window);
    EXPECT_TRUE (panel->isAlwaysOnTop());
    // The panel is 330 wide at full height: 1176 - 330 puts its left edge at 846.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (1176 - 330, 0, 330, 808));
    EXPECT_EQ (panel->presetBar.getShownName(), "Default Blob");
    // ValueTree equality means the same underlying node, so the panel is bound to the view's live
    // tree and not to a copy.
    EXPECT_EQ (panel->controlLayout.getBoundTree(), view.tree);

    EXPECT_TRUE (view.keyPressed (shortcut));
    EXPECT_FALSE (panel->isVisible());
    EXPECT_TRUE (view.keyPressed (shortcut));
    EXPECT_EQ (view.getMixerPanel(), panel) << "the same panel comes back";
    EXPECT_TRUE (panel->isVisible());

    // A narrow window gives the panel its whole width; a resize of the view moves the
    // panel even while it is hidden.
    EXPECT_TRUE (view.keyPressed (shortcut));
    // 300 is less than the panel's usual 330, so its left edge stops at 0 and its width shrinks to
    // 300. The window is resized first, so that the view's resize places the panel by the new
    // width.
    window.setSize (300, 500);
    view.setBounds (0, 0, 200, 200);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 300, 500));
    EXPECT_FALSE (panel->isVisible());

    snapshot (*panel, "BlobView_editor_panel_placeholder");
}

TEST_F (BlobViewTest, APackChangeLoadsThatPacksBlobAndEditsSurviveOtherPresetChanges)
{
    auto& presets = processor().getPresetManager();
    ASSERT_NE (presets.getCurrentPreset(), nullptr);
    const auto deep = makePack ("Deep", "ff010203");
    const auto plain = makePack ("Plain");
    const auto wide = makePack ("Wide", "ff0a0b0c");

    BlobView<float> view (rumblixEditor());
    // A handle to the node that is live at the start. The last check compares it with view.tree to
    // prove that pack loads copied into the same node.
    const auto live = view.tree;
    const auto send = [&view] (int id) { view.handleMessage (orv::Message (id)); };
    // ff999999 occurs in no pack and is not the default, so finding it later shows that no reload
    // has run since the edit.
    const auto edit = [&view] { view.tree.getChild (0).setProperty (BlobIDs::backgroundColor, "ff999999", nullptr); };

    // Assigning currentPack loads nothing by itself, as the step with message 7 shows. The view
    // compares packs when a message it handles arrives; in this test those are 4, 5, 20, 21 and
    // 22.
    presets.currentPack = deep;
    send (4);
    EXPECT_EQ (background (view.tree), 0xff010203u);
    EXPECT_EQ (view.getLoadedPackName(), "Deep");
    EXPECT_EQ (getBlobForegroundColour (view.tree).getARGB(), 0xff4fc3c2u) << "what the pack's blob lacks is the default";

    edit();
    send (20);
    EXPECT_EQ (background (view.tree), 0xff999999u) << "same pack: edits stay";

    presets.currentPack = plain;
    send (21);
    EXPECT_EQ (background (view.tree), 0xff7600f0u) << "a pack without blob gives the default";
    EXPECT_EQ (view.getLoadedPackName(), "");

    edit();
    send (4);
    // The pack is remembered even though it had no blob. Judging by the empty loaded name would
    // load the default again and lose the edit.
    EXPECT_EQ (background (view.tree), 0xff999999u) << "still the same pack: edits stay";

    presets.currentPack = wide;
    send (7);
    EXPECT_EQ (background (view.tree), 0xff999999u) << "other messages are ignored";
    send (22);
    EXPECT_EQ (background (view.tree), 0xff0a0b0cu);

    // The panel created now names the pack; a later default load renames it.
    view.keyPressed (juce::KeyPress ('b', Mods::ctrlModifier | Mods::altModifier, 0));
    EXPECT_EQ (view.getMixerPanel()->presetBar.getSourceKind(), 2);
    EXPECT_EQ (view.getMixerPanel()->presetBar.getShownName(), "Wide");

    // No pack at all is treated like a pack without a blob. The panel already exists, so its shown
    // name has to be updated in place.
    presets.currentPack = nullptr;
    send (5);
    EXPECT_EQ (background (view.tree), 0xff7600f0u);
    EXPECT_EQ (view.getMixerPanel()->presetBar.getShownName(), "Default Blob");
    EXPECT_EQ (view.tree, live) << "the live tree is never replaced";
}

TEST_F (BlobViewTest, EveryMouseButtonTurnsTheBlobAndWithoutOpenGLSnapshotsAreDropped)
{
    BlobView<float> view (rumblixEditor());
    view.setBounds (0, 0, 300, 300);
    // Fixed sensitivity and zero angles make the result computable: 100 px × 0.005 = 0.5 rad. The
    // release at the point of the last drag adds nothing.
    view.trackball.sensitivity = { 0.005f, 0.005f };
    view.trackball.angles = {};

    view.mouseDown (eventFor (view, juce::Point<float> (10, 10), {}));
    view.mouseDrag (eventFor (view, juce::Point<float> (110, 10), Mods::rightButtonModifier));
    view.mouseUp (eventFor (view, juce::Point<float> (110, 10), Mods::ctrlModifier));
    EXPECT_NEAR (view.trackball.angles.x, 0.5f, 1.0e-5f);
    EXPECT_EQ (view.getRenderProgram(), nullptr);

    bool called = false;
    // No program was attached, so nothing can render the image. Pumping for a while gives a late
    // callback the chance to show up before the check.
    view.requestSnapshot ([&called] (juce::Image) { called = true; });
    pump (50);
    EXPECT_FALSE (called);
}

// With no sound and the trackball at rest the blob asks for one frame per 40 ms; a drag
// asks at every tick.
TEST_F (BlobViewTest, AtRestItAsksForFewerFramesAndADragForEveryTick)
{
    BlobView<float> view (rumblixEditor());
    view.attachRenderProgram (VisualiserPrograms::of (processor()).getBlob());
    view.setBounds (0, 0, 300, 300);
    view.trackball.state = OpenGLUtil::Draggable3DTrackball::idle;
    ASSERT_EQ (view.getRenderProgram()->getAudioLevel(), 0.0f);

    // wantsFrame changes state: a true answer uses up the current interval, so a second call
    // straight after it is refused. The order and number of these calls are part of the test.
    EXPECT_TRUE (view.wantsFrame());
    EXPECT_FALSE (view.wantsFrame()) << "at rest, the next frame waits";
    juce::Thread::sleep ((int) BlobView<float>::idleFrameIntervalMs + 5);
    EXPECT_TRUE (view.wantsFrame());

    view.mouseDown (eventFor (view, juce::Point<float> (10, 10), Mods::leftButtonModifier));
    view.mouseDrag (eventFor (view, juce::Point<float> (40, 10), Mods::leftButtonModifier));

    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE (view.wantsFrame()) << "dragged, tick " << tick;

    // The press started the trackball's timer and no release follows, so it is stopped by hand.
    view.trackball.stopTicking();
}

TEST_F (BlobViewTest, DrawsTheLitBlobThroughTheOpenGLContext)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    auto& program = VisualiserPrograms::of (processor()).getBlob();
    juce::Component window;
    window.setOpaque (true);
    window.setSize (400, 400);

    CountingBlobView view (rumblixEditor());
    view.attachRenderProgram (program);
    const auto backgroundColour = getBlobBackgroundColour (view.tree);

    // Declared after view, so the manager is destroyed first, also when an ASSERT ends the test
    // early.
    OpenGLUtil::ContextManager manager;
    manager.attachTo (window);
    manager.addView (view);
    window.addAndMakeVisible (view);
    view.setBounds (window.getLocalBounds());
    window.addToDesktop (0);
    window.setVisible (true);
    manager.startThreadedRendering (16);

    ASSERT_TRUE (pumpUntil ([&] { return manager.isContextCreated() && program.getShaderProgram() != nullptr; }, 10000))
        << "both blob shaders compile and link";

    // Two requests before a frame: one image, to the second callback.
    bool firstCalled = false;
    juce::Image image;
    view.requestSnapshot ([&] (juce::Image) { firstCalled = true; });
    view.requestSnapshot ([&] (juce::Image i) { image = i; });
    ASSERT_TRUE (pumpUntil ([&] { return image.isValid(); }, 10000));
    // Keeps pumping after the image has arrived, so a late call to the replaced first callback
    // would be noticed.
    pump (100);
    EXPECT_FALSE (firstCalled);
    writeSnapshot (image, "BlobView_default_blob");

    ASSERT_EQ (image.getWidth(), 256);
    ASSERT_EQ (image.getHeight(), 256);

    const auto near = [] (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                   + std::abs (a.getBlue() - b.getBlue())
               < tolerance;
    };

    for (auto corner : { juce::Point<int> (2, 2), { 253, 2 }, { 2, 253 }, { 253, 253 } })
        EXPECT_TRUE (near (image.getPixelAt (corner.x, corner.y), backgroundColour, 12)) << corner.toString();

    const auto centre = image.getPixelAt (128, 128);
    EXPECT_FALSE (near (centre, backgroundColour, 60)) << "the blob covers the centre";
    EXPECT_GT (centre.getBrightness(), 0.3f) << "and it is lit";

    // Without distortion the silhouette is a circle of the projected sphere's size.
    for (auto type : { BlobIDs::MACRO_NOISE, BlobIDs::SURFACE_NOISE })
        view.tree.getChildWithName (type).setProperty (BlobIDs::distort, 0.0, nullptr);

    // Clears the old picture; otherwise isValid would be true at once and the wait would end with
    // the previous snapshot.
    image = {};
    view.requestSnapshot ([&] (juce::Image i) { image = i; });
    ASSERT_TRUE (pumpUntil ([&] { return image.isValid(); }, 10000));
    writeSnapshot (image, "BlobView_undistorted_blob");

    // The box starts inside out, left at 256 and right at -1, so the first blob pixel sets all
    // four edges.
    int area = 0, left = 256, right = -1, top = 256, bottom = -1;

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (! near (image.getPixelAt (x, y), backgroundColour, 30))
            {
                ++area;
                left = std::min (left, x), right = std::max (right, x);
                top = std::min (top, y), bottom = std::max (bottom, y);
            }

    const float width = (float) (right - left + 1), height = (float) (bottom - top + 1);
    // Seen from 2 units with a 90-degree field, the unit sphere spans tan 30 deg of the
    // half height; the snapshot shows the middle 75 % of the view.
    const float expectedDiameter = 256.0f * std::tan (juce::MathConstants<float>::pi / 6.0f) / 0.75f;
    // tan 30° is about 0.577, so the expected diameter is 256 × 0.577 / 0.75, or about 197 pixels.
    EXPECT_NEAR (width, height, 3.0f);
    EXPECT_NEAR (width, expectedDiameter, 6.0f);
    // A filled ellipse covers pi / 4 of its box: about 30,480 pixels for 197 × 197. A square of
    // that size has 38,809 and would miss the 3 % margin.
    EXPECT_NEAR ((float) area, juce::MathConstants<float>::pi * width * height / 4.0f, 0.03f * (float) area);

    // Steady frames draw without allocating on the render thread.
    view.measuring = true;
    // frames also counts unmeasured ones, so the target is relative to start.
    const int start = view.frames.load();
    ASSERT_TRUE (pumpUntil ([&] { return view.frames.load() >= start + 100; }, 20000));
    view.measuring = false;
    EXPECT_EQ (view.allocations.load(), 0);

    // A gradient tints the surface: the top pole shows the image's centre.
    const auto plain = image.getPixelAt (128, 128);
    view.tree.getChildWithName (BlobIDs::MATERIAL).setProperty (BlobIDs::surfaceGradient, 10, nullptr);
    image = {};
    view.requestSnapshot ([&] (juce::Image i) { image = i; });
    ASSERT_TRUE (pumpUntil ([&] { return image.isValid(); }, 10000));
    writeSnapshot (image, "BlobView_sunset_gradient");
    EXPECT_TRUE (program.isUsingGradient());
    EXPECT_FALSE (near (image.getPixelAt (128, 128), plain, 30));

    // Rendering stops before the view is removed, because the render thread calls the view's
    // hooks; the window leaves the desktop last.
    manager.stopRendering();
    manager.removeView (view);
    window.removeFromDesktop();
}
