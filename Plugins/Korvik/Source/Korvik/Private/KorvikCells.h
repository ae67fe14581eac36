#pragma once
// Spatial cells of the editing operations: a position falls in the cell of its coordinates times the
// operation's scale, truncated toward zero.
#include "KorvikTypes.h"
#include <cstring>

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

} // namespace KorvikCells
