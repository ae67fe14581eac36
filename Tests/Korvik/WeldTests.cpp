// Welding by cell, dropping unused vertices, pairing vertices with positions, deleting triangles and
// random vertex shifts.
#include "EditingTestMeshes.h"
#include "KorvikCells.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <cstdlib>
#include <random>

using namespace EditingTest;

namespace
{
// Two triangles sharing an edge through duplicated vertices: 0,1,2 and 3(=2),4(=1),5.
FMeshData SplitQuad()
{
	FMeshData Mesh;
	// Vertices 2 and 3 coincide, and so do 1 and 4, so welding leaves four positions. Every
	// coordinate is 0 or 1, so a cell scale of 10 puts them in cells 0 and 10 and merges nothing
	// but the exact duplicates.
	Mesh.Verts = {
		FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(1.f, 1.f, 0.f)};
	Mesh.Tris = {0, 1, 2, 3, 4, 5};
	// Each duplicated pair holds two perpendicular unit normals, so a merged normal shows whether
	// both were added: (1,0,0) + (0,0,1) has length 1.414 and normalises to (0.7071, 0, 0.7071).
	Mesh.Normals = {
		FVector(0.f, 0.f, 1.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 0.f, 1.f)};
	Mesh.UVs = {FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(0.f, 1.f), FVector2D(0.f, 1.f), FVector2D(1.f, 0.f), FVector2D(1.f, 1.f)};
	// Time and Updated differ from the values of an empty record, so a test can tell a record that
	// was edited from one that was rebuilt.
	Mesh.Time = 4.f;
	Mesh.Updated = true;
	return Mesh;
}

// Fills only the two arrays given. Indices are not checked here, so callers can pass incomplete
// triangles and corners outside the vertex range.
FMeshData Points(std::initializer_list<FVector> Positions, std::initializer_list<int32> Tris)
{
	FMeshData Mesh;
	Mesh.Verts = Positions;
	Mesh.Tris = Tris;
	return Mesh;
}
} // namespace

TEST(WeldMeshData, MergesDuplicatedVerticesAndSumsTheirNormals)
{
	FMeshData Mesh = SplitQuad();
	const FMeshData Original = Mesh;
	const FMeshData Welded = UKorvikBPLibrary::WeldMeshData(Mesh, 10.f, false, true);
	EXPECT_TRUE(SameArrays(Mesh, Original)) << "InPlace clear leaves Data alone";
	EXPECT_EQ(Mesh.Time, 4.f);

	ASSERT_EQ(Welded.Verts.Num(), 4);
	// Corners 3 and 4 move to their survivors 2 and 1. Vertex 5 is the fourth vertex still in use,
	// so dropping 3 and 4 renumbers it to 3.
	EXPECT_EQ(Welded.Tris, TArray<int32>({0, 1, 2, 2, 1, 3}));
	ExpectNearVector(Welded.Normals[1], FVector(0.70710677f, 0.f, 0.70710677f), 1e-5f, "vertex 1 with vertex 4");
	ExpectNearVector(Welded.Normals[2], FVector(0.f, 0.70710677f, 0.70710677f), 1e-5f, "vertex 2 with vertex 3");
	ExpectNearVector(Welded.Normals[0], FVector(0.f, 0.f, 1.f), 1e-5f, "vertex 0 alone");
	EXPECT_EQ(Welded.UVs.Num(), 4);
	// Dropping the unused vertices builds a new record, so Time and Updated do not carry over the
	// 4 and true of the source.
	EXPECT_EQ(Welded.Time, 0.f);
	EXPECT_FALSE(Welded.Updated);

	FMeshData InPlace = SplitQuad();
	const FMeshData Returned = UKorvikBPLibrary::WeldMeshData(InPlace, 10.f, true, true);
	// With InPlace set the result lands in the argument and the returned record is empty, so a
	// caller must read only one of the two, chosen by the flag.
	EXPECT_TRUE(IsEmptyRecord(Returned));
	EXPECT_TRUE(SameArrays(InPlace, Welded));

	// Without RemoveUnused the merged-away vertices stay, unreferenced, and Time is kept.
	FMeshData Kept = SplitQuad();
	UKorvikBPLibrary::WeldMeshData(Kept, 10.f, true, false);
	EXPECT_EQ(Kept.Verts.Num(), 6);
	EXPECT_EQ(Kept.Tris, TArray<int32>({0, 1, 2, 2, 1, 5}));
	EXPECT_EQ(Kept.Time, 4.f);
}

