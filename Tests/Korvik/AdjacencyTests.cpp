// Edge maps and walking across surfaces.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>

namespace
{
FMeshData Quad()
{
	FMeshData Data;
	Data.Verts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
	Data.Tris = {0, 1, 2, 0, 2, 3};
	return Data;
}

TArray<TPair<FTriEdge, FTriEdge>> Entries(const TMap<FTriEdge, FTriEdge>& Map)
{
	TArray<TPair<FTriEdge, FTriEdge>> Result;
	for (const auto& Pair : Map)
	{
		Result.Add({Pair.Key, Pair.Value});
	}
	return Result;
}
} // namespace

TEST(MapSurface, EntriesInOrderOfFirstAppearance)
{
	FMeshData Data = Quad();
	TMap<FTriEdge, FTriEdge> Map;
	Map.Add(FTriEdge(9, 9), FTriEdge(9, 9));
	UKorvikBPLibrary::MapSurface(Data, Map);
	const TArray<TPair<FTriEdge, FTriEdge>> Expected = {{{0, 1}, {0, -1}}, {{1, 2}, {0, -1}}, {{2, 0}, {0, 3}}, {{2, 3}, {3, -1}}, {{3, 0}, {3, -1}}};
	EXPECT_EQ(Entries(Map), Expected);

	// An edge of three triangles keeps the first and the last of them.
	FMeshData Fan;
	Fan.Verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
	Fan.Tris = {0, 1, 2, 1, 0, 3, 0, 1, 4};
	UKorvikBPLibrary::MapSurface(Fan, Map);
	EXPECT_EQ(Map.FindChecked(FTriEdge(0, 1)), FTriEdge(0, 6));

	// Repeated corners are entered like any other edge; short Tris leave the map empty.
	FMeshData Degenerate;
	Degenerate.Tris = {4, 4, 5};
	UKorvikBPLibrary::MapSurface(Degenerate, Map);
	EXPECT_EQ(Entries(Map), (TArray<TPair<FTriEdge, FTriEdge>>{{{4, 4}, {0, -1}}, {{4, 5}, {0, 0}}})) << "(5, 4) finds (4, 5) of the same triangle";
	Degenerate.Tris = {1, 2};
	UKorvikBPLibrary::MapSurface(Degenerate, Map);
	EXPECT_EQ(Map.Num(), 0);
}

TEST(MapSurface, LookupsInEitherDirection)
{
	FMeshData Data = Quad();
	TMap<FTriEdge, FTriEdge> Map;
	UKorvikBPLibrary::MapSurface(Data, Map);
	const struct
	{
		FTriEdge Find;
		bool bFound;
		FTriEdge FindAfter;
		FTriEdge Value;
	} Cases[] = {
		{{2, 0}, true, {2, 0}, {0, 3}},
		{{0, 2}, true, {2, 0}, {0, 3}},
		{{5, 6}, false, {5, 6}, {-1, -1}},
		{{1, 0}, true, {0, 1}, {0, -1}},
	};
	for (const auto& Case : Cases)
	{
		FTriEdge Find = Case.Find;
		EXPECT_EQ(UKorvikBPLibrary::MapContainsTriEdge(Map, Find), Case.bFound);
		EXPECT_EQ(Find, Case.FindAfter);
		Find = Case.Find;
		EXPECT_EQ(UKorvikBPLibrary::GetTriEdgeFromMap(Map, Find), Case.Value);
		EXPECT_EQ(Find, Case.FindAfter);
	}
	TMap<FTriEdge, FTriEdge> Empty;
	FTriEdge Find(0, 2);
	EXPECT_FALSE(UKorvikBPLibrary::MapContainsTriEdge(Empty, Find));
	EXPECT_EQ(Find, FTriEdge(0, 2));
}

TEST(MapSurface, PureLookupThroughTheThunkRewritesTheCallersEdge)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "GetTriEdgeFromMap");
	ASSERT_NE(Function, nullptr);
	EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_BlueprintPure | FUNC_HasOutParms));
	FParamBlock Block(Function);
	FMeshData Data = Quad();
	UKorvikBPLibrary::MapSurface(Data, Block.Param<TMap<FTriEdge, FTriEdge>>("Map"));
	Block.Param<FTriEdge>("Find") = FTriEdge(0, 2);
	Block.Call();
	EXPECT_EQ(Block.Return<FTriEdge>(), FTriEdge(0, 3));
	EXPECT_EQ(Block.Param<FTriEdge>("Find"), FTriEdge(2, 0));
}

TEST(NextTriangle, WalksWithinAndAcrossTriangles)
{
	FMeshData Data = Quad();
	TMap<FTriEdge, FTriEdge> Map;
	UKorvikBPLibrary::MapSurface(Data, Map);
	FVector Out, OutDir;

	// Target inside the starting triangle.
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Map, 0, FVector(0.6f, 0.2f, 0), FVector(0.2f, 0.1f, 0), Out, OutDir), 0);
	EXPECT_TRUE(Out.Equals(FVector(0.8f, 0.3f, 0), 1e-5f));
	EXPECT_TRUE(OutDir.Equals(FVector(0.2f, 0.1f, 0).GetSafeNormal(), 1e-5f));

	// Across the shared diagonal into the second triangle.
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Map, 0, FVector(0.8f, 0.2f, 0), FVector(-0.6f, 0.6f, 0), Out, OutDir), 3);
	EXPECT_TRUE(Out.Equals(FVector(0.2f, 0.8f, 0), 1e-4f)) << Out.X << ", " << Out.Y;
	EXPECT_TRUE(OutDir.Equals(FVector(-1, 1, 0).GetSafeNormal(), 1e-4f));

	// Off the quad: -1, with Out on the border.
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Map, 0, FVector(0.8f, 0.2f, 0), FVector(0.5f, 0, 0), Out, OutDir), -1);
	EXPECT_TRUE(Out.Equals(FVector(1, 0.2f, 0), 1e-5f));

	// A zero direction ends at once where it started.
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Map, 3, FVector(0.2f, 0.7f, 0), FVector::ZeroVector, Out, OutDir), 3);
	EXPECT_EQ(Out, FVector(0.2f, 0.7f, 0));
}

