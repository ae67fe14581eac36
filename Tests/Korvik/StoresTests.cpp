// The two named stores (deep copies in, deep copies out), ClearMeshData and the wrapping clock.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <bit>
#include <chrono>
#include <thread>

namespace
{
using KorvikTestCompare::ExpectEqualMesh;
// Builds a record with something in every field. Vertices, UVs, time and bounds depend on Seed, so
// different seeds compare unequal, while equal seeds give equal records to check against: seed 2
// gives Time 4 and BoundsRadius 3. There are three vertices but only one normal, UV and colour, so
// the stores also have to keep arrays of unequal length.
FMeshData FullMesh(float Seed)
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(Seed, 1.f, 2.f), FVector(3.f, Seed, 4.f), FVector(5.f, 6.f, Seed)};
	Mesh.Tris = {0, 1, 2};
	Mesh.Normals = {FVector(0.f, 0.f, 1.f)};
	Mesh.UVs = {FVector2D(Seed, 0.5f)};
	Mesh.Colors = {FLinearColor(0.25f, 0.5f, 0.75f, 1.f)};
	Mesh.Time = Seed * 2.f;
	Mesh.Updated = true;
	Mesh.BoundsMin = FVector(-Seed, -Seed, -Seed);
	Mesh.BoundsMax = FVector(Seed, Seed, Seed);
	Mesh.BoundsSize = FVector(2.f * Seed, 2.f * Seed, 2.f * Seed);
	Mesh.BoundsCenter = FVector(0.f, 0.f, 0.f);
	Mesh.BoundsRadius = Seed * 1.5f;
	return Mesh;
}

// The summed element counts check emptiness directly, beside the field comparison with a default
// record.
void ExpectAllZero(const FMeshData& Mesh)
{
	ExpectEqualMesh(Mesh, FMeshData());
	EXPECT_EQ(Mesh.Verts.Num() + Mesh.Tris.Num() + Mesh.Normals.Num() + Mesh.UVs.Num() + Mesh.Colors.Num(), 0);
}

TEST(MeshStore, RetrieveGivesIndependentCopies)
{
	const FName Name("StoresTest_Copies");
	FMeshData Mesh = FullMesh(7.f);
	UKorvikBPLibrary::StoreMeshData(Name, Mesh);
	ExpectEqualMesh(Mesh, FullMesh(7.f)); // storing leaves the caller's record as it was
	// One change goes into an array element and one into a plain field, so a stored entry that
	// shared either with the caller would show it in the first retrieval.
	Mesh.Verts[0].X = -100.f;
	Mesh.BoundsRadius = 0.f;

	bool Found = false;
	FMeshData First = UKorvikBPLibrary::RetrieveMeshData(Name, Found);
	EXPECT_TRUE(Found);
	ExpectEqualMesh(First, FullMesh(7.f));
	First.Verts.Empty();
	// Cleared again so that the second call has to set it to true itself.
	Found = false;
	const FMeshData Second = UKorvikBPLibrary::RetrieveMeshData(Name, Found);
	EXPECT_TRUE(Found);
	ExpectEqualMesh(Second, FullMesh(7.f));
	// Entries stay until they are removed, so each test uses names of its own and takes them out
	// at the end.
	UKorvikBPLibrary::RemoveMeshData(Name);
}

TEST(MeshStore, StoringUnderAUsedNameReplaces)
{
	const FName Name("StoresTest_Replace");
	FMeshData Old = FullMesh(1.f);
	FMeshData New = FullMesh(2.f);
	UKorvikBPLibrary::StoreMeshData(Name, Old);
	// FName comparison ignores case, so this spelling reaches the entry stored above instead of
	// adding a second one.
	UKorvikBPLibrary::StoreMeshData(FName("storestest_replace"), New);
	bool Found = false;
	ExpectEqualMesh(UKorvikBPLibrary::RetrieveMeshData(Name, Found), FullMesh(2.f));
	EXPECT_TRUE(Found);
	UKorvikBPLibrary::RemoveMeshData(Name);
}

struct FMissCase
{
	const char* Label;
	FName Name;
	bool bStoreThenRemove;
};

TEST(MeshStore, MissingNamesGiveFoundFalseAndAFreshRecord)
{
	// FName splits a trailing _1 off as a number. The last name therefore shares its text with the
	// removed one and is still a different key.
	const FMissCase Cases[] = {
		{"never stored", FName("StoresTest_Never"), false},
		{"removed", FName("StoresTest_Removed"), true},
		{"other number", FName("StoresTest_Removed_1"), false},
	};
	for (const FMissCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		if (Case.bStoreThenRemove)
		{
			FMeshData Mesh = FullMesh(3.f);
			UKorvikBPLibrary::StoreMeshData(Case.Name, Mesh);
			UKorvikBPLibrary::RemoveMeshData(Case.Name);
		}
		bool Found = true; // reset to false by the operation
		ExpectAllZero(UKorvikBPLibrary::RetrieveMeshData(Case.Name, Found));
		EXPECT_FALSE(Found);
		// Set to true again, because the storage lookup must clear the flag on its own.
		Found = true;
		const FMeshDataStorage Storage = UKorvikBPLibrary::RetrieveMeshStorage(Case.Name, Found);
		EXPECT_FALSE(Found);
		EXPECT_TRUE(Storage.Name.IsNone());
		EXPECT_EQ(Storage.Array.Num() + Storage.Map.Num(), 0);
		EXPECT_EQ(Storage.Time, 0.f);
		EXPECT_FALSE(Storage.Updated);
		EXPECT_EQ(Storage.BoundsRadius, 0.f);
		EXPECT_EQ(Storage.BoundsMax, FVector::ZeroVector);
	}
}