// A survivor used by several corners, and a merged vertex used by several corners, each add their
// normal once.
TEST(WeldMeshData, EachMergedVertexNormalCountsOnce)
{
	struct FCase
	{
		const char* Name;
		TArray<int32> Tris;
		TArray<int32> Expected;
	};
	const FCase Cases[] = {
		{"the survivor used again", {0, 1, 2, 0, 2, 4, 3, 1, 4}, {0, 1, 2, 0, 2, 4, 0, 1, 4}},
		{"a merged vertex used twice", {0, 1, 2, 3, 1, 4, 3, 4, 2}, {0, 1, 2, 0, 1, 4, 0, 4, 2}},
	};
	for (const FCase& Case : Cases)
	{
		// Vertices 0 and 3 coincide, with normals (1,0,0) and (0,1,0). Added once each they give
		// (0.7071, 0.7071, 0). Adding vertex 3 once per corner in the second case would give
		// (1,2,0), which normalises to (0.447, 0.894, 0) and fails.
		FMeshData Mesh = Points({FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(5.f, 5.f, 0.f)}, {});
		Mesh.Tris = Case.Tris;
		Mesh.Normals = {FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 0.f, 1.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f)};
		UKorvikBPLibrary::WeldMeshData(Mesh, 1.f, true, false);
		EXPECT_EQ(Mesh.Tris, Case.Expected) << Case.Name;
		ExpectNearVector(Mesh.Normals[0], FVector(0.70710677f, 0.70710677f, 0.f), 1e-5f, Case.Name);
	}
}

// Tol multiplies a position before the fraction is cut off towards zero, so a larger Tol means
// finer cells. At Tol 1, 0.4 and -0.4 both give cell 0, which is therefore twice as wide as the
// others, while 0.6 and 1.4 give 0 and 1 although they are only 0.8 apart.
TEST(WeldMeshData, CellScaleRules)
{
	struct FCase
	{
		const char* Name;
		float A, B; // X of two vertices
		float Tol;
		bool bWelded;
	};
	const FCase Cases[] = {
		{"either side of zero share the wide cell", 0.4f, -0.4f, 1.f, true},
		{"neighbouring cells", 0.6f, 1.4f, 1.f, false},
		{"negative Tol is 1", 0.6f, 1.4f, -1.f, false},
		{"negative Tol is 1, same cell", 1.2f, 1.8f, -1.f, true},
		{"NaN Tol is 1", 1.2f, 1.8f, NaN(), true},
		{"zero Tol: one cell", -500.f, 900.f, 0.f, true},
		{"fine cells", 1.2f, 1.8f, 10.f, false},
		{"huge Tol does not saturate into one cell", 1.f, 2.f, 1e30f, false},
		{"huge Tol, equal positions", 2.f, 2.f, 1e30f, true},
		{"infinite Tol, equal positions", 2.f, 2.f, Inf(), true},
	};
	for (const FCase& Case : Cases)
	{
		// Vertex 2 repeats vertex 0, and the corners run 0, 2, 1. The second corner thus checks
		// that equal positions weld at the given Tol, and the third whether A and B do.
		FMeshData Mesh = Points({FVector(Case.A, 0.f, 0.f), FVector(Case.B, 0.f, 0.f), FVector(Case.A, 0.f, 0.f)}, {0, 2, 1});
		Mesh.Verts[2] = FVector(Case.A, 0.f, 0.f);
		UKorvikBPLibrary::WeldMeshData(Mesh, Case.Tol, true, false);
		EXPECT_EQ(Mesh.Tris[1], 0) << Case.Name << ": equal positions always weld";
		// RemoveUnused is off, so nothing is renumbered and an unwelded vertex 1 keeps its own
		// index.
		EXPECT_EQ(Mesh.Tris[2], Case.bWelded ? 0 : 1) << Case.Name;
	}
}

TEST(WeldMeshData, MeshesWithoutTrianglesOrNormals)
{
	FMeshData NoTris = Points({FVector(1.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f)}, {});
	// One normal is longer than a unit and one has no length, which shows that normals are
	// normalised even when there are no corners to weld, and that a zero normal does not turn into
	// NaN.
	NoTris.Normals = {FVector(0.f, 0.f, 3.f), FVector(0.f, 0.f, 0.f)};
	FMeshData Copy = NoTris;
	const FMeshData Welded = UKorvikBPLibrary::WeldMeshData(Copy, 1.f, false, false);
	EXPECT_EQ(Welded.Verts.Num(), 2);
	ExpectNearVector(Welded.Normals[0], FVector(0.f, 0.f, 1.f), 1e-5f, "normalised");
	EXPECT_EQ(Welded.Normals[1], FVector(0.f, 0.f, 0.f)) << "too short to normalise: left as it is";
	// A vertex counts as used only through a corner, so a mesh without triangles loses its whole
	// vertex array here.
	EXPECT_TRUE(UKorvikBPLibrary::WeldMeshData(Copy, 1.f, false, true).Verts.IsEmpty());

	// Without normals the corners are still pointed at their survivors.
	FMeshData Bare = SplitQuad();
	Bare.Normals.Empty();
	UKorvikBPLibrary::WeldMeshData(Bare, 10.f, true, true);
	EXPECT_EQ(Bare.Verts.Num(), 4);
	EXPECT_EQ(Bare.Tris, TArray<int32>({0, 1, 2, 2, 1, 3}));
	EXPECT_TRUE(Bare.Normals.IsEmpty());

	// Zero Tol welds every used vertex into the first corner's vertex.
	FMeshData All = SplitQuad();
	UKorvikBPLibrary::WeldMeshData(All, 0.f, true, true);
	EXPECT_EQ(All.Verts.Num(), 1);
	// Both triangles have collapsed to a single vertex and are still listed: welding does not drop
	// degenerate triangles, even with RemoveUnused set.
	EXPECT_EQ(All.Tris, TArray<int32>({0, 0, 0, 0, 0, 0}));
}

