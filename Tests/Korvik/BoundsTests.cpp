// Cached bounds: boxes that start at the origin, a zero (or NaN) radius as the stale mark, storage
// boxes over Array only, and the comparisons that decide what NaN does.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// NaN compares unequal to everything, itself included, so EXPECT_EQ cannot confirm it. The tests
// go through std::isnan, Same or SameBits instead.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Equal as values, NaN equal to NaN.
bool Same(float A, float B) { return (std::isnan(A) && std::isnan(B)) || A == B; }
// Compares by value, so 0 and -0 count as equal here. SameBits is the stricter check that tells
// them apart.
bool Same(const FVector& A, const FVector& B) { return Same(A.X, B.X) && Same(A.Y, B.Y) && Same(A.Z, B.Z); }
std::string Text(const FVector& V) { return "(" + std::to_string(V.X) + ", " + std::to_string(V.Y) + ", " + std::to_string(V.Z) + ")"; }

// Both arguments are evaluated again for the message when the check fails, so pass expressions
// without side effects.
#define EXPECT_SAME_VECTOR(A, B) EXPECT_TRUE(Same(A, B)) << #A << " = " << Text(A) << ", expected " << Text(B)

// Fills Verts and leaves the cached bounds at their defaults. The tests rely on the default radius
// being 0, which marks the cache as stale.
FMeshData MeshOf(TArray<FVector> Verts)
{
	FMeshData Mesh;
	Mesh.Verts = std::move(Verts);
	return Mesh;
}

// Input vertices with the cache they must produce. Size and centre have no field because the test
// derives them from Min and Max.
struct FBoxCase
{
	const char* Name;
	TArray<FVector> Verts;
	FVector Min;
	FVector Max;
	float Radius;
};

// Half the diagonal of the box from the origin to (5, 6, 7): 25 + 36 + 49 = 110, so about 5.244.
const float R567 = 0.5f * std::sqrt(110.f);

// The origin belongs to each expected box even when no vertex is near it. With the vertices at
// negative X, Max.X is 0 and not -2, so the size is (5, 2, 2) and the radius 0.5 * sqrt(25 + 4 +
// 4). In "NaN then a number" Min and Max both end at X = 3, so a mesh that has vertices can still
// have radius 0 and count as stale.
const FBoxCase BoxCases[] = {
	{"single vertex", {FVector(5.f, 6.f, 7.f)}, FVector(0.f, 0.f, 0.f), FVector(5.f, 6.f, 7.f), R567},
	{"all at negative X", {FVector(-5.f, 1.f, 1.f), FVector(-2.f, 2.f, 2.f)}, FVector(-5.f, 0.f, 0.f), FVector(0.f, 2.f, 2.f), 0.5f * std::sqrt(33.f)},
	{"X between 5 and 10", {FVector(5.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(7.f, 0.f, 0.f)}, FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), 5.f},
	{"around the origin", {FVector(-1.f, -2.f, -3.f), FVector(1.f, 2.f, 3.f)}, FVector(-1.f, -2.f, -3.f), FVector(1.f, 2.f, 3.f), std::sqrt(14.f)},
	{"empty", {}, FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), 0.f},
	{"only the origin", {FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)}, FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), 0.f},
	// NaN replaces the running minimum but never the maximum; the next vertex replaces it in turn.
	{"NaN alone", {FVector(NaN, 1.f, 1.f)}, FVector(NaN, 0.f, 0.f), FVector(0.f, 1.f, 1.f), NaN},
	{"NaN then a number", {FVector(NaN, 0.f, 0.f), FVector(3.f, 0.f, 0.f)}, FVector(3.f, 0.f, 0.f), FVector(3.f, 0.f, 0.f), 0.f},
	{"number then NaN", {FVector(3.f, 0.f, 0.f), FVector(NaN, 0.f, 0.f)}, FVector(NaN, 0.f, 0.f), FVector(3.f, 0.f, 0.f), NaN},
	{"infinite", {FVector(Inf, -Inf, 1.f)}, FVector(0.f, -Inf, 0.f), FVector(Inf, 0.f, 1.f), Inf},
};

