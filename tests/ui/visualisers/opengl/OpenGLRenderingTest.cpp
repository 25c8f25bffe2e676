#include "ui/visualisers/opengl/ContextManager.h"
#include "ui/visualisers/opengl/OpenGLTextures.h"
#include "ui/visualisers/opengl/OscilloscopeView.h"
#include "ui/visualisers/opengl/AnalyserView.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <vector>

// These tests draw with a real OpenGL context and need an X display (Xvfb with Mesa's
// software renderer is enough); without one they are skipped.

namespace
{
using namespace juce::gl;

// With no window manager, X reports harmless errors for window properties; Xlib's default
// handler would end the process, so the window is shown under a handler that ignores them.
class TolerantXErrors
{
public:
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    TolerantXErrors()
    {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if ((setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler"))) != nullptr)
                previous = setHandler ([] (void*, void*) { return 0; });
    }

    ~TolerantXErrors()
    {
        if (setHandler != nullptr)
            setHandler (previous);
    }

private:
    SetHandler setHandler = nullptr;
    Handler previous = nullptr;
};

// What a view drew in its own rectangle, read back before the frame is shown.
struct Capture
{
    void read (juce::Rectangle<float> area)
    {
        const auto r = area.getSmallestIntegerContainer();
        std::vector<juce::uint8> pixels ((size_t) (r.getWidth() * r.getHeight() * 4));
        glReadPixels (r.getX(), r.getY(), r.getWidth(), r.getHeight(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

        const std::lock_guard<std::mutex> lock (mutex);
        rgba = std::move (pixels);
        ++frames;
    }

    // Pixels whose colour is within a small distance of `colour`.
    int countNear (juce::Colour colour, int tolerance = 40)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        int count = 0;

        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (std::abs (rgba[i] - colour.getRed()) + std::abs (rgba[i + 1] - colour.getGreen())
                    + std::abs (rgba[i + 2] - colour.getBlue())
                < tolerance)
                ++count;

        return count;
    }

    int frameCount()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return frames;
    }

    std::mutex mutex;
    std::vector<juce::uint8> rgba;
    int frames = 0;
};

class CapturingSpectrumView : public SpectrumView<float>
{
public:
    void postRender() override
    {
        SpectrumView<float>::postRender();
        capture.read (getViewport());
    }

    Capture capture;
};

class CapturingOscilloscopeView : public OscilloscopeView<float>
{
public:
    void postRender() override { capture.read (getViewport()); }

    Capture capture;
};

bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

// A DDS cube map with the "DX10" header and RGBA half-float texels, all zero.
std::vector<juce::uint8> cubeMap (int size, int mips)
{
    size_t bytes = 0;

    for (int level = 0, s = size; level < mips; ++level, s /= 2)
        bytes += (size_t) (s * s) * 8;

    std::vector<juce::uint8> dds (148 + 6 * bytes, 0);
    const auto put = [&dds] (size_t offset, juce::uint32 value) { std::memcpy (dds.data() + offset, &value, 4); };
    std::memcpy (dds.data(), "DDS ", 4);
    put (12, (juce::uint32) size);
    put (16, (juce::uint32) size);
    put (28, (juce::uint32) mips);
    put (80, 4);
    std::memcpy (dds.data() + 84, "DX10", 4);
    put (128, 10);
    return dds;
}

std::vector<float> sine (double frequency, float amplitude, int count)
{
    std::vector<float> samples ((size_t) count);

    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 48000.0);

    return samples;
}
} // namespace

TEST (ContextManager, SoftwareContextCompilesTheShadersAndDrawsBothDisplays)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no X display";

    TolerantXErrors tolerant;

    SpectrumRenderProgram<float> spectrum (20480);
    OscilloscopeRenderProgram<float> oscilloscope (20480, 2);
    spectrum.setSampleRate (48000.0);
    oscilloscope.setSampleRate (48000.0);
    spectrum.setLineColour (juce::Colour (0xff00ff00));
    oscilloscope.setLineColour (juce::Colour (0xffff0000));
    oscilloscope.setBackgroundColour (juce::Colour (0xff0000ff));

    juce::Component window;
    window.setSize (320, 240);
    window.setOpaque (true);

    CapturingSpectrumView spectrumView;
    CapturingOscilloscopeView oscilloscopeView;
    spectrumView.setPrograms (&spectrum, nullptr, nullptr);
    spectrumView.setBackgroundColour (juce::Colour (0xff202020));
    oscilloscopeView.setProgram (&oscilloscope);

