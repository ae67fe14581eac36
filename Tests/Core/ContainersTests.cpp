// The array operations the library relies on beyond append and index.
#include "KorvikTypes.h"
#include "KorvikTestHelpers.h"
#include <string>

namespace
{
using FInts = TArray<int32>;

struct FAddUniqueCase
{
	FInts Start;
	int32 Item;
	int32 ExpectedIndex;
	FInts Expected;
};

TEST(Arrays, AddUniqueReturnsTheFirstMatchOrAppends)
{
	const FAddUniqueCase Cases[] = {
		{{}, 4, 0, {4}},
		{{1, 2, 3}, 2, 1, {1, 2, 3}},
		{{1, 2, 3}, 9, 3, {1, 2, 3, 9}},
		{{5, 7, 5}, 5, 0, {5, 7, 5}},
	};
	for (const FAddUniqueCase& Case : Cases)
	{
		FInts Array = Case.Start;
		EXPECT_EQ(Array.AddUnique(Case.Item), Case.ExpectedIndex);
		EXPECT_EQ(Array, Case.Expected);
	}
	// Equality is the element type's own: cells compare by all four members.
	TArray<FCoord> Cells{FCoord(1, 2, 3, 0)};
	EXPECT_EQ(Cells.AddUnique(FCoord(1, 2, 3, 0)), 0);
	EXPECT_EQ(Cells.AddUnique(FCoord(1, 2, 3, 1)), 1);
}

struct FInsertCase
{
	FInts Start;
	int32 Item;
	int32 Index;
	FInts Expected;
};

TEST(Arrays, InsertMovesTheTailUp)
{
	const FInsertCase Cases[] = {
		{{}, 1, 0, {1}},
		{{1, 2, 3}, 9, 0, {9, 1, 2, 3}},
		{{1, 2, 3}, 9, 1, {1, 9, 2, 3}},
		{{1, 2, 3}, 9, 3, {1, 2, 3, 9}},
	};
	for (const FInsertCase& Case : Cases)
	{
		FInts Array = Case.Start;
		Array.Insert(Case.Item, Case.Index);
		EXPECT_EQ(Array, Case.Expected);
	}
}

struct FRemoveAtCase
{
	FInts Start;
	int32 Index;
	int32 Count;
	FInts Expected;
};

TEST(Arrays, RemoveAtMovesTheTailDown)
{
	const FRemoveAtCase Cases[] = {
		{{1, 2, 3}, 0, 1, {2, 3}},
		{{1, 2, 3}, 1, 1, {1, 3}},
		{{1, 2, 3}, 2, 1, {1, 2}},
		{{1, 2, 3, 4, 5}, 1, 3, {1, 5}},
		{{1, 2, 3}, 0, 3, {}},
		{{1, 2, 3}, 3, 0, {1, 2, 3}},
	};
	for (const FRemoveAtCase& Case : Cases)
	{
		FInts Array = Case.Start;
		Array.RemoveAt(Case.Index, Case.Count);
		EXPECT_EQ(Array, Case.Expected);
	}
}

TEST(Arrays, AssignmentFromAListReplacesTheContents)
{
	TArray<FMeshData> Meshes;
	Meshes.AddDefaulted(5);
	Meshes[0].Verts.Add(FVector(1.f, 2.f, 3.f));
	FMeshData Fresh;
	Fresh.Time = 2.f;
	Meshes = {Fresh, Fresh};
	ASSERT_EQ(Meshes.Num(), 2);
	EXPECT_EQ(Meshes[0].Verts.Num(), 0);
	EXPECT_EQ(Meshes[1].Time, 2.f);

	FInts Ints{1, 2, 3, 4, 5, 6, 7, 8};
	Ints = {9};
	EXPECT_EQ(Ints, (FInts{9}));
	Ints = {};
	EXPECT_TRUE(Ints.IsEmpty());
}

// Adding, inserting or removing an element of the array itself must not read it after it moved.
TEST(Arrays, ElementsOfTheArrayItselfAreSafeArguments)
{
	TArray<FString> Texts{FString("first")};
	Texts.Shrink();
	for (int32 Round = 0; Round < 6; ++Round)
	{
		Texts.Add(Texts[0]);
		Texts.Insert(Texts.Last(), 0);
	}
	EXPECT_EQ(Texts.Num(), 13);
	for (const FString& Text : Texts)
	{
		EXPECT_EQ(Text.ToUtf8(), "first");
	}
	TArray<FString> Mixed{FString("a"), FString("b"), FString("a"), FString("c"), FString("a")};
	EXPECT_EQ(Mixed.Remove(Mixed[0]), 3);
	EXPECT_EQ(Mixed, (TArray<FString>{FString("b"), FString("c")}));
	EXPECT_EQ(Mixed.AddUnique(Mixed[1]), 1);
}

TEST(Arrays, ArraysOfRecordsCopyDeeply)
{
	TArray<FMeshData> Meshes;
	Meshes.AddDefaulted(2);
	Meshes[1].Verts = {FVector(1.f, 1.f, 1.f)};
	TArray<FMeshData> Copy = Meshes;
	Copy[1].Verts[0].X = 5.f;
	EXPECT_EQ(Meshes[1].Verts[0].X, 1.f);
	TArray<FMeshData> Moved = std::move(Copy);
	EXPECT_EQ(Copy.Num(), 0);
	EXPECT_EQ(Moved[1].Verts[0].X, 5.f);
}

TEST(Arrays, MapKeysComeInWalkOrder)
{
	TMap<FName, int32> Map;
	for (const char* Name : {"a", "b", "c", "d"})
	{
		Map.Add(FName(Name), 0);
	}
	Map.Remove(FName("b"));
	Map.Remove(FName("a"));
	Map.Add(FName("e"), 0);
	TArray<FName> Keys{FName("stale")};
	EXPECT_EQ(Map.GetKeys(Keys), 3);
	EXPECT_EQ(Keys, (TArray<FName>{FName("e"), FName("c"), FName("d")}));
}
} // namespace