class BoundsBox : public testing::TestWithParam<FBoxCase>
{};

// Takes each row through two routes: a forced recomputation over a spoiled cache, then the queries
// on a new record, which have to compute the same box by themselves.
TEST_P(BoundsBox, RecomputationStartsAtTheOrigin)
{
	const FBoxCase& Case = GetParam();
	FMeshData Mesh = MeshOf(Case.Verts);
	Mesh.BoundsRadius = 123.f; // a forced recomputation ignores the old cache
	// -50 lies below every finite minimum in the table, so a pass that started from the old
	// minimum instead of the origin would keep it and fail.
	Mesh.BoundsMin = FVector(-50.f, -50.f, -50.f);
	UKorvikBPLibrary::CalcMeshDataBounds(Mesh, true);
	EXPECT_SAME_VECTOR(Mesh.BoundsMin, Case.Min);
	EXPECT_SAME_VECTOR(Mesh.BoundsMax, Case.Max);
	EXPECT_SAME_VECTOR(Mesh.BoundsSize, Case.Max - Case.Min);
	EXPECT_SAME_VECTOR(Mesh.BoundsCenter, (Case.Min + Case.Max) * 0.5f);
	// EXPECT_FLOAT_EQ fails when either side is NaN, so the rows with a NaN radius need their own
	// check. Equal infinities do pass it.
	if (std::isnan(Case.Radius))
	{
		EXPECT_TRUE(std::isnan(Mesh.BoundsRadius));
	}
	else
	{
		EXPECT_FLOAT_EQ(Mesh.BoundsRadius, Case.Radius);
	}

	FVector Min, Max, Center, Extent;
	// No row has a radius of -1, so a query that left the output unwritten would show.
	float Radius = -1.f;
	FMeshData Fresh = MeshOf(Case.Verts);
	UKorvikBPLibrary::GetBounds(Fresh, Min, Max);
	EXPECT_SAME_VECTOR(Min, Case.Min);
	EXPECT_SAME_VECTOR(Max, Case.Max);
	UKorvikBPLibrary::GetBoundsExtent(Fresh, Center, Extent, Radius);
	EXPECT_SAME_VECTOR(Center, Fresh.BoundsCenter);
	// The extent is Max minus centre, which differs from half the size once infinities appear. In
	// the "infinite" row Max.X and Center.X are both infinite, so Extent.X is NaN, while half of
	// Size.X would be infinite.
	EXPECT_SAME_VECTOR(Extent, Fresh.BoundsMax - Fresh.BoundsCenter);
	EXPECT_TRUE(Same(Radius, Fresh.BoundsRadius));
}

// GoogleTest accepts only letters, digits and underscores in parameter names and needs them
// unique. "X between 5 and 10" becomes "X_between_5_and_10", so two rows must not differ in
// punctuation alone.
INSTANTIATE_TEST_SUITE_P(Meshes, BoundsBox, testing::ValuesIn(BoxCases), [](const auto& Info) {
	std::string Name = Info.param.Name;
	for (char& Char : Name)
	{
		// The cast matters because std::isalnum is undefined for negative char values other than
		// EOF.
		Char = std::isalnum(static_cast<unsigned char>(Char)) ? Char : '_';
	}
	return Name;
});

// The box taken one vertex at a time in order, as the cache defines it.
void SinglePassBox(const TArray<FVector>& Verts, FVector& Min, FVector& Max)
{
	// Starting both corners at zero puts the origin in the box and gives an empty mesh a zero box.
	Min = Max = FVector::ZeroVector;
	for (const FVector& Vert : Verts)
	{
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			const float Value = Vert[Axis];
			// Not the same as Value < Min: a comparison with NaN is false, so the negation lets
			// NaN in as the minimum and lets the next number push it out again. For -0 against 0
			// the comparison holds, so the 0 already there keeps its sign.
			if (!(Value >= Min[Axis]))
			{
				Min[Axis] = Value;
			}
			// The plain comparison is false for NaN, so the maximum passes over it.
			if (Value > Max[Axis])
			{
				Max[Axis] = Value;
			}
		}
	}
}

