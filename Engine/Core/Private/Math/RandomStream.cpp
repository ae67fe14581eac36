/*
 * Turns one 32-bit Seed, advanced by MutateSeed before each draw, into fractions, integers and
 * directions, so the order of calls decides the results.
 */
#include "Math/RandomStream.h"
#include <cstring>

float FRandomStream::GetFraction()
{
	MutateSeed();
	// The top 23 bits of Seed become the mantissa of a float in [1, 2), so the subtraction gives
	// [0, 1): Seed 0x80000000 makes 0x3FC00000, which is 1.5, and returns 0.5.
	const uint32 Bits = 0x3F800000u | (Seed >> 9);
	float Result;
	std::memcpy(&Result, &Bits, sizeof(Result));
	return Result - 1.0f;
}

uint32 FRandomStream::GetUnsignedInt()
{
	MutateSeed();
	return Seed;
}

FVector FRandomStream::GetUnitVector()
{
	// Rejection sampling in the unit ball keeps the directions uniform.
	for (;;)
	{
		const FVector Candidate(GetFraction() * 2.f - 1.f, GetFraction() * 2.f - 1.f, GetFraction() * 2.f - 1.f);
		const float SizeSquared = Candidate.SizeSquared();
		if (SizeSquared > 1.e-4f && SizeSquared <= 1.f)
		{
			return Candidate * FMath::InvSqrt(SizeSquared);
		}
	}
}

int32 FRandomStream::RandHelper(int32 A)
{
	if (A <= 0)
	{
		return 0;
	}
	return FMath::Min(FMath::TruncToInt(GetFraction() * static_cast<float>(A)), A - 1);
}

int32 FRandomStream::RandRange(int32 Min, int32 Max)
{
	// 64-bit arithmetic, since Max - Min + 1 can exceed int32.
	const int64 Range = static_cast<int64>(Max) - static_cast<int64>(Min) + 1;
	if (Range <= 0)
	{
		return Min;
	}
	const int32 Offset = Range > 2147483647 ? FMath::TruncToInt(GetFraction() * static_cast<float>(Range)) : RandHelper(static_cast<int32>(Range));
	return static_cast<int32>(static_cast<int64>(Min) + Offset);
}
