// Triangle primitives: normals, areas, squared distances, corner lookups, the nearest vertex and
// area-weighted interpolation. Most other geometric operations call these directly, so the sign of
// the normal, the factor one half of the area and the tie-break of the nearest vertex are relied on.
#include "KorvikBPLibrary.h"
#include "KorvikTrianglesInternal.h"

using namespace KorvikTriangles;

namespace
{
// Twice the areas of the sub-triangles that Point forms with the edge opposite each corner, and
// twice the whole triangle's area. Lengths, so never negative: no linear extrapolation outside.
struct FAreaWeights
{
	// The weight of corner A is measured on the edge from B to C, so it grows as Point moves away
	// from that edge towards A.
	float WA;
	float WB;
	float WC;
	float W;
};

FAreaWeights ComputeAreaWeights(const FVector& Point, const FVector& A, const FVector& B, const FVector& C)
{
	const FVector PA = A - Point;
	const FVector PB = B - Point;
	const FVector PC = C - Point;
	return {Length(PB ^ PC), Length(PC ^ PA), Length(PA ^ PB), Length((B - A) ^ (C - A))};
}
} // namespace

// Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1), because FaceCross takes the third corner's edge
// first.
FVector UKorvikBPLibrary::TriNormal(FVector& p1, FVector& p2, FVector& p3)
{
	FVector Normal = FaceCross(p1, p2, p3);
	// Normalize leaves a vector alone when its squared length is not above the tolerance, so a
	// collapsed triangle yields its near-zero cross product, not a unit vector.
	Normal.Normalize(SMALL_NUMBER);
	return Normal;
}

FVector UKorvikBPLibrary::InvTriNormal(FVector& p1, FVector& p2, FVector& p3)
{
	const FVector U = p2 - p1;
	const FVector V = p3 - p1;
	// The cross product in the opposite order to FaceCross: the corners that give (0,0,-1) in
	// TriNormal give (0,0,1) here.
	FVector Normal(U.Y * V.Z - U.Z * V.Y, U.Z * V.X - U.X * V.Z, U.X * V.Y - U.Y * V.X);
	Normal.Normalize(SMALL_NUMBER);
	return Normal;
}

// The result is the area, not a radius: corners (0,0,0), (2,0,0), (0,3,0) give a cross product of
// length 6 and so 3.
float UKorvikBPLibrary::TriangleRadius(FVector& A, FVector& B, FVector& C) { return Length((B - A) ^ (C - A)) * 0.5f; }

// The square root is left out: (0,0,0) to (3,4,0) gives 25, so callers must compare with a squared
// limit.
float UKorvikBPLibrary::FastDist(FVector A, FVector B) { return SquaredDistance(A, B); }

void UKorvikBPLibrary::GetTriangle(FMeshData& Data, int32 Tri, FVector& A, FVector& B, FVector& C) { KorvikMesh::ReadCorners(Data, Tri, A, B, C); }

int32 UKorvikBPLibrary::GetThisTriIndex(int32 A, int32 B, int32 C, int32 TriIndex)
{
	if (A == TriIndex)
	{
		return 0;
	}
	if (B == TriIndex)
	{
		return 1;
	}
	// The result is a corner position, not a vertex index. When a vertex is repeated the earliest
	// corner wins: 7, 9, 9 searched for 9 gives 1.
	return C == TriIndex ? 2 : -1;
}

// Finds the vertex opposite the edge Check1-Check2, in either order: 4, 7, 9 with 9 and 4 gives 7.
int32 UKorvikBPLibrary::GetMissingTriIndex(int32 A, int32 B, int32 C, int32 Check1, int32 Check2)
{
	if (A != Check1 && A != Check2)
	{
		return A;
	}
	if (B != Check1 && B != Check2)
	{
		return B;
	}
	if (C != Check1 && C != Check2)
	{
		return C;
	}
	// Reached when every corner equals one of the checks, as in 4, 4, 9 with 4 and 9; the caller
	// cannot tell this A from a found one.
	return A;
}

int32 UKorvikBPLibrary::GetClosestVert(FMeshData& Data, FVector Loc, float GoodEnough)
{
	const FVector* Verts = Data.Verts.GetData();
	const int32 NumVerts = Data.Verts.Num();
	const float Limit = GoodEnough * GoodEnough;
	int32 Best = -1;
	float BestDist = BIG_NUMBER;
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		const float Dist = SquaredDistance(Verts[Index], Loc);
		if (Dist < BestDist)
		{
			// The first vertex within the limit ends the scan even if a later one is nearer:
			// distances 0.5 then 0.1 with GoodEnough 1 give index 0. FListedPointTree reproduces
			// this rule, so the two must change together.
			if (Dist <= Limit)
			{
				return Index;
			}
			Best = Index;
			BestDist = Dist;
		}
	}
	// Still -1 for an empty mesh or when no distance is below BIG_NUMBER.
	return Best;
}

