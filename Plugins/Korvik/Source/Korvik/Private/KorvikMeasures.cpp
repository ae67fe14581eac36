// Mesh measures: volume and centre of mass of a closed mesh as sums of signed tetrahedra spanned by
// the origin and each triangle, so that they hold wherever the mesh lies and whichever way it faces.
#include "KorvikBPLibrary.h"
#include "KorvikMeshAccess.h"
#include <cmath>

using KorvikMesh::ForEachValidTrianglePositions;

void UKorvikBPLibrary::GetMeshVolume(FMeshData& Data, float& CubicM, float& CubicCm)
{
	// Positions are centimetres: each corner is scaled to metres, and the 1/6 of the tetrahedron is
	// folded into V0's scale. The tetrahedra are summed in double and rounded once: a float sum of a
	// large closed mesh loses digits to the cancelling signs.
	double Total = 0.0;
	ForEachValidTrianglePositions(Data, [&Total](const FVector& V0, const FVector& V1, const FVector& V2) {
		const double AX = V0.X / 600.0, AY = V0.Y / 600.0, AZ = V0.Z / 600.0;
		const double BX = V1.X * 0.01, BY = V1.Y * 0.01, BZ = V1.Z * 0.01;
		const double CX = V2.X * 0.01, CY = V2.Y * 0.01, CZ = V2.Z * 0.01;
		Total += AX * (BY * CZ - BZ * CY) + AY * (BZ * CX - BX * CZ) + AZ * (BX * CY - BY * CX);
	});
	Total = std::abs(Total);
	CubicM = static_cast<float>(Total);
	CubicCm = static_cast<float>(Total * 1000000.0);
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
