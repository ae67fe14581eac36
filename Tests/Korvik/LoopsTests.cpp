// Border loops of meshes and the lengths and points along loops.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>

namespace
{
// Tests how UKorvikBPLibrary finds a mesh's border loop and measures or samples a loop of points.
// The border tests build small meshes whose vertex positions encode their indices, so a returned
// loop of positions can be read back as a vertex order. The distance and sampling tests pass
// hand-made loops straight in, and one goes through the reflected function instead of the direct
// C++ call. Each test builds its own data, so they share no state and can run in any order.
FMeshData MakeMesh(TArray<FVector> Verts, TArray<int32> Tris)
{
	FMeshData Data;
	Data.Verts = std::move(Verts);
	Data.Tris = std::move(Tris);
	return Data;
}

// Vertex i at (i, 10 * i, 0), so a position names its vertex.
FMeshData IndexedMesh(int32 NumVerts, TArray<int32> Tris)
{
	// These points all lie on one line, so triangles built on them have no area; the expected
	// borders depend on the corner indices alone.
	TArray<FVector> Verts;
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		Verts.Add(FVector(static_cast<float>(Index), 10.f * static_cast<float>(Index), 0.f));
	}
	return MakeMesh(std::move(Verts), std::move(Tris));
}

// Reads the index back from X, so it only makes sense for loops taken from an IndexedMesh. The
// cast is exact because X holds a small whole number.
TArray<int32> VertexOrder(const TArray<FVector>& Loop)
{
	TArray<int32> Order;
	for (const FVector& Point : Loop)
	{
		Order.Add(static_cast<int32>(Point.X));
	}
	return Order;
}
} // namespace

TEST(EdgeLoop, BorderWalksAgainstTheCornerOrder)
{
	struct FCase
	{
		const char* Name;
		int32 NumVerts;
		TArray<int32> Tris;
		// A closed loop repeats its first vertex at the end, as in 1, 0, 3, 2, 1 for the quad; an
		// open one leaves the repeat out.
		bool Closed;
		TArray<int32> Expected;
	};
	// An edge used by two triangles is not border. The quad's diagonal 0-2 drops out, leaving 0-1,
	// 1-2, 2-3 and 3-0; the walk starts at 1, the end of the first border edge, and follows them
	// backwards. In the bad-corner cases the whole triangle must go: if its valid edge still
	// counted, 0-2 or 0-1 would look shared and the border would break.
	const FCase Cases[] = {
		{"quad open", 4, {0, 1, 2, 0, 2, 3}, false, {1, 0, 3, 2}},
		{"quad closed", 4, {0, 1, 2, 0, 2, 3}, true, {1, 0, 3, 2, 1}},
		{"single triangle", 3, {0, 1, 2}, false, {1, 0, 2}},
		{"tetrahedron has no border", 4, {0, 1, 2, 0, 3, 1, 1, 3, 2, 2, 3, 0}, false, {}},
		{"repeated corner only", 6, {4, 4, 5}, false, {}},
		{"fewer than three entries", 3, {0, 1}, false, {}},
		{"trailing entries ignored", 3, {0, 1, 2, 0}, false, {1, 0, 2}},
		{"two quads: only the first", 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, false, {1, 0, 3, 2}},
		// Same positions would join them, but the indices differ: two separate triangles.
		{"split seam", 6, {0, 1, 2, 3, 5, 4}, false, {1, 0, 2}},
		// A corner that names no vertex leaves its triangle out instead of reading beyond Verts.
		{"corner beyond Verts", 3, {0, 1, 2, 0, 2, 99}, false, {1, 0, 2}},
		{"negative corner", 3, {-1, 0, 1, 0, 1, 2}, false, {1, 0, 2}},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Data = IndexedMesh(Case.NumVerts, Case.Tris);
		EXPECT_EQ(VertexOrder(UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, Case.Closed)), Case.Expected) << Case.Name;
	}
}

TEST(EdgeLoop, SeamVerticesAtTheSamePositionStaySeparate)
{
	// Two triangles of a quad whose shared diagonal is split into distinct vertices 2/4 and 0/5.
	FMeshData Data = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}}, {0, 1, 2, 5, 4, 3});
	// Matching by position would weld the diagonal and give the quad's four-point border; matching
	// by index gives one triangle's three points.
	EXPECT_EQ(UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, false).Num(), 3);
}

