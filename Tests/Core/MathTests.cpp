// Engine maths that the mesh operations rely on bit for bit or by convention.
#include "CoreMinimal.h"
#include <gtest/gtest.h>
#include <cmath>

TEST(MathInvSqrt, RefinedEstimateIsExactForExactCasesAndCloseElsewhere)
{
	EXPECT_EQ(FMath::InvSqrt(1.f), 1.f);
	EXPECT_EQ(FMath::InvSqrt(4.f), 0.5f);
	EXPECT_EQ(FMath::InvSqrt(0.25f), 2.f);
	EXPECT_EQ(FMath::InvSqrt(65536.f), 1.f / 256.f);
	// Everywhere else within two units in the last place of the correctly rounded value.
	for (float X = 1e-8f; X < 1e30f; X *= 1.0137f)
	{
		const double Exact = 1.0 / std::sqrt(static_cast<double>(X));
		ASSERT_NEAR(FMath::InvSqrt(X), Exact, Exact * 2.4e-7) << X;
	}
	// Arguments where the refinement would overflow fall back to the direct quotient.
	EXPECT_EQ(FMath::InvSqrt(0.f), INFINITY);
	EXPECT_EQ(FMath::InvSqrt(INFINITY), 0.f);
	EXPECT_TRUE(std::isnan(FMath::InvSqrt(NAN)));
	EXPECT_TRUE(std::isnan(FMath::InvSqrt(-1.f)));
	const float Subnormal = 1e-40f;
	EXPECT_EQ(FMath::InvSqrt(Subnormal), static_cast<float>(1.0 / std::sqrt(static_cast<double>(Subnormal))));
}

TEST(VectorNormalize, ScalesOnlyAboveTheThresholdAndNeverZeroes)
{
	struct FCase
	{
		FVector In;
		bool bScaled;
	};
	const FCase Cases[] = {
		{{0, 0, 0}, false}, {{1e-5f, 0, 0}, false}, {{0, 0, -3.1622776e-5f}, false}, {{0, 2e-4f, 0}, true}, {{3, 4, 0}, true}, {{0, 0, 1}, true},
	};
	for (const FCase& Case : Cases)
	{
		FVector V = Case.In;
		EXPECT_EQ(V.Normalize(), Case.bScaled);
		if (Case.bScaled)
		{
			EXPECT_NEAR(V.Size(), 1.f, 1e-6f);
		}
		else
		{
			EXPECT_EQ(V, Case.In);
		}
	}
	FVector Unit(0, 0, 1);
	Unit.Normalize();
	EXPECT_EQ(Unit, FVector(0, 0, 1)) << "a unit axis stays bit-exact";
}