TEST(WeldMeshData, BadInputAndAMillionCoincidentVertices)
{
	for (const FMeshData& Bad : BadMeshes())
	{
		for (const float Tol : BadTolerances)
		{
			for (const bool bRemove : {false, true})
			{
				FMeshData Mesh = Bad;
				const FMeshData Welded = UKorvikBPLibrary::WeldMeshData(Mesh, Tol, false, bRemove);
				// With RemoveUnused off, the loop only requires the call to return; the shape of
				// the result is checked just for the rebuilt record.
				if (bRemove)
				{
					EXPECT_TRUE(IsWellFormed(Welded));
				}
			}
		}
	}
	FMeshData Million = CoincidentMillion();
	UKorvikBPLibrary::WeldMeshData(Million, 1.f, true, true);
	EXPECT_EQ(Million.Verts.Num(), 1);
	EXPECT_EQ(Million.Normals.Num(), 1);
	ExpectNearVector(Million.Normals[0], FVector(0.f, 0.f, 1.f), 1e-4f, "a million equal normals, summed once each and normalised");
	// The 333333 triangles all remain, each with its three corners on vertex 0.
	EXPECT_EQ(Million.Tris.Num(), 999999);
}

TEST(RemoveUnusedVerts, RenumbersInFirstUseOrder)
{
	// Corners 3, 1, 2 are met in that order and become 0, 1, 2. Vertex 0 is named by no corner and
	// disappears, so the new order follows the triangles and not the old vertex order.
	FMeshData Mesh = Decorated(Points({FVector(9.f, 9.f, 9.f), FVector(1.f, 0.f, 0.f), FVector(2.f, 0.f, 0.f), FVector(3.f, 0.f, 0.f)}, {3, 1, 2}));
	Mesh.Colors.SetNum(3); // vertex 3 has no colour
	const FMeshData Original = Mesh;
	// The second argument drops degenerate triangles and the third is the in-place switch.
	const FMeshData Out = UKorvikBPLibrary::RemoveUnusedVerts(Mesh, false, false);
	EXPECT_TRUE(SameArrays(Mesh, Original));
	EXPECT_EQ(Out.Verts, TArray<FVector>({FVector(3.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(2.f, 0.f, 0.f)}));
	EXPECT_EQ(Out.Tris, TArray<int32>({0, 1, 2}));
	EXPECT_EQ(Out.UVs, TArray<FVector2D>({Original.UVs[3], Original.UVs[1], Original.UVs[2]}));
	// Vertex 3 comes first and has no colour: it gets white, and the colours stay on their vertices.
	EXPECT_EQ(Out.Colors, TArray<FLinearColor>({FLinearColor(1.f, 1.f, 1.f, 1.f), Original.Colors[1], Original.Colors[2]}));
	EXPECT_EQ(Out.Time, 0.f);
	EXPECT_FALSE(Out.Updated);

	const FMeshData Returned = UKorvikBPLibrary::RemoveUnusedVerts(Mesh, false, true);
	EXPECT_TRUE(IsEmptyRecord(Returned));
	EXPECT_TRUE(SameArrays(Mesh, Out));
	EXPECT_EQ(Mesh.Time, 0.f) << "replaced whole";
	EXPECT_EQ(Mesh.BoundsRadius, 0.f);
}

TEST(RemoveUnusedVerts, DegenerateTrianglesAndIncompleteOnes)
{
	// The seven indices hold two whole triangles and a leftover 3. The leftover is not a triangle,
	// so it does not keep vertex 3 alive. The second triangle, 2 2 5, is degenerate and is the
	// only user of vertex 5.
	const FMeshData Mesh =
		Points({FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(2.f, 0.f, 0.f), FVector(3.f, 0.f, 0.f), FVector(4.f, 0.f, 0.f), FVector(5.f, 0.f, 0.f)},
			{0, 1, 2, 2, 2, 5, 3});
	FMeshData Copy = Mesh;
	const FMeshData Dropped = UKorvikBPLibrary::RemoveUnusedVerts(Copy, true, false);
	EXPECT_EQ(Dropped.Tris, TArray<int32>({0, 1, 2}));
	EXPECT_EQ(Dropped.Verts.Num(), 3) << "vertex 5 went with the degenerate triangle";
	const FMeshData Kept = UKorvikBPLibrary::RemoveUnusedVerts(Copy, false, false);
	// With degenerate triangles kept, vertex 5 is the fourth one met and becomes 3.
	EXPECT_EQ(Kept.Tris, TArray<int32>({0, 1, 2, 2, 2, 3}));
	EXPECT_EQ(Kept.Verts.Num(), 4);
	EXPECT_EQ(Kept.Verts[3], FVector(5.f, 0.f, 0.f));
}

TEST(RemoveUnusedVerts, TrianglesWithCornersThatNameNoVertexAreDroppedWhole)
{
	// The second triangle holds -1 and the third holds 4, one past the last vertex. Both go
	// entirely, since removing just the bad corner would shift the later corners into the wrong
	// triangles. Vertex 3 survives because the last triangle also uses it.
	FMeshData Mesh =
		Points({FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(2.f, 0.f, 0.f), FVector(3.f, 0.f, 0.f)}, {0, 1, 2, 3, -1, 1, 2, 3, 4, 1, 2, 3});
	const FMeshData Out = UKorvikBPLibrary::RemoveUnusedVerts(Mesh, false, false);
	EXPECT_EQ(Out.Tris, TArray<int32>({0, 1, 2, 1, 2, 3}));
	EXPECT_EQ(Out.Verts.Num(), 4);
	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Copy = Bad;
		EXPECT_TRUE(IsWellFormed(UKorvikBPLibrary::RemoveUnusedVerts(Copy, true, false)));
		EXPECT_TRUE(IsWellFormed(UKorvikBPLibrary::RemoveUnusedVerts(Copy, false, false)));
	}
	FMeshData Million = CoincidentMillion();
	UKorvikBPLibrary::RemoveUnusedVerts(Million, false, true);
	// Coincident vertices are not merged here. Only the one vertex that no triangle names is
	// dropped.
	EXPECT_EQ(Million.Verts.Num(), 999999);
}

