/*
 * Turns tree settings, a clock and the audio level into one lit sphere per frame. Tree callbacks
 * on the message thread make no GL calls: they update the light lists or the mesh under a lock, or
 * raise an atomic flag that render() later consumes. contextCreated builds the buffers and
 * textures render() draws with, and contextClosing zeroes their names, after which render()
 * returns at once. A frame computes its values first, then sets GL state and uniforms, binds
 * textures, draws, restores the state, and last reads back a snapshot if one was requested.
 */
#include "BlobRenderProgram.h"

#include "BinaryData.h"
#include "engine/graph/Output.h"
#include "engine/parameters/ParamHelpers.h"
#include "engine/processor/RumblixAudioProcessor.h"
#include "engine/processor/SynthManager.h"
#include "engine/voice/KeyFollow.h"
#include "shared/identifiers/BlobIDs.h"

#include <cmath>

using namespace juce::gl;

namespace
{
// A value of the tree limited to its editor range; unreadable numbers give `fallback`.
float limited (float value, float low, float high, float fallback) noexcept
{
    // NaN is tested first because its comparisons are all false, so jlimit would hand it through
    // unchanged. Infinities need no test: they clamp to `low` or `high`.
    return std::isnan (value) ? fallback : juce::jlimit (low, high, value);
}

// The colour is read as hexadecimal ARGB text and its alpha is ignored. Intensity is limited to
// 0..5 and scaled by 100, so "ffff0000" at intensity 2 gives (200, 0, 0); the results are light
// strengths and may far exceed 1.
juce::Vector3D<float> lightColour (const juce::var& colourText, const juce::var& intensityValue)
{
    const auto colour = juce::Colour ((juce::uint32) colourText.toString().getHexValue32());
    const auto intensity = limited ((float) (double) intensityValue, 0.0f, 5.0f, 0.0f) * 100.0f;
    return { colour.getFloatRed() * intensity, colour.getFloatGreen() * intensity, colour.getFloatBlue() * intensity };
}

// The fallback of 3 applies to NaN only. A missing coordinate is a void var, which converts to 0
// and stays 0.
juce::Vector3D<float> lightPosition (const juce::ValueTree& light)
{
    const auto coordinate = [&light] (const juce::Identifier& id)
    { return limited ((float) (double) light[id], -10.0f, 10.0f, 3.0f); };

    return { coordinate (BlobIDs::positionX), coordinate (BlobIDs::positionY), coordinate (BlobIDs::positionZ) };
}

// The null test lets render() set its holders without asking which of them have a uniform. The
// cast selects the GLfloat overload of set().
void setFloat (const OpenGLUtil::RenderProgram::UniformHolder& holder, float value) noexcept
{
    if (holder.uniform != nullptr)
        holder.uniform->set ((GLfloat) value);
}

void setInt (const OpenGLUtil::RenderProgram::UniformHolder& holder, int value) noexcept
{
    if (holder.uniform != nullptr)
        holder.uniform->set ((GLint) value);
}

// `values` holds 16 floats in column-major order; GL_FALSE means GL does not transpose them.
void setMatrix (const OpenGLUtil::RenderProgram::UniformHolder& holder, const float* values) noexcept
{
    if (holder.uniform != nullptr)
        holder.uniform->setMatrix4 (values, 1, GL_FALSE);
}

// `count` is in vectors, not floats: 3 reads nine floats. GL is called directly because the array
// overload of Uniform::set uploads plain floats, not vec3 elements.
void setVec3Array (const OpenGLUtil::RenderProgram::UniformHolder& holder, const float* values, int count) noexcept
{
    if (holder.uniform != nullptr)
        glUniform3fv (holder.uniform->uniformID, count, values);
}

// The order is part of the stored settings: "surfaceGradient" selects an entry by position, so
// inserting or reordering images changes what existing configurations show. New images belong at
// the end.
const char* const gradientImages[] = {
    BinaryData::black_and_white_1_png, BinaryData::black_and_white_2_png, BinaryData::black_and_white_3_png,
    BinaryData::coral_png,             BinaryData::grove_png,             BinaryData::neon_png,
    BinaryData::seafoam_png,           BinaryData::spacey_png,            BinaryData::sunset_png,
    BinaryData::concrete_png,          BinaryData::grid_png,              BinaryData::crushed_metal_png,
    BinaryData::bricks_png,            BinaryData::neptune_png,           BinaryData::tendo_png,
    BinaryData::yellow_gold_png,       BinaryData::yellow_gold_hires_png,
};

// Parallel to gradientImages: entry k is the byte length of image k. Both tables must change
// together, or an image is decoded with another one's length.
const int gradientImageSizes[] = {
    BinaryData::black_and_white_1_pngSize, BinaryData::black_and_white_2_pngSize, BinaryData::black_and_white_3_pngSize,
    BinaryData::coral_pngSize,             BinaryData::grove_pngSize,             BinaryData::neon_pngSize,
    BinaryData::seafoam_pngSize,           BinaryData::spacey_pngSize,            BinaryData::sunset_pngSize,
    BinaryData::concrete_pngSize,          BinaryData::grid_pngSize,              BinaryData::crushed_metal_pngSize,
    BinaryData::bricks_pngSize,            BinaryData::neptune_pngSize,           BinaryData::tendo_pngSize,
    BinaryData::yellow_gold_pngSize,       BinaryData::yellow_gold_hires_pngSize,
};
} // namespace

