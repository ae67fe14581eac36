/*
 * Computes how many times a triangle set winds around a query point, as the sum of signed solid
 * angles divided by 4 pi. Build keeps the usable triangles and arranges an index list over them
 * into a binary tree, where each node covers one contiguous run of that list and carries its
 * summed area vector, centre and radius. WindingNumber walks the tree and replaces distant nodes
 * by one dipole term, while WindingNumberExact sums the stored triangles directly. Both queries
 * read what the last Build stored.
 */
#include "WindingNumber.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Geometry
{

namespace
{
// Nodes with more triangles than this are split: 9 become runs of 4 and 5.
constexpr int LeafSize = 8;
}

void FFastWindingTree::Build(const std::vector<FVector3d>& Positions, const std::vector<FIndex3i>& Triangles)
{
	Tris.clear();
	Order.clear();
	Nodes.clear();
	const int NumPositions = static_cast<int>(Positions.size());
	Tris.reserve(Triangles.size());
	for (const FIndex3i& T : Triangles)
	{
		if (T.A < 0 || T.B < 0 || T.C < 0 || T.A >= NumPositions || T.B >= NumPositions || T.C >= NumPositions)
		{
			continue;
		}
		FTri Tri{Positions[T.A], Positions[T.B], Positions[T.C]};
		if (Tri.A.IsFinite() && Tri.B.IsFinite() && Tri.C.IsFinite())
		{
			Tris.push_back(Tri);
		}
	}
	if (Tris.empty())
	{
		return;
	}
	std::vector<FVector3d> Centroids(Tris.size());
	Order.resize(Tris.size());
	for (size_t i = 0; i < Tris.size(); ++i)
	{
		Centroids[i] = (Tris[i].A + Tris[i].B + Tris[i].C) * (1.0 / 3.0);
		Order[i] = static_cast<int>(i);
	}
	Nodes.reserve(2 * Tris.size() / LeafSize + 2);
	BuildNode(0, static_cast<int>(Tris.size()), Centroids);
}

int FFastWindingTree::BuildNode(int First, int Count, std::vector<FVector3d>& Centroids)
{
	const int NodeIndex = static_cast<int>(Nodes.size());
	// The slot is claimed before the children, which puts the root at index 0. The node is filled
	// in a local copy because the recursion can reallocate Nodes.
	Nodes.emplace_back();
	FNode Node;
	Node.First = First;
	Node.Count = Count;
	Node.BoxMin = FVector3d(HUGE_VAL, HUGE_VAL, HUGE_VAL);
	Node.BoxMax = FVector3d(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
	FVector3d CentroidMin = Node.BoxMin, CentroidMax = Node.BoxMax;
	FVector3d WeightedCentre;
	double AreaSum = 0;
	for (int i = First; i < First + Count; ++i)
	{
		const FTri& Tri = Tris[Order[i]];
		for (const FVector3d* P : {&Tri.A, &Tri.B, &Tri.C})
		{
			for (int Axis = 0; Axis < 3; ++Axis)
			{
				Node.BoxMin[Axis] = std::min(Node.BoxMin[Axis], (*P)[Axis]);
				Node.BoxMax[Axis] = std::max(Node.BoxMax[Axis], (*P)[Axis]);
			}
		}
		const FVector3d& C = Centroids[Order[i]];
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			CentroidMin[Axis] = std::min(CentroidMin[Axis], C[Axis]);
			CentroidMax[Axis] = std::max(CentroidMax[Axis], C[Axis]);
		}
		const FVector3d AreaVector = (Tri.B - Tri.A).Cross(Tri.C - Tri.A) * 0.5;
		const double Area = AreaVector.Length();
		Node.AreaNormal += AreaVector;
		WeightedCentre += C * Area;
		AreaSum += Area;
	}
	// Weighted by area; when all areas are zero the box middle avoids a division by zero.
	Node.Centre = AreaSum > 0 ? WeightedCentre * (1.0 / AreaSum) : (Node.BoxMin + Node.BoxMax) * 0.5;
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		const FVector3d P(
			(Corner & 1) ? Node.BoxMax.X : Node.BoxMin.X, (Corner & 2) ? Node.BoxMax.Y : Node.BoxMin.Y, (Corner & 4) ? Node.BoxMax.Z : Node.BoxMin.Z);
		Node.Radius = std::max(Node.Radius, (P - Node.Centre).Length());
	}

	if (Count > LeafSize)
	{
		int Axis = 0;
		const FVector3d Extent = CentroidMax - CentroidMin;
		if (Extent.Y > Extent.X)
			Axis = 1;
		if (Extent.Z > Extent[Axis])
			Axis = 2;
		const int Mid = First + Count / 2;
		// Splitting by count leaves neither half empty, even when all centroids coincide, and
		// keeps the depth logarithmic.
		std::nth_element(Order.begin() + First, Order.begin() + Mid, Order.begin() + First + Count,
			[&Centroids, Axis](int L, int R) { return Centroids[L][Axis] < Centroids[R][Axis]; });
		Node.Left = BuildNode(First, Mid - First, Centroids);
		Node.Right = BuildNode(Mid, First + Count - Mid, Centroids);
	}
	Nodes[NodeIndex] = Node;
	return NodeIndex;
}