TEST(RediscoverVerts, PairsByCellAndFallsBackToTheNearest)
{
	// Cells are half a unit wide, so X is doubled and cut: 5 gives 10, and 5.2 gives 10.4 and also
	// 10. Y 0.1 stays in cell 0, which is why vertices 1 and 2 collide.
	FMeshData Mesh = Points({FVector(0.1f, 0.f, 0.f), FVector(5.f, 0.f, 0.f), FVector(5.2f, 0.1f, 0.f), FVector(20.f, 0.f, 0.f)}, {});
	TArray<FVector> List = Mesh.Verts;
	TMap<int32, int32> Remap;
	Remap.Add(99, 7);
	UKorvikBPLibrary::RediscoverVerts(Mesh, List, 0.001f, Remap, false);
	EXPECT_EQ(Remap.FindRef(0), 0);
	EXPECT_EQ(Remap.FindRef(1), 2) << "vertices 1 and 2 share a half-unit cell: the later listed wins";
	EXPECT_EQ(Remap.FindRef(2), 2);
	EXPECT_EQ(Remap.FindRef(3), 3);
	EXPECT_EQ(Remap.FindRef(99), 7) << "Remap is not emptied first";

	// A vertex whose cell holds no listed point takes the nearest one, lowest index on ties.
	TArray<FVector> Far = {FVector(10.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f)};
	// Vertex 0 at X 0.1 shares a cell with point 1 and needs no fallback. Vertex 1 at X 5 is 5
	// away from both sides, and vertex 3 at X 20 is 10 away from the coincident points 0 and 2.
	TMap<int32, int32> Nearest;
	UKorvikBPLibrary::RediscoverVerts(Mesh, Far, 0.001f, Nearest, false);
	EXPECT_EQ(Nearest.FindRef(0), 1);
	EXPECT_EQ(Nearest.FindRef(1), 0) << "equally near points 0 and 1: the lower index";
	EXPECT_EQ(Nearest.FindRef(3), 0);

	TArray<FVector> Empty;
	TMap<int32, int32> None;
	UKorvikBPLibrary::RediscoverVerts(Mesh, Empty, 0.001f, None, false);
	// With nothing to pair with, each vertex still gets an entry, holding -1. A caller must test
	// for that before using the value as an index.
	EXPECT_EQ(None.Num(), 4);
	EXPECT_EQ(None.FindRef(2), -1);
	TMap<int32, int32> NoneReversed;
	UKorvikBPLibrary::RediscoverVerts(Mesh, Empty, 0.001f, NoneReversed, true);
	// Reversed, the four vertices all write to the same key -1, so one entry is left and it holds
	// the last vertex, 3.
	EXPECT_EQ(NoneReversed.Num(), 1);
	EXPECT_EQ(NoneReversed.FindRef(-1), 3);
}