BlobRenderProgram::BlobRenderProgram (juce::AudioProcessor& owner) : processor (owner)
{
    // Every holder that render() sets is registered here; a new uniform needs an entry in this
    // list as well as its member.
    for (auto* holder : { &projectionMatrix, &viewMatrix, &cameraPositionUniform, &ambientLightStrength,
                          &envMapStrength, &macroDistortUniform, &macroDistortAudioInfluenceUniform,
                          &macroFrequencyUniform, &macroPoleAmountUniform, &macroTimeSeconds, &surfaceDistortUniform,
                          &surfaceDistortAudioInfluenceUniform, &surfaceFrequencyUniform, &surfaceNumWaves,
                          &surfacePoleAmountUniform, &surfaceTimeSeconds, &blobColor, &transparencyUniform,
                          &useGradientTexture, &gradientTextureUniform, &metallicUniform, &roughnessUniform,
                          &fixNormalsUniform, &envIrradianceMap, &envRadiancePrefilterMap, &lightPositionsUniform,
                          &lightColorsUniform, &audioMaxMagnitude })
        addUniform (*holder);

    // The audio side is reached through two atomics found once, never by name per frame.
    if (auto* rumblix = dynamic_cast<RumblixAudioProcessor*> (&owner))
    {
        // With another kind of processor both pointers stay null: the level then reads 0 and the
        // wave count comes from the tree alone.
        auto& synth = rumblix->getSynthManager();
        keyFollow.store (synth.getKeyFollow());

        // Only the address of the module's atomic is kept, so the module has to outlive its use
        // here or be replaced through setAnimationSource.
        if (auto* output = dynamic_cast<orv::Output*> (synth.getGraph().getModule (ParamHelpers::getModuleID (animationValueId))))
            animationValue.store (&output->getAnimationValue());
    }
}

BlobRenderProgram::~BlobRenderProgram()
{
    // A mesh rebuild may still be queued on the message thread; it must not run once the members
    // it uses are being destroyed.
    cancelPendingUpdate();
    configTree.removeListener (this);
}

