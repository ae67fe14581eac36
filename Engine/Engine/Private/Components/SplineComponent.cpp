/*
 * Keeps a curve through control points as cubic Hermite segments in the component's local space
 * and evaluates it by time or by distance. The setters all end in Rebuild, which derives the
 * tangents and then, from them, the arc length tables. Queries turn a time into a segment and a
 * parameter U in [0, 1], evaluate the polynomial there and convert to world space last. The tables
 * must match Points and bClosedLoop, because the lookups index them without checks.
 */
#include "Components/SplineComponent.h"

KORVIK_IMPLEMENT_CLASS(USplineComponent, "/Script/Engine", nullptr)

namespace
{
// Five-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr float GaussNodes[5] = {0.f, -0.5384693101056831f, 0.5384693101056831f, -0.9061798459386640f, 0.9061798459386640f};
constexpr float GaussWeights[5] = {0.5688888888888889f, 0.4786286704993665f, 0.4786286704993665f, 0.2369268850561891f, 0.2369268850561891f};

// A NaN time counts as the start. It is tested apart because comparisons with NaN are false, so a
// clamp cannot be relied on to remove it.
float SafeTime(float Time) { return FMath::IsNaN(Time) ? 0.f : FMath::Clamp(Time, 0.f, 1.f); }

// The last index in Sorted[Begin, End) whose value is at most Value, or Begin when none is; a NaN
// anywhere only moves the answer, never out of range.
int32 FindInterval(const TArray<float>& Sorted, int32 Begin, int32 End, float Value)
{
	int32 Lo = Begin;
	int32 Hi = End - 1;
	while (Lo < Hi)
	{
		// Rounded up so that Mid is above Lo. With Lo 3 and Hi 4, rounding down would give Mid 3,
		// and Lo = Mid would then loop forever.
		const int32 Mid = Lo + (Hi - Lo + 1) / 2;
		if (Sorted[Mid] <= Value)
		{
			Lo = Mid;
		}
		else
		{
			Hi = Mid - 1;
		}
	}
	return Lo;
}
} // namespace

void USplineComponent::SetSplinePoints(const TArray<FVector>& InPoints, ESplineCoordinateSpace::Type Space)
{
	Points.Reset(InPoints.Num());
	const FTransform World = GetComponentTransform();
	for (const FVector& Point : InPoints)
	{
		// Points are stored in local space, so moving the component needs no Rebuild, and lengths
		// and distances are in local units without the component's scale.
		Points.Add(Space == ESplineCoordinateSpace::World ? World.InverseTransformPosition(Point) : Point);
	}
	Rebuild();
}

void USplineComponent::AddSplinePoint(const FVector& Point, ESplineCoordinateSpace::Type Space)
{
	Points.Add(Space == ESplineCoordinateSpace::World ? GetComponentTransform().InverseTransformPosition(Point) : Point);
	Rebuild();
}

void USplineComponent::ClearSplinePoints()
{
	Points.Reset();
	Rebuild();
}

void USplineComponent::SetClosedLoop(bool bInClosedLoop)
{
	bClosedLoop = bInClosedLoop;
	Rebuild();
}

int32 USplineComponent::GetNumberOfSplineSegments() const
{
	const int32 Num = Points.Num();
	if (Num < 2)
	{
		return 0;
	}
	// A closed loop has one more segment, from the last point back to the first: 4 points give 4
	// segments closed and 3 open.
	return bClosedLoop ? Num : Num - 1;
}

FVector USplineComponent::GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type Space) const
{
	if (!Points.IsValidIndex(PointIndex))
	{
		return Space == ESplineCoordinateSpace::World ? GetComponentLocation() : FVector::ZeroVector;
	}
	return Space == ESplineCoordinateSpace::World ? GetComponentTransform().TransformPosition(Points[PointIndex]) : Points[PointIndex];
}

// The last entry of SegmentStarts is the total length, not the start of a segment.
float USplineComponent::GetSplineLength() const { return SegmentStarts.Num() > 0 ? SegmentStarts.Last() : 0.f; }