// Unlike ==, this separates 0 from -0 and accepts a NaN that has the same bits, so a recomputation
// that picks the other zero is caught.
bool SameBits(const FVector& A, const FVector& B) { return std::memcmp(&A, &B, sizeof(FVector)) == 0; }

// Meshes of every length around the sizes the recomputation handles in blocks, with zeros of both
// signs, infinities and NaN at every position: the box must be the single pass's, bit for bit.
TEST(Bounds, RecomputationAgreesWithTheSinglePassBitForBit)
{
	// Values where the order or form of a comparison shows in the result: both zeros, both
	// infinities, and very small and very large magnitudes.
	const float Specials[] = {0.f, -0.f, 1.f, -1.f, 2.5f, -7.25f, Inf, -Inf, 1e-30f, -1e30f};
	uint32 State = 2024;
	// A fixed seed and a captured State give the same meshes on every run, so a round number in a
	// failure message can be reproduced. Adding or removing a call to Next changes all the values
	// after it.
	auto Next = [&State] {
		State = State * 1664525u + 1013904223u;
		// The low bits of such a generator repeat after short periods, the lowest one simply
		// alternating, so they are dropped before the callers take remainders.
		return State >> 8;
	};
	for (int32 Round = 0; Round < 400; ++Round)
	{
		// Lengths run from 0 to 40, which includes the empty mesh.
		const int32 Count = static_cast<int32>(Next() % 41);
		const bool bWithNaN = Round % 4 == 3;
		TArray<FVector> Verts;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			float Coords[3];
			for (float& Coord : Coords)
			{
				Coord = Specials[Next() % (sizeof(Specials) / sizeof(Specials[0]))];
				if (Next() % 3 == 0)
				{
					// The conversion to int32 has to come before the subtraction, or remainders
					// below 1000 would wrap around. A remainder of 3 gives -997 and then -498.5;
					// the range is -500 to 500 in steps of 0.5.
					Coord = static_cast<float>(static_cast<int32>(Next() % 2001) - 1000) * 0.5f;
				}
			}
			Verts.Add(FVector(Coords[0], Coords[1], Coords[2]));
		}
		// Rounds 3, 7, 11 and so on get one NaN at a random vertex and axis. The test on Count
		// also keeps the remainder below from dividing by zero.
		if (bWithNaN && Count > 0)
		{
			Verts[static_cast<int32>(Next() % static_cast<uint32>(Count))][static_cast<int32>(Next() % 3)] = NaN;
		}
		FVector ExpectedMin, ExpectedMax;
		SinglePassBox(Verts, ExpectedMin, ExpectedMax);
		FMeshData Mesh = MeshOf(Verts);
		UKorvikBPLibrary::CalcMeshDataBounds(Mesh, true);
		EXPECT_TRUE(SameBits(Mesh.BoundsMin, ExpectedMin)) << "round " << Round << ": " << Text(Mesh.BoundsMin) << " vs " << Text(ExpectedMin);
		EXPECT_TRUE(SameBits(Mesh.BoundsMax, ExpectedMax)) << "round " << Round << ": " << Text(Mesh.BoundsMax) << " vs " << Text(ExpectedMax);
	}
}

TEST(Bounds, SingleVertexGivesTheDocumentedBox)
{
	FMeshData Mesh = MeshOf({FVector(5.f, 6.f, 7.f)});
	// No force is needed: the new record's radius is 0, so an unforced call computes.
	UKorvikBPLibrary::CalcMeshDataBounds(Mesh, false);
	EXPECT_EQ(Mesh.BoundsSize, FVector(5.f, 6.f, 7.f));
	EXPECT_EQ(Mesh.BoundsCenter, FVector(2.5f, 3.f, 3.5f));
	// The tolerance is about two steps between neighbouring floats at this size.
	EXPECT_NEAR(Mesh.BoundsRadius, 5.244044f, 1e-6f);
	FVector Center, Extent;
	float Radius = 0.f;
	UKorvikBPLibrary::GetBoundsExtent(Mesh, Center, Extent, Radius);
	EXPECT_EQ(Extent, Mesh.BoundsSize * 0.5f) << "the extent is half the size on every axis";
}

