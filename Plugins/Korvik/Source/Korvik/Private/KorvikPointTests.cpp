// Point tests, projections and intersections: points against triangles and prisms, projection and
// snapping onto mesh triangles, the nearest point of one line to another, and 2D segment crossings.
#include "KorvikBPLibrary.h"
#include "KorvikTrianglesInternal.h"

using namespace KorvikTriangles;

namespace
{
// v.X + v.Y + v.Z, added in that order.
float ComponentSum(const FVector& V) { return V.X + V.Y + V.Z; }

// The point of the edge From-To nearest to Point: on the infinite line, or with bClamp on the
// segment (a parameter that is not a number then becomes 0, as for a zero-length edge).
FVector NearestOnEdge(const FVector& Point, const FVector& From, const FVector& To, bool bClamp)
{
	const FVector Edge = To - From;
	float T = ((Point - From) | Edge) / Edge.SizeSquared();
	if (bClamp)
	{
		T = T > 1.f ? 1.f : (T >= 0.f ? T : 0.f);
	}
	return From + Edge * T;
}

// The nearest point to P of a triangle whose corners are collinear or coincident: the best of its
// three edge segments. The region classification below would divide by a zero determinant.
FVector NearestOnDegenerateTriangle(const FVector& P, const FVector& V0, const FVector& V1, const FVector& V2)
{
	const FVector Candidates[3] = {NearestOnEdge(P, V0, V1, true), NearestOnEdge(P, V1, V2, true), NearestOnEdge(P, V2, V0, true)};
	FVector Best = V0;
	float BestDist = SquaredDistance(P, V0);
	for (const FVector& Candidate : Candidates)
	{
		const float Dist = SquaredDistance(P, Candidate);
		if (Dist < BestDist)
		{
			Best = Candidate;
			BestDist = Dist;
		}
	}
	return Best;
}

// The point V0 + s*E0 + t*E1 (s, t >= 0, s + t <= 1) nearest to P, by the region classification of
// the standard point-triangle distance query.
FVector NearestOnTriangle(const FVector& P, const FVector& V0, const FVector& V1, const FVector& V2)
{
	const FVector E0 = V1 - V0;
	const FVector E1 = V2 - V0;
	const FVector D = V0 - P;
	const float A = E0 | E0;
	const float B = E0 | E1;
	const float C = E1 | E1;
	const float Dd = E0 | D;
	const float E = E1 | D;
	const float Det = A * C - B * B;
	if (!(Det > 0.f) || !(A > 0.f) || !(C > 0.f))
	{
		return NearestOnDegenerateTriangle(P, V0, V1, V2);
	}
	float S = B * E - C * Dd;
	float T = B * Dd - A * E;
	// The clamped minimum along an edge, as a parameter in [0, 1].
	auto Clamped = [](float Numer, float Denom) { return Numer <= 0.f ? 0.f : (Numer >= Denom ? 1.f : Numer / Denom); };
	if (S + T <= Det)
	{
		if (S < 0.f)
		{
			if (T < 0.f)
			{
				// Beyond corner V0: the nearer of the two edges that meet there.
				if (Dd < 0.f)
				{
					T = 0.f;
					S = Clamped(-Dd, A);
				}
				else
				{
					S = 0.f;
					T = Clamped(-E, C);
				}
			}
			else
			{
				S = 0.f;
				T = Clamped(-E, C);
			}
		}
		else if (T < 0.f)
		{
			T = 0.f;
			S = Clamped(-Dd, A);
		}
		else
		{
			S /= Det;
			T /= Det;
		}
	}
	else if (S < 0.f)
	{
		// Beyond corner V2.
		const float Tmp0 = B + Dd;
		const float Tmp1 = C + E;
		if (Tmp1 > Tmp0)
		{
			S = Clamped(Tmp1 - Tmp0, A - 2.f * B + C);
			T = 1.f - S;
		}
		else
		{
			S = 0.f;
			T = Clamped(-E, C);
		}
	}
	else if (T < 0.f)
	{
		// Beyond corner V1.
		const float Tmp0 = B + E;
		const float Tmp1 = A + Dd;
		if (Tmp1 > Tmp0)
		{
			T = Clamped(Tmp1 - Tmp0, A - 2.f * B + C);
			S = 1.f - T;
		}
		else
		{
			T = 0.f;
			S = Clamped(-Dd, A);
		}
	}
	else
	{
		// Beyond the edge V1-V2.
		S = Clamped(C + E - B - Dd, A - 2.f * B + C);
		T = 1.f - S;
	}
	return V0 + E0 * S + E1 * T;
}
} // namespace