float UKorvikBPLibrary::TriInterpFloat(FVector& Point, FVector& A, FVector& B, FVector& C, float& VA, float& VB, float& VC)
{
	// Both areas are doubled, so the factor cancels in the division. Weights 0.5, 0.25, 0.25 with
	// values 10, 20, 40 give 20. The triangle must have an area, as W is the divisor.
	const FAreaWeights Weights = ComputeAreaWeights(Point, A, B, C);
	return (Weights.WA * VA + Weights.WB * VB + Weights.WC * VC) / Weights.W;
}

FVector UKorvikBPLibrary::TriInterpVector(FVector& Point, FVector& A, FVector& B, FVector& C, FVector& VA, FVector& VB, FVector& VC)
{
	const FAreaWeights Weights = ComputeAreaWeights(Point, A, B, C);
	// The blend is not normalised again: halfway between (1,0,0) and (0,1,0) it is (0.5,0.5,0).
	return FVector((Weights.WA * VA.X + Weights.WB * VB.X + Weights.WC * VC.X) / Weights.W,
		(Weights.WA * VA.Y + Weights.WB * VB.Y + Weights.WC * VC.Y) / Weights.W, (Weights.WA * VA.Z + Weights.WB * VB.Z + Weights.WC * VC.Z) / Weights.W);
}

FVector2D UKorvikBPLibrary::TriInterpVector2D(FVector& Point, FVector& A, FVector& B, FVector& C, FVector2D& VA, FVector2D& VB, FVector2D& VC)
{
	const FAreaWeights Weights = ComputeAreaWeights(Point, A, B, C);
	return FVector2D(
		(Weights.WA * VA.X + Weights.WB * VB.X + Weights.WC * VC.X) / Weights.W, (Weights.WA * VA.Y + Weights.WB * VB.Y + Weights.WC * VC.Y) / Weights.W);
}

// The quoted parameter lists repeat the signatures by hand, so a changed parameter must be changed
// here too.
KORVIK_FUNCTION(UKorvikBPLibrary, TriNormal, FUNC_BlueprintPure | FUNC_HasDefaults, "FVector& p1, FVector& p2, FVector& p3")
KORVIK_FUNCTION(UKorvikBPLibrary, InvTriNormal, FUNC_BlueprintPure | FUNC_HasDefaults, "FVector& p1, FVector& p2, FVector& p3")
KORVIK_FUNCTION(UKorvikBPLibrary, TriangleRadius, FUNC_HasDefaults, "FVector& A, FVector& B, FVector& C")
KORVIK_FUNCTION(UKorvikBPLibrary, FastDist, FUNC_BlueprintPure | FUNC_HasDefaults, "FVector A = (0, 0, 0), FVector B = (0, 0, 0)")
KORVIK_FUNCTION(UKorvikBPLibrary, GetTriangle, FUNC_HasDefaults, "FMeshData& Data, int32 Tri = 0, FVector& A [out], FVector& B [out], FVector& C [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, GetThisTriIndex, FUNC_BlueprintPure, "int32 A, int32 B, int32 C, int32 TriIndex")
KORVIK_FUNCTION(UKorvikBPLibrary, GetMissingTriIndex, FUNC_BlueprintPure, "int32 A, int32 B, int32 C, int32 Check1, int32 Check2")
KORVIK_FUNCTION(UKorvikBPLibrary, GetClosestVert, FUNC_HasDefaults, "FMeshData& Data, FVector Loc, float GoodEnough = 0")
KORVIK_FUNCTION(UKorvikBPLibrary, TriInterpFloat, FUNC_HasDefaults, "FVector& Point, FVector& A, FVector& B, FVector& C, float& VA, float& VB, float& VC")
KORVIK_FUNCTION(
	UKorvikBPLibrary, TriInterpVector, FUNC_HasDefaults, "FVector& Point, FVector& A, FVector& B, FVector& C, FVector& VA, FVector& VB, FVector& VC")
KORVIK_FUNCTION(
	UKorvikBPLibrary, TriInterpVector2D, FUNC_HasDefaults, "FVector& Point, FVector& A, FVector& B, FVector& C, FVector2D& VA, FVector2D& VB, FVector2D& VC")
