// Engine maths that the mesh operations rely on bit for bit or by convention.
#include "CoreMinimal.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <random>

// Pins down the numeric results and conventions of the engine's maths: reciprocal square root,
// normalising, remainders, integer conversion, 2D segment crossing, rotations and transforms.
// Tables of cases hold boundary inputs with their expected results, while loops over random inputs
// check that separate routes to one result agree within a tolerance. FMathRandom supplies the
// inputs of those loops and ExpectNearVector compares the vectors. The tests share no state: the
// random ones each build their own generator from a fixed seed.
TEST(MathInvSqrt, RefinedEstimateIsExactForExactCasesAndCloseElsewhere)
{
	// Powers of four have a power of two as their reciprocal root, which a float holds exactly, so
	// equality can be demanded: 65536 is 2^16 and gives 2^-8.
	EXPECT_EQ(FMath::InvSqrt(1.f), 1.f);
	EXPECT_EQ(FMath::InvSqrt(4.f), 0.5f);
	EXPECT_EQ(FMath::InvSqrt(0.25f), 2.f);
	EXPECT_EQ(FMath::InvSqrt(65536.f), 1.f / 256.f);
	// Everywhere else within two units in the last place of the correctly rounded value.
	for (float X = 1e-8f; X < 1e30f; X *= 1.0137f)
	{
		// The reference is computed in double, so its own rounding error is far below the float
		// tolerance.
		const double Exact = 1.0 / std::sqrt(static_cast<double>(X));
		// The tolerance scales with the result, since X spans nearly forty decades; 2.4e-7 is
		// about 2 * 2^-23, two float steps relative to the value.
		ASSERT_NEAR(FMath::InvSqrt(X), Exact, Exact * 2.4e-7) << X;
	}
	// Arguments where the refinement would overflow fall back to the direct quotient.
	EXPECT_EQ(FMath::InvSqrt(0.f), INFINITY);
	EXPECT_EQ(FMath::InvSqrt(INFINITY), 0.f);
	EXPECT_TRUE(std::isnan(FMath::InvSqrt(NAN)));
	EXPECT_TRUE(std::isnan(FMath::InvSqrt(-1.f)));
	// 1e-40 lies below the smallest normal float, about 1.2e-38. Flushing it to zero would give
	// infinity instead of roughly 1e20.
	const float Subnormal = 1e-40f;
	EXPECT_EQ(FMath::InvSqrt(Subnormal), static_cast<float>(1.0 / std::sqrt(static_cast<double>(Subnormal))));
}

// Normalize reports whether it scaled the vector. The cases bracket its threshold: a length of
// 3.16e-5 (squared about 1e-9) is refused, and 2e-4 (squared 4e-8) is scaled.
TEST(VectorNormalize, ScalesOnlyAboveTheThresholdAndNeverZeroes)
{
	struct FCase
	{
		FVector In;
		bool bScaled;
	};
	const FCase Cases[] = {
		{{0, 0, 0}, false},
		{{1e-5f, 0, 0}, false},
		{{0, 0, -3.1622776e-5f}, false},
		{{0, 2e-4f, 0}, true},
		{{3, 4, 0}, true},
		{{0, 0, 1}, true},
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
			// A refused vector keeps its old value and is not set to zero, so a caller that
			// ignores the return value may go on with a vector that is not of unit length.
			EXPECT_EQ(V, Case.In);
		}
	}
	FVector Unit(0, 0, 1);
	Unit.Normalize();
	EXPECT_EQ(Unit, FVector(0, 0, 1)) << "a unit axis stays bit-exact";
}

