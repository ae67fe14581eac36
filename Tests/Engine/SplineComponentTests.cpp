// The spline component: automatic tangents, cubic Hermite segments, constant-velocity time, the
// rotation of its direction, and local against world space.
#include "Components/SplineComponent.h"
#include "KorvikTestHelpers.h"
#include <cmath>

namespace
{
using Space = ESplineCoordinateSpace::Type;
constexpr Space Local = ESplineCoordinateSpace::Local;
constexpr Space World = ESplineCoordinateSpace::World;

USplineComponent* MakeSpline(const TArray<FVector>& Points, bool bClosed = false)
{
	EnsureEngineStarted();
	USplineComponent* Spline = NewObject<USplineComponent>();
	Spline->SetClosedLoop(bClosed);
	Spline->SetSplinePoints(Points);
	return Spline;
}

// The length of the curve measured by many short chords, in double.
double ChordLength(const USplineComponent* Spline, int32 Steps)
{
	double Length = 0.0;
	FVector Previous = Spline->GetLocationAtTime(0.f, Local, false);
	for (int32 Step = 1; Step <= Steps; ++Step)
	{
		const FVector Here = Spline->GetLocationAtTime(static_cast<float>(Step) / Steps, Local, false);
		Length += (Here - Previous).Size();
		Previous = Here;
	}
	return Length;
}

const TArray<FVector> Curved = {
	FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(130.f, 80.f, 20.f), FVector(40.f, 200.f, 0.f), FVector(-150.f, 210.f, -30.f)};
} // namespace

TEST(SplineComponent, IsAReflectedSceneComponent)
{
	EnsureEngineStarted();
	UClass* Class = FindClass(FString("SplineComponent"));
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(Class, USplineComponent::StaticClass());
	EXPECT_TRUE(Class->IsChildOf(USceneComponent::StaticClass()));
}

// Two points make a straight segment, travelled at exactly constant speed.
TEST(SplineComponent, TwoPointsAreAStraightSegmentAtConstantSpeed)
{
	USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f)});
	EXPECT_FLOAT_EQ(Spline->GetSplineLength(), 100.f);
	for (const float Time : {0.f, 0.125f, 0.25f, 0.5f, 0.75f, 1.f})
	{
		for (const bool bConstant : {false, true})
		{
			const FVector At = Spline->GetLocationAtTime(Time, Local, bConstant);
			EXPECT_NEAR(At.X, 100.f * Time, 1e-4f) << Time;
			EXPECT_EQ(At.Y, 0.f);
			EXPECT_EQ(At.Z, 0.f);
			ExpectNearVector(Spline->GetDirectionAtTime(Time, Local, bConstant), FVector(1.f, 0.f, 0.f), 1e-6f);
			EXPECT_TRUE(Spline->GetRotationAtTime(Time, Local, bConstant).Equals(FRotator(0.f, 0.f, 0.f), 1e-4f));
		}
	}
	DestroyObject(Spline);
}

TEST(SplineComponent, RotationFollowsTheDirectionWithZUp)
{
	struct FCase
	{
		FVector End;
		FRotator Expected;
	};
	const FCase Cases[] = {
		{FVector(0.f, 100.f, 0.f), FRotator(0.f, 90.f, 0.f)},
		{FVector(100.f, 0.f, 100.f), FRotator(45.f, 0.f, 0.f)},
		{FVector(-100.f, 0.f, 0.f), FRotator(0.f, 180.f, 0.f)},
		{FVector(0.f, -100.f, -100.f), FRotator(-45.f, -90.f, 0.f)},
	};
	for (const FCase& Case : Cases)
	{
		USplineComponent* Spline = MakeSpline({FVector(0.f, 0.f, 0.f), Case.End});
		const FRotator Rotation = Spline->GetRotationAtTime(0.5f, Local, true);
		EXPECT_TRUE(Rotation.Equals(Case.Expected, 1e-3f)) << Rotation.Pitch << " " << Rotation.Yaw << " " << Rotation.Roll;
		DestroyObject(Spline);
	}
}

