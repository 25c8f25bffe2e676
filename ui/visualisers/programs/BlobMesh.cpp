/*
 * Builds a sphere, or a section of one, as a grid of rings and columns, writing the vertices first
 * and then the triangle indices that refer to them by grid position. Each call replaces the
 * previous mesh.
 */
#include "BlobMesh.h"

#include <cmath>

void BlobMesh::generate (int segments)
{
    heightSegments = juce::jlimit (minSegments, maxSegments, segments);
    // Four columns for every three rings: 30 height segments give 40 width segments.
    widthSegments = juce::roundToInt ((float) heightSegments * 1.3333334f);

    indices.clear();
    vertexData.clear();
    positions.clear();
    normals.clear();
    uvs.clear();

    const auto pi = juce::MathConstants<float>::pi;
    const auto twoPi = juce::MathConstants<float>::twoPi;
    const float thetaEnd = std::min (thetaStart + thetaLength, pi);
    // One more vertex than segments, so the last segment has its own closing column and indices
    // need no wrap-around.
    const int columns = widthSegments + 1;

    for (int iy = 0; iy <= heightSegments; ++iy)
    {
        const float v = (float) iy / (float) heightSegments;
        const float theta = thetaStart + v * thetaLength;
        const float sinTheta = std::sin (theta), cosTheta = std::cos (theta);

        for (int ix = 0; ix <= widthSegments; ++ix)
        {
            const float u = (float) ix / (float) widthSegments;
            const float phi = phiStart + u * phiLength;

            const juce::Vector3D<float> position (-std::cos (phi) * sinTheta, cosTheta, std::sin (phi) * sinTheta);
            const auto length = position.length();
            const auto normal = length > 0.0f ? position / length : position;
            // Wraps the texture as a disc around (0.5, 0.5). Its radius grows to 0.707 at the last
            // ring, enough to reach the corners of the unit square, so some coordinates lie
            // outside 0..1.
            const juce::Point<float> uv (0.5f - 0.70710677f * v * std::cos (twoPi * u),
                                         0.5f - 0.70710677f * v * std::sin (twoPi * u));

            positions.push_back (position);
            normals.push_back (normal);
            uvs.push_back (uv);
            // Eight interleaved floats per vertex, in the order position, normal, uv.
            vertexData.insert (vertexData.end(),
                               { position.x, position.y, position.z, normal.x, normal.y, normal.z, uv.x, uv.y });
        }
    }

    const auto index = [columns] (int row, int column) { return (GLuint) (row * columns + column); };

    for (int iy = 0; iy < heightSegments; ++iy)
    {
        for (int ix = 0; ix < widthSegments; ++ix)
        {
            const auto a = index (iy, ix + 1);
            const auto b = index (iy, ix);
            const auto c = index (iy + 1, ix);
            const auto d = index (iy + 1, ix + 1);

            // In a ring that touches a pole, one edge of each cell shrinks to a point. The
            // triangle on that edge would have no area and is left out, here at the top and below
            // at the bottom.
            if (iy != 0 || thetaStart > 0.0f)
                indices.insert (indices.end(), { a, b, d });

            if (iy != heightSegments - 1 || thetaEnd < pi)
                indices.insert (indices.end(), { b, c, d });
        }
    }
}
