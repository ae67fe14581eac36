/*
 * Exercises in-place mesh reduction, both down to a triangle count and by collapsing regions that
 * are flat within an angle tolerance. Each test gives the simplifier a pointer to a mesh, sets its
 * switches, calls a reduction and then inspects that same mesh. Because the input is overwritten,
 * tests that compare with the starting state take a count or a copy first. Local helpers build
 * triangle soups for the vertex merging tests and measure drift from the unit sphere.
 */
#include "MeshSimplification.h"
#include "TestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace Geometry;

namespace
{

// The same grid as a soup: three vertices of its own per triangle.
FDynamicMesh3 MakeSoup(const FDynamicMesh3& Mesh)
{
	// Neighbouring triangles of the soup touch only by position, so every edge is a border until
	// coincident vertices are merged.
	FDynamicMesh3 Soup(true, true, true, false);
	for (int T : Mesh.TriangleIndicesItr())
	{
		const FIndex3i Tri = Mesh.GetTriangle(T);
		const int A = Soup.AppendVertex(Mesh.GetVertex(Tri.A));
		const int B = Soup.AppendVertex(Mesh.GetVertex(Tri.B));
		const int C = Soup.AppendVertex(Mesh.GetVertex(Tri.C));
		Soup.AppendTriangle(A, B, C);
	}
	return Soup;
}

// Looks at vertices only; the inside of a flat triangle dips below the sphere and is not measured.
// An empty mesh gives 0.
double MaxDistanceToUnitSphere(const FDynamicMesh3& Mesh)
{
	double Max = 0;
	for (int V : Mesh.VertexIndicesItr())
		Max = std::max(Max, std::abs(Mesh.GetVertex(V).Length() - 1.0));
	return Max;
}

} // namespace

TEST(MeshSimplification, ReachesTheTargetCount)
{
	struct FCase
	{
		const char* Name;
		FDynamicMesh3 Mesh;
		int Target;
		bool bMerge;
	};
	// The unmerged soup starts with 10 * 10 * 2 = 200 triangles and must still reach 50, although
	// no two of them share an edge.
	FCase Cases[] = {
		{"sphere", TestMeshes::MakeSphere(1.0, 64, 32), 500, false},
		{"sphere to one", TestMeshes::MakeSphere(1.0, 32, 16), 1, false},
		{"open grid", TestMeshes::MakeGrid(30), 100, false},
		{"soup merged", MakeSoup(TestMeshes::MakeSphere(1.0, 32, 16)), 200, true},
		{"soup unmerged", MakeSoup(TestMeshes::MakeGrid(10)), 50, false},
	};
	for (FCase& Case : Cases)
	{
		const int Before = Case.Mesh.TriangleCount();
		FMeshSimplification Simplifier(&Case.Mesh);
		Simplifier.bMergeCoincidentVertices = Case.bMerge;
		const int After = Simplifier.SimplifyToTriangleCount(Case.Target);
		EXPECT_EQ(After, Case.Mesh.TriangleCount()) << Case.Name;
		EXPECT_LE(After, Case.Target) << Case.Name;
		EXPECT_LT(After, Before) << Case.Name;
		EXPECT_TRUE(Case.Mesh.CheckValidity()) << Case.Name;
		for (int V : Case.Mesh.VertexIndicesItr())
		{
			// No vertex may be left behind without a triangle.
			EXPECT_GT(Case.Mesh.GetVtxTriangleCount(V), 0) << Case.Name;
		}
	}
}