namespace
{
// Draws test inputs from one engine whose state advances with each number. Adding, removing or
// reordering a draw therefore changes the inputs that follow it in the same test.
struct FMathRandom
{
	std::mt19937 Engine;
	explicit FMathRandom(uint32 Seed) : Engine(Seed) {}
	float Range(float Lo, float Hi) { return std::uniform_real_distribution<float>(Lo, Hi)(Engine); }
	FVector Vector(float Extent)
	{
		// Drawn into locals first because C++ leaves the evaluation order of constructor arguments
		// unspecified; drawing inside the call could assign the numbers to different components on
		// another compiler.
		const float X = Range(-Extent, Extent);
		const float Y = Range(-Extent, Extent);
		const float Z = Range(-Extent, Extent);
		return FVector(X, Y, Z);
	}
	FRotator Rotator(float PitchLimit)
	{
		// The caller limits pitch. The tests pass 89 to stay off the poles, where yaw and roll
		// turn about the same line and a rotator cannot be recovered uniquely.
		const float Pitch = Range(-PitchLimit, PitchLimit);
		const float Yaw = Range(-360.f, 360.f);
		const float Roll = Range(-180.f, 180.f);
		return FRotator(Pitch, Yaw, Roll);
	}
};

// Compares component by component. The ASSERT macros return from this helper only, so a mismatch
// skips the remaining components but the calling test carries on; Index tells which case failed. A
// tolerance of 0 demands equal values.
void ExpectNearVector(const FVector& A, const FVector& B, float Tol, int32 Index)
{
	ASSERT_NEAR(A.X, B.X, Tol) << Index;
	ASSERT_NEAR(A.Y, B.Y, Tol) << Index;
	ASSERT_NEAR(A.Z, B.Z, Tol) << Index;
}
} // namespace

// The result takes the sign of X, so -370 % 360 is -10 and not 350. A divisor of magnitude 1e-8 or
// less gives 0, where the C library's fmod would return NaN for a zero divisor.
TEST(MathFmod, FloatingRemainderWithZeroForTinyDivisors)
{
	struct FCase
	{
		float X, Y, Expected;
	};
	const FCase Cases[] = {{1.25f, 1.f, 0.25f}, {2.f, 1.f, 0.f}, {1.f, 1.f, 0.f}, {0.75f, 1.f, 0.75f}, {-1.25f, 1.f, -0.25f}, {3.f, 2.f, 1.f}, {4.f, 2.f, 0.f},
		{370.f, 360.f, 10.f}, {-370.f, 360.f, -10.f}, {5.f, 0.f, 0.f}, {5.f, 1e-9f, 0.f}, {5.f, -1e-8f, 0.f}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FMath::Fmod(Case.X, Case.Y), Case.Expected) << Case.X << " % " << Case.Y;
	}
	EXPECT_TRUE(std::isnan(FMath::Fmod(NAN, 1.f)));
	EXPECT_TRUE(std::isnan(FMath::Fmod(INFINITY, 1.f)));
}

TEST(MathConversions, SaturatingIntegerConversionsAndAtan2AtZero)
{
	EXPECT_EQ(FMath::TruncToInt(-1.7f), -1);
	EXPECT_EQ(FMath::FloorToInt(-0.5f), -1);
	EXPECT_EQ(FMath::CeilToInt(-0.5f), 0);
	// Halves round towards positive infinity, as floor(x + 0.5) does: 2.5 gives 3 and -2.5 gives
	// -2. std::round would give -3 for the latter.
	EXPECT_EQ(FMath::RoundToInt(2.5f), 3);
	EXPECT_EQ(FMath::RoundToInt(-2.5f), -2);
	// Casting an out-of-range float to an integer is undefined in C++, so the conversions must
	// clamp to the int32 limits and map NaN to 0.
	EXPECT_EQ(FMath::TruncToInt(1e20f), INT32_MAX);
	EXPECT_EQ(FMath::TruncToInt(-1e20f), INT32_MIN);
	EXPECT_EQ(FMath::TruncToInt(NAN), 0);
	EXPECT_EQ(FMath::FloorToInt(INFINITY), INT32_MAX);
	EXPECT_EQ(FMath::Atan2(0.f, 0.f), 0.f);
	EXPECT_EQ(FMath::Clamp(5.f, 0.f, 1.f), 1.f);
	EXPECT_EQ(FMath::Clamp(-5.f, 0.f, 1.f), 0.f);
}