TEST(MeshStore, NoneAndEmptyRecordsAreStoredLikeAnyOther)
{
	FMeshData Empty;
	UKorvikBPLibrary::StoreMeshData(NAME_None, Empty);
	bool Found = false;
	// An empty record looks just like the result of a miss, so only Found tells the two apart.
	ExpectAllZero(UKorvikBPLibrary::RetrieveMeshData(FName("None"), Found));
	EXPECT_TRUE(Found);
	FMeshData Full = FullMesh(4.f);
	UKorvikBPLibrary::StoreMeshData(FName(""), Full);
	ExpectEqualMesh(UKorvikBPLibrary::RetrieveMeshData(NAME_None, Found), Full);
	EXPECT_TRUE(Found);
	UKorvikBPLibrary::RemoveMeshData(NAME_None);
	UKorvikBPLibrary::RetrieveMeshData(NAME_None, Found);
	EXPECT_FALSE(Found);
}

TEST(MeshStore, TheTwoStoresAreIndependent)
{
	const FName Name("StoresTest_Both");
	FMeshData Mesh = FullMesh(5.f);
	FMeshDataStorage Storage;
	Storage.Name = FName("Inner");
	UKorvikBPLibrary::StoreMeshData(Name, Mesh);
	UKorvikBPLibrary::StoreMeshStorage(Name, Storage);
	UKorvikBPLibrary::RemoveMeshStorage(FName("StoresTest_NotThere")); // absent: nothing happens
	UKorvikBPLibrary::RemoveMeshData(FName("StoresTest_NotThere"));
	// The name is now in both stores. It is removed from the storage store here and from the mesh
	// store further down, so independence is checked in both directions.
	UKorvikBPLibrary::RemoveMeshStorage(Name);
	bool Found = false;
	ExpectEqualMesh(UKorvikBPLibrary::RetrieveMeshData(Name, Found), Mesh);
	EXPECT_TRUE(Found) << "removing from one store leaves the other's entry";
	UKorvikBPLibrary::RetrieveMeshStorage(Name, Found);
	EXPECT_FALSE(Found);
	UKorvikBPLibrary::StoreMeshStorage(Name, Storage);
	UKorvikBPLibrary::RemoveMeshData(Name);
	// The record's own Name field is plain data: it stays "Inner" although the key is
	// "StoresTest_Both".
	EXPECT_EQ(UKorvikBPLibrary::RetrieveMeshStorage(Name, Found).Name, FName("Inner"));
	EXPECT_TRUE(Found);
	UKorvikBPLibrary::RemoveMeshStorage(Name);
}

TEST(StorageStore, KeepsAFullCopyWithTheMapLayout)
{
	const FName Name("StoresTest_Storage");
	FMeshDataStorage Storage;
	Storage.Array = {FullMesh(1.f), FullMesh(2.f)};
	for (const char* Key : {"a", "b", "c"})
	{
		Storage.Map.Add(FName(Key), FullMesh(3.f));
	}
	// Removing the first of three keys leaves a free slot at the front of the map, which the final
	// key order depends on.
	Storage.Map.Remove(FName("a"));
	Storage.Name = FName("Pieces");
	Storage.Time = 6.f;
	Storage.Updated = true;
	Storage.BoundsMin = FVector(-1.f, -2.f, -3.f);
	Storage.BoundsRadius = 8.f;
	UKorvikBPLibrary::StoreMeshStorage(Name, Storage);
	// These edits reach into a nested array and a map value, so a copy of the outer containers
	// alone would not be enough.
	Storage.Array[0].Verts.Empty();
	Storage.Map.Find(FName("b"))->Time = -1.f;

	bool Found = false;
	FMeshDataStorage Back = UKorvikBPLibrary::RetrieveMeshStorage(Name, Found);
	EXPECT_TRUE(Found);
	// ASSERT stops the test here, before the indexing below could read past the end.
	ASSERT_EQ(Back.Array.Num(), 2);
	ExpectEqualMesh(Back.Array[0], FullMesh(1.f));
	ExpectEqualMesh(Back.Array[1], FullMesh(2.f));
	ASSERT_EQ(Back.Map.Num(), 2);
	ExpectEqualMesh(*Back.Map.Find(FName("b")), FullMesh(3.f));
	EXPECT_EQ(Back.Name, FName("Pieces"));
	EXPECT_EQ(Back.Time, 6.f);
	EXPECT_TRUE(Back.Updated);
	EXPECT_EQ(Back.BoundsMin, FVector(-1.f, -2.f, -3.f));
	EXPECT_EQ(Back.BoundsRadius, 8.f);
	// The new key fills the free slot left by "a", giving d, b, c. A copy that had packed the map
	// would give b, c, d.
	Back.Map.Add(FName("d"), FMeshData());
	TArray<FName> Keys;
	Back.Map.GetKeys(Keys);
	EXPECT_EQ(Keys, (TArray<FName>{FName("d"), FName("b"), FName("c")})) << "the retrieved map keeps its free slot";
	UKorvikBPLibrary::RemoveMeshStorage(Name);
}