// Reversed, as the extrusions and skirts use it: a border point keeps the vertex that lies on it,
// even when interior vertices with higher indices have it as their nearest border point.
TEST(RediscoverVerts, ReversedBorderPointsAreNotTakenByInteriorVertices)
{
	// Vertex 4 at (2,2) is nearest to corner 0, and vertex 5 at (8,7) is nearest to corner 2, with
	// a squared distance of 13. If later vertices simply overwrote earlier ones, the map would
	// send points 0 and 2 to 4 and 5.
	FMeshData Square = Points(
		{FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(10.f, 10.f, 0.f), FVector(0.f, 10.f, 0.f), FVector(2.f, 2.f, 0.f), FVector(8.f, 7.f, 0.f)},
		{});
	TArray<FVector> Border = {Square.Verts[0], Square.Verts[1], Square.Verts[2], Square.Verts[3]};
	TMap<int32, int32> Remap;
	UKorvikBPLibrary::RediscoverVerts(Square, Border, 0.001f, Remap, true);
	EXPECT_EQ(Remap.Num(), 4);
	for (int32 Point = 0; Point < 4; ++Point)
	{
		EXPECT_EQ(Remap.FindRef(Point), Point);
	}

	// A point with no vertex in its cell is still found through the nearest-point fallback, and the
	// closed ring's repeated point takes the vertex on it (the later listed point of the cell).
	TArray<FVector> Ring = {FVector(0.f, 0.f, 0.f), FVector(10.6f, 0.f, 0.f), FVector(10.f, 10.f, 0.f), FVector(0.f, 10.f, 0.f), FVector(0.f, 0.f, 0.f)};
	// Only the four corner vertices are kept. Ring point 1 at X 10.6 is in cell 21 and vertex 1 at
	// X 10 in cell 20, so that pair comes from the fallback. Points 0 and 4 coincide, so vertex 0
	// pairs with 4 and key 0 is never written.
	FMeshData Corners = Square;
	Corners.Verts.SetNum(4);
	TMap<int32, int32> RingMap;
	UKorvikBPLibrary::RediscoverVerts(Corners, Ring, 0.001f, RingMap, true);
	EXPECT_EQ(RingMap.FindRef(1), 1);
	EXPECT_EQ(RingMap.FindRef(4), 0);
	EXPECT_FALSE(RingMap.Contains(0));

	// Several vertices in one point's cell: the highest index wins.
	FMeshData Doubled = Points({FVector(0.f, 0.f, 0.f), FVector(0.1f, 0.f, 0.f), FVector(0.2f, 0.f, 0.f)}, {});
	TArray<FVector> One = {FVector(0.f, 0.f, 0.f)};
	TMap<int32, int32> OneMap;
	UKorvikBPLibrary::RediscoverVerts(Doubled, One, 0.001f, OneMap, true);
	EXPECT_EQ(OneMap.FindRef(0), 2);
}

