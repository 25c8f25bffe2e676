/*
 * Checks how views, their render programs and the context manager are wired together, without
 * drawing a frame. Programs join a view, the view joins a manager, and the manager's top-level
 * component supplies the height and scale for turning JUCE bounds into OpenGL rectangles. The
 * later tests push audio into programs and ask their view whether it wants a frame. Views and
 * programs refer to each other by raw pointer, so the tests keep both alive while they are linked.
 */
#include "ui/visualisers/opengl/ContextManager.h"
#include "ui/visualisers/opengl/OscilloscopeView.h"
#include "ui/visualisers/opengl/AnalyserView.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class QuietProgram : public OpenGLUtil::RenderProgram
{
protected:
    bool setupShaderPipeline (juce::OpenGLShaderProgram&) override { return false; }
    void contextCreated() override {}
    void contextClosing() override {}
    void render() override {}
};

class CountingView : public OpenGLUtil::RenderView
{
public:
    void boundsChanged() override { ++boundsChanges; }
    int boundsChanges = 0;
};

// A top-level component of 400 x 300 with the view inside it.
struct Window
{
    // The view is declared after its parent and so is destroyed first, while the parent it must
    // leave still exists.
    Window()
    {
        top.setSize (400, 300);
        top.addAndMakeVisible (view);
    }

    juce::Component top;
    CountingView view;
};
} // namespace

TEST (RenderView, ProgramsAreAddedOnceAndRemovedWithTheirViewPointer)
{
    OpenGLUtil::RenderView view;
    QuietProgram a, b;

    view.addRenderProgram (&a);
    view.addRenderProgram (&b);
    // Adding a program a second time neither duplicates it nor moves it: the order stays a, b.
    view.addRenderProgram (&a);
    EXPECT_EQ (view.getRenderPrograms(), (std::vector<OpenGLUtil::RenderProgram*> { &a, &b }));
    EXPECT_EQ (a.getView(), &view);

    view.removeRenderProgram (&a);
    view.removeRenderProgram (&a);
    EXPECT_EQ (view.getRenderPrograms(), (std::vector<OpenGLUtil::RenderProgram*> { &b }));
    EXPECT_EQ (a.getView(), nullptr);
    EXPECT_EQ (b.getView(), &view);
}