TEST(NextTriangle, FoldTurnsTheDirectionByTheFramesRotatorDifference)
{
	// A floor triangle and a wall triangle meeting along x = 1. The two frames differ by a roll of
	// -270 degrees, which leaves +X on +X; projected onto the wall, the direction vanishes and the walk
	// stays on the fold.
	FMeshData Data;
	Data.Verts = {{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, {1, 0, 1}};
	Data.Tris = {0, 1, 2, 2, 1, 3};
	TMap<FTriEdge, FTriEdge> Map;
	UKorvikBPLibrary::MapSurface(Data, Map);
	FVector Out, OutDir;
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Map, 0, FVector(0.5f, 0, 0), FVector(1, 0, 0), Out, OutDir), 3);
	EXPECT_TRUE(Out.Equals(FVector(1, 0, 0), 1e-4f)) << Out.X << ", " << Out.Y << ", " << Out.Z;
	EXPECT_LT(OutDir.Size(), 1e-3f);
}

TEST(NextTriangle, CrossesAFoldOntoARampInEitherWinding)
{
	// A floor (normal along Z, either way) and a ramp rising along +X (normal along (-1, 0, 1), a
	// component sum of 0) meeting at x = 1. A walk from the floor across the fold ends on the ramp,
	// in its plane and inside it, whichever way the two triangles are wound.
	const TArray<FVector> Verts = {{0, 0, 0}, {1, -1, 0}, {1, 1, 0}, {2, 0, 1}};
	struct FCase
	{
		const char* Name;
		TArray<int32> Tris;
	};
	const FCase Cases[] = {
		{"floor facing +Z", {0, 1, 2, 2, 1, 3}},
		{"floor facing -Z", {0, 2, 1, 1, 2, 3}},
	};
	for (const FCase& Case : Cases)
	{
		FMeshData Data;
		Data.Verts = Verts;
		Data.Tris = Case.Tris;
		TMap<FTriEdge, FTriEdge> Map;
		UKorvikBPLibrary::MapSurface(Data, Map);
		FVector Out, OutDir;
		EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Map, 0, FVector(0.5f, 0, 0), FVector(1, 0, 0), Out, OutDir), 3) << Case.Name;
		EXPECT_NEAR(Out.Z, Out.X - 1.f, 1e-4f) << Case.Name << ": on the ramp's plane";
		EXPECT_GT(Out.X, 1.1f) << Case.Name << ": past the fold";
		EXPECT_LT(Out.X, 2.f - FMath::Abs(Out.Y)) << Case.Name << ": inside the ramp";
		EXPECT_NEAR(OutDir | FVector(-1, 0, 1).GetSafeNormal(), 0.f, 1e-4f) << Case.Name << ": along the ramp";
	}
}

TEST(NextTriangle, BadInputEndsBoundedAndInBounds)
{
	FMeshData Data = Quad();
	TMap<FTriEdge, FTriEdge> Map;
	UKorvikBPLibrary::MapSurface(Data, Map);
	const FVector Sentinel(9, 9, 9);
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	for (int32 Tri : {-1, 4, 6, 1 << 30})
	{
		FVector Out = Sentinel, OutDir = Sentinel;
		EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Map, Tri, FVector(0.5f, 0.5f, 0), FVector(1, 0, 0), Out, OutDir), -1) << Tri;
		EXPECT_EQ(Out, Sentinel);
		EXPECT_EQ(OutDir, Sentinel);
	}

	// Corners naming no vertex: no triangle to walk on.
	FMeshData Broken = Quad();
	Broken.Tris = {0, 1, 42};
	FVector Out = Sentinel, OutDir = Sentinel;
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Broken, Map, 0, FVector(0.5f, 0.2f, 0), FVector(1, 0, 0), Out, OutDir), -1);
	EXPECT_EQ(Out, Sentinel);

	// The quad's map with a mesh of one triangle: the second triangle does not exist, the walk leaves.
	FMeshData Single = Quad();
	Single.Tris.SetNum(3);
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Single, Map, 0, FVector(0.8f, 0.2f, 0), FVector(-0.6f, 0.6f, 0), Out, OutDir), -1);

	// A map that names neither side of the crossing, and an empty map: the walk stays and ends.
	TMap<FTriEdge, FTriEdge> Foreign;
	Foreign.Add(FTriEdge(2, 0), FTriEdge(30, 60));
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Foreign, 0, FVector(0.8f, 0.2f, 0), FVector(-0.6f, 0.6f, 0), Out, OutDir), -1);
	TMap<FTriEdge, FTriEdge> Empty;
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Empty, 0, FVector(0.8f, 0.2f, 0), FVector(-0.6f, 0.6f, 0), Out, OutDir), 0);

	// Not-a-number directions and points end within the iteration limit.
	UKorvikBPLibrary::NextTriangle(Data, Map, 0, FVector(0.8f, 0.2f, 0), FVector(NaN, 0, 0), Out, OutDir);
	UKorvikBPLibrary::NextTriangle(Data, Map, 0, FVector(NaN, NaN, NaN), FVector(1, 1, 0), Out, OutDir);
	// A long walk over the quad's border stops at the border.
	EXPECT_EQ(UKorvikBPLibrary::NextTriangle(Data, Map, 0, FVector(0.8f, 0.2f, 0), FVector(1000, 3, 0), Out, OutDir), -1);
}
