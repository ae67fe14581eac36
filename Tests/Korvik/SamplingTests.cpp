// Random points on triangles and surfaces, and weighted choices.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cmath>
#include <cstdlib>

namespace
{
// Two triangles: areas 0.5 (positions 0) and 2 (position 3), normals up and down.
FMeshData TwoTriangles()
{
	FMeshData Data;
	Data.Verts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {12, 0, 0}, {10, 2, 0}};
	Data.Tris = {0, 1, 2, 3, 4, 5};
	return Data;
}

TArray<TPair<int32, int32>> Entries(const TMap<int32, int32>& Map)
{
	TArray<TPair<int32, int32>> Result;
	for (const auto& Pair : Map)
	{
		Result.Add({Pair.Key, Pair.Value});
	}
	return Result;
}
} // namespace

TEST(RandomPointOnTriangle, SeededDrawsFollowTheStream)
{
	FVector A(0, 0, 0), B(4, 0, 0), C(0, 8, 0);
	const float D = 0.25703275203704834f;
	const float Cf = 0.31963860988616943f;
	const FVector Expected = (((C - B) * D + B) - A) * Cf + A; // the third draw picks corner 0
	EXPECT_EQ(UKorvikBPLibrary::RandomPointOnTriangle(A, B, C, 1), Expected);
	EXPECT_EQ(UKorvikBPLibrary::RandomPointOnTriangle(A, B, C, 1), Expected) << "a fresh stream per call";
	EXPECT_NE(UKorvikBPLibrary::RandomPointOnTriangle(A, B, C, 2), Expected);
	EXPECT_EQ(A, FVector(0, 0, 0));
}

TEST(RandomPointOnTriangle, UnseededDrawsUseThreeRandCallsAndStayInside)
{
	FVector A(0, 0, 0), B(4, 0, 0), C(0, 8, 0);
	std::srand(11);
	const int32 R1 = std::rand() & 0x7FFF, R2 = std::rand() & 0x7FFF, R3 = std::rand() & 0x7FFF, After = std::rand();
	std::srand(11);
	const FVector Point = UKorvikBPLibrary::RandomPointOnTriangle(A, B, C, 0);
	EXPECT_EQ(std::rand(), After) << "exactly three draws";
	const float D = static_cast<float>(R1) * 3.0518509447574615e-05f;
	const float Cf = static_cast<float>(R2) * 3.0518509447574615e-05f;
	const int32 K = FMath::Min(FMath::TruncToInt(static_cast<float>(R3) * 9.155552834272385e-05f), 2);
	const FVector P = K == 0 ? A : (K == 1 ? B : C), Q = K == 0 ? B : (K == 1 ? C : A), R = K == 0 ? C : (K == 1 ? A : B);
	EXPECT_EQ(Point, (((R - Q) * D + Q) - P) * Cf + P);
	for (int32 Draw = 0; Draw < 200; ++Draw)
	{
		const FVector In = UKorvikBPLibrary::RandomPointOnTriangle(A, B, C, 0);
		EXPECT_GE(In.X, -1e-5f);
		EXPECT_GE(In.Y, -1e-5f);
		EXPECT_LE(In.X / 4.f + In.Y / 8.f, 1.f + 1e-5f);
	}
}

TEST(WeightedRandom, WalksTheMapInSlotOrder)
{
	TMap<int32, int32> Map;
	Map.Add(0, 5);
	Map.Add(3, 10);
	EXPECT_EQ(UKorvikBPLibrary::WeightedRandom(Map, 7), 3);
	EXPECT_EQ(Entries(Map), (TArray<TPair<int32, int32>>{{0, 5}, {3, 10}, {-1, 15}, {-2, 3}}));
	EXPECT_EQ(UKorvikBPLibrary::WeightedRandom(Map, 15), 0);
	EXPECT_EQ(UKorvikBPLibrary::WeightedRandom(Map, 4), 0);

	TMap<int32, int32> Empty;
	EXPECT_EQ(UKorvikBPLibrary::WeightedRandom(Empty, 0), 0);
	EXPECT_EQ(Entries(Empty), (TArray<TPair<int32, int32>>{{-1, 0}, {-2, 1}}));
}