// The curve passes through its points; inside, the tangent is half the difference of the
// neighbours, at the ends the one-sided difference.
TEST(SplineComponent, AutomaticTangentsThroughThePoints)
{
	USplineComponent* Spline = MakeSpline(Curved);
	const int32 Segments = Curved.Num() - 1;
	ASSERT_EQ(Spline->GetNumberOfSplineSegments(), Segments);
	for (int32 Index = 0; Index < Curved.Num(); ++Index)
	{
		const float Time = static_cast<float>(Index) / Segments;
		ExpectNearVector(Spline->GetLocationAtTime(Time, Local, false), Curved[Index], 1e-3f, "point");
		const FVector Expected = Index == 0 ? Curved[1] - Curved[0]
			: Index == Segments				? Curved[Segments] - Curved[Segments - 1]
											: (Curved[Index + 1] - Curved[Index - 1]) * 0.5f;
		ExpectNearVector(Spline->GetTangentAtTime(Time, Local, false), Expected, 1e-3f, "tangent");
	}
	DestroyObject(Spline);
}

// Equal steps of time are equal steps of length along a curved, unevenly spaced spline.
TEST(SplineComponent, ConstantVelocityTravelsEqualLengthsInEqualTimes)
{
	USplineComponent* Spline = MakeSpline(Curved);
	const double Length = ChordLength(Spline, 20000);
	EXPECT_NEAR(Spline->GetSplineLength(), Length, Length * 1e-4);
	constexpr int32 Steps = 256;
	const double Expected = Spline->GetSplineLength() / Steps;
	FVector Previous = Spline->GetLocationAtTime(0.f, Local, true);
	for (int32 Step = 1; Step <= Steps; ++Step)
	{
		const FVector Here = Spline->GetLocationAtTime(static_cast<float>(Step) / Steps, Local, true);
		// Steps this short have chords as long as their arcs to a few parts in 10^5, even at the sharp turn.
		EXPECT_NEAR((Here - Previous).Size(), Expected, Expected * 1e-3) << Step;
		Previous = Here;
	}
	ExpectNearVector(Spline->GetLocationAtTime(1.f, Local, true), Curved.Last(), 1e-3f);
	DestroyObject(Spline);
}

TEST(SplineComponent, ClosedLoopEndsWhereItStarts)
{
	const TArray<FVector> Square = {FVector(0.f, 0.f, 0.f), FVector(100.f, 0.f, 0.f), FVector(100.f, 100.f, 0.f), FVector(0.f, 100.f, 0.f)};
	USplineComponent* Spline = MakeSpline(Square, true);
	EXPECT_EQ(Spline->GetNumberOfSplineSegments(), 4);
	ExpectNearVector(Spline->GetLocationAtTime(1.f, Local, true), Square[0], 1e-3f);
	ExpectNearVector(Spline->GetLocationAtTime(0.75f, Local, false), Square[3], 1e-3f);
	// Closed: the tangent at the first point comes from its two neighbours around the loop.
	ExpectNearVector(Spline->GetTangentAtTime(0.f, Local, false), (Square[1] - Square[3]) * 0.5f, 1e-3f);
	DestroyObject(Spline);
}