TEST(Bounds, FreshCacheIsKeptUntilForced)
{
	FMeshData Mesh = MeshOf({FVector(1.f, 1.f, 1.f)});
	FVector Min, Max;
	UKorvikBPLibrary::GetBounds(Mesh, Min, Max);
	// The cached radius is now sqrt(3) / 2, neither 0 nor NaN, so neither the query nor the
	// unforced call below looks at this change. Code that moves vertices has to force a
	// recomputation.
	Mesh.Verts[0] = FVector(8.f, -8.f, 8.f);
	UKorvikBPLibrary::GetBounds(Mesh, Min, Max);
	EXPECT_EQ(Max, FVector(1.f, 1.f, 1.f)) << "the cache does not notice moved vertices";
	UKorvikBPLibrary::CalcMeshDataBounds(Mesh, false);
	EXPECT_EQ(Mesh.BoundsMax, FVector(1.f, 1.f, 1.f));
	UKorvikBPLibrary::CalcMeshDataBounds(Mesh, true);
	UKorvikBPLibrary::GetBounds(Mesh, Min, Max);
	EXPECT_EQ(Min, FVector(0.f, -8.f, 0.f));
	EXPECT_EQ(Max, FVector(8.f, 0.f, 8.f));
}

TEST(Bounds, ZeroOrNaNRadiusIsStale)
{
	// An empty mesh stays stale: the next query recomputes and sees vertices added since.
	FMeshData Mesh;
	// Sevens in the outputs prove that the queries write zeros for an empty mesh instead of
	// leaving the arguments alone.
	FVector Min(7.f, 7.f, 7.f), Max(7.f, 7.f, 7.f), Center, Extent;
	float Radius = 7.f;
	UKorvikBPLibrary::GetBounds(Mesh, Min, Max);
	UKorvikBPLibrary::GetBoundsExtent(Mesh, Center, Extent, Radius);
	EXPECT_EQ(Min, FVector::ZeroVector);
	EXPECT_EQ(Max, FVector::ZeroVector);
	EXPECT_EQ(Center, FVector::ZeroVector);
	EXPECT_EQ(Extent, FVector::ZeroVector);
	EXPECT_EQ(Radius, 0.f);
	Mesh.Verts.Add(FVector(2.f, 0.f, 0.f));
	UKorvikBPLibrary::GetBounds(Mesh, Min, Max);
	EXPECT_EQ(Max, FVector(2.f, 0.f, 0.f));

	// A NaN radius is stale too: once the NaN vertex is mended, a plain query recomputes.
	FMeshData Broken = MeshOf({FVector(NaN, 1.f, 1.f)});
	UKorvikBPLibrary::CalcMeshDataBounds(Broken, false);
	// An assertion, because the rest of the test means nothing unless the NaN reached the radius.
	ASSERT_TRUE(std::isnan(Broken.BoundsRadius));
	Broken.Verts[0].X = 4.f;
	UKorvikBPLibrary::GetBounds(Broken, Min, Max);
	EXPECT_EQ(Min, FVector(0.f, 0.f, 0.f));
	EXPECT_EQ(Max, FVector(4.f, 1.f, 1.f));
}