TEST(WeightedRandom, ZeroAndNegativeWeights)
{
	// A zero total draws nothing from rand and picks nothing.
	TMap<int32, int32> Zero;
	Zero.Add(0, 0);
	Zero.Add(3, 0);
	std::srand(5);
	const int32 Next = std::rand();
	std::srand(5);
	EXPECT_EQ(UKorvikBPLibrary::WeightedRandom(Zero, 0), 0);
	EXPECT_EQ(std::rand(), Next);

	// A negative weight is never chosen and widens the rest of the walk.
	TMap<int32, int32> Negative;
	Negative.Add(0, -5);
	Negative.Add(3, 10);
	Negative.Add(6, 10);
	EXPECT_EQ(UKorvikBPLibrary::WeightedRandom(Negative, 7), 6);
	// Unseeded draws land on positive weights only.
	for (int32 Draw = 0; Draw < 50; ++Draw)
	{
		EXPECT_NE(UKorvikBPLibrary::WeightedRandom(Negative, 0), 0);
	}

	// A total that is negative: target 0, no rand call.
	TMap<int32, int32> AllNegative;
	AllNegative.Add(0, -5);
	std::srand(5);
	EXPECT_EQ(UKorvikBPLibrary::WeightedRandom(AllNegative, 0), 0);
	EXPECT_EQ(std::rand(), Next);
}

TEST(WeightedTriMap, WeightsAreScaledAreas)
{
	FMeshData Data = TwoTriangles();
	TMap<int32, int32> Map;
	EXPECT_TRUE(UKorvikBPLibrary::WeightedTriMap(Data, Map, false, 0.f, FVector::ZeroVector));
	EXPECT_EQ(Entries(Map), (TArray<TPair<int32, int32>>{{0, 50}, {3, 200}}));
	EXPECT_TRUE(UKorvikBPLibrary::WeightedTriMap(Data, Map, true, -100.f, FVector::ZeroVector));
	EXPECT_EQ(Entries(Map), (TArray<TPair<int32, int32>>{{0, 0}, {3, 0}}));
	// Halves round away from zero: (100 - 101) * 0.5 = -0.5 -> -1.
	EXPECT_TRUE(UKorvikBPLibrary::WeightedTriMap(Data, Map, true, -101.f, FVector::ZeroVector));
	EXPECT_EQ(Map.FindChecked(0), -1);

	// Corners naming no vertex, and trailing entries, give no entry.
	Data.Tris = {0, 1, 2, 0, 1, 77, 3, 4, 5, -1, 0, 1, 2};
	EXPECT_TRUE(UKorvikBPLibrary::WeightedTriMap(Data, Map, true, 0.f, FVector::ZeroVector));
	EXPECT_EQ(Entries(Map), (TArray<TPair<int32, int32>>{{0, 50}, {6, 200}}));
}

TEST(WeightedTriMap, StalenessFollowsTheRecordedCount)
{
	FMeshData Data = TwoTriangles();
	TMap<int32, int32> Map;
	UKorvikBPLibrary::WeightedTriMap(Data, Map, false, 0.f, FVector::ZeroVector);
	UKorvikBPLibrary::WeightedRandom(Map, 1);
	// The count was recorded before its own entry: the map is one larger, so it is rebuilt.
	EXPECT_TRUE(UKorvikBPLibrary::WeightedTriMap(Data, Map, false, 0.f, FVector::ZeroVector));
	EXPECT_EQ(Map.Num(), 2) << "the rebuilt map has no bookkeeping";
	UKorvikBPLibrary::WeightedRandom(Map, 1);
	EXPECT_FALSE(UKorvikBPLibrary::WeightedTriMap(Data, Map, false, 0.f, FVector(0, 0, 1)));
	EXPECT_EQ(Map.Num(), 4);
	// A map whose size equals the recorded count is kept.
	TMap<int32, int32> Recorded;
	Recorded.Add(0, 1);
	Recorded.Add(-2, 2);
	EXPECT_FALSE(UKorvikBPLibrary::WeightedTriMap(Data, Recorded, false, 0.f, FVector::ZeroVector));
	EXPECT_TRUE(UKorvikBPLibrary::WeightedTriMap(Data, Recorded, true, 0.f, FVector::ZeroVector));
}