TEST(SplineComponent, FewPointsAndOddTimes)
{
	USplineComponent* Empty = MakeSpline({});
	Empty->SetRelativeLocation(FVector(5.f, 6.f, 7.f));
	EXPECT_EQ(Empty->GetLocationAtTime(0.5f, Local, true), FVector(0.f, 0.f, 0.f));
	EXPECT_EQ(Empty->GetLocationAtTime(0.5f, World, true), FVector(5.f, 6.f, 7.f));
	EXPECT_EQ(Empty->GetDirectionAtTime(0.5f, Local, true), FVector(0.f, 0.f, 0.f));
	EXPECT_EQ(Empty->GetRotationAtTime(0.5f, Local, true), FRotator(0.f, 0.f, 0.f));
	EXPECT_EQ(Empty->GetSplineLength(), 0.f);

	USplineComponent* One = MakeSpline({FVector(1.f, 2.f, 3.f)});
	EXPECT_EQ(One->GetLocationAtTime(0.7f, Local, true), FVector(1.f, 2.f, 3.f));
	EXPECT_EQ(One->GetDirectionAtTime(0.7f, Local, true), FVector(0.f, 0.f, 0.f));

	// Times outside [0, 1] are clamped, NaN counts as the start; coincident points do not move.
	USplineComponent* Line = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 50.f)});
	struct FTime
	{
		float Time;
		float Z;
	};
	for (const FTime& Case : {FTime{-1.f, 0.f}, FTime{2.f, 50.f}, FTime{std::nanf(""), 0.f}, FTime{-INFINITY, 0.f}, FTime{INFINITY, 50.f}})
	{
		EXPECT_NEAR(Line->GetLocationAtTime(Case.Time, Local, true).Z, Case.Z, 1e-4f) << Case.Time;
	}
	USplineComponent* Stuck = MakeSpline({FVector(4.f, 4.f, 4.f), FVector(4.f, 4.f, 4.f), FVector(4.f, 4.f, 4.f)});
	EXPECT_EQ(Stuck->GetLocationAtTime(0.5f, Local, true), FVector(4.f, 4.f, 4.f));
	EXPECT_EQ(Stuck->GetRotationAtTime(0.5f, Local, true), FRotator(0.f, 0.f, 0.f));

	// Points that are not finite give answers that are not finite, never a bad read.
	USplineComponent* Broken = MakeSpline({FVector(0.f, 0.f, 0.f), FVector(NAN, 0.f, 0.f), FVector(INFINITY, 1.f, 0.f), FVector(3.f, 3.f, 3.f)});
	for (const float Time : {0.f, 0.3f, 0.6f, 1.f})
	{
		(void)Broken->GetLocationAtTime(Time, World, true);
		(void)Broken->GetRotationAtTime(Time, World, true);
	}
	for (USplineComponent* Spline : {Empty, One, Line, Stuck, Broken})
	{
		DestroyObject(Spline);
	}
}

// Local answers ignore the component's placement; world answers apply it.
TEST(SplineComponent, WorldSpaceAppliesTheComponentTransform)
{
	USplineComponent* Spline = MakeSpline(Curved);
	const FTransform Placement(FRotator(0.f, 90.f, 0.f), FVector(1000.f, 0.f, 50.f), FVector(2.f, 2.f, 2.f));
	const FVector LocalBefore = Spline->GetLocationAtTime(0.4f, Local, true);
	const FRotator LocalRotation = Spline->GetRotationAtTime(0.4f, Local, true);
	Spline->SetRelativeTransform(Placement);
	EXPECT_EQ(Spline->GetLocationAtTime(0.4f, Local, true), LocalBefore);
	EXPECT_EQ(Spline->GetRotationAtTime(0.4f, Local, true), LocalRotation);
	ExpectNearVector(Spline->GetLocationAtTime(0.4f, World, true), Placement.TransformPosition(LocalBefore), 1e-2f);
	ExpectNearVector(
		Spline->GetDirectionAtTime(0.4f, World, true), Placement.TransformVector(Spline->GetDirectionAtTime(0.4f, Local, true)).GetSafeNormal(), 1e-5f);
	const FRotator Expected(Placement.GetRotation() * LocalRotation.Quaternion());
	EXPECT_TRUE(Spline->GetRotationAtTime(0.4f, World, true).Equals(Expected, 1e-3f));
	// Points given in world space land where they were asked to.
	Spline->SetSplinePoints({FVector(1000.f, 0.f, 50.f), FVector(1000.f, 200.f, 50.f)}, World);
	ExpectNearVector(Spline->GetLocationAtSplinePoint(1, Local), FVector(100.f, 0.f, 0.f), 1e-3f);
	ExpectNearVector(Spline->GetLocationAtTime(0.5f, World, true), FVector(1000.f, 100.f, 50.f), 1e-3f);
	DestroyObject(Spline);
}