namespace
{
// A listed-point cloud and the mesh vertices that look into it.
struct FCloudCase
{
	const char* Name;
	TArray<FVector> List;
	TArray<FVector> Verts;
};

// The clouds draw from one generator with a fixed seed, in sequence, so adding a draw or a case
// changes the clouds after it. The standard fixes the engine's output but not that of the
// distributions, so the points can differ between standard libraries.
TArray<FCloudCase> CloudCases()
{
	TArray<FCloudCase> Cases;
	std::mt19937 Random(99);
	const auto Uniform = [&Random](float Low, float High) { return std::uniform_real_distribution<float>(Low, High)(Random); };
	// Both bounds are inclusive, hence Count - 1, and Count must be at least 1. Insert positions
	// pass Num() + 1, which is valid for an empty list and also allows appending at the end.
	const auto Pick = [&Random](int32 Count) { return std::uniform_int_distribution<int32>(0, Count - 1)(Random); };
	{
		// Few distinct coordinates: many repeated points and equal distances, and points that are
		// not finite.
		FCloudCase Case{"coarse lattice with repeats", {}, {}};
		// Nine values from -6 to 6 in steps of 1.5.
		const auto Coordinate = [&] { return static_cast<float>(Pick(9) - 4) * 1.5f; };
		for (int32 Index = 0; Index < 400; ++Index)
		{
			Case.List.Add(FVector(Coordinate(), Coordinate(), Coordinate()));
		}
		Case.List.Add(FVector(NaN(), 0.f, 0.f));
		Case.List.Add(FVector(Inf(), 0.f, 0.f));
		for (int32 Index = 0; Index < 300; ++Index)
		{
			const float Spread = Uniform(0.f, 1.f);
			// The 0.7 on Z keeps these vertices out of the cells of the lattice points. A lattice
			// Z of 1.5 is in half-unit cell 3, while 1.5 + 0.7 = 2.2 is in cell 4, so the pairing
			// has to use the fallback.
			Case.Verts.Add(FVector(Coordinate() + Spread, Coordinate() - 0.3f * Spread, Coordinate() + 0.7f));
		}
		Case.Verts.Add(FVector(NaN(), 1.f, 1.f));
		Case.Verts.Add(FVector(1e30f, 0.f, 0.f));
		Cases.Add(Case);
	}
	{
		FCloudCase Case{"uniform cloud", {}, {}};
		for (int32 Index = 0; Index < 3000; ++Index)
		{
			Case.List.Add(FVector(Uniform(-20.f, 20.f), Uniform(-20.f, 20.f), Uniform(-20.f, 20.f)));
		}
		for (int32 Index = 0; Index < 1500; ++Index)
		{
			// The range is wider than the cloud's 20 on each side, so some searches start outside
			// the listed points.
			Case.Verts.Add(FVector(Uniform(-25.f, 25.f), Uniform(-25.f, 25.f), Uniform(-25.f, 25.f)));
		}
		Cases.Add(Case);
	}
	{
		// Clumps of one point repeated, with neighbours a few units in the last place away, so that
		// distinct points often round to the same squared distance.
		FCloudCase Case{"clumps of repeats and near-repeats", {}, {}};
		for (int32 Clump = 0; Clump < 60; ++Clump)
		{
			const FVector Centre(Uniform(-8.f, 8.f), Uniform(-8.f, 8.f), Uniform(-1.f, 1.f));
			for (int32 Copy = 0; Copy < 30; ++Copy)
			{
				FVector Point = Centre;
				// Of the 30 copies, 10 are exact, 10 have X one representable step higher and 10
				// have Y two steps lower.
				if (Copy % 3 == 1)
				{
					Point.X = std::nextafter(Point.X, 100.f);
				}
				else if (Copy % 3 == 2)
				{
					Point.Y = std::nextafter(std::nextafter(Point.Y, -100.f), -100.f);
				}
				// Random insertion mixes the clumps and their variants, so the lowest index among
				// equally near points is not simply the first one generated.
				Case.List.Insert(Point, Pick(Case.List.Num() + 1));
			}
		}
		for (int32 Index = 0; Index < 1500; ++Index)
		{
			Case.Verts.Add(FVector(Uniform(-9.f, 9.f), Uniform(-9.f, 9.f), Uniform(-2.f, 2.f)));
		}
		Cases.Add(Case);
	}
	{
		// Points at the cell centres of a unit lattice, shuffled, seen from its corners and edge
		// middles: four or two equally near points each.
		FCloudCase Case{"exact ties on a lattice", {}, {}};
		for (int32 Row = -20; Row < 20; ++Row)
		{
			for (int32 Column = -20; Column < 20; ++Column)
			{
				Case.List.Insert(FVector(static_cast<float>(Column) + 0.5f, static_cast<float>(Row) + 0.5f, 3.f), Pick(Case.List.Num() + 1));
			}
		}
		for (int32 Index = 0; Index < 1500; ++Index)
		{
			const float Half = Index % 2 ? 0.5f : 0.f;
			// Doubled for half-unit cells, a vertex Y is even and a listed Y is odd, so no vertex
			// shares a cell with a point and the ties are settled by the fallback. The range
			// reaches two units past the lattice.
			Case.Verts.Add(FVector(static_cast<float>(Pick(44) - 22) + Half, static_cast<float>(Pick(44) - 22), 3.f));
		}
		Cases.Add(Case);
	}
	{
		// Coordinates whose squared distances overflow single precision (never a match) beside
		// ordinary ones, and vertices far out among them.
		FCloudCase Case{"far points with overflowing distances", {}, {}};
		for (int32 Index = 0; Index < 1000; ++Index)
		{
			// At 1e19 a coordinate can reach 1e20, whose square of 1e40 exceeds the float limit of
			// about 3.4e38. At 1e15 the squares stay near 1e32 and still compare, but swallow the
			// small offsets on the other axes.
			const float Scale = Index % 4 == 0 ? 1e19f : (Index % 4 == 1 ? 1e15f : 1.f);
			Case.List.Add(FVector(Uniform(-10.f, 10.f) * Scale, Uniform(-10.f, 10.f), Uniform(-10.f, 10.f) * Scale));
		}
		for (int32 Index = 0; Index < 800; ++Index)
		{
			const float Scale = Index % 3 == 0 ? 1e19f : (Index % 3 == 1 ? 1e15f : 1.f);
			Case.Verts.Add(FVector(Uniform(-12.f, 12.f) * Scale, Uniform(-12.f, 12.f), Uniform(-12.f, 12.f)));
		}
		Cases.Add(Case);
	}
	return Cases;
}
} // namespace

// The nearest-point fallback gives exactly what a scan of the whole list gives: the point in the
// vertex's own cell (the last listed there), else GetClosestVert over the whole list, on clouds with
// repeats, ties, overflowing distances and every kind of GoodEnough.
TEST(RediscoverVerts, FallbackMatchesAScanOfTheWholeList)
{
	for (FCloudCase& Case : CloudCases())
	{
		FMeshData Mesh;
		Mesh.Verts = Case.Verts;
		FMeshData Whole;
		Whole.Verts = Case.List;
		// The expected cell match does not depend on GoodEnough, so it is worked out once per
		// cloud. The inner loop overwrites without stopping, which leaves the last listed point,
		// and -1 means the cell holds none.
		TArray<int32> InCell;
		InCell.Init(-1, Mesh.Verts.Num());
		for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
		{
			for (int32 Listed = 0; Listed < Case.List.Num(); ++Listed)
			{
				// The scale 2 must stay equal to the cell size RediscoverVerts pairs with, or the
				// expected values would describe other cells.
				if (KorvikCells::CellOf(Case.List[Listed], 2.f) == KorvikCells::CellOf(Mesh.Verts[Index], 2.f))
				{
					InCell[Index] = Listed;
				}
			}
		}
		for (const float GoodEnough : {0.f, 1e-3f, 0.5f, 1.6f, 3.f, -2.f, NaN(), 1e20f})
		{
			TMap<int32, int32> Remap;
			UKorvikBPLibrary::RediscoverVerts(Mesh, Case.List, GoodEnough, Remap, false);
			// Stops here on a wrong count, because FindRef gives 0 for an absent key and that
			// could pass for a real index.
			ASSERT_EQ(Remap.Num(), Mesh.Verts.Num()) << Case.Name;
			int32 Mismatches = 0;
			for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
			{
				const int32 Expected = InCell[Index] >= 0 ? InCell[Index] : UKorvikBPLibrary::GetClosestVert(Whole, Mesh.Verts[Index], GoodEnough);
				// The counter is raised only when the first test finds a difference, so all
				// mismatches are counted while just the first five are printed.
				if (Remap.FindRef(Index) != Expected && Mismatches++ < 5)
				{
					ADD_FAILURE() << Case.Name << ": vertex " << Index << ", GoodEnough " << GoodEnough << ": " << Remap.FindRef(Index) << " for " << Expected;
				}
			}
			EXPECT_EQ(Mismatches, 0) << Case.Name << ", GoodEnough " << GoodEnough;
		}
	}
}

