#pragma once
// A seeded stream of pseudo-random numbers that is independent of the C library's generator.
//
// Generator: a 32-bit linear congruential generator. Each draw advances the state as
//     state = state * 196314165 + 907633515   (modulo 2^32)
// and a fraction in [0, 1) is the single-precision value whose bits are 0x3F800000 | (state >> 9)
// (a number in [1, 2) with the state's top 23 bits as its mantissa), minus 1.0. The same seed always
// gives the same sequence, on every machine.
#include "CoreTypes.h"
#include "Vector.h"

struct FRandomStream
{
	FRandomStream() = default;
	explicit FRandomStream(int32 InSeed) { Initialize(InSeed); }

	void Initialize(int32 InSeed)
	{
		InitialSeed = InSeed;
		Seed = static_cast<uint32>(InSeed);
	}
	// Back to the state the stream was initialised with.
	void Reset() { Seed = static_cast<uint32>(InitialSeed); }
	int32 GetInitialSeed() const { return InitialSeed; }
	int32 GetCurrentSeed() const { return static_cast<int32>(Seed); }

	// A fraction in [0, 1).
	float GetFraction();
	float FRand() { return GetFraction(); }
	// The next raw state.
	uint32 GetUnsignedInt();
	// A unit vector, uniform over the sphere.
	FVector GetUnitVector();
	// An integer in [0, A), 0 when A <= 0.
	int32 RandHelper(int32 A);
	// An integer in [Min, Max].
	int32 RandRange(int32 Min, int32 Max);
	float FRandRange(float Min, float Max) { return Min + (Max - Min) * GetFraction(); }

private:
	void MutateSeed() { Seed = Seed * 196314165u + 907633515u; }

	int32 InitialSeed = 0;
	uint32 Seed = 0;
};