// May be called again with another tree: the cached values, the listener and the light lists all
// move to the new one.
void BlobRenderProgram::attachConfig (juce::ValueTree& blobConfig)
{
    gradientChanged.store (true);
    meshChanged.store (true);

    // Taken off before the assignment, because assigning to a ValueTree that has listeners also
    // notifies them of the redirection. On the first call the tree is still invalid and nothing is
    // removed.
    configTree.removeListener (this);
    configTree = blobConfig;
    // A listener on the root also hears changes in its descendants, so this one registration
    // covers the lights, the material and the geometry.
    configTree.addListener (this);

    auto environment = configTree.getChildWithName (BlobIDs::ENVIRONMENT);
    auto material = configTree.getChildWithName (BlobIDs::MATERIAL);
    auto macroNoise = configTree.getChildWithName (BlobIDs::MACRO_NOISE);
    auto surfaceNoise = configTree.getChildWithName (BlobIDs::SURFACE_NOISE);
    auto geometry = configTree.getChildWithName (BlobIDs::GEOMETRY);

    ambientLighting.referTo (environment, BlobIDs::ambientLighting, nullptr);
    lightMap.referTo (environment, BlobIDs::lightMap, nullptr);
    backgroundColor.referTo (environment, BlobIDs::backgroundColor, nullptr);
    skybox.referTo (environment, BlobIDs::skybox, nullptr);
    surfaceColor.referTo (material, BlobIDs::surfaceColor, nullptr);
    surfaceGradient.referTo (material, BlobIDs::surfaceGradient, nullptr);
    transparency.referTo (material, BlobIDs::transparency, nullptr);
    roughness.referTo (material, BlobIDs::roughness, nullptr);
    metallic.referTo (material, BlobIDs::metallic, nullptr);
    clearcoat.referTo (material, BlobIDs::clearcoat, nullptr);
    clearcoatRoughness.referTo (material, BlobIDs::clearcoatRoughness, nullptr);
    flatShading.referTo (material, BlobIDs::flatShading, nullptr);
    wireframe.referTo (material, BlobIDs::wireframe, nullptr);
    // The macro and surface noise nodes share property names such as "distort" and "speed"; only
    // the node passed here tells the two sets apart.
    macroDistort.referTo (macroNoise, BlobIDs::distort, nullptr);
    macroDistortAudioInfluence.referTo (macroNoise, BlobIDs::distortAudioInfluence, nullptr);
    macroFrequency.referTo (macroNoise, BlobIDs::frequency, nullptr);
    macroSpeed.referTo (macroNoise, BlobIDs::speed, nullptr);
    macroPoleAmount.referTo (macroNoise, BlobIDs::poleAmount, nullptr);
    surfaceDistort.referTo (surfaceNoise, BlobIDs::distort, nullptr);
    surfaceDistortAudioInfluence.referTo (surfaceNoise, BlobIDs::distortAudioInfluence, nullptr);
    surfaceFrequency.referTo (surfaceNoise, BlobIDs::frequency, nullptr);
    numberOfWaves.referTo (surfaceNoise, BlobIDs::numberOfWaves, nullptr);
    pitchControlsNumberOfWaves.referTo (surfaceNoise, BlobIDs::pitchControlsNumberOfWaves, nullptr);
    surfaceSpeed.referTo (surfaceNoise, BlobIDs::speed, nullptr);
    surfacePoleAmount.referTo (surfaceNoise, BlobIDs::poleAmount, nullptr);
    segments.referTo (geometry, BlobIDs::segments, nullptr);
    fixNormals.referTo (geometry, BlobIDs::fixNormals, nullptr);

    // Held to the end of the function, so the render thread sees either the old lists or the
    // complete new ones, never colours without their positions.
    const std::lock_guard<std::mutex> lock (lightsLock);
    lightColours.clear();
    lightPositions.clear();
    lightingTree = configTree.getChildWithName (BlobIDs::LIGHTING);

    // Both lists grow together, which makes entry n of each belong to child n of the lighting
    // node; readLight and computeFrameValues depend on that. More than maxLights entries may be
    // stored, but a frame uses only the first three.
    for (const auto& light : lightingTree)
    {
        lightColours.push_back (lightColour (light[BlobIDs::color], light[BlobIDs::intensity]));
        lightPositions.push_back (lightPosition (light));
    }
}

void BlobRenderProgram::requestSnapshot (std::function<void (juce::Image)> callback)
{
    // The callback and the flag change under one lock, with the callback stored first, so a render
    // thread that sees the flag finds a callback waiting. A callback replaced before its frame is
    // never called.
    const std::lock_guard<std::mutex> lock (snapshotLock);
    snapshotCallback = std::move (callback);
    snapshotRequested.store (true);
}

int BlobRenderProgram::segmentCount (float value, bool rounded) noexcept
{
    // The limit is applied before the cast because converting an out-of-range float to int is
    // undefined: 1e20 becomes 512 first. 40.6 gives 41 when rounded and 40 when truncated.
    const auto clamped = limited (value, 1.0f, (float) BlobMesh::maxSegments, 128.0f);
    return rounded ? (int) std::round (clamped) : (int) clamped;
}

// Handles only properties that need work beyond their cached value; the rest reach the next frame
// through computeFrameValues.
void BlobRenderProgram::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == BlobIDs::segments)
    {
        // Rebuilding is deferred and merged: a burst of changes, as from a dragged slider, leads
        // to one mesh generation with the latest value.
        triggerAsyncUpdate();
    }
    else if (property == BlobIDs::color || property == BlobIDs::intensity || property == BlobIDs::positionX
             || property == BlobIDs::positionY || property == BlobIDs::positionZ)
    {
        // The parent test keeps equally named properties of other nodes out of the light lists.
        // The validity test is needed too, since a node without a parent returns an invalid tree,
        // which equals an invalid lightingTree.
        if (tree.getParent() == lightingTree && lightingTree.isValid())
            readLight (lightingTree.indexOf (tree), tree, property);
    }
    else if (property == BlobIDs::surfaceGradient)
    {
        // Current whatever order the tree's listeners are called in.
        surfaceGradient.forceUpdateOfCachedValue();
        // Raised after the cached value is refreshed; the other way round, render() could consume
        // the flag and load the previous image.
        gradientChanged.store (true);
    }
}

