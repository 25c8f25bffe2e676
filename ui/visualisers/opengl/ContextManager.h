#pragma once

#include "FramePacer.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace OpenGLUtil
{
class RenderView;

/** Owns the editor's one OpenGL context (3.2 core, RGBA8, 16-bit depth) and is its
    renderer. Each frame it clears the window to black and lets every registered, visible
    view draw inside its own viewport and scissor rectangle. Frames are drawn on demand:
    continuous repainting is off and a timer (16 ms from the editor) triggers one frame
    when a showing view wants one and the pacer allows it (a renderer slower than the
    timer is given as much idle time as its frames take). The timer also hands the
    message loop the X events the render thread's X calls left in the client's queue.
    Jobs queued with queueJob run once on the render thread before the next frame; one
    of them reads the implementation strings.

    Threads: constructor, attachTo, startThreadedRendering, stopRendering, addView,
    removeView, queueJob, the timer and the GL-information getters on the message thread;
    newOpenGLContextCreated, renderOpenGL, openGLContextClosing and the jobs on the
    render thread. viewsLock guards the view list and the jobs and is held by the render
    thread for a whole frame. A new transform of the top-level component (the zoom) moves
    no view inside it, so the manager watches it and lays every view out again.
*/
class ContextManager : private juce::OpenGLRenderer,
                       private juce::Timer,
                       private juce::ComponentListener
{
public:
    using Job = std::function<void (juce::OpenGLContext&)>;

    /** The textures the context keeps for drawn images: 64 MB of ARGB. JUCE counts
        this limit in pixels (width x height per image), not in bytes. */
    static constexpr size_t imageCacheBytes = 64 * 1024 * 1024;
    static constexpr size_t imageCachePixels = imageCacheBytes / 4;

    ContextManager();
    ~ContextManager() override;

    /** Attaches the context to the top-level component (an existing attachment to the
        same component stays) and switches continuous repainting off. */
    void attachTo (juce::Component& topLevel);
    /** Starts the frame trigger and queues the GL-information job. */
    void startThreadedRendering (int timerIntervalMs);
    /** Stops the trigger and detaches the context; the programs release their GL objects. */
    void stopRendering();

    /** Registers a view (once) and hands its programs the context. */
    void addView (RenderView& view);
    /** Unregisters a view; its owner calls this before destroying it. */
    void removeView (RenderView& view);
    /** Runs a job once on the render thread at the start of the next frame. */
    void queueJob (Job job);

    juce::OpenGLContext& getContext() noexcept { return context; }
    double getRenderScale() const noexcept { return lastRenderScale.load(); }
    juce::Component* getTopLevelComponent() const noexcept { return topLevelComponent.load(); }
    bool isContextCreated() const noexcept { return contextCreated.load(); }
    int getNumViews() const;

    juce::String getGLVersion() const;
    juce::String getGLSLVersion() const;
    juce::String getGLRenderer() const;
    juce::String getGLVendor() const;

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void timerCallback() override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& component) override;

    void readImplementationStrings();

    juce::OpenGLContext context;
    FramePacer pacer;
    std::atomic<bool> contextCreated { false };
    std::atomic<double> lastRenderScale { 1.0 };
    std::atomic<juce::Component*> topLevelComponent { nullptr };
    mutable std::mutex viewsLock;
    std::vector<RenderView*> views;
    std::vector<Job> pendingJobs;
    mutable std::mutex glInfoLock;
    juce::String glVersion, glslVersion, glRenderer, glVendor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextManager)
};
} // namespace OpenGLUtil
