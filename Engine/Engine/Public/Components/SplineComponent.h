#pragma once
// A curve through points, placed in the world like any scene component. Segments are cubic Hermite
// curves with automatic tangents: half the difference of the neighbours inside, one-sided
// differences at the ends of an open spline, so two points give a straight segment. Queries take a
// time in [0, 1]; with constant velocity the time is the fraction of the curve's length travelled.
#include "Components/SceneComponent.h"

namespace ESplineCoordinateSpace
{
enum Type : uint8
{
	Local,
	World
};
}

class USplineComponent : public USceneComponent
{
	KORVIK_DECLARE_CLASS(USplineComponent, USceneComponent)
public:
	// Replaces every point; World points are taken into the component's space first.
	void SetSplinePoints(const TArray<FVector>& Points, ESplineCoordinateSpace::Type Space = ESplineCoordinateSpace::Local);
	void AddSplinePoint(const FVector& Point, ESplineCoordinateSpace::Type Space = ESplineCoordinateSpace::Local);
	void ClearSplinePoints();
	// A closed loop has a segment from the last point back to the first.
	void SetClosedLoop(bool bInClosedLoop);
	bool IsClosedLoop() const { return bClosedLoop; }

	int32 GetNumberOfSplinePoints() const { return Points.Num(); }
	int32 GetNumberOfSplineSegments() const;
	// The point as stored (local) or placed in the world.
	FVector GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type Space) const;
	// Length of the curve in its own space (scale not applied).
	float GetSplineLength() const;

	// Time is clamped to [0, 1] (NaN counts as 0); on a closed loop, 1 is back at the start. Without
	// constant velocity the time is spread evenly over the segments. No points: the component's
	// origin, one point: that point.
	FVector GetLocationAtTime(float Time, ESplineCoordinateSpace::Type Space, bool bUseConstantVelocity = false) const;
	// The unit tangent; zero where the curve does not move.
	FVector GetDirectionAtTime(float Time, ESplineCoordinateSpace::Type Space, bool bUseConstantVelocity = false) const;
	// The derivative of the curve by its segment parameter.
	FVector GetTangentAtTime(float Time, ESplineCoordinateSpace::Type Space, bool bUseConstantVelocity = false) const;
	// X along the direction, Z as near +Z (of the chosen space) as it can be; no roll of its own.
	FRotator GetRotationAtTime(float Time, ESplineCoordinateSpace::Type Space, bool bUseConstantVelocity = false) const;

	FVector GetLocationAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type Space) const;

private:
	// Samples of the arc length per segment: enough that the table plus a Newton step gives the
	// distance's parameter to single precision on any smooth segment.
	static constexpr int32 SamplesPerSegment = 16;

	void Rebuild();
	// Segment and parameter within it for a time.
	void ParamAtTime(float Time, bool bUseConstantVelocity, int32& Segment, float& U) const;
	void ParamAtDistance(float Distance, int32& Segment, float& U) const;
	FVector LocalPosition(int32 Segment, float U) const;
	FVector LocalDerivative(int32 Segment, float U) const;
	float SegmentArcLength(int32 Segment, float U0, float U1) const;

	TArray<FVector> Points;
	TArray<FVector> Tangents;
	// Distance from the start at each sample, SamplesPerSegment + 1 per segment, in segment order.
	TArray<float> SampleDistances;
	// Distance from the start at each segment's start, and the total at the end.
	TArray<float> SegmentStarts;
	bool bClosedLoop = false;
};