FVector UKorvikBPLibrary::LineIntersect3D(FVector A1, FVector A2, FVector B1, FVector B2, bool ClampToSegment, bool& Intersected)
{
	const FVector DA = A2 - A1;
	const FVector DB = B2 - B1;
	const FVector W = B1 - A1;
	const float A = DA | DA;
	const float B = DA | DB;
	const float C = DB | DB;
	const float D = DA | W;
	const float E = DB | W;
	float Den = C * A - B * B;
	if (Den > -1e-5f && Den < 1e-5f)
	{
		Den = 1e-5f;
	}
	const float TB = (B * D - A * E) / Den;
	// Set when the nearest approach lies outside segment B (the surface walk relies on this sense).
	Intersected = !(TB >= 0.f && TB <= 1.f);
	float TA = (TB * B + D) / A;
	if (ClampToSegment)
	{
		if (!(TA >= 0.f))
		{
			TA = 0.f;
		}
		else if (TA > 1.f)
		{
			TA = 1.f;
		}
		else
		{
			Intersected = true;
		}
	}
	return A1 + DA * TA;
}

bool UKorvikBPLibrary::LineIntersection(FVector& A, FVector& A2, FVector& B, FVector& B2, FVector& Out)
{
	// Boxes that only touch are rejected before the exact test.
	const bool bOverlap = FMath::Min(A.X, A2.X) < FMath::Max(B.X, B2.X) && FMath::Max(A.X, A2.X) > FMath::Min(B.X, B2.X) &&
		FMath::Max(A.Y, A2.Y) > FMath::Min(B.Y, B2.Y) && FMath::Min(A.Y, A2.Y) < FMath::Max(B.Y, B2.Y);
	if (!bOverlap)
	{
		return false;
	}
	return FMath::SegmentIntersection2D(A, A2, B, B2, Out);
}

bool UKorvikBPLibrary::PointInsideTriangle(
	FVector& OptionalStartingPoint, FVector& Point, FVector& A, FVector& B, FVector& C, int32& ClosestSide, FVector& Out, bool ClampToTri)
{
	const FVector P = Point;
	// Each edge value is the component sum of the edge's cross product, which is positive inside a
	// triangle whose normal has a positive component sum. A triangle facing the other way flips every
	// value, so it contains its interior points too; one whose normal is perpendicular to (1, 1, 1)
	// would give 0 everywhere, so there the cross products are measured along the normal itself.
	const FVector Normal = TriNormal(A, B, C);
	const float NormalSum = ComponentSum(Normal);
	auto EdgeValue = [&](const FVector& Cross) {
		if (NormalSum > 0.f)
		{
			return ComponentSum(Cross);
		}
		if (NormalSum < 0.f)
		{
			return -ComponentSum(Cross);
		}
		return Cross | Normal;
	};
	const float L = EdgeValue((B - P) ^ (A - P));
	const float M = EdgeValue((C - P) ^ (B - P));
	const float O = EdgeValue((A - P) ^ (C - P));

	// A triangle without a normal (collinear or coincident corners) contains nothing: all three values
	// are 0, answered as without a starting point, outside its side 2.
	if (Normal.IsZero())
	{
		ClosestSide = 2;
		Out = NearestOnEdge(P, C, A, ClampToTri);
		return false;
	}
	const bool bHasStart = !(OptionalStartingPoint.X == 0.f && OptionalStartingPoint.Y == 0.f && OptionalStartingPoint.Z == 0.f);
	if (!bHasStart)
	{
		if (O <= 0.f)
		{
			ClosestSide = 2;
			Out = NearestOnEdge(P, C, A, ClampToTri);
			return false;
		}
		if (M <= 0.f)
		{
			ClosestSide = 1;
			Out = NearestOnEdge(P, B, C, ClampToTri);
			return false;
		}
		if (L <= 0.f)
		{
			ClosestSide = 0;
			Out = NearestOnEdge(P, A, B, ClampToTri);
			return false;
		}
	}
	else
	{
		// Only the first failing side is examined: where the path from the start crosses it.
		const FVector Start = OptionalStartingPoint;
		struct FEdge
		{
			const FVector* From;
			const FVector* To;
			int32 Side;
		};
		const FEdge Failing = O < 0.f ? FEdge{&C, &A, 2} : (M < 0.f ? FEdge{&B, &C, 1} : (L < 0.f ? FEdge{&A, &B, 0} : FEdge{nullptr, nullptr, -1}));
		if (Failing.From)
		{
			bool bFlag = false;
			Out = LineIntersect3D(*Failing.From, *Failing.To, Start, P, true, bFlag);
			if (bFlag)
			{
				ClosestSide = Failing.Side;
				return false;
			}
		}
	}

	if (O <= M && O <= L)
	{
		ClosestSide = 2;
	}
	else if (M <= O && M <= L)
	{
		ClosestSide = 1;
	}
	else
	{
		ClosestSide = 0;
	}
	Out = P;
	return true;
}