void BlobRenderProgram::readLight (int index, const juce::ValueTree& light, const juce::Identifier& property)
{
    // Colour and intensity are stored as one product, so a change to either recomputes it from
    // both. Likewise a change to one coordinate rereads all three.
    const bool isColour = property == BlobIDs::color || property == BlobIDs::intensity;
    const auto value = isColour ? lightColour (light[BlobIDs::color], light[BlobIDs::intensity]) : lightPosition (light);

    const std::lock_guard<std::mutex> lock (lightsLock);
    auto& list = isColour ? lightColours : lightPositions;

    // The lists keep the length attachConfig gave them. An index of -1 from indexOf, or one past
    // the end, is ignored.
    if (index >= 0 && index < (int) list.size())
        list[(size_t) index] = value;
}

void BlobRenderProgram::handleAsyncUpdate()
{
    {
        // Locked for the whole generation, because render() reads the same vectors for its upload
        // and its index count.
        const std::lock_guard<std::mutex> lock (meshLock);
        mesh.generate (segmentCount (segments.get(), true));
    }

    meshChanged.store (true);
}

// The copy is made before the lock is released, so the caller's list is unaffected by later light
// changes.
std::vector<juce::Vector3D<float>> BlobRenderProgram::getLightColours() const
{
    const std::lock_guard<std::mutex> lock (lightsLock);
    return lightColours;
}

std::vector<juce::Vector3D<float>> BlobRenderProgram::getLightPositions() const
{
    const std::lock_guard<std::mutex> lock (lightsLock);
    return lightPositions;
}

int BlobRenderProgram::getMeshSegments() const
{
    const std::lock_guard<std::mutex> lock (meshLock);
    return mesh.heightSegments;
}

const char* BlobRenderProgram::getGradientImage (int value, int& numBytes) noexcept
{
    // Values 0 and 1 mean no gradient, so images start at 2: 2 selects entry 0, 18 selects entry
    // 16, the last, and 19 gives null.
    const int k = value - 2;

    if (k < 0 || k >= (int) std::size (gradientImages))
    {
        // Written on this path too, so `numBytes` never keeps a stale length beside a null image.
        numBytes = 0;
        return nullptr;
    }

    numBytes = gradientImageSizes[k];
    return gradientImages[k];
}

