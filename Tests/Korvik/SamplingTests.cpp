// Random points on triangles and surfaces, and weighted choices.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <algorithm>
#include <cmath>
#include <utility>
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

namespace
{
// The walk over a weight map in slot order, as the library defines the choice: the reference the
// faster search must match key for key.
int32 ReferenceWalk(const TMap<int32, int32>& Map, int64_t Target)
{
	for (const auto& Pair : Map)
	{
		if (Pair.Key < 0)
		{
			continue;
		}
		if (Target < Pair.Value)
		{
			return Pair.Key;
		}
		Target -= Pair.Value;
	}
	return 0;
}
} // namespace

// Random maps (holes in the slots from removals, zero and negative weights, a few huge ones), drawn
// by seed and by the C generator, with changes between draws: every draw names the key the walk
// names, including the draws past the total that run out.
TEST(WeightedRandom, SearchMatchesTheWalkOnRandomMaps)
{
	uint32 State = 2024;
	const auto Next = [&State](uint32 Range) {
		State = State * 1664525u + 1013904223u;
		return static_cast<int32>((State >> 8) % Range);
	};
	for (int32 Round = 0; Round < 12; ++Round)
	{
		TMap<int32, int32> Map;
		const int32 Size = Round < 2 ? 5 + Round : 80 + Next(400);
		for (int32 Entry = 0; Entry < Size; ++Entry)
		{
			const int32 Kind = Next(10);
			const int32 Weight = Kind == 0 ? 0 : (Kind == 1 ? -Next(50) : (Kind == 2 && Round % 3 == 0 ? 0x3FFFFFFF : Next(100)));
			Map.Add(Next(5000) * 3, Weight);
			if (Next(6) == 0)
			{
				TArray<int32> Keys;
				Map.GetKeys(Keys);
				Map.Remove(Keys[static_cast<int32>(Next(static_cast<uint32>(Keys.Num())))]);
			}
		}
		UKorvikBPLibrary::WeightedRandom(Map, 1); // adds the bookkeeping keys
		const int64_t Total = *std::as_const(Map).Find(-1);
		for (int32 Draw = 0; Draw < 60; ++Draw)
		{
			// Seeds past the total and past the sum of positive weights run out of the walk.
			const int32 Seed = 1 + Next(static_cast<uint32>(std::max<int64_t>(Total, 1) + 200));
			ASSERT_EQ(UKorvikBPLibrary::WeightedRandom(Map, Seed), ReferenceWalk(Map, Seed)) << Round << " seed " << Seed;
			std::srand(static_cast<unsigned>(Draw + 1));
			const int32 Drawn = UKorvikBPLibrary::WeightedRandom(Map, 0);
			std::srand(static_cast<unsigned>(Draw + 1));
			int64_t Target = 0;
			if (Total > 0)
			{
				const float Fraction = static_cast<float>(std::rand() & 0x7FFF) * 3.0518509447574615e-05f;
				Target = std::min<int64_t>(static_cast<int64_t>(Fraction * static_cast<float>(Total)), Total - 1);
			}
			ASSERT_EQ(Drawn, ReferenceWalk(Map, Target)) << Round << " draw " << Draw;
			// Change the map now and then: a weight through Add, a removal, a weight through Find.
			if (Draw % 15 == 7)
			{
				TArray<int32> Keys;
				Map.GetKeys(Keys);
				const int32 Key = Keys[static_cast<int32>(Next(static_cast<uint32>(Keys.Num())))];
				if (Key >= 0)
				{
					switch ((Draw / 15) % 3)
					{
					case 0:
						Map.Add(Key, Next(300));
						break;
					case 1:
						Map.Remove(Key);
						break;
					default:
						*Map.Find(Key) += 1000;
						break;
					}
				}
			}
		}
		// A copy is searched as itself, and so is a map rebuilt in the place of another.
		TMap<int32, int32> Copy = Map;
		*Copy.Find(Copy.begin()->Key) -= 7;
		for (int32 Seed = 1; Seed < 400; Seed += 37)
		{
			ASSERT_EQ(UKorvikBPLibrary::WeightedRandom(Copy, Seed), ReferenceWalk(Copy, Seed));
			ASSERT_EQ(UKorvikBPLibrary::WeightedRandom(Map, Seed), ReferenceWalk(Map, Seed));
		}
	}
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