TEST(MeshSimplification, KeepsShapeAndValuesOfKeptVertices)
{
	FDynamicMesh3 Sphere = TestMeshes::MakeSphere(1.0, 64, 32);
	Sphere.EnableVertexColors(FVector3f(0, 0, 0));
	// Colour is set equal to position, so a kept vertex whose colour was blended or swapped shows
	// up in the exact comparison below.
	for (int V : Sphere.VertexIndicesItr())
		Sphere.SetVertexColor(V, FVector3f(Sphere.GetVertex(V)));
	FMeshSimplification Simplifier(&Sphere);
	Simplifier.SimplifyToTriangleCount(800);
	EXPECT_TRUE(Sphere.IsClosed());
	EXPECT_LT(MaxDistanceToUnitSphere(Sphere), 1e-9); // vertices are kept, not moved
	for (int V : Sphere.VertexIndicesItr())
	{
		EXPECT_EQ(Sphere.GetVertexColor(V), FVector3f(Sphere.GetVertex(V)));
	}
	// The full unit ball has volume 4/3 pi, about 4.19; the bound leaves room for flattening but
	// not for collapse.
	EXPECT_GT(TestMeshes::SignedVolume(Sphere), 3.5);

	// A target at or above the count changes nothing.
	FDynamicMesh3 Grid = TestMeshes::MakeGrid(4);
	FMeshSimplification Keep(&Grid);
	// A grid of 4 by 4 cells has 4 * 4 * 2 = 32 triangles, so the target equals the count. The id
	// limit staying at 32 shows that no triangle was appended either.
	EXPECT_EQ(Keep.SimplifyToTriangleCount(32), 32);
	EXPECT_EQ(Grid.MaxTriangleID(), 32);
}

TEST(MeshSimplification, BorderSwitchKeepsTheOutline)
{
	// Bumpy open grid: with the border kept, every border vertex stays.
	FDynamicMesh3 Grid = TestMeshes::MakeGrid(20);
	for (int V : Grid.VertexIndicesItr())
	{
		FVector3d P = Grid.GetVertex(V);
		// The height varies along the border too, so dropping a border vertex would change the
		// outline.
		P.Z = 0.05 * std::sin(P.X * 9) * std::cos(P.Y * 7);
		Grid.SetVertex(V, P);
	}
	std::vector<int> BorderVertices;
	for (int V : Grid.VertexIndicesItr())
		if (Grid.IsBoundaryVertex(V))
			BorderVertices.push_back(V);
	// The copy keeps vertex ids, so the ids gathered from Grid can be looked up in it.
	FDynamicMesh3 Kept = Grid;
	FMeshSimplification KeepBorder(&Kept);
	KeepBorder.bAllowClusteringFallback = false;
	// The grid starts with 800 triangles and 80 border vertices. A disc with 80 border vertices
	// needs at least 78 triangles, so 100 can be reached with all of them in place.
	KeepBorder.SimplifyToTriangleCount(100);
	for (int V : BorderVertices)
		EXPECT_TRUE(Kept.IsVertex(V));

	FDynamicMesh3 Free = Grid;
	FMeshSimplification FreeBorder(&Free);
	FreeBorder.bKeepBorderShape = false;
	FreeBorder.bAllowClusteringFallback = false;
	FreeBorder.SimplifyToTriangleCount(100);
	int Lost = 0;
	for (int V : BorderVertices)
		Lost += Free.IsVertex(V) ? 0 : 1;
	EXPECT_GT(Lost, 0);
}

TEST(MeshSimplification, PlanarReductionKeepsFlatRegionsExact)
{
	// A subdivided box is six flat faces: any tolerance reduces it to 12 triangles, same volume.
	for (double Tolerance : {0.0, 0.5, 10.0})
	{
		FDynamicMesh3 Box = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(2, 1, 1), 6);
		FMeshSimplification Simplifier(&Box);
		Simplifier.SimplifyToMinimalPlanar(Tolerance);
		// Six faces of two triangles each, on the 8 corners. The box edges bend by 90 degrees, so
		// even the largest tolerance must leave them.
		EXPECT_EQ(Box.TriangleCount(), 12) << Tolerance;
		EXPECT_EQ(Box.VertexCount(), 8) << Tolerance;
		EXPECT_TRUE(Box.IsClosed());
		EXPECT_TRUE(Box.CheckValidity());
		EXPECT_NEAR(TestMeshes::SignedVolume(Box), 2.0, 1e-12) << Tolerance;
	}
	// A flat open grid keeps its straight border shape: four corners, two triangles.
	FDynamicMesh3 Grid = TestMeshes::MakeGrid(8);
	FMeshSimplification GridSimplifier(&Grid);
	GridSimplifier.SimplifyToMinimalPlanar(1.0);
	EXPECT_EQ(Grid.TriangleCount(), 2);
	EXPECT_NEAR(TestMeshes::SurfaceArea(Grid), 1.0, 1e-12);
}