// Reads the cached values afresh on each call and limits the numeric ones, so an out-of-range
// number in the tree stays there but does not reach the shader.
BlobRenderProgram::FrameValues BlobRenderProgram::computeFrameValues (double t)
{
    FrameValues v;
    v.ambientLightStrength = limited (ambientLighting.get(), 0.0f, 2.0f, 1.0f);
    v.envMapStrength = limited (lightMap.get(), 0.0f, 5.0f, 1.0f);
    v.background = backgroundColor.get();

    const juce::Colour surface = surfaceColor.get();
    v.blobColor = { surface.getFloatRed(), surface.getFloatGreen(), surface.getFloatBlue() };
    v.transparency = limited (transparency.get(), 0.0f, 1.0f, 1.0f);
    v.roughness = limited (roughness.get(), 0.0f, 1.0f, 0.1f);
    v.metallic = limited (metallic.get(), 0.0f, 1.0f, 0.3f);
    v.fixNormals = fixNormals.get();
    v.wireframe = wireframe.get();

    v.macroDistort = limited (macroDistort.get(), 0.0f, 1.5f, 0.5f);
    v.macroDistortAudioInfluence = limited (macroDistortAudioInfluence.get(), 0.0f, 1.5f, 0.0f);
    v.macroFrequency = limited (macroFrequency.get(), 0.01f, 5.0f, 1.57f);
    v.macroPoleAmount = limited (macroPoleAmount.get(), 0.0f, 1.0f, 1.0f);
    // Wrapped in double before narrowing to float, since the clock can be large enough for a float
    // to lose the steps between frames. At speed 1.5 and t = 1003 the product 1504.5 becomes 4.5.
    v.macroTimeSeconds = (float) std::fmod ((double) limited (macroSpeed.get(), 0.0f, 3.0f, 1.0f) * t,
                                            animationTimePeriodSeconds);

    v.surfaceDistort = limited (surfaceDistort.get(), 0.0f, 8.0f, 0.6f);
    v.surfaceDistortAudioInfluence = limited (surfaceDistortAudioInfluence.get(), 0.0f, 8.0f, 0.0f);
    v.surfaceFrequency = limited (surfaceFrequency.get(), 0.01f, 5.0f, 1.14f);
    v.surfaceNumWaves = limited (numberOfWaves.get(), 0.0f, 20.0f, 16.13f);

    // The key follow value replaces the tree's wave count and has a wider limit, 200 instead of
    // 20. A follow value of -1 gives 1.2 waves, 0 gives 30 and 1 gives 58.8. Without a module the
    // tree's count stands.
    if (pitchControlsNumberOfWaves.get())
        if (auto* module = keyFollow.load())
            v.surfaceNumWaves = limited ((module->getFollowValue() + 1.0f) * 28.8f + 1.2f, 0.0f, 200.0f, 0.0f);

    v.surfacePoleAmount = limited (surfacePoleAmount.get(), 0.0f, 1.0f, 1.0f);
    v.surfaceTimeSeconds = (float) std::fmod ((double) limited (surfaceSpeed.get(), 0.0f, 3.0f, 1.0f) * t,
                                              animationTimePeriodSeconds);

    // The pointer is loaded once into a local, so setting the source to null meanwhile cannot come
    // between test and use. Relaxed order is enough because the level is a lone number that guards
    // no other data.
    if (const auto* animation = animationValue.load())
    {
        const auto level = animation->load (std::memory_order_relaxed);
        v.audioMaxMagnitude = std::isfinite (level) ? level : 0.0f;
    }

    {
        const std::lock_guard<std::mutex> lock (lightsLock);
        // Lights beyond the third are left out, which keeps the fixed arrays in range.
        v.numLights = (int) std::min (lightColours.size(), (size_t) maxLights);

        for (int i = 0; i < v.numLights; ++i)
        {
            // Packed as x, y, z per light for the vec3 upload: light 2 fills elements 6, 7 and 8.
            // Indexing both lists with one count relies on their equal length.
            const auto& c = lightColours[(size_t) i];
            const auto& p = lightPositions[(size_t) i];
            v.lightColours[(size_t) (3 * i)] = c.x;
            v.lightColours[(size_t) (3 * i + 1)] = c.y;
            v.lightColours[(size_t) (3 * i + 2)] = c.z;
            v.lightPositions[(size_t) (3 * i)] = p.x;
            v.lightPositions[(size_t) (3 * i + 1)] = p.y;
            v.lightPositions[(size_t) (3 * i + 2)] = p.z;
        }
    }

    return v;
}

// Applies the same finite-or-zero rule as computeFrameValues without building a frame; the two
// should stay in step.
float BlobRenderProgram::getAudioLevel() const noexcept
{
    if (const auto* animation = animationValue.load())
    {
        const auto level = animation->load (std::memory_order_relaxed);
        return std::isfinite (level) ? level : 0.0f;
    }

    return 0.0f;
}

bool BlobRenderProgram::setupShaderPipeline (juce::OpenGLShaderProgram& program)
{
    const auto programId = program.getProgramID(); // creates the GL program
    // Attribute locations take effect only when the program is linked, so they are bound here,
    // ahead of that. The numbers must match the glVertexAttribPointer calls in contextCreated.
    glBindAttribLocation (programId, 0, "position");
    glBindAttribLocation (programId, 1, "normal");
    glBindAttribLocation (programId, 2, "uv");

    // The && stops at the first shader that fails to compile, and the false result tells the
    // caller.
    return program.addVertexShader (juce::String::fromUTF8 (BinaryData::Blob_Displace_vertex_glsl,
                                                            BinaryData::Blob_Displace_vertex_glslSize))
        && program.addFragmentShader (juce::String::fromUTF8 (BinaryData::Blob_frag_glsl, BinaryData::Blob_frag_glslSize));
}

