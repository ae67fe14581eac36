// FMeshSimplification: thins a mesh in place, either to a triangle count or by removing vertices
// whose removal keeps every face within an angle of its original direction (planar reduction).
#pragma once

#include "DynamicMesh3.h"

#include <functional>

namespace Geometry
{

class FMeshSimplification
{
public:
	explicit FMeshSimplification(FDynamicMesh3* InMesh) : Mesh(InMesh) {}

	FDynamicMesh3* Mesh;

	// Open borders keep their shape: in the error-bounded stage of SimplifyToTriangleCount border
	// vertices stay where they are, and in the planar reduction a border vertex is removed only
	// along its border where the border runs straight within the angle tolerance. On by default.
	bool bKeepBorderShape = true;

	// When the error-bounded stage cannot reach the target count, cluster vertices on a grid until
	// it is reached (this stage ignores borders). On by default.
	bool bAllowClusteringFallback = true;

	// Treat vertices at one exact position as one, so a triangle soup or a mesh split along
	// attribute seams simplifies as the surface it shows; the merged vertex keeps the values of
	// the first of them. Off by default.
	bool bMergeCoincidentVertices = false;

	// The planar reduction passes over candidate edges that cannot collapse (repeats, and edges of
	// removed vertices). Off, it takes every candidate as found: much slower on large flat regions,
	// with the same result. On by default.
	bool bSkipIdleCandidates = true;

	// Reduces the mesh to at most TargetTriangleCount triangles (at least one is asked for).
	// Vertices keep their positions and values; the triangles are new. Returns the count reached.
	int SimplifyToTriangleCount(int TargetTriangleCount);

	// The same on plain arrays, for a caller that holds no mesh: Positions are the vertices in id
	// order, Indices the triangles (three each, every index naming a position) in id order, as the
	// mesh would hold them. Returns the triangles the mesh would be handed, before it refuses any
	// (FDynamicMesh3::AcceptedTriangles gives those it takes); the mesh is not used.
	std::vector<unsigned int> SimplifyToTriangleCount(
		const std::vector<FVector3d>& Positions, std::vector<unsigned int> Indices, int TargetTriangleCount) const;

	// Removes vertices by collapsing edges onto one of their ends while every face the collapse
	// changes stays within AngleToleranceDegrees of the direction it had at the start, and only
	// edges the filter accepts (by their two vertex ids; null accepts all). Flat regions come out
	// with few large triangles; vertices that remain do not move.
	int SimplifyToMinimalPlanar(double AngleToleranceDegrees, const std::function<bool(int VertexA, int VertexB)>& EdgeFilter = nullptr);

	// The same on plain arrays, as for the count form above (vertex ids are the positions'
	// indices). Indices becomes the triangles the mesh would be handed, before it refuses any;
	// false when the mesh would be left as it is (no triangle, or a position not finite), with
	// Indices then as given.
	bool SimplifyToMinimalPlanar(std::vector<FVector3d> Positions, std::vector<unsigned int>& Indices, double AngleToleranceDegrees,
		const std::function<bool(int VertexA, int VertexB)>& EdgeFilter = nullptr) const;
};

} // namespace Geometry
