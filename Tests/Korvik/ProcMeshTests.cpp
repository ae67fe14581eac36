// Records into procedural mesh sections and back.
#include "Components/ProceduralMeshComponent.h"
#include "HostLibrary.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <limits>

namespace
{
using Lib = UKorvikBPLibrary;

// Four vertices, two triangles, every attribute set; Time, Updated and bounds non-zero.
FMeshData MakeQuad(float Lift = 0.f)
{
	// Lift sets the height of all four vertices and nothing else, so two quads built with
	// different lifts differ only in Verts.
	FMeshData Data;
	Data.Verts = {FVector(0.f, 0.f, Lift), FVector(10.f, 0.f, Lift), FVector(0.f, 10.f, Lift), FVector(10.f, 10.f, Lift)};
	Data.Tris = {0, 2, 1, 1, 2, 3};
	// No two vertices share a normal, UV or colour, so an element that is shifted or swapped on
	// its way through a section shows up in an element-by-element comparison.
	Data.Normals = {FVector(0.f, 0.f, 1.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, -1.f)};
	Data.UVs = {FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(0.f, 1.f), FVector2D(1.f, 1.f)};
	Data.Colors = {
		FLinearColor(1.f, 0.f, 0.f, 1.f), FLinearColor(0.f, 1.f, 0.f, 0.5f), FLinearColor(0.f, 0.f, 1.f, 0.f), FLinearColor(0.5f, 0.25f, 0.125f, 1.f)};
	// A section has no place for the values from here on. They are non-zero so that a read which
	// leaves them in the record fails ExpectCleared.
	Data.Time = 3.f;
	Data.Updated = true;
	Data.BoundsMin = FVector(-1.f);
	Data.BoundsMax = Data.BoundsSize = Data.BoundsCenter = FVector(2.f);
	Data.BoundsRadius = 4.f;
	return Data;
}

// Checks the fields outside the arrays. The comparisons are exact because the expected values are
// plain zeros, not results of a calculation.
void ExpectCleared(const FMeshData& Data)
{
	EXPECT_EQ(Data.Time, 0.f);
	EXPECT_FALSE(Data.Updated);
	EXPECT_EQ(Data.BoundsMin, FVector::ZeroVector);
	EXPECT_EQ(Data.BoundsMax, FVector::ZeroVector);
	EXPECT_EQ(Data.BoundsSize, FVector::ZeroVector);
	EXPECT_EQ(Data.BoundsCenter, FVector::ZeroVector);
	EXPECT_EQ(Data.BoundsRadius, 0.f);
}

// Stricter than ExpectCleared: the five arrays must be empty as well. Use it for sections without
// geometry.
void ExpectEmpty(const FMeshData& Data)
{
	EXPECT_EQ(Data.Verts.Num(), 0);
	EXPECT_EQ(Data.Tris.Num(), 0);
	EXPECT_EQ(Data.Normals.Num(), 0);
	EXPECT_EQ(Data.UVs.Num(), 0);
	EXPECT_EQ(Data.Colors.Num(), 0);
	ExpectCleared(Data);
}

// Reads into a record that already holds a quad at height 99. An empty section must therefore come
// back with 0 vertices, and a read that returns early without resetting its output is caught by
// the 4 stale ones. Proc and Section are passed on unchecked, so tests can hand in null or an
// invalid number.
FMeshData ReadSection(UProceduralMeshComponent* Proc, int32 Section)
{
	FMeshData Data = MakeQuad(99.f);
	Lib::GetProcMeshSectionData(Proc, Data, Section);
	return Data;
}

// A one-vertex record whose position names it.
FMeshData Marker(float Id)
{
	FMeshData Data;
	Data.Verts = {FVector(Id, 0.f, 0.f)};
	return Data;
}

// Gives each test a new component, so section counts start from 0 and no test depends on what
// another one wrote.
struct FProcMeshTest : testing::Test
{
	UProceduralMeshComponent* Proc = nullptr;
	void SetUp() override
	{
		EnsureEngineStarted();
		Proc = NewObject<UProceduralMeshComponent>();
	}
	// Runs even when an ASSERT has ended the test body early, so the component is destroyed in
	// that case too.
	void TearDown() override { DestroyObject(Proc); }
};
} // namespace