TEST (RenderView, BoundsAreFlippedToABottomLeftOriginAndScaled)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
        float topScale;
        double renderScale;
        juce::Rectangle<float> glBounds, viewport;
    };

    // In the plain case the distance from the bottom is 300 - (20 + 50) = 230. The rectangle is
    // then grown by one pixel below and above, giving y = 229 and height 52, while x and width
    // stay as they are. The top-level scale applies before that margin: 600 - 140 - 1 = 459 and
    // 100 + 2 = 102. The render scale multiplies the finished rectangle, margin included, and
    // affects only the viewport: 229 * 1.5 = 343.5 and 52 * 1.5 = 78.
    const Case cases[] = {
        { "plain", { 10, 20, 100, 50 }, 1.0f, 1.0, { 10, 229, 100, 52 }, { 10, 229, 100, 52 } },
        { "touching the bottom", { 0, 250, 400, 50 }, 1.0f, 1.0, { 0, -1, 400, 52 }, { 0, -1, 400, 52 } },
        { "top-level scaled by 2", { 10, 20, 100, 50 }, 2.0f, 1.0, { 20, 459, 200, 102 }, { 20, 459, 200, 102 } },
        { "render scale 1.5", { 10, 20, 100, 50 }, 1.0f, 1.5, { 10, 229, 100, 52 }, { 15, 343.5f, 150, 78 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Window window;
        OpenGLUtil::ContextManager manager;
        manager.attachTo (window.top);
        manager.addView (window.view);
        // The transform is set before the bounds, so the layout already sees the scaled parent;
        // the next test covers the opposite order.
        window.top.setTransform (juce::AffineTransform::scale (c.topScale));
        window.view.setBounds (c.bounds);
        window.view.updateViewport (c.renderScale);

        EXPECT_EQ (window.view.getGLBounds(), c.glBounds);
        EXPECT_EQ (window.view.getViewport(), c.viewport);
        manager.stopRendering();
    }
}

TEST (RenderView, ANewZoomOfTheTopLevelLaysTheViewsOutAgain)
{
    // The editor zooms by giving the top-level component a transform after its views
    // were laid out; the views themselves do not move inside it.
    Window window;
    OpenGLUtil::ContextManager manager;
    manager.attachTo (window.top);
    manager.addView (window.view);
    window.view.setBounds (10, 20, 100, 50);
    const auto changesBefore = window.view.boundsChanges;

    window.top.setTransform (juce::AffineTransform::scale (0.9f));
    // The unscaled distance from the bottom is 230, so y = 207 - 1 = 206; the height is 45 + 2 =
    // 47, as the margin is not scaled.
    EXPECT_EQ (window.view.getGLBounds(), juce::Rectangle<float> (9.0f, 0.9f * 230.0f - 1.0f, 90.0f, 47.0f));
    EXPECT_GT (window.view.boundsChanges, changesBefore);

    window.top.setTransform ({});
    EXPECT_EQ (window.view.getGLBounds(), juce::Rectangle<float> (10, 229, 100, 52));
    manager.stopRendering();
}

TEST (ContextManager, OutlivesItsTopLevelComponent)
{
    // Declared outside the inner scope, so the window dies first and the manager must then report
    // null, not a dangling pointer.
    OpenGLUtil::ContextManager manager;
    {
        Window window;
        manager.attachTo (window.top);
        manager.stopRendering();
    }
    EXPECT_EQ (manager.getTopLevelComponent(), nullptr);
}

TEST (RenderView, AViewResizedBeforeRegistrationKeepsEmptyRectangles)
{
    Window window;
    // No manager knows this view, so there is no top-level height to flip against; the hook for
    // changed bounds still runs once.
    window.view.setBounds (10, 20, 100, 50);

    EXPECT_TRUE (window.view.getGLBounds().isEmpty());
    EXPECT_TRUE (window.view.getViewport().isEmpty());
    EXPECT_EQ (window.view.boundsChanges, 1);
}

TEST (RenderView, VisibilityIsMirroredForTheRenderThread)
{
    OpenGLUtil::RenderView view;
    // JUCE components start out invisible, and the mirrored flag has to agree before the first
    // change.
    EXPECT_FALSE (view.isVisibleForRendering());
    view.setVisible (true);
    EXPECT_TRUE (view.isVisibleForRendering());
    view.setVisible (false);
    EXPECT_FALSE (view.isVisibleForRendering());
}

TEST (ContextManager, ViewsRegisterOnceAndHandTheirProgramsTheContext)
{
    OpenGLUtil::ContextManager manager;
    OpenGLUtil::RenderView view, stranger;
    QuietProgram program;
    // The program joins before the view is registered, so it is registering the view that must
    // pass the context on.
    view.addRenderProgram (&program);

    manager.addView (view);
    manager.addView (view);
    EXPECT_EQ (manager.getNumViews(), 1);
    EXPECT_EQ (view.getManager(), &manager);
    EXPECT_EQ (program.getContext(), &manager.getContext());

    // Removing a view that was not registered must leave the count alone.
    manager.removeView (stranger);
    EXPECT_EQ (manager.getNumViews(), 1);
    manager.removeView (view);
    EXPECT_EQ (manager.getNumViews(), 0);
}

TEST (ContextManager, ImplementationStringsAreEmptyBeforeTheFirstFrame)
{
    // Nothing is attached to this manager, so no frame can be drawn that would fill in the
    // strings.
    OpenGLUtil::ContextManager manager;
    manager.startThreadedRendering (16);

    EXPECT_TRUE (manager.getGLVersion().isEmpty());
    EXPECT_TRUE (manager.getGLSLVersion().isEmpty());
    EXPECT_TRUE (manager.getGLRenderer().isEmpty());
    EXPECT_TRUE (manager.getGLVendor().isEmpty());
    manager.stopRendering();
}

// Views want frames only after an audible block reached one of their programs.
TEST (SpectrumView, WantsFramesOnlyAfterAnAudibleBlock)
{
    SpectrumRenderProgram<float> a (1024), b (1024), c (1024);
    SpectrumView<float> view;
    view.setPrograms (&a, &b, &c);
    EXPECT_EQ (view.getRenderPrograms().size(), 3u);

    EXPECT_FALSE (view.wantsFrame());

    const std::vector<float> silence (64, 0.0f), loud (64, 0.5f);
    // A silent block must not wake the view, although its samples were pushed.
    b.pushSamples ({ silence.data() }, 64);
    EXPECT_FALSE (view.wantsFrame());

    // One audible program of the three is enough, here the middle one.
    b.pushSamples ({ loud.data() }, 64);
    EXPECT_TRUE (view.wantsFrame());
    EXPECT_TRUE (view.wantsFrame()) << "still within the hold time";

    // A new set replaces the old one, and null entries are left out of the list.
    view.setPrograms (&c, nullptr, nullptr);
    EXPECT_EQ (view.getRenderPrograms(), (std::vector<OpenGLUtil::RenderProgram*> { &c }));
}

TEST (OscilloscopeView, WantsFramesOnlyAfterAnAudibleBlock)
{
    OscilloscopeRenderProgram<float> program (1024, 2);
    OscilloscopeView<float> view;
    // With no program set the view must answer false instead of using a null pointer.
    EXPECT_FALSE (view.wantsFrame());

    view.setProgram (&program);
    EXPECT_FALSE (view.wantsFrame());

    const std::vector<float> loud (64, 0.5f);
    program.pushSamples ({ loud.data(), loud.data() }, 64);
    EXPECT_TRUE (view.wantsFrame());
}