// Call with meshLock held and vertexArray bound: the element buffer binding is stored in the bound
// vertex array, so another one would pick up the blob's indices. glBufferData replaces the whole
// store, so the mesh may change size while the buffer names and attribute layout remain valid.
void BlobRenderProgram::uploadMesh()
{
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (mesh.vertexData.size() * sizeof (float)), mesh.vertexData.data(),
                  GL_DYNAMIC_DRAW);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (mesh.indices.size() * sizeof (GLuint)), mesh.indices.data(),
                  GL_DYNAMIC_DRAW);
}

void BlobRenderProgram::contextCreated()
{
    {
        const std::lock_guard<std::mutex> lock (meshLock);
        // Must come before uploadMesh below, which would otherwise send whatever the mesh held
        // before this context.
        mesh.generate (segmentCount (segments.get(), false));
    }

    GLint previousArray = 0;
    // Remembered so that the binding other drawing code relies on can be put back once the blob's
    // layout is recorded.
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &previousArray);

    glGenVertexArrays (1, &vertexArray);
    glBindVertexArray (vertexArray);
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);

    {
        const std::lock_guard<std::mutex> lock (meshLock);
        uploadMesh();
    }

    // 8 floats make 32 bytes per vertex, with the position at byte 0, the normal at 12 and the uv
    // at 24. Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, which
    // uploadMesh has left as vertexBuffer.
    constexpr GLsizei stride = BlobMesh::floatsPerVertex * sizeof (float);
    glVertexAttribPointer (0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer (1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*> (3 * sizeof (float)));
    glVertexAttribPointer (2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*> (6 * sizeof (float)));
    glEnableVertexAttribArray (0);
    glEnableVertexAttribArray (1);
    glEnableVertexAttribArray (2);
    glBindVertexArray ((GLuint) previousArray);
    glBindBuffer (GL_ARRAY_BUFFER, 0);

    glGenTextures (1, &irradianceMap);
    OpenGLUtil::loadCubeMapFromDDS (irradianceMap, BinaryData::PP_Irradiance_dds, (size_t) BinaryData::PP_Irradiance_ddsSize);
    glGenTextures (1, &radianceMap);
    OpenGLUtil::loadCubeMapFromDDS (radianceMap, BinaryData::PP_Radiance_dds, (size_t) BinaryData::PP_Radiance_ddsSize);
    glBindTexture (GL_TEXTURE_CUBE_MAP, 0);

    // Gives the texture an image from the start, so render() has something to bind on unit 2 even
    // when no gradient is selected.
    OpenGLUtil::loadTextureFromImageData (gradientTexture, BinaryData::sunset_png, BinaryData::sunset_pngSize);
    glBindTexture (GL_TEXTURE_2D, 0);

    // A new context starts from the current choice, not from the one a closed context saw.
    gradientChanged.store (true);
    meshChanged.store (false);
}

void BlobRenderProgram::contextClosing()
{
    glDeleteVertexArrays (1, &vertexArray);
    glDeleteBuffers (1, &vertexBuffer);
    glDeleteBuffers (1, &indexBuffer);
    glDeleteTextures (1, &radianceMap);
    glDeleteTextures (1, &irradianceMap);
    // The zero in vertexArray is what render() tests. Zero names also make a second delete
    // harmless, as GL ignores them.
    vertexArray = vertexBuffer = indexBuffer = radianceMap = irradianceMap = 0;
    OpenGLUtil::releaseTexture (gradientTexture);
}

void BlobRenderProgram::viewportChanged (juce::Rectangle<float> viewport)
{
    // A collapsed viewport keeps the last ratio, avoiding a division by zero that would end up in
    // the projection matrix.
    if (viewport.getHeight() > 0.0f)
        aspectRatio = viewport.getWidth() / viewport.getHeight();
}