// Section 2 is the first one written to an empty component, so 0 and 1 have to appear as empty
// fillers and the count is 3, not 1.
TEST_F(FProcMeshTest, RecordRoundTripsThroughASection)
{
	FMeshData Quad = MakeQuad();
	Lib::ProceduralMeshFromMeshData(Proc, Quad, 2, true);
	ASSERT_EQ(Proc->GetNumSections(), 3);
	EXPECT_TRUE(Proc->GetProcMeshSection(2)->bEnableCollision);
	EXPECT_EQ(Proc->GetProcMeshSection(0)->ProcVertexBuffer.Num(), 0);

	const FMeshData Back = ReadSection(Proc, 2);
	EXPECT_EQ(Back.Verts, Quad.Verts);
	EXPECT_EQ(Back.Tris, Quad.Tris);
	EXPECT_EQ(Back.Normals, Quad.Normals);
	EXPECT_EQ(Back.UVs, Quad.UVs);
	ExpectCleared(Back);
	// Colours pass through 8 bits: close, not equal in general.
	ASSERT_EQ(Back.Colors.Num(), 4);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		// Alpha 0.5 falls between 127/255 = 0.498 and 128/255 = 0.502; either neighbour lies
		// within the tolerance of 0.01.
		EXPECT_TRUE(Back.Colors[Index].Equals(Quad.Colors[Index], 0.01f)) << Index;
	}
	// Exact equality would mean that the fractions 0.5, 0.25 and 0.125 never went through the
	// 8-bit form.
	EXPECT_NE(Back.Colors[3], Quad.Colors[3]);
	// Channels of 0 and 1 map to the ends of the byte range, 0 and 255, and come back without
	// loss.
	EXPECT_EQ(Back.Colors[0], FLinearColor(1.f, 0.f, 0.f, 1.f));

	// Writing the same number again replaces the section.
	FMeshData Point = Marker(5.f);
	// One vertex replaces four: appending would leave five vertices in the section, and adding a
	// section would raise the count to 4.
	Lib::ProceduralMeshFromMeshData(Proc, Point, 2, false);
	EXPECT_EQ(ReadSection(Proc, 2).Verts, Point.Verts);
	EXPECT_EQ(Proc->GetNumSections(), 3);
}

// Creates the section directly on the component with known bytes, so only the conversion from
// bytes to linear colour is tested, not the one used for writing.
TEST_F(FProcMeshTest, EightBitColoursReadBackAsLinear)
{
	const TArray<FVector2D> NoUVs;
	Proc->CreateMeshSection(0, {FVector::ZeroVector, FVector::ZeroVector, FVector::ZeroVector}, {}, {}, NoUVs, NoUVs, NoUVs, NoUVs,
		{FColor(255, 255, 255, 255), FColor(0, 0, 0, 0), FColor(128, 0, 0, 128)}, {}, false);
	const FMeshData Back = ReadSection(Proc, 0);
	ASSERT_EQ(Back.Colors.Num(), 3);
	EXPECT_EQ(Back.Colors[0], FLinearColor(1.f, 1.f, 1.f, 1.f));
	EXPECT_EQ(Back.Colors[1], FLinearColor(0.f, 0.f, 0.f, 0.f));
	// Red goes through the sRGB curve: 128/255 = 0.50196, and ((0.50196 + 0.055) / 1.055)^2.4 =
	// 0.21586.
	EXPECT_NEAR(Back.Colors[2].R, 0.2158605f, 1e-6f);
	// Alpha skips the curve and is only scaled by 1/255, giving about 0.50196. The comparison is
	// exact, so the expected value is written as the same product.
	EXPECT_EQ(Back.Colors[2].A, 128.f * 0.003921569f);
}