TEST(EdgeLoop, WalkThatStopsAtADeadEndKeepsItsLastBorderVertex)
{
	// The second triangle is wound against the first, so vertex 0 has no following border edge: the
	// walk goes 1 -> 0 and stops. Both points are real border vertices; the open loop keeps both.
	FMeshData Data = IndexedMesh(4, {0, 1, 2, 0, 3, 2});
	EXPECT_EQ(VertexOrder(UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, false)), (TArray<int32>{1, 0}));
	// Asking for a closed loop adds no closing point here, because the walk never gets back to a
	// vertex it has visited.
	EXPECT_EQ(VertexOrder(UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, true)), (TArray<int32>{1, 0}));
}

TEST(EdgeLoop, WalkThatReturnsToAVisitedVertexListsItOnce)
{
	// A bow tie: two triangles share vertex 0. The walk passes 0 twice and stops there.
	FMeshData Data = IndexedMesh(5, {0, 1, 2, 0, 3, 4});
	// Two border edges end at vertex 0, from 2 and from 4. The walk takes the one from 4, so
	// vertex 2 is never listed. The closed form keeps the second 0 that ended the walk, and the
	// open form drops it.
	EXPECT_EQ(VertexOrder(UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, true)), (TArray<int32>{1, 0, 4, 3, 0}));
	EXPECT_EQ(VertexOrder(UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, false)), (TArray<int32>{1, 0, 4, 3}));
}

TEST(EdgeLoop, GridBorderIsWalkedCompletely)
{
	const int32 N = 30;
	FMeshData Data;
	for (int32 Y = 0; Y <= N; ++Y)
	{
		for (int32 X = 0; X <= N; ++X)
		{
			Data.Verts.Add(FVector(static_cast<float>(X), static_cast<float>(Y), 0.f));
		}
	}
	for (int32 Y = 0; Y < N; ++Y)
	{
		for (int32 X = 0; X < N; ++X)
		{
			const int32 I = X + (N + 1) * Y;
			Data.Tris.Append({I, I + 1, I + N + 2, I, I + N + 2, I + N + 1});
		}
	}
	const TArray<FVector> Loop = UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, true);
	// 120 border vertices plus the repeated first one make 121 points.
	ASSERT_EQ(Loop.Num(), 4 * N + 1);
	EXPECT_EQ(Loop[0], Loop.Last());
	TArray<FVector> Copy = Loop;
	// The total includes the segment from last point back to first, which is zero here because
	// those points coincide, so the repeat does not change the length.
	EXPECT_FLOAT_EQ(UKorvikBPLibrary::TotalLoopLength(Copy), 4.f * N);
}

TEST(LoopDistances, SegmentsRunningLengthsAndTotal)
{
	TArray<FVector> Loop = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
	const float Root2 = std::sqrt(2.f);
	TArray<float> Dists;
	EXPECT_FLOAT_EQ(UKorvikBPLibrary::GetLoopDistances(Loop, Dists), 2.f + Root2);
	ASSERT_EQ(Dists.Num(), 3);
	// Entry 0 is the closing segment, from (1,1,0) back to (0,0,0); entry i is the segment that
	// ends at point i.
	EXPECT_FLOAT_EQ(Dists[0], Root2);
	EXPECT_FLOAT_EQ(Dists[1], 1.f);
	EXPECT_FLOAT_EQ(Dists[2], 1.f);
	EXPECT_FLOAT_EQ(UKorvikBPLibrary::TotalLoopLength(Loop), 2.f + Root2);

	EXPECT_FLOAT_EQ(UKorvikBPLibrary::GetLoopDistancesFromStart(Loop, Dists, false), 2.f);
	EXPECT_EQ(Dists, (TArray<float>{0.f, 1.f, 2.f}));
	// With Closed set, the running sum begins with the closing segment, so entry 0 is its length
	// rather than zero and the last entry equals the returned total.
	EXPECT_FLOAT_EQ(UKorvikBPLibrary::GetLoopDistancesFromStart(Loop, Dists, true), Root2 + 2.f);
	// Dists still holds the previous call's values on entry; a count of 3 shows they are replaced,
	// not appended to.
	ASSERT_EQ(Dists.Num(), 3);
	EXPECT_FLOAT_EQ(Dists[0], Root2);
	EXPECT_FLOAT_EQ(Dists[1], Root2 + 1.f);
	EXPECT_FLOAT_EQ(Dists[2], Root2 + 2.f);
	EXPECT_EQ(Loop.Num(), 3) << "the loop is only read";
}