    {
        OpenGLUtil::ContextManager manager;
        manager.attachTo (window);
        manager.addView (spectrumView);
        manager.addView (oscilloscopeView);
        window.addAndMakeVisible (spectrumView);
        window.addAndMakeVisible (oscilloscopeView);
        spectrumView.setBounds (0, 0, 320, 120);
        oscilloscopeView.setBounds (0, 120, 320, 120);
        window.addToDesktop (0);
        window.setVisible (true);
        manager.startThreadedRendering (16);

        ASSERT_TRUE (pumpUntil ([&] { return manager.isContextCreated(); })) << "no OpenGL context";

        // Audible blocks make both views ask for frames.
        const auto tone = sine (1000.0, 0.8f, 4096);
        const auto trigger = sine (200.0, 1.0f, 4096);

        for (int start = 0; start < 4096; start += 64)
        {
            spectrum.pushSamples ({ tone.data() + start }, 64);
            oscilloscope.pushSamples ({ tone.data() + start, trigger.data() + start }, 64);
        }

        const int spectrumFrames = spectrumView.capture.frameCount();
        const int oscilloscopeFrames = oscilloscopeView.capture.frameCount();
        ASSERT_TRUE (pumpUntil ([&] {
            return spectrumView.capture.frameCount() > spectrumFrames + 1
                && oscilloscopeView.capture.frameCount() > oscilloscopeFrames + 1;
        })) << "no frame drawn";

        // Textures: an RGB image (odd size) and a two-level half-float cube map.
        std::atomic<int> texturesLoaded { 0 };
        OpenGLUtil::ImageTexture texture;
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 5, 3, true), png);
        auto dds = cubeMap (4, 2);
        manager.queueJob ([&] (juce::OpenGLContext&)
                          {
                              bool ok = OpenGLUtil::loadTextureFromImageData (texture, png.getData(), (int) png.getDataSize());
                              GLuint cube = 0;
                              glGenTextures (1, &cube);
                              ok = ok && OpenGLUtil::loadCubeMapFromDDS (cube, dds.data(), dds.size());
                              ok = ok && glGetError() == GL_NO_ERROR;
                              glDeleteTextures (1, &cube);
                              OpenGLUtil::releaseTexture (texture);
                              texturesLoaded = ok ? 1 : -1;
                          });
        spectrum.pushSamples ({ tone.data() }, 64);
        ASSERT_TRUE (pumpUntil ([&] { return texturesLoaded.load() != 0; }));
        EXPECT_EQ (texturesLoaded.load(), 1);
        EXPECT_EQ (texture.textureId, 0u) << "released on its own context";

        EXPECT_NE (spectrum.getShaderProgram(), nullptr);
        EXPECT_NE (oscilloscope.getShaderProgram(), nullptr);
        EXPECT_FALSE (manager.getGLVersion().isEmpty());
        EXPECT_FALSE (manager.getGLRenderer().isEmpty());

        // Each display shows its background and a line in its own colour.
        EXPECT_GT (spectrumView.capture.countNear (juce::Colour (0xff202020)), 1000);
        EXPECT_GT (spectrumView.capture.countNear (juce::Colour (0xff00ff00), 120), 100);
        EXPECT_GT (oscilloscopeView.capture.countNear (juce::Colour (0xff0000ff)), 1000);
        EXPECT_GT (oscilloscopeView.capture.countNear (juce::Colour (0xffff0000), 120), 1000);

        manager.stopRendering();
        EXPECT_FALSE (manager.isContextCreated());
        EXPECT_EQ (spectrum.getShaderProgram(), nullptr) << "closing the context releases the programs";

        manager.removeView (spectrumView);
        manager.removeView (oscilloscopeView);
        window.removeFromDesktop();
    }
}

namespace
{
// A view that never asks for a frame: every frame the context draws still draws it, so it
// counts them all.
class FrameCountingView : public OpenGLUtil::RenderView
{
public:
    bool wantsFrame() override { return false; }
    void postRender() override { ++frames; }

    std::atomic<int> frames { 0 };
};

// The tone panel's spectrum view and the synth tab's oscilloscope view with their real
// programs, on the context manager's 16 ms timer, fed the way the processor feeds them:
// 64-sample blocks in real time, the oscilloscope's trigger (a free-running oscillator)
// never silent.
class ContextManagerFrames : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display";

        for (auto* program : { &synth, &sampler, &tectra })
            program->setSampleRate (48000.0);
        oscilloscope.setSampleRate (48000.0);

        window.setSize (320, 360);
        window.setOpaque (true);
        spectrumView.setPrograms (&synth, &sampler, &tectra);
        oscilloscopeView.setProgram (&oscilloscope);

