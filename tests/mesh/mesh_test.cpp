// Mesh set-up: centring, face-use lists, baked texture coordinates, normals,
// and objects whose data do not add up.
#include "mesh_builder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectVec(const float* got, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(got[0], x, tol);
    EXPECT_NEAR(got[1], y, tol);
    EXPECT_NEAR(got[2], z, tol);
}

bool Finite(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

TEST(CenterOnBounds, CentresOnTheBoxAndSavesTheCentredShape)
{
    BuiltObject b({{10, 0, 0}, {30, 0, 0}, {25, 0, 0}}, {{0, 1, 2}});
    b.object.CenterOnBounds();
    ExpectVec(b.object.center, 20, 0, 0);
    b.object.PrepareMesh();
    b.object.SaveVertices();
    ASSERT_TRUE(b.object.verticesSaved);
    const float expectedX[] = {-10, 10, 5};
    for (int i = 0; i < 3; ++i) {
        ExpectVec(b.V(i).position, expectedX[i], 0, 0);
        ExpectVec(b.object.savedVertices[i].position, expectedX[i], 0, 0);
    }
}

TEST(CenterOnBounds, EachAxisOnItsOwn)
{
    BuiltObject b({{-4, 1, 100}, {2, 7, 100}}, {});
    b.object.CenterOnBounds();
    ExpectVec(b.object.center, -1, 4, 100);
    ExpectVec(b.V(0).position, -3, -3, 0);
    ExpectVec(b.V(1).position, 3, 3, 0);
}

TEST(CenterOnBounds, ObjectWithoutVerticesGetsZero)
{
    GeomObject empty;
    empty.center[0] = 5;
    empty.CenterOnBounds();
    ExpectVec(empty.center, 0, 0, 0);
    BuiltObject none({}, {});
    none.object.CenterOnBounds();
    ExpectVec(none.object.center, 0, 0, 0);
}

TEST(PrepareMesh, CountsEveryCornerAndListsTheFaceNormals)
{
    // Face 1 names vertex 2 twice; vertex 4 is used by no face.
    BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}}, {{0, 1, 2}, {2, 2, 3}, {1, 3, 2}});
    b.object.PrepareMesh();
    const uint32_t counts[] = {1, 2, 4, 2, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.V(i).faceUseCount, counts[i]);
        EXPECT_EQ(b.V(i).faceNormalFill, counts[i]);
    }
    EXPECT_EQ(b.V(4).faceNormals, nullptr);
    ASSERT_NE(b.V(2).faceNormals, nullptr);
    EXPECT_EQ(b.V(2).faceNormals[0], b.F(0).normal);
    EXPECT_EQ(b.V(2).faceNormals[1], b.F(1).normal);
    EXPECT_EQ(b.V(2).faceNormals[2], b.F(1).normal);
    EXPECT_EQ(b.V(2).faceNormals[3], b.F(2).normal);
    EXPECT_EQ(b.V(1).faceNormals[1], b.F(2).normal);
}

TEST(PrepareMesh, KeepsTheNormalsOfTheFile)
{
    BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 1, 2}}, {{0.6f, 0.8f, 0}, {0, 0, 1}, {1, 0, 0}});
    b.object.PrepareMesh();
    ExpectVec(b.V(0).normal, 0.6f, 0.8f, 0);
    ExpectVec(b.V(2).normal, 1, 0, 0);
}

TEST(PrepareMesh, BakesTilingAndOffsetOfTheFirstMap)
{
    BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    // Texture vertex 1 is shared by both texture faces, vertex 4 by none.
    b.AddTexture({{0, 0}, {0.25f, 0.5f}, {1, 1}, {0.5f, 0}, {0.75f, 0.75f}}, {{0, 1, 2}, {2, 1, 3}});
    Material material;
    material.info.textureCount = 1;
    material.maps[0].uTiling = 2;
    material.maps[0].vTiling = 3;
    material.maps[0].uOffset = 0.5f;
    material.maps[0].vOffset = -0.25f;
    material.maps[1].uTiling = 10;  // map 1 is not baked
    b.object.SetMaterial(&material);
    b.object.PrepareMesh();
    ASSERT_TRUE(b.object.textured);
    struct {
        float u, v;
    } expected[] = {{0.5f, -0.25f}, {1.0f, 1.25f}, {2.5f, 2.75f}, {1.5f, -0.25f}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(b.object.texVertices[i].tiledU, expected[i].u);
        EXPECT_FLOAT_EQ(b.object.texVertices[i].tiledV, expected[i].v);
    }
    // The untiled values stay for the second map.
    EXPECT_FLOAT_EQ(b.object.texVertices[1].u, 0.25f);
    EXPECT_FLOAT_EQ(b.object.texVertices[1].v, 0.5f);
}