bool UKorvikBPLibrary::PointInsideTriPrism(FMeshData& Data, FVector Point, int32 Tri, float Tol)
{
	FVector V0, V1, V2;
	if (!KorvikMesh::ReadCorners(Data, Tri, V0, V1, V2))
	{
		return false;
	}
	const FVector N = FaceCross(V0, V1, V2);
	const float NLength = Length(N);
	const FVector Unit(N.X / NLength, N.Y / NLength, N.Z / NLength);
	const FVector T = Point - V0 + Unit * Tol;
	const FVector K = Unit ^ T;
	const float K1 = K | (V1 - V0);
	const float K2 = K | (V2 - V0);
	// A zero-area triangle makes every comparison fail (NaN), so it contains nothing.
	return K1 >= 0.f && K2 <= 0.f && (T | N) >= 0.f && NLength >= K1 - K2;
}

FVector UKorvikBPLibrary::ProjectPointToTri(FMeshData& Data, FVector Point, int32 Tri)
{
	FVector V0, V1, V2;
	if (!KorvikMesh::ReadCorners(Data, Tri, V0, V1, V2))
	{
		return Point;
	}
	const FVector N = TriNormal(V0, V1, V2);
	const FVector OnPlane = Point - N * ((Point - V0) | N);
	return NearestOnTriangle(OnPlane, V0, V1, V2);
}

FVector UKorvikBPLibrary::ProjectVectorToTri(FMeshData& Data, FVector Dir, int32 Tri)
{
	FVector V0, V1, V2;
	if (!KorvikMesh::ReadCorners(Data, Tri, V0, V1, V2))
	{
		return Dir;
	}
	const FVector N = TriNormal(V0, V1, V2);
	return Dir - N * (Dir | N);
}

FVector UKorvikBPLibrary::SnapPointToMesh(FMeshData& Data, FVector Point, bool& Success, int32& TriIndex, float Tol)
{
	Success = false;
	FVector Result = FVector::ZeroVector;
	const int32 NumTris = Data.Tris.Num() / 3;
	float Best = 1e8f;
	FVector V0, V1, V2;
	for (int32 Tri = 0; Tri < NumTris * 3; Tri += 3)
	{
		// A triangle whose corners name no vertex has no surface to snap to.
		if (!KorvikMesh::ReadCorners(Data, Tri, V0, V1, V2))
		{
			continue;
		}
		const FVector Projected = ProjectPointToTri(Data, Point, Tri);
		const float Dist = SquaredDistance(Point, Projected);
		if (Dist <= Best)
		{
			Success = true;
			Result = Projected;
			TriIndex = Tri;
			Best = Dist;
		}
		if (Dist <= Tol)
		{
			return Result;
		}
	}
	return Result;
}

KORVIK_FUNCTION(UKorvikBPLibrary, PointInsideTriangle, FUNC_HasDefaults,
	"FVector& OptionalStartingPoint = (0, 0, 0), FVector& Point, FVector& A, FVector& B, FVector& C, int32& ClosestSide [out], FVector& Out [out], bool "
	"ClampToTri = true")
KORVIK_FUNCTION(UKorvikBPLibrary, PointInsideTriPrism, FUNC_HasDefaults, "FMeshData& Data, FVector Point, int32 Tri = 0, float Tol = 0")
KORVIK_FUNCTION(UKorvikBPLibrary, ProjectPointToTri, FUNC_HasDefaults, "FMeshData& Data, FVector Point, int32 Tri = 0")
KORVIK_FUNCTION(UKorvikBPLibrary, ProjectVectorToTri, FUNC_HasDefaults, "FMeshData& Data, FVector Dir, int32 Tri = 0")
KORVIK_FUNCTION(
	UKorvikBPLibrary, SnapPointToMesh, FUNC_HasDefaults, "FMeshData& Data, FVector Point, bool& Success [out], int32& TriIndex [out], float Tol = 0.0001")
KORVIK_FUNCTION(UKorvikBPLibrary, LineIntersect3D, FUNC_BlueprintPure | FUNC_HasDefaults,
	"FVector A1, FVector A2, FVector B1, FVector B2, bool ClampToSegment = true, bool& Intersected [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, LineIntersection, FUNC_HasDefaults, "FVector& A, FVector& A2, FVector& B, FVector& B2, FVector& Out [out]")