// Van Oosterom and Strackee: the signed solid angle of a triangle seen from Q.
double FFastWindingTree::TriangleSolidAngle(const FTri& Tri, const FVector3d& Q)
{
	const FVector3d A = Tri.A - Q, B = Tri.B - Q, C = Tri.C - Q;
	const double Numerator = A.Dot(B.Cross(C));
	if (Numerator == 0)
	{
		return 0; // on the triangle's plane (atan2 of a zero numerator is zero or left out)
	}
	const double LA = A.Length(), LB = B.Length(), LC = C.Length();
	// This can be negative for large angles, so atan2 is needed to keep the quadrant. Unit points
	// on the three axes seen from the origin give 2 * atan2(1, 1) = pi / 2, an eighth of the
	// sphere.
	const double Denominator = LA * LB * LC + A.Dot(B) * LC + B.Dot(C) * LA + C.Dot(A) * LB;
	return 2.0 * std::atan2(Numerator, Denominator);
}

double FFastWindingTree::WindingNumberExact(const FVector3d& Query) const
{
	double Sum = 0;
	for (const FTri& Tri : Tris)
	{
		Sum += TriangleSolidAngle(Tri, Query);
	}
	return Sum / (4.0 * std::numbers::pi);
}

double FFastWindingTree::WindingNumber(const FVector3d& Query) const
{
	if (Nodes.empty() || !Query.IsFinite())
	{
		return 0;
	}
	double Sum = 0;
	// Each level adds at most one waiting node, so a million triangles, about 17 splits deep, need
	// about 18 entries.
	int Stack[128];
	int Top = 0;
	Stack[Top++] = 0;
	while (Top > 0)
	{
		const FNode& Node = Nodes[Stack[--Top]];
		const FVector3d ToCentre = Node.Centre - Query;
		const double Distance = ToCentre.Length();
		// The zero check protects the division when the query sits on the centre of a node without
		// extent.
		if (Distance > FarFieldRatio * Node.Radius && Distance > 0)
		{
			// The node seen from far away: a dipole of its summed area vector.
			Sum += Node.AreaNormal.Dot(ToCentre) / (Distance * Distance * Distance);
		}
		else if (Node.Left < 0 || Top + 2 > 128)
		{
			// A node's run includes all its descendants' triangles, so an inner node met with a
			// full stack can also be summed here, only more slowly.
			for (int i = Node.First; i < Node.First + Node.Count; ++i)
			{
				Sum += TriangleSolidAngle(Tris[Order[i]], Query);
			}
		}
		else
		{
			Stack[Top++] = Node.Left;
			Stack[Top++] = Node.Right;
		}
	}
	return Sum / (4.0 * std::numbers::pi);
}

} // namespace Geometry