TEST(PrepareMesh, NoMaterialOrNoTextureDataMeansNoBaking)
{
    Material material;
    material.maps[0].uOffset = 7;
    struct Case {
        const char* what;
        bool withMaterial, withTexVertices, withTexFaces;
    } cases[] = {
        {"no material", false, true, true},
        {"no texture vertices", true, false, true},
        {"no texture faces", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        b.AddTexture(c.withTexVertices ? std::vector<std::array<float, 2>>{{0.5f, 0.5f}, {1, 0}, {0, 1}}
                                       : std::vector<std::array<float, 2>>{},
                     c.withTexFaces ? std::vector<Corners>{{0, 1, 2}} : std::vector<Corners>{});
        if (c.withMaterial)
            b.object.SetMaterial(&material);
        b.object.PrepareMesh();
        EXPECT_FALSE(b.object.textured);
        for (uint32_t i = 0; i < b.object.texVertexCount; ++i) {
            EXPECT_EQ(b.object.texVertices[i].tiledU, 0.0f);
            EXPECT_EQ(b.object.texVertices[i].tiledV, 0.0f);
        }
        // The face lists are built all the same.
        EXPECT_EQ(b.V(0).faceNormalFill, 1u);
    }
}

TEST(PrepareMesh, CornersOutsideTheArraysAreLeftOut)
{
    // Face 1 names vertex 9 of 4 and face 2 a negative one; texture face 0
    // points past the texture vertices (as some exporters write), and there
    // is no texture face for face 2.
    BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {1, 0, -1}}, {{0, 1, 2}, {0, 2, 9}, {-1, 1, 3}});
    b.AddTexture({{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}}, {{7, 8, 9}, {0, 1, 2}});
    Material material;
    material.maps[0].uTiling = 2;
    b.object.SetMaterial(&material);
    b.object.PrepareMesh();
    ASSERT_TRUE(b.object.textured);

    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.F(0).vertexPtr[k], &b.V(b.F(0).vertexIndex[k]));
        EXPECT_EQ(b.F(1).vertexPtr[k], nullptr);
        EXPECT_EQ(b.F(2).vertexPtr[k], nullptr);
        EXPECT_EQ(b.object.texFaces[0].vertexPtr[k], nullptr);
        EXPECT_EQ(b.object.texFaces[1].vertexPtr[k], &b.object.texVertices[k]);
    }
    // Only face 0 counts; vertex 3 belongs to no drawable face.
    EXPECT_EQ(b.V(0).faceUseCount, 1u);
    EXPECT_EQ(b.V(2).faceUseCount, 1u);
    EXPECT_EQ(b.V(3).faceUseCount, 0u);
    // Texture face 1 is baked; nothing outside the array was written.
    EXPECT_FLOAT_EQ(b.object.texVertices[2].tiledU, 1.0f);

    // Recomputed normals: the left-out faces get zero, no vertex gets NaN.
    b.object.SaveVertices();
    b.object.deformFlags = 0x100;
    b.object.Deform();
    ExpectVec(b.F(0).normal, 0, 1, 0);
    ExpectVec(b.F(1).normal, 0, 0, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Finite(b.V(i).normal)) << i;
}

TEST(ComputeFaceNormals, UnitCrossProductOfTheEdges)
{
    BuiltObject b({{0, 0, 0}, {3, 0, 0}, {0, 0, -3}, {0, 0, 0}}, {{0, 1, 2}, {0, 2, 1}, {1, 1, 2}, {0, 3, 1}});
    b.object.PrepareMesh();
    b.object.ComputeFaceNormals();
    ExpectVec(b.F(0).normal, 0, 1, 0);
    ExpectVec(b.F(1).normal, 0, -1, 0);
    // Two equal corners (by index or by position): zero length, zero normal.
    ExpectVec(b.F(2).normal, 0, 0, 0);
    ExpectVec(b.F(3).normal, 0, 0, 0);
}