// Record number i goes to section 5 + i. Three records fill 5, 6 and 7, which makes 8 sections,
// while section 1 keeps its earlier content.
TEST_F(FProcMeshTest, StorageFillsConsecutiveSections)
{
	FMeshData Existing = Marker(1.f);
	Lib::ProceduralMeshFromMeshData(Proc, Existing, 1, false);
	FMeshDataStorage Storage;
	Storage.Array = {Marker(50.f), Marker(60.f), Marker(70.f)};
	// Only Array is written. If the map entry were written as well, it would take a further
	// section and the count would be 9.
	Storage.Map.Add(FName("Ignored"), Marker(99.f));
	Lib::ProceduralMeshFromMeshDataStorage(Proc, Storage, 5, true);
	ASSERT_EQ(Proc->GetNumSections(), 8);
	EXPECT_EQ(ReadSection(Proc, 1).Verts, Existing.Verts);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(ReadSection(Proc, 5 + Index).Verts, Storage.Array[Index].Verts);
		EXPECT_TRUE(Proc->GetProcMeshSection(5 + Index)->bEnableCollision);
	}
	// Section 4 lies in the gap between the two writes and exists only as an empty filler.
	EXPECT_EQ(ReadSection(Proc, 4).Verts.Num(), 0);

	FMeshDataStorage Empty;
	// With no records there is nothing to place, so the start number 20 creates no fillers either.
	Lib::ProceduralMeshFromMeshDataStorage(Proc, Empty, 20, false);
	EXPECT_EQ(Proc->GetNumSections(), 8);
}

// Refusal applies to each record on its own: a negative number skips that record and the rest of
// the storage is still written.
TEST_F(FProcMeshTest, SectionNumbersTheComponentRefuses)
{
	FMeshData Quad = MakeQuad();
	Lib::ProceduralMeshFromMeshData(Proc, Quad, -1, false);
	EXPECT_EQ(Proc->GetNumSections(), 0);

	// From -1, the first record is refused and the others land in 0 and 1.
	FMeshDataStorage Storage;
	Storage.Array = {Marker(1.f), Marker(2.f), Marker(3.f)};
	Lib::ProceduralMeshFromMeshDataStorage(Proc, Storage, -1, false);
	ASSERT_EQ(Proc->GetNumSections(), 2);
	EXPECT_EQ(ReadSection(Proc, 0).Verts, Storage.Array[1].Verts);
	EXPECT_EQ(ReadSection(Proc, 1).Verts, Storage.Array[2].Verts);

	// Numbers near the top of the range neither wrap around nor allocate.
	Lib::ProceduralMeshFromMeshDataStorage(Proc, Storage, std::numeric_limits<int32>::max() - 1, false);
	Lib::ProceduralMeshFromMeshDataStorage(Proc, Storage, std::numeric_limits<int32>::min(), false);
	// Starting at 2147483646, the second record reaches the largest int32 and a plain sum for the
	// third would overflow. Starting at the smallest int32, all three numbers stay negative.
	// Neither call may add to the two sections already there.
	EXPECT_EQ(Proc->GetNumSections(), 2);
}

// The first read runs on a component without sections and with every kind of field filled in, so
// the empty result can only come from resetting the output.
TEST_F(FProcMeshTest, ReadingEverySection)
{
	FMeshDataStorage All;
	All.Name = FName("Old");
	All.Array = {Marker(1.f)};
	All.Map.Add(FName("Old"), Marker(1.f));
	All.Time = 2.f;
	All.Updated = true;
	All.BoundsRadius = 3.f;
	Lib::GetProcMeshAllData(Proc, All);
	EXPECT_EQ(All.Array.Num(), 0);
	EXPECT_EQ(All.Map.Num(), 0);
	EXPECT_TRUE(All.Name.IsNone());
	EXPECT_EQ(All.Time, 0.f);
	EXPECT_FALSE(All.Updated);
	EXPECT_EQ(All.BoundsRadius, 0.f);

	FMeshData Quad = MakeQuad();
	FMeshData Point = Marker(7.f);
	Lib::ProceduralMeshFromMeshData(Proc, Quad, 0, false);
	Lib::ProceduralMeshFromMeshData(Proc, Point, 2, false);
	// The first read emptied the map, so a stale entry is put back to show that a read with
	// sections clears it too.
	All.Map.Add(FName("Old"), Marker(1.f));
	Lib::GetProcMeshAllData(Proc, All);
	// Filler section 1 gets an entry of its own, which keeps the array index equal to the section
	// number.
	ASSERT_EQ(All.Array.Num(), 3);
	EXPECT_EQ(All.Map.Num(), 0);
	EXPECT_EQ(All.Array[0].Verts, Quad.Verts);
	EXPECT_EQ(All.Array[0].Tris, Quad.Tris);
	ExpectEmpty(All.Array[1]);
	EXPECT_EQ(All.Array[2].Verts, Point.Verts);
	ExpectCleared(All.Array[2]);
}

