// Generalised winding number of a triangle set: 1 inside a closed outward mesh, 0 outside, and a
// smooth value in between for open or broken surfaces. A bounding-volume tree answers far
// queries with a dipole approximation, so a query costs about log n instead of n.
#pragma once

#include "GeometryTypes.h"

#include <vector>

namespace Geometry
{

class FFastWindingTree
{
public:
	FFastWindingTree() = default;
	FFastWindingTree(const std::vector<FVector3d>& Positions, const std::vector<FIndex3i>& Triangles) { Build(Positions, Triangles); }

	void Build(const std::vector<FVector3d>& Positions, const std::vector<FIndex3i>& Triangles);
	double WindingNumber(const FVector3d& Query) const;
	// Exact sum over every triangle; for tests and small inputs.
	double WindingNumberExact(const FVector3d& Query) const;
	bool IsEmpty() const { return Tris.empty(); }

	// A node is approximated when the query is farther than this many node radii away.
	double FarFieldRatio = 3.0;

private:
	struct FTri
	{
		FVector3d A, B, C;
	};
	struct FNode
	{
		FVector3d BoxMin, BoxMax;
		FVector3d Centre; // area-weighted centroid
		FVector3d AreaNormal; // sum of area vectors (normal times area)
		double Radius = 0;
		int First = 0, Count = 0; // range of Order for leaves
		int Left = -1, Right = -1;
	};

	int BuildNode(int First, int Count, std::vector<FVector3d>& Centroids);
	static double TriangleSolidAngle(const FTri& Tri, const FVector3d& Q);

	std::vector<FTri> Tris;
	std::vector<int> Order;
	std::vector<FNode> Nodes;
};

} // namespace Geometry
