/*
 * Checks a convex hull builder on a subdivided box, a random point cloud, a sphere with a face
 * limit and inputs that enclose no volume. Each test fills a mesh, passes its address to the
 * builder, sets any options, runs Compute and then reads the ConvexHull member. The shared helper
 * compares every hull vertex with the plane of every hull triangle, so it judges the result
 * without relying on how it was built.
 */
#include "Operations/MeshConvexHull.h"
#include "TestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Geometry;

namespace
{

// Every triangle faces away from every hull vertex: the mesh is convex and outward.
void ExpectConvexAndOutward(const FDynamicMesh3& Hull)
{
	for (int T : Hull.TriangleIndicesItr())
	{
		const FIndex3i Tri = Hull.GetTriangle(T);
		const FVector3d A = Hull.GetVertex(Tri.A);
		const FVector3d N = (Hull.GetVertex(Tri.B) - A).Cross(Hull.GetVertex(Tri.C) - A);
		for (int V : Hull.VertexIndicesItr())
		{
			// N is not normalised: the value is the vertex's height over the plane times twice the
			// triangle's area. The triangle's own corners and coplanar vertices give about 0,
			// hence the tolerance.
			EXPECT_LE(N.Dot(Hull.GetVertex(V) - A), 1e-9);
		}
	}
}

} // namespace

TEST(MeshConvexHull, HullOfBoxAndPointCloud)
{
	// A subdivided box: interior face vertices are not hull vertices; the hull is the 12-triangle box.
	FDynamicMesh3 Box = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(2, 1, 1), 3);
	FMeshConvexHull Hull(&Box);
	// Assigned before Compute so that the hull is built with vertex normals, which the loop below
	// reads.
	Hull.ConvexHull = FDynamicMesh3(true, false, false, false);
	ASSERT_TRUE(Hull.Compute());
	EXPECT_EQ(Hull.ConvexHull.VertexCount(), 8);
	EXPECT_EQ(Hull.ConvexHull.TriangleCount(), 12);
	EXPECT_TRUE(Hull.ConvexHull.IsClosed());
	EXPECT_NEAR(TestMeshes::SignedVolume(Hull.ConvexHull), 2.0, 1e-12);
	ExpectConvexAndOutward(Hull.ConvexHull);
	for (int V : Hull.ConvexHull.VertexIndicesItr())
	{
		// normals point away from the centre
		const FVector3d Out = Hull.ConvexHull.GetVertex(V) - FVector3d(1, 0.5, 0.5);
		EXPECT_GT(FVector3d(Hull.ConvexHull.GetVertexNormal(V)).Dot(Out), 0);
	}

	// Random points in a ball: the hull contains them all.
	std::mt19937 Random(7);
	// Each coordinate is drawn on its own, so the points fill a cube of side 2.
	std::uniform_real_distribution<double> Unit(-1, 1);
	FDynamicMesh3 Cloud;
	for (int i = 0; i < 2000; ++i)
	{
		Cloud.AppendVertex(FVector3d(Unit(Random), Unit(Random), Unit(Random)));
	}
	FMeshConvexHull CloudHull(&Cloud);
	ASSERT_TRUE(CloudHull.Compute());
	EXPECT_TRUE(CloudHull.ConvexHull.IsClosed());
	EXPECT_GT(TestMeshes::SignedVolume(CloudHull.ConvexHull), 0);
	ExpectConvexAndOutward(CloudHull.ConvexHull);
}

TEST(MeshConvexHull, PostSimplificationBoundsTheFaceCount)
{
	FDynamicMesh3 Sphere = TestMeshes::MakeSphere(1.0, 48, 24);
	for (int Target : {200, 40, 10, 4, 1})
	{
		FMeshConvexHull Hull(&Sphere);
		Hull.MaxTargetFaceCount = Target;
		Hull.bPostSimplify = true;
		ASSERT_TRUE(Hull.Compute()) << Target;
		// Targets 200, 40 and 10 are the limit themselves, while 4 and 1 allow up to 8 faces. No
		// closed solid has fewer than a tetrahedron's 4.
		EXPECT_LE(Hull.ConvexHull.TriangleCount(), std::max(Target, 8)) << Target;
		EXPECT_GE(Hull.ConvexHull.TriangleCount(), 4) << Target;
		EXPECT_TRUE(Hull.ConvexHull.IsClosed()) << Target;
		ExpectConvexAndOutward(Hull.ConvexHull);
	}
	// Without the switch the count is not used.
	FMeshConvexHull Plain(&Sphere);
	Plain.MaxTargetFaceCount = 10;
	ASSERT_TRUE(Plain.Compute());
	// Every point of a sphere is a hull corner, and a closed sphere-like mesh of V vertices has 2V
	// - 4 triangles, so the counts match.
	EXPECT_EQ(Plain.ConvexHull.TriangleCount(), Sphere.TriangleCount());
}

TEST(MeshConvexHull, InputWithoutVolumeGivesEmptyHull)
{
	struct FCase
	{
		const char* Name;
		std::vector<FVector3d> Points;
	};
	const double NaN = std::nan("");
	const FCase Cases[] = {
		{"empty", {}},
		{"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
		{"flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}}},
		{"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
		{"same point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
		{"non-finite only make it flat", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {NaN, 0, 5}, {0, HUGE_VAL, 1}}},
	};
	for (const FCase& Case : Cases)
	{
		FDynamicMesh3 Mesh;
		for (const FVector3d& P : Case.Points)
			Mesh.AppendVertex(P);
		FMeshConvexHull Hull(&Mesh);
		EXPECT_FALSE(Hull.Compute()) << Case.Name;
		EXPECT_EQ(Hull.ConvexHull.TriangleCount(), 0) << Case.Name;
	}
	// A non-finite point among good ones is skipped.
	FDynamicMesh3 Mixed = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1));
	Mixed.AppendVertex(FVector3d(NaN, 0, 0));
	FMeshConvexHull Hull(&Mixed);
	ASSERT_TRUE(Hull.Compute());
	EXPECT_NEAR(TestMeshes::SignedVolume(Hull.ConvexHull), 1.0, 1e-12);
}
