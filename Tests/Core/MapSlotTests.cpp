// The map's slot behaviour: walk order, in-place replacement, last-freed-first reuse, emptying and
// copies that keep the layout (free slots and their reuse order included).
#include "KorvikTypes.h"
#include "KorvikTestHelpers.h"
#include <cstring>
#include <sstream>
#include <string>
#include <unordered_set>

namespace
{
using FIntMap = TMap<int32, int32>;

std::string Walk(const FIntMap& Map)
{
	std::string Text;
	for (const auto& Pair : Map)
	{
		Text += (Text.empty() ? "" : " ") + std::to_string(Pair.Key) + ":" + std::to_string(Pair.Value);
	}
	return Text;
}

FIntMap PassByValue(FIntMap Map) { return Map; }

// Runs a script of map operations, one word each:
//   +K   add key K (its value is the word's position, so replacements show)
//   -K   remove key K
//   E    empty the map
//   C    replace the map by a copy constructed from it
//   A    copy-assign it over a map that holds a different layout
//   V    pass it through a by-value parameter
//   M    move it into a new map (and back)
FIntMap RunScript(const std::string& Script)
{
	FIntMap Map;
	std::istringstream Words(Script);
	std::string Word;
	int32 Position = 0;
	while (Words >> Word)
	{
		++Position;
		switch (Word[0])
		{
		case '+':
			Map.Add(std::stoi(Word.substr(1)), Position);
			break;
		case '-':
			Map.Remove(std::stoi(Word.substr(1)));
			break;
		case 'E':
			Map.Empty();
			break;
		case 'C':
		{
			const FIntMap Copy(Map);
			Map.Empty();
			Map = FIntMap(Copy);
			break;
		}
		case 'A':
		{
			FIntMap Other;
			for (int32 Key = 100; Key < 140; ++Key)
			{
				Other.Add(Key, Key);
			}
			Other.Remove(105);
			Other = Map;
			Map = FIntMap();
			Map = Other;
			break;
		}
		case 'V':
			Map = PassByValue(Map);
			break;
		case 'M':
		{
			FIntMap Moved(std::move(Map));
			EXPECT_EQ(Map.Num(), 0);
			Map = std::move(Moved);
			break;
		}
		default:
			ADD_FAILURE() << "bad word " << Word;
		}
	}
	return Map;
}

struct FSlotCase
{
	const char* Script;
	const char* ExpectedWalk;
};

const FSlotCase SlotCases[] = {
	{"+1 +2 +3", "1:1 2:2 3:3"},
	// A removal's slot is taken by the next insertion.
	{"+1 +2 +3 -2 +4", "1:1 4:5 3:3"},
	// Freed slots are reused last freed first.
	{"+1 +2 +3 -1 -3 +5 +6", "6:7 2:2 5:6"},
	{"+1 +2 +3 -3 -1 +5 +6", "5:6 2:2 6:7"},
	// A present key keeps its slot and takes the new value.
	{"+1 +2 +3 +1", "1:4 2:2 3:3"},
	{"+1 +2 +3 -2 +1 +9", "1:5 9:6 3:3"},
	// Removing an absent key, or the same key twice, frees nothing more.
	{"+1 +2 -7 -2 -2 +4 +5", "1:1 4:6 5:7"},
	// Emptying restarts at the first slot and forgets the free list.
	{"+1 +2 +3 -1 E +7 +8", "7:6 8:7"},
	{"+1 -1 E", ""},
	// Copies keep the layout, free slots and their reuse order included.
	{"+1 +2 +3 -1 -3 C +5 +6", "6:8 2:2 5:7"},
	{"+1 +2 +3 -1 -3 A +5 +6", "6:8 2:2 5:7"},
	{"+1 +2 +3 -1 -3 V +5 +6", "6:8 2:2 5:7"},
	{"+1 +2 +3 -1 -3 M +5 +6", "6:8 2:2 5:7"},
	{"+1 +2 +3 +4 -2 -4 -3 C +7 V +8 A +9 +10", "1:1 9:13 7:9 8:11 10:14"},
	// Every slot freed: the walk is empty, yet the next insertions refill the freed slots.
	{"+1 +2 -1 -2 C", ""},
	{"+1 +2 -1 -2 C +3 +4 +5", "4:7 3:6 5:8"},
};

class MapSlotScript : public testing::TestWithParam<FSlotCase>
{};

TEST_P(MapSlotScript, WalksInSlotOrder)
{
	const FSlotCase& Case = GetParam();
	const FIntMap Map = RunScript(Case.Script);
	EXPECT_EQ(Walk(Map), Case.ExpectedWalk) << Case.Script;
	int32 Count = 0;
	for (const auto& Pair : Map)
	{
		++Count;
		ASSERT_NE(Map.Find(Pair.Key), nullptr);
		EXPECT_EQ(*Map.Find(Pair.Key), Pair.Value);
	}
	EXPECT_EQ(Map.Num(), Count);
}

INSTANTIATE_TEST_SUITE_P(Scripts, MapSlotScript, testing::ValuesIn(SlotCases));

TEST(MapSlots, CopyWithFreeSlotsPlacesNextInsertionsLikeItsSource)
{
	FIntMap Source;
	for (int32 Key = 0; Key < 50; ++Key)
	{
		Source.Add(Key * 7, Key);
	}
	for (int32 Key : {14, 301, 0, 98, 343})
	{
		Source.Remove(Key);
	}
	FIntMap Copy(Source);
	FIntMap Assigned;
	Assigned.Add(-1, -1);
	Assigned = Source;
	EXPECT_EQ(Walk(Copy), Walk(Source));
	EXPECT_EQ(Assigned.GetMaxIndex(), Source.GetMaxIndex());
	for (int32 Key : {1000, 1001, 1002, 1003, 1004, 1005, 1006})
	{
		Source.Add(Key, Key);
		Copy.Add(Key, Key);
		Assigned.Add(Key, Key);
		EXPECT_EQ(Walk(Copy), Walk(Source)) << "after adding " << Key;
		EXPECT_EQ(Walk(Assigned), Walk(Source)) << "after adding " << Key;
	}
}

TEST(MapSlots, LookupOfAbsentKeysFindsNothing)
{
	FIntMap Empty;
	EXPECT_EQ(Empty.Find(0), nullptr);
	EXPECT_FALSE(Empty.Contains(0));
	EXPECT_EQ(Empty.Remove(0), 0);
	EXPECT_EQ(Empty.Num(), 0);

	FIntMap Map = RunScript("+1 +2 +3 -2");
	EXPECT_EQ(Map.Find(2), nullptr);
	EXPECT_EQ(Map.Find(4), nullptr);
	EXPECT_FALSE(Map.Contains(2));
	EXPECT_EQ(Map.FindRef(2), 0);
	int32 Out = 77;
	EXPECT_FALSE(Map.RemoveAndCopyValue(2, Out));
	EXPECT_EQ(Out, 77);

	FIntMap Emptied = RunScript("+1 +2 E");
	EXPECT_EQ(Emptied.Find(1), nullptr);
	EXPECT_EQ(Emptied.GetMaxIndex(), 0);
}

TEST(MapSlots, FindOrAddAndIteratorRemovalUseTheSameSlots)
{
	FIntMap Map = RunScript("+1 +2 +3 +4");
	EXPECT_EQ(Map.FindOrAdd(2), 2) << "present key: its value, no new slot";
	for (auto It = Map.CreateIterator(); It; ++It)
	{
		if (It.Key() % 2 == 0)
		{
			It.RemoveCurrent();
		}
	}
	EXPECT_EQ(Walk(Map), "1:1 3:3");
	Map.FindOrAdd(10) = 10; // takes slot 3 (freed last)
	Map.FindOrAdd(11) = 11; // takes slot 1
	EXPECT_EQ(Walk(Map), "1:1 11:11 3:3 10:10");
	// The one-lookup form says whether it added, and leaves a present value alone.
	bool bAdded = false;
	EXPECT_EQ(Map.FindOrAdd(3, 99, bAdded), 3);
	EXPECT_FALSE(bAdded);
	EXPECT_EQ(Map.FindOrAdd(12, 99, bAdded), 99);
	EXPECT_TRUE(bAdded);
	EXPECT_EQ(Walk(Map), "1:1 11:11 3:3 10:10 12:99");
}

// Bucket growth rehashes the chains; the walk is still the slot order.
TEST(MapSlots, BucketGrowthAndReserveDoNotChangeTheWalk)
{
	FIntMap Grown;
	FIntMap Reserved;
	Reserved.Reserve(5000);
	TArray<int32> Inserted;
	uint32 State = 12345;
	for (int32 Index = 0; Index < 3000; ++Index)
	{
		State = State * 1103515245u + 12345u;
		const int32 Key = static_cast<int32>(State >> 1);
		if (!Grown.Contains(Key))
		{
			Inserted.Add(Key);
		}
		Grown.Add(Key, Index);
		Reserved.Add(Key, Index);
	}
	TArray<int32> Keys;
	Grown.GetKeys(Keys);
	EXPECT_EQ(Keys, Inserted);
	EXPECT_EQ(Walk(Grown), Walk(Reserved));
}

// Far from the origin the sums wrap in 32 bits; the cells still hash, compare and walk correctly.
TEST(MapSlots, ManyCellKeysFarFromTheOrigin)
{
	TMap<FCoord, int32> Cells;
	TArray<FCoord> Order;
	for (int32 I = 0; I < 40; ++I)
	{
		for (int32 J = 0; J < 40; ++J)
		{
			const FCoord Cell(20000000 + I * 1000003, -20000000 - J * 999983, I * J - 700, I == J ? 1 : 0);
			Order.Add(Cell);
			Cells.Add(Cell, Order.Num() - 1);
		}
	}
	ASSERT_EQ(Cells.Num(), Order.Num());
	for (int32 Index = 0; Index < Order.Num(); ++Index)
	{
		const int32* Found = Cells.Find(Order[Index]);
		ASSERT_NE(Found, nullptr);
		EXPECT_EQ(*Found, Index);
	}
	// Free every third cell, then refill: the new cells take the freed slots, last freed first.
	TArray<int32> Freed;
	for (int32 Index = 0; Index < Order.Num(); Index += 3)
	{
		Cells.Remove(Order[Index]);
		Freed.Add(Index);
	}
	for (int32 Index = 0; Index < Freed.Num(); ++Index)
	{
		Cells.Add(FCoord(-Index, Index, 0, 0), -1 - Index);
	}
	int32 Slot = 0;
	for (const auto& Pair : Cells)
	{
		const int32 ExpectedFresh = static_cast<int32>(Freed.Num()) - 1 - Freed.Find(Slot);
		if (Freed.Contains(Slot))
		{
			EXPECT_EQ(Pair.Key, FCoord(-ExpectedFresh, ExpectedFresh, 0, 0)) << "slot " << Slot;
		}
		else
		{
			EXPECT_EQ(Pair.Key, Order[Slot]) << "slot " << Slot;
		}
		++Slot;
	}
	EXPECT_EQ(Slot, Order.Num());
}

struct FHashCase
{
	FCoord Cell;
	uint32 Expected;
};

TEST(MapKeys, HashesAreTheWrappingSumsOfProducts)
{
	EXPECT_EQ(GetTypeHash(FTriEdge(1, 2)), 435u);
	EXPECT_EQ(GetTypeHash(FTriEdge(2, 1)), 423u);
	EXPECT_EQ(GetTypeHash(FTriEdge(-1, 0)), static_cast<uint32>(-137));
	EXPECT_NE(FTriEdge(1, 2), FTriEdge(2, 1));

	const FHashCase Cases[] = {
		{FCoord(0, 0, 0, 0), 0u},
		{FCoord(1, 1, 1, 1), 137u + 149u + 163u + 191u},
		{FCoord(20000000, 0, 0, 0), static_cast<uint32>(20000000ull * 137ull)},
		{FCoord(-3, 2, 0, 0), static_cast<uint32>(-3 * 137 + 2 * 149)},
		{FCoord(0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff), static_cast<uint32>(0x7fffffffull * (137 + 149 + 163 + 191))},
	};
	for (const FHashCase& Case : Cases)
	{
		EXPECT_EQ(GetTypeHash(Case.Cell), Case.Expected) << Case.Cell.X;
	}
	EXPECT_LT(static_cast<int32>(GetTypeHash(FCoord(20000000, 0, 0, 0))), 0) << "the hash wraps to a negative value";

	TMap<FTriEdge, int32> Edges;
	Edges.Add(FTriEdge(1, 2), 12);
	Edges.Add(FTriEdge(2, 1), 21);
	EXPECT_EQ(Edges.Num(), 2);
	EXPECT_EQ(*Edges.Find(FTriEdge(1, 2)), 12);
	EXPECT_EQ(*Edges.Find(FTriEdge(2, 1)), 21);
	EXPECT_EQ(Edges.Find(FTriEdge(1, 3)), nullptr);
}

// Keys that differ only in the high bits of their hashes, and dense 3D grids of cells, still spread
// over the buckets: cells of raw float bits of whole numbers, keys that are multiples of 2^16, and a
// 64^3 block of cells. The walk stays the order of insertion.
TEST(MapSlots, KeysWithSparseHashBitsSpreadOverTheBuckets)
{
	const auto Bits = [](float Value) {
		int32 Out = 0;
		std::memcpy(&Out, &Value, sizeof(Out));
		return Out;
	};
	TMap<FCoord, int32> RawCells, Block;
	for (int32 Y = 0; Y <= 256; ++Y)
	{
		for (int32 X = 0; X <= 256; ++X)
		{
			RawCells.Add(FCoord(Bits(static_cast<float>(X)), Bits(static_cast<float>(Y)), 0, 1), RawCells.Num());
		}
	}
	for (int32 Z = 0; Z < 64; ++Z)
	{
		for (int32 Y = 0; Y < 64; ++Y)
		{
			for (int32 X = 0; X < 64; ++X)
			{
				Block.Add(FCoord(X, Y, Z), Block.Num());
			}
		}
	}
	TMap<int32, int32> Shifted;
	for (int32 Key = 0; Key < 40000; ++Key)
	{
		Shifted.Add(Key << 16, Key);
	}
	EXPECT_EQ(RawCells.Num(), 257 * 257);
	EXPECT_EQ(Block.Num(), 64 * 64 * 64);
	EXPECT_LE(RawCells.GetLongestChain(), 12);
	EXPECT_LE(Block.GetLongestChain(), 12);
	EXPECT_LE(Shifted.GetLongestChain(), 12);
	int32 Expected = 0;
	for (const auto& Pair : RawCells)
	{
		ASSERT_EQ(Pair.Value, Expected++);
	}
	EXPECT_EQ(*RawCells.Find(FCoord(Bits(7.f), Bits(200.f), 0, 1)), 200 * 257 + 7);
}

// Keys whose hashes collide share a chain; removal from the middle of a chain keeps the others.
TEST(MapSlots, CollidingKeysShareAChain)
{
	TMap<FCoord, int32> Map;
	// X*137 + Y*149 collides for (149, 0) and (0, 137).
	const FCoord A(149, 0, 0, 0), B(0, 137, 0, 0), C(149 * 2, -137, 0, 0);
	ASSERT_EQ(GetTypeHash(A), GetTypeHash(B));
	ASSERT_EQ(GetTypeHash(A), GetTypeHash(C));
	Map.Add(A, 1);
	Map.Add(B, 2);
	Map.Add(C, 3);
	Map.Remove(B);
	EXPECT_EQ(*Map.Find(A), 1);
	EXPECT_EQ(Map.Find(B), nullptr);
	EXPECT_EQ(*Map.Find(C), 3);
	Map.Add(B, 4);
	TArray<FCoord> Keys;
	Map.GetKeys(Keys);
	EXPECT_EQ(Keys, (TArray<FCoord>{A, B, C}));

	// Edges go by their registered hash, so these three share one bucket whatever its number.
	TMap<FTriEdge, int32> Edges;
	const FTriEdge EA(149, 0), EB(0, 137), EC(298, -137);
	ASSERT_EQ(GetTypeHash(EA), GetTypeHash(EB));
	ASSERT_EQ(GetTypeHash(EA), GetTypeHash(EC));
	Edges.Add(EA, 1);
	Edges.Add(EB, 2);
	Edges.Add(EC, 3);
	EXPECT_EQ(Edges.GetLongestChain(), 3);
	Edges.Remove(EB);
	EXPECT_EQ(*Edges.Find(EA), 1);
	EXPECT_EQ(Edges.Find(EB), nullptr);
	EXPECT_EQ(*Edges.Find(EC), 3);
	EXPECT_EQ(Edges.GetLongestChain(), 2);
}
} // namespace
