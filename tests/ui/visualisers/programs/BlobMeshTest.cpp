/*
 * Checks that a sphere mesh built from one segment count has the right sizes, a closed
 * outward-facing surface and a polar texture mapping. Each test calls generate first and then
 * reads the public vectors, which hold one entry per vertex, row by row from the north pole to the
 * south.
 */
#include "ui/visualisers/programs/BlobMesh.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

TEST (BlobMesh, SizesFollowTheClampedSegmentCount)
{
    struct Case
    {
        // Rows are the request limited to 2..512, and columns are 4/3 of the rows, rounded: 64
        // gives 85.33, so 85. Vertices are (rows + 1) * (columns + 1) = 65 * 86 = 5590. Triangles
        // are 2 * columns * (rows - 1) = 2 * 85 * 63 = 10710, since a column has one triangle
        // instead of two at each pole.
        int segments, rows, columns, vertices, triangles;
    } cases[] = {
        { 64, 64, 85, 5590, 10710 },
        { 2, 2, 3, 12, 6 },
        { 1, 2, 3, 12, 6 },
        { 0, 2, 3, 12, 6 },
        { -7, 2, 3, 12, 6 },
        { 3, 3, 4, 20, 16 },
        { 512, 512, 683, 513 * 684, 683 * 1022 },
        { 100000, 512, 683, 513 * 684, 683 * 1022 },
    };

    BlobMesh mesh;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.segments);
        // The same mesh is generated again for each case, so data left over from a larger case
        // would show up as wrong sizes here.
        mesh.generate (c.segments);
        EXPECT_EQ (mesh.heightSegments, c.rows);
        EXPECT_EQ (mesh.widthSegments, c.columns);
        EXPECT_EQ (mesh.getNumVertices(), c.vertices);
        EXPECT_EQ (mesh.getNumTriangles(), c.triangles);
        EXPECT_EQ (mesh.vertexData.size(), (size_t) c.vertices * 8);
        EXPECT_EQ (mesh.normals.size(), mesh.positions.size());
        EXPECT_EQ (mesh.uvs.size(), mesh.positions.size());
    }
}

TEST (BlobMesh, IsAClosedUnitSphereWoundOutwards)
{
    BlobMesh mesh;
    mesh.generate (24);
    const auto& p = mesh.positions;

    for (size_t i = 0; i < p.size(); ++i)
    {
        EXPECT_NEAR (mesh.normals[i].length(), 1.0f, 1.0e-5f);
        EXPECT_NEAR ((mesh.normals[i] - p[i]).length(), 0.0f, 1.0e-5f) << "the normal is the position";
        // The interleaved data matches the separate vectors.
        EXPECT_EQ (mesh.vertexData[i * 8 + 1], p[i].y);
        EXPECT_EQ (mesh.vertexData[i * 8 + 7], mesh.uvs[i].y);
    }

    // Vertices that coincide in position are welded into one key, so the seam and the
    // poles join; a closed surface then uses every undirected edge exactly twice, once
    // each way.
    const auto key = [&p] (GLuint index)
    {
        const auto q = p[(size_t) index];
        return std::make_tuple ((long) std::lround (q.x * 1.0e4f), (long) std::lround (q.y * 1.0e4f),
                                (long) std::lround (q.z * 1.0e4f));
    };

    std::map<std::pair<decltype (key (0)), decltype (key (0))>, int> directedEdges;
    double signedVolume = 0.0;

    for (size_t t = 0; t < mesh.indices.size(); t += 3)
    {
        const GLuint corners[3] = { mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2] };

        for (int e = 0; e < 3; ++e)
            ++directedEdges[{ key (corners[e]), key (corners[(e + 1) % 3]) }];

        const auto a = p[corners[0]], b = p[corners[1]], c = p[corners[2]];
        const auto n = (b - a) ^ (c - a);
        EXPECT_GT (n.length(), 0.0f) << "no degenerate triangle";
        // Adds the signed volume of the tetrahedron between this triangle and the origin, a . (b x
        // c) / 6.
        signedVolume += (double) (a * ((b ^ c))) / 6.0;
    }

    for (const auto& [edge, count] : directedEdges)
    {
        // Neighbours wound alike run along their shared edge in opposite directions, so a count of
        // 2 means a flipped or doubled triangle.
        EXPECT_EQ (count, 1);
        EXPECT_EQ (directedEdges.count ({ edge.second, edge.first }), 1u) << "every edge has its twin";
    }

    // Counter-clockwise from outside: positive volume, close to the sphere's 4/3 pi.
    EXPECT_GT (signedVolume, 4.0);
    // Flat triangles with their corners on the sphere lie inside it, so the sum stays below
    // 4.18879.
    EXPECT_LT (signedVolume, 4.0 * juce::MathConstants<double>::pi / 3.0);
}

TEST (BlobMesh, TextureIsPolarWithTheImageCentreAtTheNorthPole)
{
    BlobMesh mesh;
    mesh.generate (16);
    // A row has one vertex more than it has segments, because the last repeats the first at the
    // seam.
    const int columns = mesh.widthSegments + 1;

    for (int ix = 0; ix < columns; ++ix)
    {
        EXPECT_NEAR (mesh.uvs[(size_t) ix].x, 0.5f, 1.0e-6f);
        EXPECT_NEAR (mesh.uvs[(size_t) ix].y, 0.5f, 1.0e-6f);
        EXPECT_NEAR (mesh.positions[(size_t) ix].y, 1.0f, 1.0e-6f);
    }

    for (int row = 0; row <= mesh.heightSegments; ++row)
    {
        const auto first = (size_t) (row * columns), last = first + (size_t) mesh.widthSegments;
        EXPECT_NEAR ((mesh.positions[first] - mesh.positions[last]).length(), 0.0f, 1.0e-5f);
        EXPECT_NEAR (mesh.uvs[first].getDistanceFrom (mesh.uvs[last]), 0.0f, 1.0e-5f);
    }

    // The south pole row lies on the circle through the image's corners.
    const auto south = mesh.uvs.back();
    // The distance is sqrt (0.5), from the image's centre to a corner such as (0, 0).
    EXPECT_NEAR (south.getDistanceFrom ({ 0.5f, 0.5f }), 0.70710677f, 1.0e-5f);
}
