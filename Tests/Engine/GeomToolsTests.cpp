// The polygon tools: the point-in-triangle test the ear clippers use, projection onto a plane, and
// chaining segments into closed, clockwise polygons.
#include "GeomTools.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
double SignedArea(const FUtilPoly2D& Poly)
{
	double Twice = 0.0;
	for (int32 Index = 0, Num = Poly.Verts.Num(); Index < Num; ++Index)
	{
		const FVector2D& A = Poly.Verts[Index].Pos;
		const FVector2D& B = Poly.Verts[(Index + 1) % Num].Pos;
		Twice += double(A.X) * B.Y - double(B.X) * A.Y;
	}
	return Twice / 2.0;
}

// The segments of the unit square's outline, each from a corner to the next, optionally with every
// other one turned round and the ends nudged by rounding-sized amounts.
TArray<FUtilEdge2D> SquareOutline(bool bMixDirections, float Nudge)
{
	const FVector2D Corners[4] = {FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 1.f), FVector2D(0.f, 1.f)};
	TArray<FUtilEdge2D> Edges;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		FUtilEdge2D Edge{Corners[Index], Corners[(Index + 1) % 4] + FVector2D(Nudge, -Nudge)};
		if (bMixDirections && Index % 2 == 1)
		{
			std::swap(Edge.V0, Edge.V1);
		}
		Edges.Add(Edge);
	}
	return Edges;
}
} // namespace

TEST(GeomTools, PointInTriangleCountsEdgesAndCornersAsInside)
{
	const FVector A(0.f, 0.f, 0.f), B(4.f, 0.f, 0.f), C(0.f, 4.f, 0.f);
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	struct FCase
	{
		FVector Point;
		bool bInside;
	};
	const FCase Cases[] = {
		{FVector(1.f, 1.f, 0.f), true},
		{FVector(2.f, 0.f, 0.f), true}, // on an edge
		{FVector(4.f, 0.f, 0.f), true}, // on a corner
		{FVector(2.f, 2.f, 0.f), true}, // on the long edge
		{FVector(3.f, 3.f, 0.f), false},
		{FVector(-0.1f, 1.f, 0.f), false},
		{FVector(1.f, 1.f, 7.f), true}, // judged across the edges, off the plane
		{FVector(NaN, 1.f, 0.f), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FGeomTools::PointInTriangle(A, B, C, Case.Point), Case.bInside) << Case.Point.X << ", " << Case.Point.Y << ", " << Case.Point.Z;
	}
	// A zero-area triangle contains every point: this is what keeps straight corners out of ear clipping.
	EXPECT_TRUE(FGeomTools::PointInTriangle(A, FVector(1.f, 0.f, 0.f), FVector(2.f, 0.f, 0.f), FVector(50.f, -9.f, 3.f)));
}

TEST(GeomTools, ProjectionFrameIsOrthonormalAndMapsBack)
{
	const FVector Normals[] = {FVector(0.f, 0.f, 1.f), FVector(0.f, 0.f, -1.f), FVector(1.f, 0.f, 0.f), FVector(0.6f, 0.f, 0.8f), FVector(0.f, -0.8f, 0.6f)};
	for (const FVector& Normal : Normals)
	{
		const FPlane Plane(FVector(1.f, 2.f, 3.f), Normal);
		const FVector OnPlane0 = FVector(1.f, 2.f, 3.f);
		const FVector OnPlane1 = OnPlane0 + (Normal ^ FVector(0.3f, 0.5f, 0.7f)) * 5.f;
		TArray<FUtilEdge2D> Edges2D;
		FMatrix Frame;
		FGeomTools::ProjectEdges(Edges2D, Frame, {FUtilEdge3D{OnPlane0, OnPlane1}}, Plane);
		ASSERT_EQ(Edges2D.Num(), 1);
		const FVector Axis1(Frame.M[0][0], Frame.M[0][1], Frame.M[0][2]);
		const FVector Axis2(Frame.M[1][0], Frame.M[1][1], Frame.M[1][2]);
		const FVector Third(Frame.M[2][0], Frame.M[2][1], Frame.M[2][2]);
		EXPECT_NEAR(Axis1.Size(), 1.f, 1e-6f);
		EXPECT_NEAR(Axis2.Size(), 1.f, 1e-6f);
		EXPECT_NEAR(Axis1 | Axis2, 0.f, 1e-6f);
		EXPECT_EQ(Third, Normal);
		EXPECT_TRUE((Axis1 ^ Axis2).Equals(Normal, 1e-6f)) << "the frame is right-handed about the normal";
		EXPECT_NEAR(Plane.PlaneDot(Frame.GetOrigin()), 0.f, 1e-5f);
		const FVector Back = Frame.GetOrigin() + Axis1 * Edges2D[0].V1.X + Axis2 * Edges2D[0].V1.Y;
		EXPECT_TRUE(Back.Equals(OnPlane1, 1e-4f));
	}
}