TEST(MeshSimplification, PlanarReductionRespectsAngleAndFilter)
{
	// On a sphere, a small tolerance removes little and a large one removes much.
	FDynamicMesh3 Tight = TestMeshes::MakeSphere(1.0, 32, 16);
	const int Before = Tight.TriangleCount();
	FMeshSimplification TightSimplifier(&Tight);
	TightSimplifier.SimplifyToMinimalPlanar(0.1);
	// The tolerance is smaller than the bend between the sphere's faces, so not one triangle may
	// go.
	EXPECT_EQ(Tight.TriangleCount(), Before);
	FDynamicMesh3 Loose = TestMeshes::MakeSphere(1.0, 32, 16);
	FMeshSimplification LooseSimplifier(&Loose);
	LooseSimplifier.SimplifyToMinimalPlanar(25.0);
	EXPECT_LT(Loose.TriangleCount(), Before / 2);
	EXPECT_TRUE(Loose.IsClosed());
	EXPECT_GT(TestMeshes::SignedVolume(Loose), 0);

	// A filter that refuses every edge touching vertex 0 keeps that vertex.
	FDynamicMesh3 Box = TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1), 4);
	// The protected vertex is the middle of the top face, found by position. Exact comparison
	// works because 4 subdivisions put a vertex at 2/4 = 0.5, which a double holds exactly.
	int Centre = -1;
	for (int V : Box.VertexIndicesItr())
		if (Box.GetVertex(V) == FVector3d(0.5, 0.5, 1))
			Centre = V;
	// With Centre still -1 the filter would accept every edge and protect nothing.
	ASSERT_GE(Centre, 0);
	FMeshSimplification Filtered(&Box);
	// The filter receives the two end vertices of an edge; returning false refuses its collapse.
	Filtered.SimplifyToMinimalPlanar(1.0, [Centre](int A, int B) { return A != Centre && B != Centre; });
	EXPECT_TRUE(Box.IsVertex(Centre));
	EXPECT_GT(Box.GetVtxTriangleCount(Centre), 0);
	EXPECT_NEAR(TestMeshes::SignedVolume(Box), 1.0, 1e-12);
}