// Only X and Y decide whether the segments cross; Z is interpolated along A. In the first case
// they meet halfway along A, so Z is half of 4, which gives (1, 1, 2).
TEST(MathSegmentIntersection2D, CrossingParametersAndParallels)
{
	struct FCase
	{
		const char* Name;
		FVector A, A2, B, B2;
		bool bExpected;
		FVector Out;
	};
	// A marker value no case produces. Finding it afterwards shows that a failed test leaves the
	// output untouched. Overlapping collinear segments and a zero-length A lying on B count as
	// failures too.
	const FVector Unset(9, 9, 9);
	const FCase Cases[] = {
		{"crossing, Z along A", {0, 0, 0}, {2, 2, 4}, {0, 2, 0}, {2, 0, 0}, true, {1, 1, 2}},
		// Shared end points count here; the library's own test rejects boxes that only touch.
		{"shared end point", {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, true, {1, 1, 0}},
		{"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, false, Unset},
		{"collinear", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, Unset},
		{"lines cross beyond B", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 3, 0}, false, Unset},
		{"lines cross beyond A", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false, Unset},
		{"zero-length A", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 2, 0}, false, Unset},
	};
	for (const FCase& Case : Cases)
	{
		FVector Out = Unset;
		EXPECT_EQ(FMath::SegmentIntersection2D(Case.A, Case.A2, Case.B, Case.B2, Out), Case.bExpected) << Case.Name;
		EXPECT_EQ(Out, Case.Out) << Case.Name;
	}
}

// Runs the same rotation through rotator, quaternion and matrix, forwards and back, so that code
// may switch between the forms without changing the result beyond rounding.
TEST(MathRotation, RotatorMatrixAndQuaternionAgree)
{
	FMathRandom Random(3);
	for (int32 Index = 0; Index < 500; ++Index)
	{
		const FRotator Rot = Random.Rotator(89.f);
		const FVector V = Random.Vector(100.f);
		const FVector ByMatrix = Rot.RotateVector(V);
		const FQuat Quat(Rot);
		ExpectNearVector(Quat.RotateVector(V), ByMatrix, 1e-3f, Index);
		ExpectNearVector(Rot.UnrotateVector(ByMatrix), V, 1e-3f, Index);
		ExpectNearVector(Quat.UnrotateVector(ByMatrix), V, 1e-3f, Index);
		ASSERT_NEAR(Quat.SizeSquared(), 1.f, 1e-5f);
		// Back to a rotator, through the quaternion and through the matrix of the three axes.
		ASSERT_TRUE(Quat.Rotator().Equals(Rot, 2e-3f)) << Index;
		const FMatrix Matrix = FRotationMatrix(Rot);
		// The X axis is stretched by 3 to show that the rotator is taken from the directions of
		// the axes and not from their lengths.
		const FMatrix FromAxes(Matrix.GetScaledAxis(0) * 3.f, Matrix.GetScaledAxis(1), Matrix.GetScaledAxis(2), FVector::ZeroVector);
		ASSERT_TRUE(FromAxes.Rotator().Equals(Rot, 2e-3f)) << Index;
		ASSERT_TRUE(FQuat(Matrix).Equals(Quat, 1e-5f)) << Index;
	}
	// Straight up: the singular branch keeps pitch at 90 and the rotation itself.
	const FRotator Up(90.f, 30.f, 0.f);
	const FVector V(1, 2, 3);
	// At a pitch of 90 different pairs of yaw and roll describe the same rotation, so the effect
	// on a vector is compared and not the angles themselves.
	ExpectNearVector(FQuat(Up).Rotator().RotateVector(V), Up.RotateVector(V), 1e-4f, -1);
	EXPECT_EQ(FQuat(Up).Rotator().Pitch, 90.f);
}

