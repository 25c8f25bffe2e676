#pragma once

#include <juce_opengl/juce_opengl.h>

#include <vector>

/** The blob's unit sphere: latitude rows and longitude columns (a UV sphere) with
    positions, unit normals and a polar texture mapping (the image centre at the north
    pole, +y, its corners at the south pole), interleaved for the vertex buffer as
    8 floats per vertex (position, normal, uv: 32 bytes), and counter-clockwise
    triangles seen from outside. The first and last row have one triangle per column.

    Threads: generate on the message thread (or the render thread at context creation),
    always under the owning program's mesh lock; reads under the same lock.
*/
class BlobMesh
{
public:
    static constexpr int minSegments = 2;
    static constexpr int maxSegments = 512;
    static constexpr int floatsPerVertex = 8;

    /** Rebuilds every vector for `segments` rows (clamped to 2..512) and 4/3 as many
        columns; the vectors' capacity is reused. */
    void generate (int segments);

    int getNumVertices() const noexcept { return (int) positions.size(); }
    int getNumTriangles() const noexcept { return (int) indices.size() / 3; }

    std::vector<GLuint> indices;
    std::vector<float> vertexData;
    std::vector<juce::Vector3D<float>> positions;
    std::vector<juce::Vector3D<float>> normals;
    std::vector<juce::Point<float>> uvs;

    int widthSegments = 4;
    int heightSegments = 3;

    float phiStart = 0.0f;
    float phiLength = juce::MathConstants<float>::twoPi;
    float thetaStart = 0.0f;
    float thetaLength = juce::MathConstants<float>::pi;
};