        manager.attachTo (window);
        manager.addView (spectrumView);
        manager.addView (oscilloscopeView);
        manager.addView (counter);
        window.addAndMakeVisible (spectrumView);
        window.addAndMakeVisible (oscilloscopeView);
        window.addAndMakeVisible (counter);
        spectrumView.setBounds (0, 0, 320, 120);
        oscilloscopeView.setBounds (0, 120, 320, 120);
        counter.setBounds (0, 240, 320, 120);
        window.addToDesktop (0);
        window.setVisible (true);
        manager.startThreadedRendering (16);
        ASSERT_TRUE (pumpUntil ([this] { return manager.isContextCreated(); })) << "no OpenGL context";
    }

    void TearDown() override
    {
        if (! manager.isContextCreated())
            return;

        manager.stopRendering();
        manager.removeView (spectrumView);
        manager.removeView (oscilloscopeView);
        manager.removeView (counter);
        window.removeFromDesktop();
    }

    // Runs the message loop for `ms`, pushing the audio that time holds: the synth and
    // the sampler at different levels (their counters part), or silence.
    void play (int ms, bool audible)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
        auto pushed = juce::Time::getMillisecondCounterHiRes();

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

            for (; pushed + blockMs <= juce::Time::getMillisecondCounterHiRes(); pushed += blockMs)
            {
                const auto* tone = audible ? loud.data() + position % 4096 : silence.data();
                const auto* quiet = audible ? soft.data() + position % 4096 : silence.data();
                synth.pushSamples ({ tone }, 64);
                sampler.pushSamples ({ quiet }, 64);
                tectra.pushSamples ({ silence.data() }, 64);
                oscilloscope.pushSamples ({ tone, trigger.data() + position % 4096 }, 64);
                position += 64;
            }
        }
    }

    // Frames drawn while `ms` of the given audio play.
    int framesDuring (int ms, bool audible)
    {
        const int before = counter.frames.load();
        play (ms, audible);
        return counter.frames.load() - before;
    }

    // Silence until a whole second passes without a frame; false when that takes longer
    // than `limitMs`.
    bool settle (int limitMs)
    {
        for (int waited = 0; waited < limitMs; waited += 1000)
            if (framesDuring (1000, false) == 0)
                return true;

        return false;
    }

    static constexpr double blockMs = 64.0 * 1000.0 / 48000.0;

    // A view that asks for frames gets one every 16 ms; the window itself may still be
    // drawn once on its own (an expose or a bounds check of the context on a busy
    // machine), which is not a view asking.
    static constexpr int strayWindowFrames = 1;

    TolerantXErrors tolerant;
    SpectrumRenderProgram<float> synth { 20480 }, sampler { 20480 }, tectra { 20480 };
    OscilloscopeRenderProgram<float> oscilloscope { 20480, 2 };
    juce::Component window;
    SpectrumView<float> spectrumView;
    OscilloscopeView<float> oscilloscopeView;
    FrameCountingView counter;
    OpenGLUtil::ContextManager manager;
    const std::vector<float> loud = sine (110.0, 0.8f, 4096 + 64), soft = sine (220.0, 0.1f, 4096 + 64),
                             trigger = sine (110.0, 1.0f, 4096 + 64), silence = std::vector<float> (64, 0.0f);
    juce::int64 position = 0;
};
} // namespace

// After the sound stops the spectrum falls to the bottom and the trace goes flat; then
// nothing asks for a frame, although silence keeps arriving and the trigger keeps running.
TEST_F (ContextManagerFrames, SilentInputSettlesToNoFrames)
{
    EXPECT_GT (framesDuring (1000, true), 0) << "a playing instrument is drawn";
    EXPECT_TRUE (settle (15000)) << "frames never stop after the sound";

    for (auto* program : { &synth, &sampler, &tectra })
        EXPECT_TRUE (program->isSettled()) << "the spectrum stopped before it had fallen";

    EXPECT_LE (framesDuring (1500, false), strayWindowFrames);
}

// Once settled, a silent block asks for nothing and an audible one for frames again.
TEST_F (ContextManagerFrames, NewAudioAsksForAFrame)
{
    framesDuring (500, true);
    ASSERT_TRUE (settle (15000));

    EXPECT_LE (framesDuring (500, false), strayWindowFrames);
    EXPECT_GT (framesDuring (1000, true), strayWindowFrames);
}

// A hidden view never asks for a frame, however loud its programs are.
TEST_F (ContextManagerFrames, HiddenViewNeverAsksForAFrame)
{
    spectrumView.setVisible (false);
    oscilloscopeView.setVisible (false);
    ASSERT_TRUE (settle (5000)) << "hiding repaints the window once";

    EXPECT_LE (framesDuring (1000, true), strayWindowFrames);

    oscilloscopeView.setVisible (true);
    EXPECT_GT (framesDuring (1000, true), strayWindowFrames) << "shown again, it is drawn";
}