void BlobRenderProgram::render()
{
    if (vertexArray == 0)
        return;

    // The tick count has an arbitrary start, so only differences and the wrapped phases derived
    // from it carry meaning.
    const auto values = computeFrameValues ((double) juce::Time::getHighResolutionTicks()
                                            / (double) juce::Time::getHighResolutionTicksPerSecond());

    // Back-face culling relies on the mesh's winding. The blend factors expect colours already
    // multiplied by their alpha.
    glEnable (GL_DEPTH_TEST);
    glDepthFunc (GL_LEQUAL);
    glEnable (GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable (GL_CULL_FACE);
    glCullFace (GL_BACK);
    glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable (GL_BLEND);

    glClearColor (values.background.getFloatRed(), values.background.getFloatGreen(), values.background.getFloatBlue(),
                  values.background.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Set after the clear and undone after the draw, because polygon mode is context state and
    // would turn later quads into outlines.
    if (values.wireframe)
        glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);

    // Vertical field of view 90 degrees, near 0.1, far 20.
    const float projection[16] = { 1.0f / aspectRatio, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0, -1.0100503f, -1.0f, 0, 0, -0.20100503f, 0 };
    // Stored by columns. With near 0.1 and far 20 the depth terms are -20.1 / 19.9 = -1.0100503
    // and -4 / 19.9 = -0.20100503; the vertical scale is 1 / tan 45 degrees = 1.
    setMatrix (projectionMatrix, projection);

    {
        // Keeps the trackball from changing the rotation between the view matrix and the camera
        // position, which have to describe the same pose.
        const std::lock_guard<std::mutex> lock (rotationLock);
        const float* m = modelRotation.mat;
        const float c[3] = { cameraPosition.x, cameraPosition.y, cameraPosition.z };
        float view[16];

        // Translation by -camera after the rotation.
        for (int column = 0; column < 4; ++column)
        {
            // Equals a translation matrix times the rotation, written out: row r loses c[r] times
            // the bottom row. With an identity rotation only the last column changes, putting the
            // sphere's centre at z = -2.
            for (int row = 0; row < 3; ++row)
                view[column * 4 + row] = m[column * 4 + row] - c[row] * m[column * 4 + 3];

            view[column * 4 + 3] = m[column * 4 + 3];
        }

        setMatrix (viewMatrix, view);
        // Brings the camera into the sphere's own space by multiplying with the transpose, which
        // is the inverse only for a pure rotation; a scale or translation in modelRotation would
        // make it disagree with the view matrix. An identity gives (0, 0, 2).
        setUniform (cameraPositionUniform,
                    m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + m[3],
                    m[4] * c[0] + m[5] * c[1] + m[6] * c[2] + m[7],
                    m[8] * c[0] + m[9] * c[1] + m[10] * c[2] + m[11]);
    }

    setFloat (ambientLightStrength, values.ambientLightStrength);
    setFloat (envMapStrength, values.envMapStrength);
    setUniform (blobColor, values.blobColor[0], values.blobColor[1], values.blobColor[2]);

    bool expected = true;

    // The flag is cleared before the value is read, so a change arriving during the load raises it
    // again and the next frame reloads. Image decoding thus happens on a change, not per frame.
    if (gradientChanged.compare_exchange_strong (expected, false))
    {
        int numBytes = 0;

        if (const auto* image = getGradientImage (surfaceGradient.get(), numBytes))
        {
            OpenGLUtil::loadTextureFromImageData (gradientTexture, image, numBytes);
            usingGradient.store (true);
        }
        else
        {
            // The old image stays in the texture; only this flag stops its use.
            usingGradient.store (false);
        }
    }

    // Comes from the stored flag because most frames skip the block above and still need the last
    // outcome.
    setInt (useGradientTexture, usingGradient.load() ? 1 : 0);
    setFloat (transparencyUniform, values.transparency);
    setFloat (roughnessUniform, values.roughness);
    setFloat (metallicUniform, values.metallic);
    setInt (fixNormalsUniform, values.fixNormals ? 1 : 0);

    setFloat (macroDistortUniform, values.macroDistort);
    setFloat (macroDistortAudioInfluenceUniform, values.macroDistortAudioInfluence);
    setFloat (macroFrequencyUniform, values.macroFrequency);
    setFloat (macroPoleAmountUniform, values.macroPoleAmount);
    setFloat (macroTimeSeconds, values.macroTimeSeconds);

    setFloat (surfaceDistortUniform, values.surfaceDistort);
    setFloat (surfaceDistortAudioInfluenceUniform, values.surfaceDistortAudioInfluence);
    setFloat (surfaceFrequencyUniform, values.surfaceFrequency);
    setFloat (surfaceNumWaves, values.surfaceNumWaves);
    setFloat (surfacePoleAmountUniform, values.surfacePoleAmount);
    setFloat (surfaceTimeSeconds, values.surfaceTimeSeconds);

    // Unused entries stay zero, which the shader skips.
    setVec3Array (lightColorsUniform, values.lightColours.data(), maxLights);
    // Both arrays are sent at full length, since uniforms keep their values between draws and a
    // removed light would otherwise go on shining.
    setVec3Array (lightPositionsUniform, values.lightPositions.data(), maxLights);
    setFloat (audioMaxMagnitude, values.audioMaxMagnitude);

    // Samplers take texture unit numbers, not texture names. The cube maps and the 2-D gradient
    // need separate units, as samplers of different types may not share one in a draw.
    setInt (envIrradianceMap, 0);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_CUBE_MAP, irradianceMap);
    setInt (envRadiancePrefilterMap, 1);
    glActiveTexture (GL_TEXTURE1);
    glBindTexture (GL_TEXTURE_CUBE_MAP, radianceMap);
    setInt (gradientTextureUniform, 2);
    glActiveTexture (GL_TEXTURE2);
    glBindTexture (GL_TEXTURE_2D, gradientTexture.textureId);

    GLint previousArray = 0;
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &previousArray);
    glBindVertexArray (vertexArray);

    {
        // Held across upload and draw, so a rebuild on the message thread cannot resize the index
        // list between the two.
        const std::lock_guard<std::mutex> lock (meshLock);
        expected = true;

        if (meshChanged.compare_exchange_strong (expected, false))
            uploadMesh();

        // The count is in indices, three per triangle, and the null pointer means offset 0 in the
        // bound element buffer.
        glDrawElements (GL_TRIANGLES, (GLsizei) mesh.indices.size(), GL_UNSIGNED_INT, nullptr);
    }

    // The quad programs draw with the vertex array that was bound before.
    glBindVertexArray ((GLuint) previousArray);
    glBindBuffer (GL_ARRAY_BUFFER, 0);

    // Unit 2 is still active here, so this releases the gradient. The sequence ends on unit 0, the
    // default that other texture code expects.
    glBindTexture (GL_TEXTURE_2D, 0);
    glActiveTexture (GL_TEXTURE1);
    glBindTexture (GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_CUBE_MAP, 0);

    if (values.wireframe)
        glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);

    // These four switches are the ones enabled at the top of the frame.
    glDisable (GL_DEPTH_TEST);
    glDisable (GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glDisable (GL_CULL_FACE);
    glDisable (GL_BLEND);

    // Runs after the draw and before control returns to the caller, while the finished blob is
    // still in the framebuffer.
    captureSnapshotIfRequested();
}

