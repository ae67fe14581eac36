#pragma once
// Spatial cells of the editing operations: a position falls in the cell of its coordinates times the
// operation's scale, truncated toward zero.
#include "KorvikTypes.h"
#include <cstring>
#include <vector>

namespace KorvikCells
{
// True when the scaled coordinate truncates to a 32-bit integer (NaN and infinities do not).
inline bool FitsCell(float Scaled) { return Scaled >= -2147483648.f && Scaled < 2147483648.f; }

// The raw bits of a coordinate with both zeros and all NaNs folded together, so equal positions get
// equal keys.
inline int32 CoordinateBits(float Value)
{
	if (Value == 0.f)
	{
		return 0;
	}
	if (Value != Value)
	{
		return 0x7FC00000;
	}
	int32 Bits = 0;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	return Bits;
}

// A = 0 for grid cells. A position whose scaled coordinates do not fit 32 bits (huge scales or
// coordinates, infinities, NaN) gets a cell of its own exact position, marked A = 1: saturating
// instead would pile every far-away vertex into one corner cell and weld them together.
inline FCoord CellOf(const FVector& Position, float Scale)
{
	const float X = Position.X * Scale;
	const float Y = Position.Y * Scale;
	const float Z = Position.Z * Scale;
	if (FitsCell(X) && FitsCell(Y) && FitsCell(Z))
	{
		return FCoord(static_cast<int32>(X), static_cast<int32>(Y), static_cast<int32>(Z), 0);
	}
	return FCoord(CoordinateBits(Position.X), CoordinateBits(Position.Y), CoordinateBits(Position.Z), 1);
}

// A cell numbering for lookups only (nothing walks it), leaner than a map: the cells sit in one
// array in the order they were added, each with the next cell of its bucket, and the buckets are
// chosen as the maps choose them (cells along a row land in neighbouring buckets, raw-bit cells
// spread by all their bits), so the cells a mesh meets one after another share cache lines.
class FCellTable
{
public:
	// MostCells bounds the cells the caller can meet (its vertex count): room for their entries is
	// set aside at once and taken only as cells come, so filing never moves the entries.
	explicit FCellTable(int32 MostCells) : Heads(64, INDEX_NONE) { Cells.reserve(static_cast<size_t>(MostCells > 0 ? MostCells : 0)); }

	// The value filed under Cell, or Value filed there now; bAdded tells which.
	int32 FindOrAdd(const FCoord& Cell, int32 Value, bool& bAdded)
	{
		int32& Head = Heads[BucketOf(TMapKeyHash<FCoord>::Hash(Cell))];
		for (int32 Number = Head; Number != INDEX_NONE;)
		{
			const FEntry& Entry = Cells[static_cast<size_t>(Number)];
			if (Entry.Cell == Cell)
			{
				bAdded = false;
				return Entry.Value;
			}
			Number = Entry.Next;
		}
		Cells.push_back({Cell, Value, Head});
		Head = static_cast<int32>(Cells.size()) - 1;
		if (Cells.size() > Heads.size())
		{
			Grow();
		}
		bAdded = true;
		return Value;
	}
	int32 Num() const { return static_cast<int32>(Cells.size()); }

	// Asks for the bucket of Cell ahead of its lookup, so that a run of lookups overlaps its memory
	// waits.
	void Prefetch(const FCoord& Cell) const { __builtin_prefetch(&Heads[BucketOf(TMapKeyHash<FCoord>::Hash(Cell))]); }

private:
	struct FEntry
	{
		FCoord Cell;
		int32 Value;
		int32 Next;
	};

	// The hash folded in steps of the bucket bits, so every bit of it picks the bucket.
	size_t BucketOf(uint32 Hash) const
	{
		uint32 Folded = Hash;
		for (uint32 Shift = BucketBits; Shift < 32; Shift += BucketBits)
		{
			Folded ^= Hash >> Shift;
		}
		return Folded & (Heads.size() - 1);
	}

	void Grow()
	{
		Heads.assign(2 * Heads.size(), INDEX_NONE);
		++BucketBits;
		for (size_t Number = 0; Number < Cells.size(); ++Number)
		{
			int32& Head = Heads[BucketOf(TMapKeyHash<FCoord>::Hash(Cells[Number].Cell))];
			Cells[Number].Next = Head;
			Head = static_cast<int32>(Number);
		}
	}

	std::vector<FEntry> Cells;
	std::vector<int32> Heads;
	uint32 BucketBits = 6; // log2 of the bucket count
};
} // namespace KorvikCells