TEST(GeomTools, SegmentsChainIntoClockwisePolygonsWhateverTheirDirection)
{
	const float Nudges[] = {0.f, 3e-7f};
	for (const bool bMix : {false, true})
	{
		for (const float Nudge : Nudges)
		{
			TArray<FUtilPoly2D> Polys;
			FGeomTools::Build2DPolysFromEdges(Polys, SquareOutline(bMix, Nudge), FColor(255, 255, 255, 255), 1e-5f);
			ASSERT_EQ(Polys.Num(), 1) << "mixed " << bMix << ", nudge " << Nudge;
			ASSERT_EQ(Polys[0].Verts.Num(), 4);
			EXPECT_NEAR(SignedArea(Polys[0]), -1.0, 1e-5);
			EXPECT_EQ(Polys[0].Verts[0].Color, FColor(255, 255, 255, 255));
		}
	}
	// Without a tolerance equal ends still join.
	TArray<FUtilPoly2D> Exact;
	FGeomTools::Build2DPolysFromEdges(Exact, SquareOutline(true, 0.f), FColor(255, 255, 255, 255), 0.f);
	ASSERT_EQ(Exact.Num(), 1);
	EXPECT_EQ(Exact[0].Verts.Num(), 4);
	// The same outline the other way round still comes out clockwise.
	TArray<FUtilEdge2D> Reversed = SquareOutline(false, 0.f);
	for (FUtilEdge2D& Edge : Reversed)
	{
		std::swap(Edge.V0, Edge.V1);
	}
	TArray<FUtilPoly2D> Polys;
	FGeomTools::Build2DPolysFromEdges(Polys, Reversed, FColor(1, 2, 3, 4), 1e-5f);
	ASSERT_EQ(Polys.Num(), 1);
	EXPECT_NEAR(SignedArea(Polys[0]), -1.0, 1e-5);
}

TEST(GeomTools, OpenChainsDegenerateAndNonFiniteSegmentsAreLeftOut)
{
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	TArray<FUtilEdge2D> Edges = SquareOutline(true, 0.f);
	Edges.RemoveAt(2); // the square no longer closes
	Edges.Add(FUtilEdge2D{FVector2D(5.f, 5.f), FVector2D(5.f, 5.f)}); // zero length
	Edges.Add(FUtilEdge2D{FVector2D(NaN, 0.f), FVector2D(1.f, 0.f)}); // not finite
	Edges.Add(FUtilEdge2D{FVector2D(1e38f, 0.f), FVector2D(-1e38f, 3e38f)}); // too far out for the tolerance
	// A closed triangle far from the rest.
	Edges.Add(FUtilEdge2D{FVector2D(10.f, 10.f), FVector2D(11.f, 10.f)});
	Edges.Add(FUtilEdge2D{FVector2D(10.f, 11.f), FVector2D(11.f, 10.f)});
	Edges.Add(FUtilEdge2D{FVector2D(10.f, 11.f), FVector2D(10.f, 10.f)});
	TArray<FUtilPoly2D> Polys;
	FGeomTools::Build2DPolysFromEdges(Polys, Edges, FColor(255, 255, 255, 255), 1e-5f);
	ASSERT_EQ(Polys.Num(), 1);
	EXPECT_EQ(Polys[0].Verts.Num(), 3);
	EXPECT_LT(SignedArea(Polys[0]), 0.0);

	FGeomTools::GeneratePlanarTilingPolyUVs(Polys[0], 64.f);
	for (const FUtilVertex2D& Vertex : Polys[0].Verts)
	{
		EXPECT_EQ(Vertex.UV.X, Vertex.Pos.X / 64.f);
		EXPECT_EQ(Vertex.UV.Y, Vertex.Pos.Y / 64.f);
	}
}
