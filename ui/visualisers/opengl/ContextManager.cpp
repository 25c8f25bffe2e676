#include "ContextManager.h"

#include "RenderProgram.h"
#include "RenderView.h"
#include "X11EventPump.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OpenGLUtil
{
using namespace juce::gl;

namespace
{
int saturateToInt (double value) noexcept
{
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                               (double) std::numeric_limits<int>::max(),
                               value);
}

juce::String glString (GLenum name)
{
    const auto* text = reinterpret_cast<const char*> (glGetString (name));
    return text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
}
} // namespace

ContextManager::ContextManager()
{
    context.setPixelFormat (juce::OpenGLPixelFormat (8, 8, 16, 0));
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setImageCacheSize (imageCachePixels);
    context.setRenderer (this);
    context.setComponentPaintingEnabled (true);
    context.setContinuousRepainting (false);
    context.setTextureMagnificationFilter (juce::OpenGLContext::linear);
}

ContextManager::~ContextManager()
{
    if (auto* topLevel = topLevelComponent.exchange (nullptr))
        topLevel->removeComponentListener (this);
    stopTimer();
    context.detach();
    context.setRenderer (nullptr);
}

void ContextManager::attachTo (juce::Component& topLevel)
{
    if (auto* previous = topLevelComponent.exchange (&topLevel); previous != &topLevel)
    {
        if (previous != nullptr)
            previous->removeComponentListener (this);
        topLevel.addComponentListener (this);
    }
    topLevel.repaint();

    if (context.getTargetComponent() != &topLevel)
    {
        if (context.isAttached())
            context.detach();

        context.attachTo (topLevel);
    }

    context.setContinuousRepainting (false);
}

void ContextManager::startThreadedRendering (int timerIntervalMs)
{
    context.setContinuousRepainting (false);
    startTimer (timerIntervalMs);
    queueJob ([this] (juce::OpenGLContext&) { readImplementationStrings(); });
}

void ContextManager::stopRendering()
{
    stopTimer();
    context.detach();
}

void ContextManager::addView (RenderView& view)
{
    const std::lock_guard<std::mutex> lock (viewsLock);

    if (std::find (views.begin(), views.end(), &view) != views.end())
        return;

    view.setManager (this);

    for (auto* program : view.getRenderPrograms())
        program->setContext (&context);

    views.push_back (&view);
}

void ContextManager::removeView (RenderView& view)
{
    const std::lock_guard<std::mutex> lock (viewsLock);
    const auto it = std::find (views.begin(), views.end(), &view);

    if (it != views.end())
        views.erase (it);
}

void ContextManager::queueJob (Job job)
{
    const std::lock_guard<std::mutex> lock (viewsLock);
    pendingJobs.push_back (std::move (job));
}

int ContextManager::getNumViews() const
{
    const std::lock_guard<std::mutex> lock (viewsLock);
    return (int) views.size();
}

juce::String ContextManager::getGLVersion() const
{
    const std::lock_guard<std::mutex> lock (glInfoLock);
    return glVersion;
}

juce::String ContextManager::getGLSLVersion() const
{
    const std::lock_guard<std::mutex> lock (glInfoLock);
    return glslVersion;
}

juce::String ContextManager::getGLRenderer() const
{
    const std::lock_guard<std::mutex> lock (glInfoLock);
    return glRenderer;
}

juce::String ContextManager::getGLVendor() const
{
    const std::lock_guard<std::mutex> lock (glInfoLock);
    return glVendor;
}

void ContextManager::readImplementationStrings()
{
    const std::lock_guard<std::mutex> lock (glInfoLock);
    glVersion = glString (GL_VERSION);
    glslVersion = glString (GL_SHADING_LANGUAGE_VERSION);
    glRenderer = glString (GL_RENDERER);
    glVendor = glString (GL_VENDOR);
}

