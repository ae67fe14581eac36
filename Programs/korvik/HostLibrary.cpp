#include "HostLibrary.h"
#include "Components/SplineComponent.h"

KORVIK_IMPLEMENT_CLASS(UKorvikHostLibrary, "/Script/KorvikHost", nullptr)

// ---- Splines ----

USplineComponent* UKorvikHostLibrary::NewSpline(TArray<FVector> Points, FTransform Transform, bool ClosedLoop)
{
	USplineComponent* Spline = NewObject<USplineComponent>();
	Spline->SetRelativeTransform(Transform);
	Spline->SetClosedLoop(ClosedLoop);
	Spline->SetSplinePoints(Points, ESplineCoordinateSpace::Local);
	return Spline;
}

KORVIK_FUNCTION(UKorvikHostLibrary, NewSpline, 0, "TArray<FVector> Points, FTransform Transform, bool ClosedLoop")