TEST(Bounds, AddToBoundsExtendsTheCurrentCache)
{
	// Stale cache on a mesh with vertices: the box of the origin and Vert alone, kept afterwards.
	FMeshData Mesh = MeshOf({FVector(-10.f, -10.f, -10.f), FVector(10.f, 10.f, 10.f)});
	// With a stale cache the box restarts from the origin, not from Verts, so the corners at -10
	// and 10 are left out. To extend the box of the whole mesh, compute its bounds first.
	UKorvikBPLibrary::AddToBounds(Mesh, FVector(1.f, 2.f, -3.f));
	EXPECT_EQ(Mesh.BoundsMin, FVector(0.f, 0.f, -3.f));
	EXPECT_EQ(Mesh.BoundsMax, FVector(1.f, 2.f, 0.f));
	EXPECT_EQ(Mesh.BoundsSize, FVector(1.f, 2.f, 3.f));
	EXPECT_EQ(Mesh.BoundsCenter, FVector(0.5f, 1.f, -1.5f));
	EXPECT_FLOAT_EQ(Mesh.BoundsRadius, 0.5f * std::sqrt(14.f));
	FVector Min, Max;
	// The radius is no longer 0, so this query returns the small box as it stands instead of
	// recomputing from the vertices.
	UKorvikBPLibrary::GetBounds(Mesh, Min, Max);
	EXPECT_EQ(Min, FVector(0.f, 0.f, -3.f));
	EXPECT_EQ(Max, FVector(1.f, 2.f, 0.f));

	// A fresh cache grows; a vertex inside changes nothing.
	UKorvikBPLibrary::AddToBounds(Mesh, FVector(4.f, 0.f, 0.f));
	EXPECT_EQ(Mesh.BoundsMax, FVector(4.f, 2.f, 0.f));
	const FMeshData Before = Mesh;
	UKorvikBPLibrary::AddToBounds(Mesh, FVector(1.f, 1.f, -1.f));
	EXPECT_EQ(Mesh.BoundsMin, Before.BoundsMin);
	EXPECT_EQ(Mesh.BoundsMax, Before.BoundsMax);
	EXPECT_EQ(Mesh.BoundsRadius, Before.BoundsRadius);

	// The origin alone leaves a stale cache stale.
	FMeshData Empty;
	// The box of the origin alone has no size, so its radius stays 0, the same value as the stale
	// mark.
	UKorvikBPLibrary::AddToBounds(Empty, FVector::ZeroVector);
	EXPECT_EQ(Empty.BoundsRadius, 0.f);

	// NaN: it takes the minimum, never the maximum.
	FMeshData WithNaN;
	UKorvikBPLibrary::AddToBounds(WithNaN, FVector(NaN, 2.f, 0.f));
	EXPECT_TRUE(std::isnan(WithNaN.BoundsMin.X));
	EXPECT_EQ(WithNaN.BoundsMax, FVector(0.f, 2.f, 0.f));
	EXPECT_TRUE(Mesh.Verts.Num() == 2) << "the vertices are never touched";
}

// Fills Array alone. Map stays empty and the storage's own cache stays stale until
// CalcStorageBounds runs.
FMeshDataStorage StorageOf(TArray<FMeshData> Meshes)
{
	FMeshDataStorage Storage;
	Storage.Array = std::move(Meshes);
	return Storage;
}