void ContextManager::newOpenGLContextCreated()
{
    contextCreated.exchange (true);

    const std::lock_guard<std::mutex> lock (viewsLock);

    for (auto* view : views)
        if (view != nullptr)
            view->newOpenGLContextCreated();
}

void ContextManager::renderOpenGL()
{
    pacer.frameStarted (juce::Time::getMillisecondCounterHiRes());
    const std::lock_guard<std::mutex> lock (viewsLock);

    const auto scale = context.getRenderingScale();
    bool scaleChanged = false;

    if (scale != lastRenderScale.load())
    {
        lastRenderScale.exchange (scale);
        scaleChanged = true;
    }

    for (auto& job : pendingJobs)
        job (context);

    pendingJobs.clear();

    const bool hasContext = juce::OpenGLContext::getCurrentContext() != nullptr;
    if (hasContext)
    {
        glClearColor (0.0f, 0.0f, 0.0f, 1.0f);
        glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    for (auto* view : views)
    {
        if (scaleChanged)
            view->updateViewport (lastRenderScale.load());

        if (! view->isVisibleForRendering())
            continue;

        const auto area = view->getViewport();
        const auto x0 = saturateToInt (std::floor ((double) area.getX()));
        const auto y0 = saturateToInt (std::floor ((double) area.getY()));
        const auto x1 = saturateToInt (std::ceil ((double) area.getX() + area.getWidth()));
        const auto y1 = saturateToInt (std::ceil ((double) area.getY() + area.getHeight()));
        const auto width = (juce::int64) x1 - x0;
        const auto height = (juce::int64) y1 - y0;

        if (width < 1 || height < 1)
            continue;

        glViewport (x0, y0, (GLsizei) width, (GLsizei) height);
        glEnable (GL_SCISSOR_TEST);
        glScissor (x0, y0, (GLsizei) width, (GLsizei) height);
        view->renderOpenGL();
        glDisable (GL_SCISSOR_TEST);
    }

    // The views are drawn to the end here, not in the buffer swap that follows: the swap
    // holds the X display lock, and a software renderer drawing inside it would keep the
    // message thread from its events for the whole frame. It also makes the frame's cost
    // known to the pacer.
    if (hasContext)
        glFinish();

    pacer.frameFinished (juce::Time::getMillisecondCounterHiRes());
}

void ContextManager::openGLContextClosing()
{
    {
        const std::lock_guard<std::mutex> lock (viewsLock);

        for (auto* view : views)
            if (view != nullptr)
                view->openGLContextClosing();
    }

    contextCreated.exchange (false);
}

void ContextManager::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Also called for a new transform of the top-level component: each view's rectangle
    // in the context depends on it. The list changes only on this thread.
    for (auto* view : views)
        if (view != nullptr)
            view->resized();
}

void ContextManager::componentBeingDeleted (juce::Component& component)
{
    if (topLevelComponent.load() == &component)
    {
        component.removeComponentListener (this);
        topLevelComponent.store (nullptr);
    }
}

void ContextManager::timerCallback()
{
    if (contextCreated.load() && pacer.mayStartFrame (juce::Time::getMillisecondCounterHiRes()))
    {
        // The view list changes only on this thread, so it is walked without the lock.
        // A view is first asked whether it wants a frame: isShowing asks the window
        // system whether the window is minimised, a round trip to the X server.
        const bool wanted = std::any_of (views.begin(), views.end(), [] (RenderView* view)
                                         { return view->wantsFrame() && view->isShowing(); });

        if (auto* target = context.getTargetComponent(); wanted && target != nullptr)
            if (context.isAttached() && juce::OpenGLContext::getContextAttachedTo (*target) == &context)
                context.triggerRepaint();
    }

    // The render thread's X calls can leave input events in the client's queue, where the
    // message loop does not see them; they are handed over here while frames are drawn.
    // Last, and nothing of this manager is touched after it: handling an event may
    // delete the manager with its editor.
    X11EventPump::pumpQueuedEvents();
}
} // namespace OpenGLUtil