TEST_F(FProcMeshTest, MissingSectionsAndComponentsGiveEmptyRecords)
{
	FMeshData Quad = MakeQuad();
	Lib::ProceduralMeshFromMeshData(Proc, Quad, 0, false);
	// Only section 0 exists. The list takes the number just past the end, the one just below zero
	// and both limits of int32.
	for (const int32 Section : {1, -1, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()})
	{
		ExpectEmpty(ReadSection(Proc, Section));
	}
	ExpectEmpty(ReadSection(nullptr, 0));
	FMeshDataStorage All;
	All.Array = {Marker(1.f)};
	All.Name = FName("Old");
	Lib::GetProcMeshAllData(nullptr, All);
	EXPECT_EQ(All.Array.Num(), 0);
	EXPECT_TRUE(All.Name.IsNone());

	// Writing to no component does nothing.
	FMeshDataStorage Storage;
	Storage.Array = {Quad};
	Lib::ProceduralMeshFromMeshData(nullptr, Quad, 0, false);
	Lib::ProceduralMeshFromMeshDataStorage(nullptr, Storage, 0, false);
	// These last three calls have no assertion after them; the test passes if they return without
	// touching the null component.
	Lib::SetUseComplexAsSimpleCollision(nullptr, false);
}

// MarkPendingKill only flags the object and the pointer stays usable. The two writes must change
// nothing: section 0 keeps the quad and section 1 is not created, while reads still deliver the
// old content.
TEST_F(FProcMeshTest, PendingKillComponentsAreNotWrittenButStillRead)
{
	FMeshData Quad = MakeQuad();
	Lib::ProceduralMeshFromMeshData(Proc, Quad, 0, false);
	Proc->MarkPendingKill();
	FMeshData Point = Marker(1.f);
	FMeshDataStorage Storage;
	Storage.Array = {Point};
	Lib::ProceduralMeshFromMeshData(Proc, Point, 0, false);
	Lib::ProceduralMeshFromMeshDataStorage(Proc, Storage, 1, false);
	EXPECT_EQ(Proc->GetNumSections(), 1);
	EXPECT_EQ(ReadSection(Proc, 0).Verts, Quad.Verts);
	FMeshDataStorage All;
	Lib::GetProcMeshAllData(Proc, All);
	EXPECT_EQ(All.Array.Num(), 1);
	Lib::SetUseComplexAsSimpleCollision(Proc, false);
	EXPECT_FALSE(Proc->bUseComplexAsSimpleCollision);
}

TEST_F(FProcMeshTest, InconsistentRecordsMeetTheComponentsDefaults)
{
	// Two normals, one UV, no colours for four positions; one triangle names vertex 9, one is partial.
	FMeshData Data = MakeQuad();
	Data.Normals.SetNum(2);
	Data.UVs.SetNum(1);
	Data.Colors.Empty();
	// Split in threes this gives 0-2-1, 1-9-3, 1-2-3 and a lone 0. Valid vertices are 0 to 3, so
	// the second triangle is dropped whole and the lone index is ignored, leaving six indices in
	// their old order.
	Data.Tris = {0, 2, 1, 1, 9, 3, 1, 2, 3, 0};
	Lib::ProceduralMeshFromMeshData(Proc, Data, 0, false);
	const FMeshData Back = ReadSection(Proc, 0);
	EXPECT_EQ(Back.Verts, Data.Verts);
	EXPECT_EQ(Back.Tris, (TArray<int32>{0, 2, 1, 1, 2, 3}));
	// Short arrays are filled up to the vertex count: given elements stay, and the rest become an
	// upward normal, a zero UV and opaque white.
	ASSERT_EQ(Back.Normals.Num(), 4);
	EXPECT_EQ(Back.Normals[1], Data.Normals[1]);
	EXPECT_EQ(Back.Normals[2], FVector(0.f, 0.f, 1.f));
	ASSERT_EQ(Back.UVs.Num(), 4);
	EXPECT_EQ(Back.UVs[3], FVector2D(0.f, 0.f));
	ASSERT_EQ(Back.Colors.Num(), 4);
	EXPECT_EQ(Back.Colors[3], FLinearColor(1.f, 1.f, 1.f, 1.f));

	// Negative indices and triangles over an empty vertex list are dropped too.
	FMeshData NoVerts;
	// With no vertices even index 0 is out of range, so both triangles go.
	NoVerts.Tris = {-1, 0, 1, 0, 0, 0};
	Lib::ProceduralMeshFromMeshData(Proc, NoVerts, 1, false);
	ExpectEmpty(ReadSection(Proc, 1));
}