TEST(LoopDistances, ShortLoopsMeasureZeroAndKeepDists)
{
	for (TArray<FVector> Loop : {TArray<FVector>{}, TArray<FVector>{{3, 4, 5}}})
	{
		// Stale values make it visible that loops of fewer than two points leave the output array
		// untouched instead of emptying it.
		TArray<float> Dists = {7.f, 8.f};
		EXPECT_EQ(UKorvikBPLibrary::GetLoopDistances(Loop, Dists), 0.f);
		EXPECT_EQ(UKorvikBPLibrary::GetLoopDistancesFromStart(Loop, Dists, true), 0.f);
		EXPECT_EQ(UKorvikBPLibrary::TotalLoopLength(Loop), 0.f);
		EXPECT_EQ(Dists, (TArray<float>{7.f, 8.f}));
	}
	// Two coincident points: a zero-length closed loop.
	TArray<FVector> Same = {{1, 1, 1}, {1, 1, 1}};
	TArray<float> Dists;
	EXPECT_EQ(UKorvikBPLibrary::GetLoopDistances(Same, Dists), 0.f);
	EXPECT_EQ(Dists, (TArray<float>{0.f, 0.f}));
}

TEST(LoopDistances, FromStartReadsItsOutputLoopThroughTheThunk)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "GetLoopDistancesFromStart");
	ASSERT_NE(Function, nullptr);
	FParamBlock Block(Function);
	Block.Param<TArray<FVector>>("Loop") = {{0, 0, 0}, {3, 4, 0}};
	// Left open, the 3-4-5 segment counts once and gives 5; a closed loop would also count the way
	// back and give 10.
	Block.Param<bool>("Closed") = false;
	Block.Call();
	EXPECT_FLOAT_EQ(Block.Return<float>(), 5.f);
	EXPECT_EQ(Block.Param<TArray<float>>("Dists"), (TArray<float>{0.f, 5.f}));
}

TEST(PointOnLoop, AlphaIsAShareOfThePointCount)
{
	TArray<FVector> Loop = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	// Alpha times the point count gives a position along the loop: 0.875 * 4 = 3.5, halfway from
	// point 3 to point 0, hence (0,5,0). Values past 1 wrap, so 1.25 matches 0.25, and non-finite
	// values give the first point.
	const struct
	{
		float Alpha;
		FVector Expected;
	} Cases[] = {
		{0.f, {0, 0, 0}},
		{0.25f, {10, 0, 0}},
		{0.5f, {10, 10, 0}},
		{0.875f, {0, 5, 0}},
		{1.f, {0, 0, 0}},
		{-3.f, {0, 0, 0}},
		{1.25f, {10, 0, 0}},
		{2.f, {0, 0, 0}},
		{0.125f, {5, 0, 0}},
		{NaN, {0, 0, 0}},
		{Inf, {0, 0, 0}},
		{-Inf, {0, 0, 0}},
	};
	for (const auto& Case : Cases)
	{
		const FVector Point = UKorvikBPLibrary::GetPointOnLoop(Loop, Case.Alpha);
		EXPECT_TRUE(Point.Equals(Case.Expected, 1e-5f)) << "Alpha " << Case.Alpha << " gave " << Point.X << ", " << Point.Y;
	}
	TArray<FVector> Empty;
	EXPECT_EQ(UKorvikBPLibrary::GetPointOnLoop(Empty, 0.3f), FVector::ZeroVector);
	TArray<FVector> One = {{1, 2, 3}};
	// With a single point there is no segment to interpolate along, so an Alpha of 0.7 still
	// yields that point.
	EXPECT_EQ(UKorvikBPLibrary::GetPointOnLoop(One, 0.7f), FVector(1, 2, 3));
}