TEST(StorageBounds, CoverTheRecordsOfArrayOnly)
{
	FMeshDataStorage Storage = StorageOf({MeshOf({FVector(1.f, 2.f, 3.f)}), MeshOf({FVector(-4.f, 5.f, -6.f)}), FMeshData()});
	// Far outside the other records, so any use of Map would show at once in the maximum.
	Storage.Map.Add(FName("Far"), MeshOf({FVector(1000.f, 1000.f, 1000.f)}));
	// A record's stale or wrong cache is recomputed: the storage forces each record.
	Storage.Array[0].BoundsRadius = 1.f;
	// Together with the nonzero radius this record looks fresh. If its cache were trusted, 50
	// would end up in the storage maximum.
	Storage.Array[0].BoundsMax = FVector(50.f, 50.f, 50.f);
	// Unforced, yet it runs because the storage radius is still 0. The boxes (0, 0, 0) to (1, 2,
	// 3) and (-4, 0, -6) to (0, 5, 0) merge into (-4, 0, -6) to (1, 5, 3). The size is (5, 5, 9)
	// and 25 + 25 + 81 gives the 131 below.
	UKorvikBPLibrary::CalcStorageBounds(Storage, false);
	EXPECT_EQ(Storage.BoundsMin, FVector(-4.f, 0.f, -6.f));
	EXPECT_EQ(Storage.BoundsMax, FVector(1.f, 5.f, 3.f));
	EXPECT_EQ(Storage.BoundsSize, FVector(5.f, 5.f, 9.f));
	EXPECT_EQ(Storage.BoundsCenter, FVector(-1.5f, 2.5f, -1.5f));
	EXPECT_FLOAT_EQ(Storage.BoundsRadius, 0.5f * std::sqrt(131.f));
	EXPECT_EQ(Storage.Array[0].BoundsMax, FVector(1.f, 2.f, 3.f));
	EXPECT_EQ(Storage.Array[1].BoundsMin, FVector(-4.f, 0.f, -6.f));
	EXPECT_EQ(Storage.Map.Find(FName("Far"))->BoundsRadius, 0.f) << "records of Map play no part";

	FVector Min, Max, Center, Extent;
	float Radius = 0.f;
	UKorvikBPLibrary::GetStorageBounds(Storage, Min, Max);
	UKorvikBPLibrary::GetStorageBoundsExtent(Storage, Center, Extent, Radius);
	EXPECT_EQ(Min, Storage.BoundsMin);
	EXPECT_EQ(Max, Storage.BoundsMax);
	EXPECT_EQ(Center, Storage.BoundsCenter);
	EXPECT_EQ(Extent, Storage.BoundsSize * 0.5f);
	EXPECT_EQ(Radius, Storage.BoundsRadius);

	FMeshDataStorage MapOnly;
	MapOnly.Map.Add(FName("A"), MeshOf({FVector(3.f, 3.f, 3.f)}));
	UKorvikBPLibrary::CalcStorageBounds(MapOnly, true);
	EXPECT_EQ(MapOnly.BoundsMin, FVector::ZeroVector);
	EXPECT_EQ(MapOnly.BoundsMax, FVector::ZeroVector);
	EXPECT_EQ(MapOnly.BoundsRadius, 0.f);
}

TEST(StorageBounds, QueriesNeverRecompute)
{
	FMeshDataStorage Storage = StorageOf({MeshOf({FVector(1.f, 2.f, 3.f)})});
	// Nines differ from the expected zeros, so the queries must really copy out the untouched
	// cache. GetBounds on a single mesh would have recomputed here; callers of the storage queries
	// run CalcStorageBounds first.
	FVector Min(9.f, 9.f, 9.f), Max(9.f, 9.f, 9.f), Center(9.f, 9.f, 9.f), Extent(9.f, 9.f, 9.f);
	float Radius = 9.f;
	UKorvikBPLibrary::GetStorageBounds(Storage, Min, Max);
	UKorvikBPLibrary::GetStorageBoundsExtent(Storage, Center, Extent, Radius);
	EXPECT_EQ(Min, FVector::ZeroVector);
	EXPECT_EQ(Max, FVector::ZeroVector);
	EXPECT_EQ(Center, FVector::ZeroVector);
	EXPECT_EQ(Extent, FVector::ZeroVector);
	EXPECT_EQ(Radius, 0.f);
	EXPECT_EQ(Storage.BoundsRadius, 0.f);
	EXPECT_EQ(Storage.Array[0].BoundsRadius, 0.f) << "not even the records";
}