TEST(MathRotation, ConventionsTheMeshOperationsRelyOn)
{
	// Yaw turns X towards Y; pitch turns X towards Z; roll turns Y away from Z (the engine's
	// left-handed frame).
	struct FCase
	{
		// The initialisers below are in the order pitch, yaw, roll, so {0, 90, 0} is a quarter
		// turn of yaw.
		FRotator Rot;
		FVector In, Out;
	};
	const FCase Cases[] = {
		{{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
		{{90, 0, 0}, {1, 0, 0}, {0, 0, 1}},
		{{0, 0, 90}, {0, 1, 0}, {0, 0, -1}},
		{{0, 180, 0}, {2, 0, 0}, {-2, 0, 0}},
		{{0, -90, 0}, {0, 1, 0}, {1, 0, 0}},
	};
	int32 Index = 0;
	for (const FCase& Case : Cases)
	{
		ExpectNearVector(Case.Rot.RotateVector(Case.In), Case.Out, 1e-6f, Index++);
	}
	// A yaw-only rotator applied to (R, 0, 0) is (R cos, R sin, 0).
	for (float Yaw = -720.f; Yaw <= 720.f; Yaw += 7.5f)
	{
		const FVector Arc = FRotator(0.f, Yaw, 0.f).RotateVector(FVector(5.f, 0.f, 0.f));
		// The angle is worked out in double to keep the reference accurate over two full turns
		// either way.
		const double Rad = Yaw * 3.14159265358979 / 180.0;
		ExpectNearVector(Arc, FVector(5.f * static_cast<float>(std::cos(Rad)), 5.f * static_cast<float>(std::sin(Rad)), 0.f), 2e-5f, static_cast<int32>(Yaw));
	}
	// Axes of a rotator's matrix and the direction it points X at.
	const FRotator Rot(10.f, 40.f, 25.f);
	const FMatrix Matrix = FRotationMatrix(Rot);
	// Axis N of the matrix is where the rotation sends unit vector N, so axis 0 must equal the
	// rotator's direction vector.
	ExpectNearVector(Matrix.GetScaledAxis(0), Rot.Vector(), 1e-6f, 0);
	ExpectNearVector(Matrix.GetScaledAxis(1), Rot.RotateVector(FVector(0, 1, 0)), 1e-6f, 1);
	ExpectNearVector(Matrix.GetScaledAxis(2), Rot.RotateVector(FVector(0, 0, 1)), 1e-6f, 2);
	EXPECT_NEAR(FVector(1, 1, 0).Rotation().Yaw, 45.f, 1e-5f);
	EXPECT_NEAR(FVector(1, 0, 1).Rotation().Pitch, 45.f, 1e-5f);
	// Each angle wraps into the range above -180 up to and including 180: 370 becomes 10, -190
	// becomes 170, and 540 becomes 180 rather than -180.
	EXPECT_EQ(FRotator(370.f, -190.f, 540.f).GetNormalized(), FRotator(10.f, 170.f, 180.f));
}

// The expected frames follow X = up x Z and Y = Z x X. For Z = (0, 0, 1) the up vector (1, 0, 0)
// gives X = (0, -1, 0) and Y = (1, 0, 0); an up vector parallel to Z would make the cross product
// vanish.
TEST(MathRotation, FrameFromAZAxisSwitchesItsUpVectorAtPoint9999)
{
	struct FCase
	{
		FVector Z;
		FVector X, Y;
	};
	const FCase Cases[] = {
		{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, // up (1, 0, 0)
		{{0, 0, -3}, {0, 1, 0}, {1, 0, 0}}, // up (1, 0, 0), axis normalised first
		{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, // up (0, 0, 1)
		{{0, 2, 0}, {-1, 0, 0}, {0, 0, 1}}, // up (0, 0, 1)
	};
	int32 Index = 0;
	for (const FCase& Case : Cases)
	{
		const FMatrix Frame = FRotationMatrix::MakeFromZ(Case.Z);
		ExpectNearVector(Frame.GetScaledAxis(2), Case.Z.GetSafeNormal(), 0.f, Index);
		ExpectNearVector(Frame.GetScaledAxis(0), Case.X, 0.f, Index);
		ExpectNearVector(Frame.GetScaledAxis(1), Case.Y, 0.f, Index);
		++Index;
	}
	// Either side of the switch the frame stays orthonormal; the X axis flips with the up vector.
	for (const float ZComponent : {0.99985f, 0.99995f})
	{
		// The X component is chosen to make Z a unit vector tilted slightly in the XZ plane, which
		// keeps the frame's X axis on the Y line on both sides of the switch.
		const FVector Z(FMath::Sqrt(1.f - ZComponent * ZComponent), 0.f, ZComponent);
		const FMatrix Frame = FRotationMatrix::MakeFromZ(Z);
		const FVector X = Frame.GetScaledAxis(0), Y = Frame.GetScaledAxis(1);
		EXPECT_NEAR(X | Z, 0.f, 1e-6f);
		EXPECT_NEAR(Y | Z, 0.f, 1e-6f);
		EXPECT_NEAR(X.Size(), 1.f, 1e-6f);
		// With up (0, 0, 1) the product up x Z points to +Y, with up (1, 0, 0) to -Y. Geometry
		// built on these frames turns by half a circle when Z crosses 0.9999.
		EXPECT_NEAR(X.Y, ZComponent < 0.9999f ? 1.f : -1.f, 1e-6f) << ZComponent;
	}
}

TEST(MathTransform, PositionTransformsAndTheirInverse)
{
	FMathRandom Random(5);
	for (int32 Index = 0; Index < 300; ++Index)
	{
		// The Y scale is negative, so every random transform mirrors and the inverse is checked
		// with a sign change too.
		const FTransform Transform(
			Random.Rotator(89.f), Random.Vector(500.f), FVector(Random.Range(0.2f, 3.f), Random.Range(-3.f, -0.2f), Random.Range(0.2f, 3.f)));
		const FVector V = Random.Vector(100.f);
		const FVector Moved = Transform.TransformPosition(V);
		// Scale each component, rotate, translate.
		ExpectNearVector(Moved, Transform.GetRotation().RotateVector(V * Transform.GetScale3D()) + Transform.GetTranslation(), 0.f, Index);
		ExpectNearVector(Transform.ToMatrixWithScale().TransformPosition(V), Moved, 2e-3f, Index);
		ExpectNearVector(Transform.InverseTransformPosition(Moved), V, 2e-3f, Index);
		// The second scale is uniform on purpose: an uneven scale after a rotation can shear,
		// which one rotation, translation and scale cannot express. The product applies the left
		// operand first.
		const FTransform Second(Random.Rotator(89.f), Random.Vector(50.f), FVector(2.f, 2.f, 2.f));
		ExpectNearVector((Transform * Second).TransformPosition(V), Second.TransformPosition(Moved), 5e-3f, Index);
	}
	// A scale component of magnitude at most 1e-8 maps to 0 on the way back.
	struct FCase
	{
		FVector Scale;
		FVector Back;
	};
	// The last case divides each component by its scale: 1 / 0.5, 2 / -2 and 3 / 4. These are
	// exact in floats, so equality holds.
	const FCase Cases[] = {{{0, 1, 1}, {0, 2, 3}}, {{1e-8f, 1, -1e-8f}, {0, 2, 0}}, {{0.5f, -2, 4}, {2, -1, 0.75f}}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FTransform(FQuat::Identity, FVector::ZeroVector, Case.Scale).InverseTransformPosition(FVector(1, 2, 3)), Case.Back);
	}
	// Just above the limit the division really happens: 1 / 2e-8 is about 5e7, a jump from the 0
	// returned at 1e-8.
	EXPECT_GT(FTransform(FQuat::Identity, FVector::ZeroVector, FVector(2e-8f, 1, 1)).InverseTransformPosition(FVector(1, 2, 3)).X, 1e7f);
	EXPECT_EQ(FTransform(FVector(0.25f, 0, 0)).InverseTransformPosition(FVector(1, 1, 0)), FVector(0.75f, 1, 0));
}
