#pragma once
// Small helpers shared by the triangle, point-test and measure operations. Inline so that the tight
// loops over vertices and triangles stay free of calls.
#include "KorvikMeshAccess.h"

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

} // namespace KorvikTriangles
