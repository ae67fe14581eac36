// Mesh measures: volume and centre of mass of a closed mesh as sums of signed tetrahedra spanned by
// the origin and each triangle, so that they hold wherever the mesh lies and whichever way it faces.
#include "KorvikBPLibrary.h"
#include "KorvikMeshAccess.h"

using KorvikMesh::ForEachValidTrianglePositions;

void UKorvikBPLibrary::GetMeshVolume(FMeshData& Data, float& CubicM, float& CubicCm)
{
	// Positions are centimetres: each corner is scaled to metres, and the 1/6 of the tetrahedron is
	// folded into V0's scale (1/600).
	float Total = 0.f;
	ForEachValidTrianglePositions(Data, [&Total](const FVector& V0, const FVector& V1, const FVector& V2) {
		Total += (V0 / 600.f) | ((V1 * 0.01f) ^ (V2 * 0.01f));
	});
	Total = FMath::Abs(Total);
	CubicM = Total;
	CubicCm = Total * 1000000.f;
}

FVector UKorvikBPLibrary::GetCenterOfMass(FMeshData& Data)
{
	FVector Center = FVector::ZeroVector;
	float Volume = 0.f;
	ForEachValidTrianglePositions(Data, [&Center, &Volume](const FVector& V0, const FVector& V1, const FVector& V2) {
		const float Signed = (V0 | (V1 ^ V2)) / 6.f;
		Center += (V0 + V1 + V2) * Signed * 0.25f;
		Volume += Signed;
	});
	// Numerator and denominator share the winding's sign; no guard, a zero volume is not finite.
	return Center * (1.f / Volume);
}

KORVIK_FUNCTION(UKorvikBPLibrary, GetMeshVolume, FUNC_BlueprintPure, "FMeshData& Data, float& CubicM [out], float& CubicCm [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, GetCenterOfMass, FUNC_BlueprintPure | FUNC_HasDefaults, "FMeshData& Data")
