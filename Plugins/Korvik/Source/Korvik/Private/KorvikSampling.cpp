// Random points on triangles and meshes, and the weighted choice of a triangle by its area. Seeded
// draws use FRandomStream (a fresh stream per call); unseeded ones the C library's rand, which the
// library never seeds.
#include "KorvikBPLibrary.h"
#include "KorvikTrianglesInternal.h"
#include "Math/RandomStream.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// Bookkeeping keys of a weight map: the total weight, and the entry count once that total was added.
const int32 TotalWeightKey = -1;
const int32 EntryCountKey = -2;

namespace
{
constexpr float InvRandMax = 3.0518509447574615e-05f; // 1 / 32767
constexpr float ThreeOverRandMax = 9.155552834272385e-05f; // 3 / 32767

float RandFraction() { return static_cast<float>(std::rand() & 0x7FFF) * InvRandMax; }

// Nearest integer, halves away from zero, saturated to int32 (NaN gives 0).
int32 RoundHalfAway(float Value) { return FMath::SaturateToInt(std::round(static_cast<double>(Value))); }

// The weight map walked in slot order: the first key whose weight exceeds what is left of the
// target, or 0 when the walk runs out.
int32 WeightedWalk(const TMap<int32, int32>& Map, int64 Target)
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
		Target -= Pair.Value; // a negative weight is never chosen and widens the rest of the walk
	}
	return 0;
}

bool CornersExist(const FMeshData& Data, int32 Tri, int32 NumAttributes)
{
	for (int32 Corner = 0; Corner < 3; ++Corner)
	{
		const int32 Index = Data.Tris[Tri + Corner];
		if (Index < 0 || Index >= NumAttributes)
		{
			return false;
		}
	}
	return true;
}
} // namespace

FVector UKorvikBPLibrary::RandomPointOnTriangle(FVector& A, FVector& B, FVector& C, int32 Seed)
{
	float D;
	float Cf;
	int32 K;
	if (Seed != 0)
	{
		FRandomStream Stream(Seed);
		D = Stream.GetFraction();
		Cf = Stream.GetFraction();
		K = FMath::TruncToInt(Stream.GetFraction() * 3.0f);
	}
	else
	{
		D = RandFraction();
		Cf = RandFraction();
		K = FMath::Min(FMath::TruncToInt(static_cast<float>(std::rand() & 0x7FFF) * ThreeOverRandMax), 2);
	}
	const FVector& P = K == 0 ? A : (K == 1 ? B : C);
	const FVector& Q = K == 0 ? B : (K == 1 ? C : A);
	const FVector& R = K == 0 ? C : (K == 1 ? A : B);
	// A fraction Cf of the way from P to the point a fraction D along Q -> R (crowds toward P).
	return (((R - Q) * D + Q) - P) * Cf + P;
}

bool UKorvikBPLibrary::WeightedTriMap(FMeshData& Data, TMap<int32, int32>& Map, bool Force, float Adjust, FVector Bias)
{
	const bool bBias = Bias.X != 0.f || Bias.Y != 0.f || Bias.Z != 0.f;
	// The count is recorded before it is itself added, so a map that WeightedRandom has used is one
	// entry larger and an unbiased map is rebuilt every time; the rebuild is kept to one pass and one
	// allocation.
	if (!Force)
	{
		if (const int32* Recorded = std::as_const(Map).Find(EntryCountKey))
		{
			if (Map.Num() == *Recorded || bBias)
			{
				return false;
			}
		}
	}
	const int32 NumTris = Data.Tris.Num() / 3;
	Map.Empty(NumTris);
	const int32 NumVerts = Data.Verts.Num();
	const int32 NumNormals = Data.Normals.Num();
	for (int32 Tri = 0; Tri < NumTris * 3; Tri += 3)
	{
		if (!CornersExist(Data, Tri, NumVerts))
		{
			continue;
		}
		if (bBias && CornersExist(Data, Tri, NumNormals))
		{
			FVector Normal = Data.Normals[Data.Tris[Tri]] + Data.Normals[Data.Tris[Tri + 1]] + Data.Normals[Data.Tris[Tri + 2]];
			Normal.Normalize();
			if ((Bias - Normal).SizeSquared() >= 1.0f)
			{
				continue;
			}
		}
		FVector V0 = Data.Verts[Data.Tris[Tri]];
		FVector V1 = Data.Verts[Data.Tris[Tri + 1]];
		FVector V2 = Data.Verts[Data.Tris[Tri + 2]];
		const float Area = TriangleRadius(V0, V1, V2);
		Map.Add(Tri, RoundHalfAway((100.f + Adjust) * Area));
	}
	return true;
}

namespace
{
// The walk of a weight map in slot order, kept while the map is unchanged: the keys that can be
// chosen and, for each, the highest running total so far. The walk takes the first key whose
// running total (its weight included) passes the target; the running maximum rises at that key and
// never falls, so a binary search over it finds the same key, negative weights included.
struct FWeightWalk
{
	uint64 Identity = 0;
	uint64 Revision = 0;
	int32 Total = 0; // the map's recorded total weight
	std::vector<int32> Keys;
	std::vector<int64> HighestTotal;

	void Build(const TMap<int32, int32>& Map)
	{
		Identity = Map.GetIdentity();
		Revision = Map.GetRevision();
		Keys.clear();
		HighestTotal.clear();
		int64 Total = 0;
		int64 Highest = std::numeric_limits<int64>::min();
		for (const auto& Pair : Map)
		{
			if (Pair.Key < 0)
			{
				continue;
			}
			Total += Pair.Value;
			Highest = std::max(Highest, Total);
			Keys.push_back(Pair.Key);
			HighestTotal.push_back(Highest);
		}
		BlockEnds.clear();
		for (size_t End = BlockSize; End < HighestTotal.size() + BlockSize; End += BlockSize)
		{
			BlockEnds.push_back(HighestTotal[std::min(End, HighestTotal.size()) - 1]);
		}
	}