// Randomised meshes reduce to exactly the same triangles whether or not the reduction passes over
// the candidates that cannot collapse: terraced grids (flat plateaus between steps) in shuffled
// triangle order, a noisy sphere, and soups with merging, at several tolerances and with a filter.
TEST(MeshSimplification, PlanarReductionSkippingIdleCandidatesChangesNothing)
{
	// Flattens each triangle to its id and corners in order, so equality demands the same
	// surviving ids and the same winding, not merely the same shape.
	const auto Triangles = [](const FDynamicMesh3& Mesh) {
		std::vector<int> Out;
		for (int T : Mesh.TriangleIndicesItr())
		{
			const FIndex3i Tri = Mesh.GetTriangle(T);
			Out.insert(Out.end(), {T, Tri.A, Tri.B, Tri.C});
		}
		return Out;
	};
	std::mt19937 Random(7);
	// The generator is captured by reference and shared by all cases, so adding or reordering a
	// case changes the meshes built after it.
	const auto Terraced = [&Random](int N, bool bShuffle) {
		std::uniform_int_distribution<int> Step(0, 3);
		// About one vertex in four gets height 0.25, the rest 0.
		std::vector<double> Height((N + 1) * (N + 1));
		for (double& H : Height)
			H = Step(Random) == 0 ? 0.25 : 0.0;
		FDynamicMesh3 Mesh;
		// Blocks of 5 by 7 vertices alternate between flat and stepped: (6, 3) gives 1 + 0, odd,
		// and takes its random height, while (6, 8) gives 1 + 1, even, and stays at 0. Appending
		// row by row gives vertex (i, j) the id i * (N + 1) + j, which the triangles below rely
		// on.
		for (int i = 0; i <= N; ++i)
			for (int j = 0; j <= N; ++j)
				Mesh.AppendVertex(FVector3d(i, j, (i / 5 + j / 7) % 2 ? Height[i * (N + 1) + j] : 0.0));
		std::vector<FIndex3i> Tris;
		for (int i = 0; i < N; ++i)
			for (int j = 0; j < N; ++j)
			{
				// For N = 24, cell (1, 2) has A = 27, B = 52, C = 53 and D = 28. Both triangles
				// share the diagonal A-C and face +Z.
				const int A = i * (N + 1) + j, B = A + N + 1, C = B + 1, D = A + 1;
				Tris.push_back(FIndex3i(A, B, C));
				Tris.push_back(FIndex3i(A, C, D));
			}
		// Shuffling changes triangle ids but not the surface, so the reduction meets the same
		// shape in another order.
		if (bShuffle)
			std::shuffle(Tris.begin(), Tris.end(), Random);
		for (const FIndex3i& T : Tris)
			Mesh.AppendTriangle(T.A, T.B, T.C);
		return Mesh;
	};
	// The mesh is taken by value, so the caller's stays as it was. Scaling moves each vertex along
	// its ray from the origin.
	const auto Noisy = [&Random](FDynamicMesh3 Mesh, double Amount) {
		std::uniform_real_distribution<double> Jitter(-Amount, Amount);
		for (int V : Mesh.VertexIndicesItr())
			Mesh.SetVertex(V, Mesh.GetVertex(V) * (1.0 + Jitter(Random)));
		return Mesh;
	};
	struct FCase
	{
		FDynamicMesh3 Mesh;
		bool bMerge;
	};
	std::vector<FCase> Cases;
	Cases.push_back({Terraced(24, false), false});
	Cases.push_back({Terraced(32, true), false});
	Cases.push_back({Noisy(TestMeshes::MakeSphere(1.0, 32, 16), 0.002), false});
	Cases.push_back({MakeSoup(Terraced(12, true)), true});
	Cases.push_back({TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(3, 2, 1), 6), false});
	for (size_t Index = 0; Index < Cases.size(); ++Index)
	{
		bool bReduced = false; // each case must exercise collapses somewhere
		for (double Tolerance : {0.0, 8.0, 40.0})
		{
			const bool bFilter = Tolerance == 8.0;
			{
				// Refuses edges whose vertex ids add up to a multiple of 5: 3 and 7 are refused, 3
				// and 8 allowed. The sum does not depend on the order of the ends.
				const auto Filter = [](int A, int B) { return (A + B) % 5 != 0; };
				FDynamicMesh3 Plain = Cases[Index].Mesh, Skipping = Cases[Index].Mesh;
				FMeshSimplification PlainSimplifier(&Plain), SkippingSimplifier(&Skipping);
				// This is the one setting that differs between the two runs; merging, tolerance
				// and filter are the same.
				PlainSimplifier.bSkipIdleCandidates = false;
				PlainSimplifier.bMergeCoincidentVertices = SkippingSimplifier.bMergeCoincidentVertices = Cases[Index].bMerge;
				PlainSimplifier.SimplifyToMinimalPlanar(Tolerance, bFilter ? std::function<bool(int, int)>(Filter) : nullptr);
				SkippingSimplifier.SimplifyToMinimalPlanar(Tolerance, bFilter ? std::function<bool(int, int)>(Filter) : nullptr);
				// Without this check, two runs that both did nothing would agree and the
				// comparison would prove little.
				bReduced = bReduced || Skipping.TriangleCount() < Cases[Index].Mesh.TriangleCount();
				EXPECT_EQ(Triangles(Plain), Triangles(Skipping)) << Index << " " << Tolerance << " " << bFilter;
			}
		}
		EXPECT_TRUE(bReduced) << Index;
	}
}

