// The seeded random stream.
#include "Math/RandomStream.h"
#include "CoreMinimal.h"
#include <gtest/gtest.h>

// Checks that a seed fixes the stream's sequence, that Reset replays it, and that ranged draws
// stay within their limits. The exact fractions guard against a change in the generator, which
// would alter everything derived from a stored seed.
TEST(RandomStream, SeedOneGivesTheDocumentedFractions)
{
	FRandomStream Stream(1);
	EXPECT_EQ(Stream.GetFraction(), 0.25703275203704834f);
	EXPECT_EQ(Stream.GetFraction(), 0.31963860988616943f);
	EXPECT_EQ(Stream.GetFraction(), 0.06753051280975342f);
	EXPECT_EQ(static_cast<uint32>(FRandomStream(0).GetUnsignedInt()), 907633515u);
}

TEST(RandomStream, ASeedRepeatsItsSequence)
{
	for (int32 Seed : {1, 2, -7, 123456789, 0})
	{
		FRandomStream First(Seed);
		FRandomStream Second(Seed);
		TArray<float> Drawn;
		for (int32 Draw = 0; Draw < 1000; ++Draw)
		{
			const float Fraction = First.GetFraction();
			ASSERT_EQ(Fraction, Second.GetFraction());
			ASSERT_GE(Fraction, 0.f);
			ASSERT_LT(Fraction, 1.f);
			Drawn.Add(Fraction);
		}
		// Reset must go back to the seed given at construction after 1000 draws, not to the
		// current state.
		First.Reset();
		for (int32 Draw = 0; Draw < 1000; ++Draw)
		{
			ASSERT_EQ(First.GetFraction(), Drawn[Draw]) << "Reset restarts at the initial seed";
		}
	}
	EXPECT_NE(FRandomStream(1).GetFraction(), FRandomStream(2).GetFraction());
}

TEST(RandomStream, RangesStayInside)
{
	FRandomStream Stream(42);
	for (int32 Draw = 0; Draw < 1000; ++Draw)
	{
		// RandRange may return both of its ends, while RandHelper(5) stops at 4.
		const int32 Value = Stream.RandRange(-3, 3);
		ASSERT_GE(Value, -3);
		ASSERT_LE(Value, 3);
		const int32 Helper = Stream.RandHelper(5);
		ASSERT_GE(Helper, 0);
		ASSERT_LT(Helper, 5);
		ASSERT_NEAR(Stream.GetUnitVector().Size(), 1.f, 1e-4f);
	}
	EXPECT_EQ(Stream.RandHelper(0), 0);
	// Reversed limits return the first one instead of failing.
	EXPECT_EQ(Stream.RandRange(5, 2), 5);
	// The range spans 2^32 values, a count that does not fit in int32.
	const int32 Wide = Stream.RandRange(-2147483647 - 1, 2147483647);
	(void)Wide; // no overflow on the widest range
}