// The component-wide flag and the flag of a section are separate values. The section is written
// with collision on and must still have it after the component's flag has gone on and off.
TEST_F(FProcMeshTest, CollisionFlagChangesNothingElse)
{
	FMeshData Quad = MakeQuad();
	Lib::ProceduralMeshFromMeshData(Proc, Quad, 0, true);
	Lib::SetUseComplexAsSimpleCollision(Proc, true);
	EXPECT_TRUE(Proc->bUseComplexAsSimpleCollision);
	Lib::SetUseComplexAsSimpleCollision(Proc, false);
	EXPECT_FALSE(Proc->bUseComplexAsSimpleCollision);
	EXPECT_EQ(Proc->GetNumSections(), 1);
	EXPECT_TRUE(Proc->GetProcMeshSection(0)->bEnableCollision);
	EXPECT_EQ(ReadSection(Proc, 0).Verts, Quad.Verts);
}

// Calls through reflection, by function and parameter name as a script does. The names in quotes
// are therefore part of the interface, and renaming a parameter in the library breaks this test.
TEST_F(FProcMeshTest, CalledByNameWithAComponentParameter)
{
	UFunction* Write = FindLibraryFunction("KorvikBPLibrary", "ProceduralMeshFromMeshData");
	UFunction* Read = FindLibraryFunction("KorvikBPLibrary", "GetProcMeshSectionData");
	ASSERT_NE(Write, nullptr);
	ASSERT_NE(Read, nullptr);
	{
		// The inner scope ends the life of the write call's parameters before the read call sets
		// up its own.
		FParamBlock Block(Write);
		Block.Param<UProceduralMeshComponent*>("Mesh") = Proc;
		Block.Param<FMeshData>("Data") = MakeQuad();
		Block.Param<int32>("SectionIndex") = 1;
		Block.Param<bool>("Collision") = true;
		Block.Call();
	}
	FParamBlock Block(Read);
	Block.Param<UProceduralMeshComponent*>("Proc") = Proc;
	Block.Param<int32>("Section") = 1;
	Block.Call();
	// Data was never set for the read call: it is an output and holds the result only after Call.
	EXPECT_EQ(Block.Param<FMeshData>("Data").Verts, MakeQuad().Verts);
	EXPECT_TRUE(Proc->GetProcMeshSection(1)->bEnableCollision);
}

TEST(ProcMeshHost, ScriptsCanMakeAProceduralMesh)
{
	UFunction* Maker = FindLibraryFunction("KorvikHostLibrary", "NewProceduralMesh");
	ASSERT_NE(Maker, nullptr);
	FParamBlock Block(Maker);
	Block.Call();
	UProceduralMeshComponent* Proc = Block.Return<UProceduralMeshComponent*>();
	ASSERT_NE(Proc, nullptr);
	EXPECT_TRUE(Proc->IsA<UProceduralMeshComponent>());
	EXPECT_EQ(Proc->GetNumSections(), 0);
	// There is no fixture here, so the test destroys the object it was given.
	DestroyObject(Proc);
}

TEST(ProcMeshRegistration, FlagsOfTheSectionOperations)
{
	struct FCase
	{
		// bOutParms is false only for the operation that takes nothing by reference and has no
		// output.
		const char* Name;
		bool bOutParms;
	};
	for (const FCase& Case : {FCase{"ProceduralMeshFromMeshData", true}, FCase{"ProceduralMeshFromMeshDataStorage", true}, FCase{"GetProcMeshAllData", true},
			 FCase{"GetProcMeshSectionData", true}, FCase{"SetUseComplexAsSimpleCollision", false}})
	{
		UFunction* Function = FindLibraryFunction("KorvikBPLibrary", Case.Name);
		ASSERT_NE(Function, nullptr) << Case.Name;
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable)) << Case.Name;
		EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_BlueprintPure | FUNC_HasDefaults)) << Case.Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_HasOutParms), Case.bOutParms) << Case.Name;
	}
}