TEST(ClearMeshData, ResetsEveryField)
{
	FMeshData Mesh = FullMesh(9.f);
	UKorvikBPLibrary::ClearMeshData(Mesh);
	ExpectAllZero(Mesh);
	FMeshData Empty;
	UKorvikBPLibrary::ClearMeshData(Empty);
	ExpectAllZero(Empty);
}

// The seconds of the clock from a tick count, as the clock defines them.
float SecondsFromTicks(int64 Ticks) { return static_cast<float>(static_cast<uint32>(static_cast<uint64>(Ticks / 10))) * 0.000001f; }

TEST(Now, ReadsTheWrappingMicrosecondClock)
{
	// Compares exact bits, since the conversion multiplies by this constant and another rounding
	// of it would shift the results.
	EXPECT_EQ(std::bit_cast<uint32>(0.000001f), 0x358637BDu);
	// Known tick counts: the low 32 bits of the microseconds, scaled in single precision.
	EXPECT_EQ(SecondsFromTicks(0), 0.f);
	// Ten ticks make one microsecond.
	EXPECT_EQ(SecondsFromTicks(10), 0.000001f);
	EXPECT_EQ(SecondsFromTicks(42949672960ll), 0.f) << "2^32 microseconds wrap to 0";
	// One microsecond before the wrap the count is 4294967295, which single precision rounds to
	// 2^32, hence the expected 4294.967296.
	EXPECT_FLOAT_EQ(SecondsFromTicks(42949672950ll), 4294.967296f);

	for (int32 Round = 0; Round < 3; ++Round)
	{
		// The two tick counts bracket the reading. The conversion never decreases between wraps,
		// so the bounds hold even after rounding.
		const int64 Before = FPlatformTime::SystemTimeTicks();
		const float Value = UKorvikBPLibrary::Now();
		const int64 After = FPlatformTime::SystemTimeTicks();
		ASSERT_GE(Value, 0.f);
		ASSERT_LE(Value, 4294.9673f);
		const float Low = SecondsFromTicks(Before);
		const float High = SecondsFromTicks(After);
		if (Low <= High) // no wrap between the readings
		{
			EXPECT_GE(Value, Low);
			EXPECT_LE(Value, High);
		}
	}
	const float First = UKorvikBPLibrary::Now();
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	const float Second = UKorvikBPLibrary::Now();
	// A smaller second reading means the clock wrapped during the sleep, so one period is added:
	// from 4294.95 to 0.03 gives about 0.047.
	const float Elapsed = Second >= First ? Second - First : Second + 4294.967296f - First;
	// Accepts 0.01 to 0.09 seconds, as a sleep may overrun and floats near the top of the range
	// are about 0.0005 apart.
	EXPECT_NEAR(Elapsed, 0.05f, 0.04f);
}

// Through the script machine: the name arrives by value, Found through the block.
TEST(MeshStore, CallsByNameStoreAndRetrieve)
{
	UFunction* Store = FindLibraryFunction("KorvikBPLibrary", "StoreMeshData");
	UFunction* Retrieve = FindLibraryFunction("KorvikBPLibrary", "RetrieveMeshData");
	UFunction* Remove = FindLibraryFunction("KorvikBPLibrary", "RemoveMeshData");
	{
		FParamBlock Block(Store);
		Block.Param<FName>("Name") = FName("StoresTest_ByName_2");
		Block.Param<FMeshData>("Data") = FullMesh(2.f);
		Block.Call();
		ExpectEqualMesh(Block.Param<FMeshData>("Data"), FullMesh(2.f));
	}
	{
		FParamBlock Block(Retrieve);
		Block.Param<FName>("Name") = FName("storestest_byname_2");
		// The return slot starts with a different record, so a call that left it untouched would
		// fail the comparison.
		Block.Return<FMeshData>() = FullMesh(8.f);
		Block.Call();
		EXPECT_TRUE(Block.Param<bool>("Found"));
		ExpectEqualMesh(Block.Return<FMeshData>(), FullMesh(2.f));
	}
	{
		FParamBlock Block(Remove);
		Block.Param<FName>("Name") = FName("StoresTest_ByName_2");
		Block.Call();
	}
	FParamBlock Block(Retrieve);
	Block.Param<FName>("Name") = FName("StoresTest_ByName_2");
	// Found and the return slot both start with the values of a hit, so the miss has to overwrite
	// each of them.
	Block.Param<bool>("Found") = true;
	Block.Return<FMeshData>() = FullMesh(8.f);
	Block.Call();
	EXPECT_FALSE(Block.Param<bool>("Found"));
	ExpectAllZero(Block.Return<FMeshData>());
}
} // namespace