TEST(MeshSimplification, SoupWithMergeReducesLikeTheSurface)
{
	FDynamicMesh3 Soup = MakeSoup(TestMeshes::MakeGrid(6));
	FMeshSimplification Simplifier(&Soup);
	Simplifier.bMergeCoincidentVertices = true;
	Simplifier.SimplifyToMinimalPlanar(1.0);
	EXPECT_EQ(Soup.TriangleCount(), 2);
	// Without merging every triangle is its own island and nothing can go.
	FDynamicMesh3 Islands = MakeSoup(TestMeshes::MakeGrid(6));
	FMeshSimplification Plain(&Islands);
	Plain.SimplifyToMinimalPlanar(1.0);
	EXPECT_EQ(Islands.TriangleCount(), 72);
}

// A single pair of coincident vertices among distinct ones still merges: one face of a flat grid
// takes a copy of an interior vertex, which without merging is a border the reduction must keep.
TEST(MeshSimplification, OneCoincidentPairMerges)
{
	const FDynamicMesh3 Grid = TestMeshes::MakeGrid(6);
	// The 6 by 6 grid has 7 vertices per row, so this is row 3, column 3: id 24, well inside the
	// border.
	const int Centre = 3 * 7 + 3;
	for (const bool bMerge : {true, false})
	{
		FDynamicMesh3 Split;
		for (int V : Grid.VertexIndicesItr())
		{
			Split.AppendVertex(Grid.GetVertex(V));
		}
		const int Copy = Split.AppendVertex(Grid.GetVertex(Centre));
		bool bMoved = false;
		for (int T : Grid.TriangleIndicesItr())
		{
			FIndex3i Tri = Grid.GetTriangle(T);
			// Only the first triangle found at the centre takes the copy; the others keep the
			// original vertex, which opens a slit between them.
			if (!bMoved && Tri.Contains(Centre))
			{
				Tri = FIndex3i(Tri.A == Centre ? Copy : Tri.A, Tri.B == Centre ? Copy : Tri.B, Tri.C == Centre ? Copy : Tri.C);
				bMoved = true;
			}
			Split.AppendTriangle(Tri);
		}
		FMeshSimplification Simplifier(&Split);
		Simplifier.bMergeCoincidentVertices = bMerge;
		Simplifier.SimplifyToMinimalPlanar(1.0);
		if (bMerge)
		{
			EXPECT_EQ(Split.TriangleCount(), 2);
		}
		else
		{
			EXPECT_GT(Split.TriangleCount(), 2);
		}
	}
}

TEST(MeshSimplification, BadInputIsHarmless)
{
	FDynamicMesh3 Empty;
	FMeshSimplification OnEmpty(&Empty);
	EXPECT_EQ(OnEmpty.SimplifyToTriangleCount(0), 0);
	EXPECT_EQ(OnEmpty.SimplifyToMinimalPlanar(5.0), 0);
	FMeshSimplification OnNull(nullptr);
	// A null mesh counts as having no triangles.
	EXPECT_EQ(OnNull.SimplifyToTriangleCount(3), 0);

	FDynamicMesh3 WithNaN = TestMeshes::MakeSphere(1.0, 16, 8);
	WithNaN.SetVertex(3, FVector3d(std::nan(""), 0, 0));
	// Copied before any reduction, so both kinds start from the same mesh with the NaN vertex.
	FDynamicMesh3 Copy = WithNaN;
	FMeshSimplification Planar(&Copy);
	// The tolerance is NaN as well; only a valid mesh is required here, not a particular count.
	Planar.SimplifyToMinimalPlanar(std::nan(""));
	EXPECT_TRUE(Copy.CheckValidity());
	FMeshSimplification Count(&WithNaN);
	Count.SimplifyToTriangleCount(20);
	EXPECT_TRUE(WithNaN.CheckValidity());
	EXPECT_LE(WithNaN.TriangleCount(), 20);
}
