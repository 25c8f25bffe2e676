#pragma once

#include "BlobMesh.h"
#include "ui/visualisers/opengl/CachedValueReadOnly.h"
#include "ui/visualisers/opengl/OpenGLTextures.h"
#include "ui/visualisers/opengl/RenderProgram.h"
#include "ui/visualisers/opengl/ValueTreePropertyChangeListener.h"

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace juce
{
class AudioProcessor;
}

namespace orv
{
class KeyFollow;
}

/** The macro page's 3-D blob: a sphere mesh displaced in the vertex shader by two animated
    noise fields that grow with the output level, lit by up to three point lights and two
    environment cube maps, coloured by a surface colour and an optional gradient image.

    Every visual value comes from the attached "BLOB_CONFIG" tree through cached values
    (clamped to the editor's ranges before use, unreadable numbers replaced by the default);
    the program keeps its own light lists and mesh, updated from the tree's notifications.
    The trackball writes `modelRotation` under `rotationLock`. On request the program
    captures a 256 x 256 snapshot of the next frame it draws.

    Threads: construction, attachConfig, the tree callbacks and handleAsyncUpdate on the
    message thread; the OpenGL callbacks on the render thread. The audio side is read
    through two atomics resolved at construction: the output's "animation" value and the
    key follow's follow value. Lock order inside render(): renderLock, then each of
    rotationLock, the colour wrappers, lightsLock, meshLock, snapshotLock alone.
*/
class BlobRenderProgram : public OpenGLUtil::RenderProgram,
                          public vtutil::ValueTreePropertyChangeListener,
                          public juce::AsyncUpdater
{
public:
    static constexpr int maxLights = 3;
    static constexpr double animationTimePeriodSeconds = 10.0;
    static constexpr int snapshotSize = 256;

    explicit BlobRenderProgram (juce::AudioProcessor& owner);
    ~BlobRenderProgram() override;

    juce::AudioProcessor& getProcessor() const noexcept { return processor; }

    /** Binds the program to a live "BLOB_CONFIG" tree (message thread). */
    void attachConfig (juce::ValueTree& blobConfig);

    /** The next frame drawn is captured and handed to `callback` on the message thread;
        a pending request is replaced. Any thread. */
    void requestSnapshot (std::function<void (juce::Image)> callback);

    /** The values one frame uploads, computed from the cached tree values and the audio side. */
    struct FrameValues
    {
        float ambientLightStrength = 0, envMapStrength = 0;
        juce::Colour background;
        std::array<float, 3> blobColor {};
        float transparency = 0, roughness = 0, metallic = 0;
        bool fixNormals = false, wireframe = false;
        float macroDistort = 0, macroDistortAudioInfluence = 0, macroFrequency = 0, macroPoleAmount = 0;
        float macroTimeSeconds = 0;
        float surfaceDistort = 0, surfaceDistortAudioInfluence = 0, surfaceFrequency = 0, surfaceNumWaves = 0;
        float surfacePoleAmount = 0, surfaceTimeSeconds = 0;
        float audioMaxMagnitude = 0;
        int numLights = 0;
        std::array<float, 3 * maxLights> lightColours {};
        std::array<float, 3 * maxLights> lightPositions {};
    };

    /** Everything render() uploads for a frame at `timeSeconds`, except the matrices and
        the gradient. Render thread (or a test); never allocates. */
    FrameValues computeFrameValues (double timeSeconds);

    /** The gradient image a "surfaceGradient" value selects, or null (no gradient). */
    static const char* getGradientImage (int surfaceGradient, int& numBytes) noexcept;

    /** The key follow module the waves follow; may be null. */
    void setKeyFollow (orv::KeyFollow* module) noexcept { keyFollow.store (module); }
    /** The output level the noise follows; may be null (then 0). */
    void setAnimationSource (const std::atomic<float>* value) noexcept { animationValue.store (value); }
    /** That level now (0 without a source or for a value that is not finite). Any thread. */
    float getAudioLevel() const noexcept;

    /** Copies for inspection (message thread). */
    std::vector<juce::Vector3D<float>> getLightColours() const;
    std::vector<juce::Vector3D<float>> getLightPositions() const;
    int getMeshSegments() const;
    bool isUsingGradient() const noexcept { return usingGradient.load(); }

    /** The segment count the mesh takes from "segments": rounded on change, truncated at
        context creation; clamped to 1..512 in floating point, unreadable values give 128. */
    static int segmentCount (float segments, bool rounded) noexcept;

    juce::Matrix3D<float> modelRotation;
    std::mutex rotationLock;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;

protected:
    bool setupShaderPipeline (juce::OpenGLShaderProgram& program) override;
    void contextCreated() override;
    void contextClosing() override;
    void viewportChanged (juce::Rectangle<float> viewport) override;
    void render() override;

private:
    template <typename T>
    using Cached = vtutil::CachedValueReadOnly<vtutil::AtomicWrapper<T>>;
    using CachedColour = vtutil::CachedValueReadOnly<vtutil::MutexWrapper<juce::Colour>>;
    using Uniform = OpenGLUtil::RenderProgram::UniformHolder;

    void captureSnapshotIfRequested();
    void uploadMesh();
    void readLight (int index, const juce::ValueTree& light, const juce::Identifier& property);

    juce::AudioProcessor& processor;

    std::mutex snapshotLock;
    std::function<void (juce::Image)> snapshotCallback;
    std::atomic<bool> snapshotRequested { false };

    juce::ValueTree configTree;

    Cached<float> ambientLighting, lightMap;
    CachedColour backgroundColor;
    Cached<bool> skybox;
    CachedColour surfaceColor;
    Cached<int> surfaceGradient;
    Cached<float> transparency, roughness, metallic, clearcoat, clearcoatRoughness;
    Cached<bool> flatShading, wireframe;
    Cached<float> macroDistort, macroDistortAudioInfluence, macroFrequency, macroSpeed, macroPoleAmount;
    Cached<float> surfaceDistort, surfaceDistortAudioInfluence, surfaceFrequency, numberOfWaves;
    Cached<bool> pitchControlsNumberOfWaves;
    Cached<float> surfaceSpeed, surfacePoleAmount;
    Cached<float> segments;
    Cached<bool> fixNormals;

    std::atomic<bool> gradientChanged { true };
    std::atomic<bool> usingGradient { false };

    juce::ValueTree lightingTree;
    std::vector<juce::Vector3D<float>> lightColours, lightPositions;
    mutable std::mutex lightsLock;

    float aspectRatio = 1.0f;
    juce::Vector3D<float> cameraPosition { 0.0f, 0.0f, 2.0f };

    Uniform projectionMatrix { "projectionMatrix" }, viewMatrix { "viewMatrix" }, cameraPositionUniform { "cameraPosition" },
        ambientLightStrength { "ambientLightStrength" }, envMapStrength { "envMapStrength" },
        macroDistortUniform { "macroDistort" }, macroDistortAudioInfluenceUniform { "macroDistortAudioInfluence" },
        macroFrequencyUniform { "macroFrequency" }, macroPoleAmountUniform { "macroPoleAmount" },
        macroTimeSeconds { "macroTimeSeconds" }, surfaceDistortUniform { "surfaceDistort" },
        surfaceDistortAudioInfluenceUniform { "surfaceDistortAudioInfluence" },
        surfaceFrequencyUniform { "surfaceFrequency" }, surfaceNumWaves { "surfaceNumWaves" },
        surfacePoleAmountUniform { "surfacePoleAmount" }, surfaceTimeSeconds { "surfaceTimeSeconds" },
        blobColor { "blobColor" }, transparencyUniform { "transparency" }, useGradientTexture { "useGradientTexture" },
        gradientTextureUniform { "gradientTexture" }, metallicUniform { "metallic" }, roughnessUniform { "roughness" },
        fixNormalsUniform { "fixNormals" }, envIrradianceMap { "envIrradianceMap" },
        envRadiancePrefilterMap { "envRadiancePrefilterMap" }, lightPositionsUniform { "lightPositions" },
        lightColorsUniform { "lightColors" }, audioMaxMagnitude { "audioMaxMagnitude" };

    OpenGLUtil::ImageTexture gradientTexture;

    std::atomic<bool> meshChanged { false };
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0, radianceMap = 0, irradianceMap = 0;
    mutable std::mutex meshLock;
    BlobMesh mesh;

    juce::String animationValueId { "master2-master0-Output1-animation" };
    std::atomic<const std::atomic<float>*> animationValue { nullptr };
    std::atomic<orv::KeyFollow*> keyFollow { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobRenderProgram)
};
