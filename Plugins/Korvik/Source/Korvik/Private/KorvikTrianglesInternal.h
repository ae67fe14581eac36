#pragma once
// Small helpers shared by the triangle, point-test and measure operations. Inline so that the tight
// loops over vertices and triangles stay free of calls.
#include "KorvikTypes.h"

namespace KorvikTriangles
{
// Squared distance, component differences squared and summed in X, Y, Z order.
inline float SquaredDistance(const FVector& A, const FVector& B)
{
	const float DX = A.X - B.X;
	const float DY = A.Y - B.Y;
	const float DZ = A.Z - B.Z;
	return DX * DX + DY * DY + DZ * DZ;
}

// (p3 - p1) x (p2 - p1): the unnormalised direction of the triangle normal.
inline FVector FaceCross(const FVector& P1, const FVector& P2, const FVector& P3)
{
	const FVector U = P2 - P1;
	const FVector V = P3 - P1;
	return FVector(U.Z * V.Y - U.Y * V.Z, U.X * V.Z - U.Z * V.X, U.Y * V.X - U.X * V.Y);
}

inline float Length(const FVector& V) { return FMath::Sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z); }

// A triangle position is usable when its three Tris entries exist; written so that no sum can
// overflow for positions near the int32 limits.
inline bool IsUsableTri(const FMeshData& Data, int32 Tri) { return Tri >= 0 && Tri < Data.Tris.Num() - 2; }

// The corners of the triangle at Tri, or false (outputs untouched) when the position is unusable or
// a corner names no vertex.
inline bool ReadCorners(const FMeshData& Data, int32 Tri, FVector& V0, FVector& V1, FVector& V2)
{
	if (!IsUsableTri(Data, Tri))
	{
		return false;
	}
	const int32 NumVerts = Data.Verts.Num();
	const int32 I0 = Data.Tris[Tri];
	const int32 I1 = Data.Tris[Tri + 1];
	const int32 I2 = Data.Tris[Tri + 2];
	if (I0 < 0 || I0 >= NumVerts || I1 < 0 || I1 >= NumVerts || I2 < 0 || I2 >= NumVerts)
	{
		return false;
	}
	V0 = Data.Verts[I0];
	V1 = Data.Verts[I1];
	V2 = Data.Verts[I2];
	return true;
}
} // namespace KorvikTriangles