TEST(AverageVertexNormals, MeanOfTheListedNormalsAndSafeWithoutAny)
{
    // Vertex 0: two real faces and a degenerate one; vertex 3: only the
    // degenerate face; vertex 5: no face.
    BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 0}, {0, 1, 0}, {9, 9, 9}},
                  {{0, 1, 2}, {0, 1, 4}, {0, 3, 3}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0}});
    b.object.PrepareMesh();
    b.object.ComputeFaceNormals();
    b.object.AverageVertexNormals();
    // (0,1,0) + (0,0,1) + zero, over three: not normalised again.
    ExpectVec(b.V(0).normal, 0, 1.0f / 3, 1.0f / 3);
    ExpectVec(b.V(1).normal, 0, 0.5f, 0.5f);
    ExpectVec(b.V(3).normal, 0, 0, 0);
    ExpectVec(b.V(5).normal, 0.5f, 0.5f, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Finite(b.V(i).normal)) << i;
}

TEST(PrepareStoredMesh, AveragesTheStoredFaceNormals)
{
    BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {1, 0, -1}}, {{0, 1, 2}, {2, 1, 3}});
    const uint32_t stored[] = {1, 2, 2, 1};
    for (int i = 0; i < 4; ++i) {
        b.V(i).faceUseCount = stored[i];
        b.V(i).faceNormalFill = 77;
    }
    b.F(0).normal[1] = 1;
    b.F(1).normal[0] = 1;
    b.object.PrepareStoredMesh();
    ExpectVec(b.V(0).normal, 0, 1, 0);
    ExpectVec(b.V(1).normal, 0.5f, 0.5f, 0);
    ExpectVec(b.V(3).normal, 1, 0, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.V(i).faceNormalFill, stored[i]);
}

TEST(PrepareStoredMesh, StoredCountsThatDoNotMatchStayInsideTheLists)
{
    // Vertex 0 is named by four corners but stored with room for one; vertex
    // 1 by two corners with a stored count far too large; vertex 3 by none.
    BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {7, 7, 7}}, {{0, 1, 2}, {0, 2, 1}, {0, 0, 2}});
    const uint32_t stored[] = {1, 4000000000u, 3, 5};
    for (int i = 0; i < 4; ++i)
        b.V(i).faceUseCount = stored[i];
    b.V(3).normal[2] = 1;
    b.F(0).normal[1] = 1;
    b.F(1).normal[1] = -1;
    b.object.PrepareStoredMesh();
    EXPECT_EQ(b.V(0).faceUseCount, 1u);
    EXPECT_EQ(b.V(0).faceNormalFill, 1u);
    EXPECT_EQ(b.V(0).faceNormals[0], b.F(0).normal);
    EXPECT_EQ(b.V(1).faceUseCount, 2u);  // capacity never beyond the real uses
    EXPECT_EQ(b.V(1).faceNormalFill, 2u);
    ExpectVec(b.V(1).normal, 0, 0, 0);
    EXPECT_EQ(b.V(3).faceUseCount, 0u);
    ExpectVec(b.V(3).normal, 0, 0, 1);
}

TEST(Release, FreesEverythingOnceAndReportsIt)
{
    BuiltObject b({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    b.AddTexture({{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}});
    b.object.PrepareMesh();
    b.object.SaveVertices();
    EXPECT_TRUE(b.object.Release());
    EXPECT_FALSE(b.object.verticesReady);
    EXPECT_FALSE(b.object.verticesSaved);
    EXPECT_FALSE(b.object.facesReady);
    EXPECT_FALSE(b.object.texVerticesReady);
    EXPECT_FALSE(b.object.texFacesReady);
    EXPECT_EQ(b.object.vertexCount + b.object.faceCount + b.object.texVertexCount + b.object.texFaceCount, 0u);
    EXPECT_FALSE(b.object.Release());
    GeomObject fresh;
    EXPECT_FALSE(fresh.Release());
}