// Tangents must be complete before the tables are filled, since SegmentArcLength reads them
// through LocalDerivative.
void USplineComponent::Rebuild()
{
	const int32 Num = Points.Num();
	Tangents.Reset(Num);
	for (int32 Index = 0; Index < Num; ++Index)
	{
		if (Num < 2)
		{
			Tangents.Add(FVector::ZeroVector);
		}
		else if (bClosedLoop)
		{
			// Half the span between both neighbours, wrapping round the loop. Adding Num before
			// subtracting 1 keeps the index from going negative: point 0 of 4 uses points 1 and 3.
			Tangents.Add((Points[(Index + 1) % Num] - Points[(Index + Num - 1) % Num]) * 0.5f);
		}
		else if (Index == 0)
		{
			// An open end has one neighbour, so the whole difference is used. With just two points
			// both tangents equal P1 - P0, which makes a straight segment of constant speed.
			Tangents.Add(Points[1] - Points[0]);
		}
		else if (Index == Num - 1)
		{
			Tangents.Add(Points[Num - 1] - Points[Num - 2]);
		}
		else
		{
			Tangents.Add((Points[Index + 1] - Points[Index - 1]) * 0.5f);
		}
	}

	const int32 NumSegments = GetNumberOfSplineSegments();
	// Each segment owns SamplesPerSegment + 1 entries, so a shared boundary is stored twice, as
	// the end of one block and the start of the next. This lets a lookup stay inside one block.
	SampleDistances.Reset(NumSegments * (SamplesPerSegment + 1));
	SegmentStarts.Reset(NumSegments + 1);
	// Summed in double so that long splines of many segments keep their length to float precision.
	double Running = 0.0;
	for (int32 Segment = 0; Segment < NumSegments; ++Segment)
	{
		SegmentStarts.Add(static_cast<float>(Running));
		double Within = 0.0;
		SampleDistances.Add(static_cast<float>(Running));
		for (int32 Sample = 1; Sample <= SamplesPerSegment; ++Sample)
		{
			const float U0 = static_cast<float>(Sample - 1) / SamplesPerSegment;
			const float U1 = static_cast<float>(Sample) / SamplesPerSegment;
			Within += SegmentArcLength(Segment, U0, U1);
			SampleDistances.Add(static_cast<float>(Running + Within));
		}
		Running += Within;
	}
	// The closing entry is added even without segments, when the table holds a single 0.
	SegmentStarts.Add(static_cast<float>(Running));
}

// Blends the end points and tangents with the cubic Hermite weights. U 0 gives P0 and U 1 gives
// P1; at U 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
FVector USplineComponent::LocalPosition(int32 Segment, float U) const
{
	const int32 Num = Points.Num();
	// The wrap takes effect only for the closing segment of a loop.
	const int32 Next = (Segment + 1) % Num;
	const FVector& P0 = Points[Segment];
	const FVector& P1 = Points[Next];
	const FVector& T0 = Tangents[Segment];
	const FVector& T1 = Tangents[Next];
	const float U2 = U * U;
	const float U3 = U2 * U;
	const float H00 = 2.f * U3 - 3.f * U2 + 1.f;
	const float H10 = U3 - 2.f * U2 + U;
	const float H01 = -2.f * U3 + 3.f * U2;
	const float H11 = U3 - U2;
	return P0 * H00 + T0 * H10 + P1 * H01 + T1 * H11;
}

// The derivative of LocalPosition by U, so its length is the speed per unit of U. The weights here
// must change together with those in LocalPosition.
FVector USplineComponent::LocalDerivative(int32 Segment, float U) const
{
	const int32 Num = Points.Num();
	const int32 Next = (Segment + 1) % Num;
	const FVector& P0 = Points[Segment];
	const FVector& P1 = Points[Next];
	const FVector& T0 = Tangents[Segment];
	const FVector& T1 = Tangents[Next];
	const float U2 = U * U;
	const float D00 = 6.f * U2 - 6.f * U;
	const float D10 = 3.f * U2 - 4.f * U + 1.f;
	const float D01 = -6.f * U2 + 6.f * U;
	const float D11 = 3.f * U2 - 2.f * U;
	return P0 * D00 + T0 * D10 + P1 * D01 + T1 * D11;
}

// Integrates speed over [U0, U1] by mapping the five nodes from [-1, 1] onto that range. The
// weights sum to 2, so a constant speed of 10 over [0, 0.5] gives 2 * 10 * 0.25 = 5.
float USplineComponent::SegmentArcLength(int32 Segment, float U0, float U1) const
{
	const float Half = 0.5f * (U1 - U0);
	const float Mid = 0.5f * (U0 + U1);
	float Sum = 0.f;
	for (int32 Node = 0; Node < 5; ++Node)
	{
		Sum += GaussWeights[Node] * LocalDerivative(Segment, Mid + Half * GaussNodes[Node]).Size();
	}
	return Sum * Half;
}

