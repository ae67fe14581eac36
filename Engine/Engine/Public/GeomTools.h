#pragma once
// Polygon tools for flat geometry: a point-in-triangle test, a plane record, projecting 3D segments
// onto a plane and chaining them into closed 2D polygons, and planar texture coordinates.
#include "CoreMinimal.h"

// A plane as a normal (X, Y, Z) and a constant W: the points P with (X, Y, Z)·P = W. The normal is
// kept as given, not scaled to unit length.
struct FPlane
{
	float X = 0.f;
	float Y = 0.f;
	float Z = 0.f;
	float W = 0.f;

	constexpr FPlane() = default;
	constexpr FPlane(float InX, float InY, float InZ, float InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	// The plane through Base with this normal.
	FPlane(const FVector& Base, const FVector& Normal) : X(Normal.X), Y(Normal.Y), Z(Normal.Z), W(Normal | Base) {}

	FVector GetNormal() const { return FVector(X, Y, Z); }
	// Signed value of a point: positive on the side the normal points to, in units of the normal's length.
	float PlaneDot(const FVector& P) const { return ((X * P.X + Y * P.Y) + Z * P.Z) - W; }
};

struct FUtilEdge3D
{
	FVector V0;
	FVector V1;
};

struct FUtilEdge2D
{
	FVector2D V0;
	FVector2D V1;
};

struct FUtilVertex2D
{
	FVector2D Pos;
	FColor Color;
	FVector2D UV;
};

struct FUtilPoly2D
{
	TArray<FUtilVertex2D> Verts;
};

// The point-in-triangle test of FGeomTools::PointInTriangle with the parts that depend only on the
// triangle worked out once, for testing many points against one triangle; same results bit for bit.
class FPointInTriangleTest
{
public:
	FPointInTriangleTest(const FVector& A, const FVector& B, const FVector& C);
	bool Contains(const FVector& P, float InsideTolerance = 0.f) const
	{
		for (int32 Edge = 0; Edge < 3; ++Edge)
		{
			if (!(((Along[Edge] ^ (P - Start[Edge])) | Inward[Edge]) >= -InsideTolerance))
			{
				return false;
			}
		}
		return true;
	}
	// Edge Edge runs from corner Edge to the next; these are the exact values Contains works with.
	const FVector& GetEdgeStart(int32 Edge) const { return Start[Edge]; }
	const FVector& GetEdgeVector(int32 Edge) const { return Along[Edge]; }
	const FVector& GetEdgeInward(int32 Edge) const { return Inward[Edge]; }

private:
	FVector Start[3];
	FVector Along[3];
	FVector Inward[3]; // edge x (opposite corner - edge start)
};

struct FGeomTools
{
	// Whether P lies on the inner side of all three edges of A, B, C, measured in 3D: for each edge,
	// (edge x (P - edge start)) . (edge x (opposite corner - edge start)) must be at least
	// -InsideTolerance. With tolerance 0 a point on an edge or corner is inside, a point off the
	// triangle's plane is judged by where it lies across the edges, and a zero-area triangle contains
	// every point. NaN anywhere gives false.
	static bool PointInTriangle(const FVector& A, const FVector& B, const FVector& C, const FVector& P, float InsideTolerance = 0.f);

	// Projects segments onto the plane. ToWorld gets the plane-to-world frame, rows (first in-plane
	// axis, second in-plane axis, the plane's normal as given, a point of the plane); the axes are unit
	// length and first x second points along the normal, so the frame is orthonormal for a unit normal.
	// A 2D point (x, y) maps back as origin + x * first axis + y * second axis. A zero or non-finite
	// normal gives the XY axes.
	static void ProjectEdges(TArray<FUtilEdge2D>& Out2DEdges, FMatrix& ToWorld, const TArray<FUtilEdge3D>& In3DEdges, const FPlane& InPlane);

	// Chains segments into closed polygons. Ends within Tolerance of each other are one point, and a
	// segment may run either way. Every polygon runs clockwise in the 2D frame (negative signed area);
	// its vertices get VertColor and a zero texture coordinate. Segments of zero length (after joining
	// ends), segments with non-finite ends and chains that do not close are left out. Linear in the
	// number of segments.
	static void Build2DPolysFromEdges(TArray<FUtilPoly2D>& OutPolys, const TArray<FUtilEdge2D>& InEdges, const FColor& VertColor, float Tolerance);

	// Texture coordinates = 2D position / TileSize.
	static void GeneratePlanarTilingPolyUVs(FUtilPoly2D& Polygon, float TileSize);
};
