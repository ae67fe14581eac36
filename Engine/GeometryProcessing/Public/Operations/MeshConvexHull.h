// FMeshConvexHull: the convex hull of a mesh's vertices as a closed, outward-facing mesh.
#pragma once

#include "DynamicMesh3.h"

#include <vector>

namespace Geometry
{

class FMeshConvexHull
{
public:
	explicit FMeshConvexHull(const FDynamicMesh3* InMesh) : Mesh(InMesh) {}
	// The hull of these points, for callers that hold vertices and need no mesh built first.
	explicit FMeshConvexHull(const std::vector<FVector3d>* InPoints) : Mesh(nullptr), Points(InPoints) {}

	const FDynamicMesh3* Mesh;
	const std::vector<FVector3d>* Points = nullptr;

	// With bPostSimplify and a positive count, the hull is reduced to at most this many faces
	// (a hull never has fewer than four).
	int MaxTargetFaceCount = 0;
	bool bPostSimplify = false;

	// Per-vertex normals of the hull, when it has them on, point away from its centre.
	FDynamicMesh3 ConvexHull;

	// False, with an empty hull, when the vertices span no volume (fewer than four, all on one
	// plane, or not finite).
	bool Compute();

	// The hull of a set of points. Non-finite points are ignored.
	static bool ComputeHull(const std::vector<FVector3d>& Points, std::vector<FVector3d>& OutPositions, std::vector<FIndex3i>& OutTriangles);
};

} // namespace Geometry