void BlobRenderProgram::captureSnapshotIfRequested()
{
    // exchange tests and clears in one step, so a request raised from here on stays pending
    // instead of being wiped.
    if (! snapshotRequested.exchange (false))
        return;

    std::function<void (juce::Image)> callback;

    {
        const std::lock_guard<std::mutex> lock (snapshotLock);
        callback = std::move (snapshotCallback);
        // A moved-from std::function has an unspecified state; the explicit null makes the empty
        // test below reliable on a later frame.
        snapshotCallback = nullptr;
    }

    // Reached when a new request replaced the callback just after the flag was cleared: its
    // callback was served then, and its flag brings the next frame here with nothing left to call.
    if (! callback)
        return;

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    // A centred square of three quarters of the shorter side: an 800 x 600 viewport gives s = 450,
    // inset by 175 and 75 from the viewport's own origin.
    const int s = (int) (std::min (w, h) * 0.75);

    if (s <= 0)
        return;

    const int x0 = viewport[0] + (w - s) / 2;
    const int y0 = viewport[1] + (h - s) / 2;
    std::vector<juce::uint8> pixels ((size_t) s * (size_t) s * 4, 0);
    // Rows are packed without padding whatever alignment was set before, matching the s * s * 4
    // bytes allocated.
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (x0, y0, s, s, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    juce::Image square (juce::Image::ARGB, s, s, false);

    {
        // The scope ends the bitmap access before the image is rescaled, so the written pixels are
        // in place by then.
        const juce::Image::BitmapData bitmap (square, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < s; ++row)
        {
            // GL returns the bottom row first while an image starts at the top, so image row 0
            // reads source row s - 1. Alpha is forced to 255, making the snapshot opaque even over
            // a translucent background.
            const auto* source = pixels.data() + (size_t) (s - 1 - row) * (size_t) s * 4;

            for (int x = 0; x < s; ++x, source += 4)
                bitmap.setPixelColour (x, row, juce::Colour (source[0], source[1], source[2], (juce::uint8) 255));
        }
    }

    auto image = square.rescaled (snapshotSize, snapshotSize, juce::Graphics::highResamplingQuality);
    // The lambda owns the callback and the image and does not capture `this`, so the program may
    // be gone by the time the message thread runs it.
    juce::MessageManager::callAsync ([callback = std::move (callback), image]() mutable { callback (image); });
}