TEST(StorageBounds, UnforcedRecomputationOfAFreshCacheChangesNothing)
{
	FMeshDataStorage Storage = StorageOf({MeshOf({FVector(1.f, 1.f, 1.f)}), MeshOf({FVector(2.f, 2.f, 2.f)})});
	UKorvikBPLibrary::CalcStorageBounds(Storage, true);
	Storage.Array[0].Verts[0] = FVector(100.f, 100.f, 100.f);
	// 42 is a marker: the true radius is sqrt(12) / 2, about 1.73, so any refresh of this record
	// would overwrite it.
	Storage.Array[1].BoundsRadius = 42.f;
	const FMeshDataStorage Before = Storage;
	UKorvikBPLibrary::CalcStorageBounds(Storage, false);
	EXPECT_EQ(Storage.BoundsMax, Before.BoundsMax);
	EXPECT_EQ(Storage.BoundsRadius, Before.BoundsRadius);
	EXPECT_EQ(Storage.Array[0].BoundsMax, Before.Array[0].BoundsMax);
	EXPECT_EQ(Storage.Array[1].BoundsRadius, 42.f);
	// Forced: every record of Array is refreshed.
	UKorvikBPLibrary::CalcStorageBounds(Storage, true);
	EXPECT_EQ(Storage.Array[0].BoundsMax, FVector(100.f, 100.f, 100.f));
	EXPECT_FLOAT_EQ(Storage.Array[1].BoundsRadius, std::sqrt(12.f) * 0.5f);
	EXPECT_EQ(Storage.BoundsMax, FVector(100.f, 100.f, 100.f));
	// A NaN storage radius counts as stale.
	Storage.BoundsRadius = NaN;
	// The storage cache is stale again through its NaN radius, so the unforced call below has to
	// pick up this move.
	Storage.Array[0].Verts[0] = FVector(-1.f, 0.f, 0.f);
	UKorvikBPLibrary::CalcStorageBounds(Storage, false);
	EXPECT_EQ(Storage.BoundsMin, FVector(-1.f, 0.f, 0.f));
}

TEST(StorageBounds, NaNAndInfiniteRecords)
{
	// A NaN coordinate leaves the record's minimum NaN, which the storage minimum never takes. (A
	// record maximum is never NaN after recomputation: it starts at 0 and only takes larger values.)
	FMeshDataStorage Storage = StorageOf({MeshOf({FVector(2.f, 2.f, 2.f)}), MeshOf({FVector(NaN, 1.f, 1.f)})});
	UKorvikBPLibrary::CalcStorageBounds(Storage, true);
	EXPECT_TRUE(std::isnan(Storage.Array[1].BoundsMin.X));
	EXPECT_EQ(Storage.BoundsMin.X, 0.f) << "a record minimum that is NaN never replaces the storage minimum";
	EXPECT_EQ(Storage.BoundsMax.X, 2.f) << "the record maximum X is 0 after recomputation";

	// Infinite coordinates pass through the merge; the centre of an infinite span is NaN.
	FMeshDataStorage Spans = StorageOf({MeshOf({FVector(3.f, 0.f, 0.f)}), MeshOf({FVector(Inf, 0.f, 0.f), FVector(-Inf, 0.f, 0.f)})});
	// The second record spans both infinities. Its corners stay usable, but a centre computed from
	// them does not.
	UKorvikBPLibrary::CalcStorageBounds(Spans, true);
	EXPECT_EQ(Spans.BoundsMax.X, Inf);
	EXPECT_EQ(Spans.BoundsMin.X, -Inf);
	EXPECT_TRUE(std::isnan(Spans.BoundsCenter.X)) << "inf + -inf";
}

// The stale mark and the cache are what the script machine sees as well.
TEST(Bounds, GetBoundsByNameRefreshesTheCallersRecord)
{
	UFunction* GetBoundsExtent = FindLibraryFunction("KorvikBPLibrary", "GetBoundsExtent");
	ASSERT_NE(GetBoundsExtent, nullptr);
	FParamBlock Block(GetBoundsExtent);
	// Parameters are found by name, so these strings must match the function's declaration.
	// Setting Verts alone leaves the radius at 0, and the call has to compute the box.
	Block.Param<FMeshData>("Data").Verts = {FVector(4.f, 4.f, 4.f)};
	Block.Call();
	EXPECT_EQ(Block.Param<FVector>("Center"), FVector(2.f, 2.f, 2.f));
	EXPECT_EQ(Block.Param<FVector>("Extent"), FVector(2.f, 2.f, 2.f));
	EXPECT_FLOAT_EQ(Block.Param<float>("Radius"), 2.f * std::sqrt(3.f));
	// The refreshed cache comes back in the block's own record, not just in the separate outputs.
	EXPECT_EQ(Block.Param<FMeshData>("Data").BoundsMax, FVector(4.f, 4.f, 4.f));
}
} // namespace