TEST(WeightedTriMap, BiasKeepsTrianglesFacingIt)
{
	FMeshData Data = TwoTriangles();
	Data.Normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
	TMap<int32, int32> Map;
	UKorvikBPLibrary::WeightedTriMap(Data, Map, true, 0.f, FVector(0, 0, 1));
	EXPECT_EQ(Entries(Map), (TArray<TPair<int32, int32>>{{0, 50}}));
	// Corners without normals are not filtered.
	Data.Normals.SetNum(3);
	UKorvikBPLibrary::WeightedTriMap(Data, Map, true, 0.f, FVector(0, 0, 1));
	EXPECT_EQ(Map.Num(), 2);
}

TEST(RandomPointOnSurface, SeededDrawsRepeatAndFillOutputs)
{
	FMeshData Data = TwoTriangles();
	Data.UVs = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 0}, {0, 1}};
	TMap<int32, int32> Map;
	FVector Normal(7, 7, 7);
	FVector2D UV;
	int32 Tri = -5;
	const FVector First = UKorvikBPLibrary::RandomPointOnSurface(Data, Map, 60, 0.f, Normal, UV, FVector::ZeroVector, Tri);
	EXPECT_EQ(Tri, 3) << "target 60 passes the first weight of 50";
	EXPECT_EQ(Normal, FVector(7, 7, 7)) << "no normals: Normal is not written";
	EXPECT_GE(UV.X, 0.f);
	EXPECT_LE(UV.X + UV.Y, 1.f + 1e-4f);
	FVector2D UV2;
	int32 Tri2 = -5;
	EXPECT_EQ(UKorvikBPLibrary::RandomPointOnSurface(Data, Map, 60, 0.f, Normal, UV2, FVector::ZeroVector, Tri2), First);
	EXPECT_EQ(Tri2, Tri);
	EXPECT_EQ(UV2, UV);

	Data.Normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
	UKorvikBPLibrary::RandomPointOnSurface(Data, Map, 0, 0.f, Normal, UV, FVector::ZeroVector, Tri);
	EXPECT_TRUE(Normal.Equals(FVector(0, 0, 1), 1e-5f));
	EXPECT_TRUE(Tri == 0 || Tri == 3);
}

TEST(RandomPointOnSurface, BadMeshesGiveTheOrigin)
{
	const struct
	{
		const char* Name;
		TArray<FVector> Verts;
		TArray<int32> Tris;
	} Cases[] = {
		{"empty", {}, {}},
		{"no triangles", {{1, 1, 1}}, {}},
		{"corners beyond Verts", {{1, 1, 1}}, {0, 5, 6}},
		{"short Tris", {{1, 1, 1}, {2, 2, 2}}, {0, 1}},
	};
	for (const auto& Case : Cases)
	{
		FMeshData Data;
		Data.Verts = Case.Verts;
		Data.Tris = Case.Tris;
		TMap<int32, int32> Map;
		FVector Normal(7, 7, 7);
		FVector2D UV(3, 3);
		int32 Tri = -5;
		EXPECT_EQ(UKorvikBPLibrary::RandomPointOnSurface(Data, Map, 0, 0.f, Normal, UV, FVector::ZeroVector, Tri), FVector::ZeroVector) << Case.Name;
		EXPECT_EQ(Tri, -5) << Case.Name;
		EXPECT_EQ(Normal, FVector(7, 7, 7)) << Case.Name;
	}
}