TEST(RediscoverVerts, BadInputAndAMillionCoincidentVertices)
{
	for (const FMeshData& Bad : BadMeshes())
	{
		FMeshData Mesh = Bad;
		TArray<FVector> List = Bad.Verts;
		List.Add(FVector(NaN(), 1.f, 2.f));
		for (const bool bReverse : {false, true})
		{
			TMap<int32, int32> Remap;
			UKorvikBPLibrary::RediscoverVerts(Mesh, List, NaN(), Remap, bReverse);
			for (const auto& Pair : Remap)
			{
				// Reverse swaps key and value, so the vertex index is Pair.Key in one direction
				// and Pair.Value in the other. The list index is bounded only from above, since -1
				// is a valid answer for a vertex with no match.
				EXPECT_GE(bReverse ? Pair.Value : Pair.Key, 0);
				EXPECT_LT(bReverse ? Pair.Key : Pair.Value, List.Num());
			}
		}
	}
	FMeshData Million = CoincidentMillion();
	TArray<FVector> List = Million.Verts;
	TMap<int32, int32> Remap;
	UKorvikBPLibrary::RediscoverVerts(Million, List, 0.001f, Remap, true);
	EXPECT_EQ(Remap.Num(), 1);
	// All points share a cell, so the last listed one represents it, and of the vertices in it the
	// highest index wins.
	EXPECT_EQ(Remap.FindRef(999999), 999999);
}

TEST(DeleteTriangle, SwapOrCloseAndOnlyWholeTriangles)
{
	struct FCase
	{
		const char* Name;
		int32 TriIndex;
		bool DoSwap;
		TArray<int32> Expected;
	};
	const TArray<int32> Four = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
	// TriIndex is a position in Tris, not a triangle number, so 3 means the second triangle.
	// Swapping moves the last triangle into the gap and changes the order; closing keeps it. The
	// row with -3 is needed because it is a multiple of 3, and 2147483647 because adding to it
	// would overflow.
	const FCase Cases[] = {
		{"swap", 3, true, {0, 0, 0, 3, 3, 3, 2, 2, 2}},
		{"close", 3, false, {0, 0, 0, 2, 2, 2, 3, 3, 3}},
		{"swap the last", 9, true, {0, 0, 0, 1, 1, 1, 2, 2, 2}},
		{"past the end", 10, true, Four},
		{"far past the end", 2147483647, false, Four},
		{"negative", -3, false, Four},
		{"inside a triangle", 4, false, Four},
		{"inside a triangle, swapped", 1, true, Four},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Mesh;
		Mesh.Tris = Four;
		UKorvikBPLibrary::DeleteTriangle(Mesh, Case.TriIndex, Case.DoSwap);
		EXPECT_EQ(Mesh.Tris, Case.Expected) << Case.Name;
	}
	FMeshData Short;
	// Position 0 is a proper start, but two indices make no whole triangle, so nothing may be
	// removed.
	Short.Tris = {0, 1};
	UKorvikBPLibrary::DeleteTriangle(Short, 0, true);
	EXPECT_EQ(Short.Tris.Num(), 2);
}

TEST(RandomShiftMeshDataVerts, SharedCellsEndAtOnePointAndDataIsKept)
{
	std::srand(12345);
	FMeshData Mesh = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f));
	const FMeshData Original = Mesh;
	// The numbers are the smallest and largest shift and then the cell width. A zero shift leaves
	// the positions alone, and unlike RemoveUnusedVerts the result keeps Time and the bounds.
	const FMeshData Still = UKorvikBPLibrary::RandomShiftMeshDataVerts(Mesh, 0.f, 0.f, 0.25f);
	EXPECT_TRUE(SameArrays(Mesh, Original));
	EXPECT_EQ(Still.Verts, Original.Verts);
	EXPECT_EQ(Still.Time, Original.Time);
	EXPECT_EQ(Still.BoundsRadius, Original.BoundsRadius);

	// Tol is a width here, not a scale as in WeldMeshData, so 100 makes cells much larger than the
	// cube and its vertices end together.
	const FMeshData Merged = UKorvikBPLibrary::RandomShiftMeshDataVerts(Mesh, 0.5f, 1.f, 100.f);
	for (const FVector& Vert : Merged.Verts)
	{
		EXPECT_EQ(Vert, Merged.Verts[0]);
	}

	// Without normals a vertex moves by one random distance in a random direction.
	FMeshData Bare = Cube(FVector(0.f, 0.f, 0.f), 10.f);
	const FMeshData Moved = UKorvikBPLibrary::RandomShiftMeshDataVerts(Bare, 1.f, 2.f, 1.f);
	for (int32 Index = 0; Index < 8; ++Index)
	{
		const float Length = (Moved.Verts[Index] - Bare.Verts[Index]).Size();
		// The limits 1 and 2 get a margin of 0.001 for rounding in the shift and in the
		// subtraction.
		EXPECT_GE(Length, 0.999f);
		EXPECT_LE(Length, 2.001f);
	}
}