	bool Describes(const TMap<int32, int32>& Map) const { return Identity == Map.GetIdentity() && Revision == Map.GetRevision(); }

	// The key the walk stops at for Target, or 0 when the walk runs out. The search first finds the
	// block of entries from the small list of block ends, then the entry within the block, so a
	// draw touches few cache lines however long the map.
	int32 Choose(int64 Target) const
	{
		const auto Block = std::upper_bound(BlockEnds.begin(), BlockEnds.end(), Target);
		if (Block == BlockEnds.end())
		{
			return 0;
		}
		const size_t First = static_cast<size_t>(Block - BlockEnds.begin()) * BlockSize;
		const size_t Last = std::min(First + BlockSize, HighestTotal.size());
		const auto Found =
			std::upper_bound(HighestTotal.begin() + static_cast<std::ptrdiff_t>(First), HighestTotal.begin() + static_cast<std::ptrdiff_t>(Last), Target);
		return Keys[static_cast<size_t>(Found - HighestTotal.begin())];
	}

	static constexpr size_t BlockSize = 32;
	std::vector<int64> BlockEnds; // the highest total at the last entry of each block
};

// Long enough maps only: below this a walk costs less than building the search.
constexpr int32 MinEntriesForSearch = 64;
} // namespace

int32 UKorvikBPLibrary::WeightedRandom(TMap<int32, int32>& Map, int32 Seed)
{
	const TMap<int32, int32>& Weights = Map; // reading through it keeps the map's revision
	thread_local FWeightWalk Walk;
	const bool bSearch = Weights.Num() >= MinEntriesForSearch;
	int32 Total = 0;
	if (bSearch && Walk.Describes(Weights))
	{
		Total = Walk.Total; // the map is as it was when its total was read
	}
	else
	{
		if (!Weights.Contains(TotalWeightKey))
		{
			uint32 Sum = 0; // wraps as 32-bit arithmetic does
			for (const auto& Pair : Weights)
			{
				if (Pair.Key >= 0)
				{
					Sum += static_cast<uint32>(Pair.Value);
				}
			}
			Map.Add(TotalWeightKey, static_cast<int32>(Sum));
			Map.Add(EntryCountKey, Map.Num());
		}
		Total = Weights.FindChecked(TotalWeightKey);
	}
	int64 Target = 0;
	if (Total > 0)
	{
		const float Drawn = RandFraction() * static_cast<float>(Total);
		Target = FMath::Min<int64>(FMath::TruncToInt(Drawn), static_cast<int64>(Total) - 1);
	}
	if (Seed > 0)
	{
		Target = Seed;
	}
	if (bSearch)
	{
		if (!Walk.Describes(Weights))
		{
			Walk.Build(Weights);
			Walk.Total = Total;
		}
		return Walk.Choose(Target);
	}
	return WeightedWalk(Weights, Target);
}

FVector UKorvikBPLibrary::RandomPointOnSurface(
	FMeshData& Data, TMap<int32, int32>& Map, int32 Seed, float Adjust, FVector& Normal, FVector2D& UV, FVector Bias, int32& TriIndex)
{
	if (Data.Verts.Num() == 0 || Data.Tris.Num() == 0)
	{
		return FVector::ZeroVector;
	}
	WeightedTriMap(Data, Map, false, Adjust, Bias);
	const int32 Tri = WeightedRandom(Map, Seed);
	FVector A, B, C;
	if (!KorvikMesh::ReadCorners(Data, Tri, A, B, C))
	{
		return FVector::ZeroVector;
	}
	FVector Point = RandomPointOnTriangle(A, B, C, Seed);
	if (CornersExist(Data, Tri, Data.Normals.Num()))
	{
		FVector NA = Data.Normals[Data.Tris[Tri]];
		FVector NB = Data.Normals[Data.Tris[Tri + 1]];
		FVector NC = Data.Normals[Data.Tris[Tri + 2]];
		Normal = TriInterpVector(Point, A, B, C, NA, NB, NC);
	}
	if (CornersExist(Data, Tri, Data.UVs.Num()))
	{
		FVector2D UA = Data.UVs[Data.Tris[Tri]];
		FVector2D UB = Data.UVs[Data.Tris[Tri + 1]];
		FVector2D UC = Data.UVs[Data.Tris[Tri + 2]];
		UV = TriInterpVector2D(Point, A, B, C, UA, UB, UC);
	}
	TriIndex = Tri;
	return Point;
}

KORVIK_FUNCTION(UKorvikBPLibrary, RandomPointOnTriangle, FUNC_HasDefaults, "FVector& A, FVector& B, FVector& C, int32 Seed = 0")
KORVIK_FUNCTION(UKorvikBPLibrary, RandomPointOnSurface, FUNC_HasDefaults,
	"FMeshData& Data, TMap<int32, int32>& Map, int32 Seed = 0, float Adjust = 0, FVector& Normal [out], FVector2D& UV [out], FVector Bias = (0, 0, 0), int32& "
	"TriIndex [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, WeightedRandom, 0, "TMap<int32, int32>& Map, int32 Seed")
KORVIK_FUNCTION(UKorvikBPLibrary, WeightedTriMap, FUNC_HasDefaults,
	"FMeshData& Data, TMap<int32, int32>& Map, bool Force = false, float Adjust = 0, FVector Bias = (0, 0, 0)")