// Narrows the distance to a segment, then to a sample interval, and refines U inside it. Needs at
// least one segment.
void USplineComponent::ParamAtDistance(float Distance, int32& Segment, float& U) const
{
	const int32 NumSegments = GetNumberOfSplineSegments();
	// The search leaves out the closing entry, so the full length still falls in a real segment.
	Segment = FindInterval(SegmentStarts, 0, NumSegments, Distance);
	const int32 First = Segment * (SamplesPerSegment + 1);
	// The block's last sample is left out too, which keeps Sample + 1 inside the block.
	const int32 Sample = FindInterval(SampleDistances, First, First + SamplesPerSegment, Distance) - First;
	const float DA = SampleDistances[First + Sample];
	const float DB = SampleDistances[First + Sample + 1];
	const float UA = static_cast<float>(Sample) / SamplesPerSegment;
	const float UB = static_cast<float>(Sample + 1) / SamplesPerSegment;
	// First guess by linear interpolation: with DA 10, DB 14 and Distance 11, U lies a quarter of
	// the way from UA to UB. Equal distances would divide by zero, so they give UA.
	U = DB > DA ? UA + (Distance - DA) / (DB - DA) * (UB - UA) : UA;
	// A straight segment already has its answer; a curved one gets it from one or two Newton steps.
	for (int32 Step = 0; Step < 2; ++Step)
	{
		const float Speed = LocalDerivative(Segment, U).Size();
		// Written as a negation so that a NaN speed also stops here, as does a speed too small to
		// divide by.
		if (!(Speed > SMALL_NUMBER))
		{
			break;
		}
		// The error is the length reached minus the length wanted: 0.2 too far at speed 10 moves U
		// back by 0.02. The clamp then holds U in the interval that brackets the answer.
		const float Error = DA + SegmentArcLength(Segment, UA, U) - Distance;
		const float Next = U - Error / Speed;
		U = FMath::IsNaN(Next) ? U : FMath::Clamp(Next, UA, UB);
	}
	U = FMath::IsNaN(U) ? UA : FMath::Clamp(U, 0.f, 1.f);
}

void USplineComponent::ParamAtTime(float Time, bool bUseConstantVelocity, int32& Segment, float& U) const
{
	const int32 NumSegments = GetNumberOfSplineSegments();
	const float T = SafeTime(Time);
	const float Length = GetSplineLength();
	// A curve without a positive, finite length cannot be walked by distance and falls back to
	// equal time for each segment.
	if (bUseConstantVelocity && Length > 0.f && FMath::IsFinite(Length))
	{
		ParamAtDistance(T * Length, Segment, U);
		return;
	}
	// With 4 segments, T 0.6 gives Key 2.4, so segment 2 at U 0.4. T 1 gives Key 4, which the
	// clamps turn into the end of segment 3.
	const float Key = T * static_cast<float>(NumSegments);
	Segment = FMath::Clamp(static_cast<int32>(Key), 0, NumSegments - 1);
	U = FMath::Clamp(Key - static_cast<float>(Segment), 0.f, 1.f);
}

FVector USplineComponent::GetLocationAtTime(float Time, ESplineCoordinateSpace::Type Space, bool bUseConstantVelocity) const
{
	// Without segments a lone point is the answer, and no points give the local origin.
	FVector Local = Points.Num() == 1 ? Points[0] : FVector::ZeroVector;
	if (GetNumberOfSplineSegments() > 0)
	{
		int32 Segment;
		float U;
		ParamAtTime(Time, bUseConstantVelocity, Segment, U);
		Local = LocalPosition(Segment, U);
	}
	return Space == ESplineCoordinateSpace::World ? GetComponentTransform().TransformPosition(Local) : Local;
}

FVector USplineComponent::GetTangentAtTime(float Time, ESplineCoordinateSpace::Type Space, bool bUseConstantVelocity) const
{
	FVector Local = FVector::ZeroVector;
	if (GetNumberOfSplineSegments() > 0)
	{
		int32 Segment;
		float U;
		ParamAtTime(Time, bUseConstantVelocity, Segment, U);
		Local = LocalDerivative(Segment, U);
	}
	// TransformVector applies rotation and scale but no translation. The length is still per unit
	// of U, not of Time.
	return Space == ESplineCoordinateSpace::World ? GetComponentTransform().TransformVector(Local) : Local;
}

FVector USplineComponent::GetDirectionAtTime(float Time, ESplineCoordinateSpace::Type Space, bool bUseConstantVelocity) const
{
	return GetTangentAtTime(Time, Space, bUseConstantVelocity).GetSafeNormal();
}

FRotator USplineComponent::GetRotationAtTime(float Time, ESplineCoordinateSpace::Type Space, bool bUseConstantVelocity) const
{
	// Taken in local space so that up is the component's own Z axis; the component's rotation is
	// applied afterwards and carries its roll along.
	const FVector Direction = GetDirectionAtTime(Time, ESplineCoordinateSpace::Local, bUseConstantVelocity);
	// A curve that does not move (no segment, coincident points) has no heading: no turn.
	const FRotator Local = Direction.IsNearlyZero() ? FRotator::ZeroRotator : FRotationMatrix::MakeFromXZ(Direction, FVector(0.f, 0.f, 1.f)).Rotator();
	if (Space == ESplineCoordinateSpace::World)
	{
		return (GetComponentTransform().GetRotation() * Local.Quaternion()).Rotator();
	}
	return Local;
}

FVector USplineComponent::GetLocationAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type Space) const
{
	const float Length = GetSplineLength();
	// ParamAtTime clamps this fraction and multiplies it by the length again. Distances below 0
	// give the start and those past the length the end, without wrapping on a closed loop.
	return GetLocationAtTime(Length > 0.f ? Distance / Length : 0.f, Space, true);
}