TEST(RandomShiftMeshDataVerts, ZeroOrNaNWidthsKeepDistinctPositionsApart)
{
	for (const float Tol : {0.f, NaN(), -0.f, 1e-45f})
	{
		std::srand(7);
		// Vertices 0, 2 and 3 are the same position, the last with a negative zero that compares
		// equal to zero but has other bits. They must move together, while vertex 1 must not join
		// them.
		FMeshData Mesh = Points({FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(-0.f, 0.f, 0.f)}, {});
		const FMeshData Moved = UKorvikBPLibrary::RandomShiftMeshDataVerts(Mesh, 1.f, 1.f, Tol);
		EXPECT_NE(Moved.Verts[0], Moved.Verts[1]) << Tol;
		EXPECT_EQ(Moved.Verts[0], Moved.Verts[2]) << Tol;
		EXPECT_EQ(Moved.Verts[0], Moved.Verts[3]) << Tol;
	}
	for (const FMeshData& Bad : BadMeshes())
	{
		for (const float Tol : BadTolerances)
		{
			FMeshData Mesh = Bad;
			EXPECT_EQ(UKorvikBPLibrary::RandomShiftMeshDataVerts(Mesh, 0.f, 1.f, Tol).Verts.Num(), Bad.Verts.Num());
		}
	}
}

// Through the script interface: the returned record lands in the result slot, outputs are appended
// to what the caller's storage held and maps keep their earlier pairs.
TEST(WeldMeshData, ThroughTheScriptInterface)
{
	UFunction* Weld = FindLibraryFunction("KorvikBPLibrary", "WeldMeshData");
	ASSERT_NE(Weld, nullptr);
	FParamBlock WeldBlock(Weld);
	WeldBlock.Param<FMeshData>("Data") = SplitQuad();
	WeldBlock.Param<float>("Tol") = 10.f;
	WeldBlock.Param<bool>("InPlace") = false;
	WeldBlock.Param<bool>("RemoveUnused") = true;
	WeldBlock.Call();
	// InPlace is false, so the welded mesh is in the return slot and the Data parameter still has
	// its six vertices.
	EXPECT_EQ(WeldBlock.Return<FMeshData>().Verts.Num(), 4);
	EXPECT_EQ(WeldBlock.Param<FMeshData>("Data").Verts.Num(), 6);

	UFunction* Apart = FindLibraryFunction("KorvikBPLibrary", "ApartMeshData");
	ASSERT_NE(Apart, nullptr);
	FParamBlock ApartBlock(Apart);
	ApartBlock.Param<FMeshData>("Data") = WeldBlock.Return<FMeshData>();
	ApartBlock.Param<TArray<FMeshData>>("OutArr").Add(FMeshData());
	ApartBlock.Param<float>("Tol") = 1.f;
	ApartBlock.Call();
	// The welded triangles share vertices 1 and 2 and form one part, which joins the record
	// already in the array: 1 + 1 = 2.
	EXPECT_EQ(ApartBlock.Param<TArray<FMeshData>>("OutArr").Num(), 2);

	UFunction* Rediscover = FindLibraryFunction("KorvikBPLibrary", "RediscoverVerts");
	ASSERT_NE(Rediscover, nullptr);
	FParamBlock RediscoverBlock(Rediscover);
	RediscoverBlock.Param<FMeshData>("Data") = SplitQuad();
	// The single listed point lies on vertex 5. Reversed, the map gains key 0 with value 5,
	// although the other vertices also have this point as their nearest.
	RediscoverBlock.Param<TArray<FVector>>("Verts") = {FVector(1.f, 1.f, 0.f)};
	RediscoverBlock.Param<float>("GoodEnough") = 0.001f;
	RediscoverBlock.Param<TMap<int32, int32>>("Remap").Add(42, 1);
	RediscoverBlock.Param<bool>("Reverse") = true;
	RediscoverBlock.Call();
	const TMap<int32, int32>& Remap = RediscoverBlock.Param<TMap<int32, int32>>("Remap");
	EXPECT_EQ(Remap.FindRef(42), 1);
	EXPECT_EQ(Remap.FindRef(0), 5);
}
