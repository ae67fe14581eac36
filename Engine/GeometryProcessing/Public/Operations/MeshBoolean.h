// FMeshBoolean: union, intersection and difference of two transformed meshes, and trimming or
// tagging the first mesh by the inside of the second.
//
// Both meshes are placed by their transforms; the result lies in that common space. Corners at
// one position are taken as one vertex first (a triangle soup of a closed solid is that solid),
// and an open mesh that closes when its corners within SnapTolerance join is taken as closed.
// Closed, manifold, self-intersection-free input is cut exactly along the intersection curves and
// each piece is kept by which side of the other mesh it lies on. Open input is cut the same way and
// classified by the generalised winding number of the other mesh against WindingThreshold.
// Input that cannot be cut (self-intersecting, non-manifold, degenerate) is classified triangle
// by triangle without cutting. Non-finite coordinates give an empty result. Nothing throws.
#pragma once

#include "DynamicMesh3.h"

#include <string>

namespace Geometry
{

class FMeshBoolean
{
public:
	enum class EBooleanOp
	{
		Union,
		Intersect,
		Difference,
		// Remove the parts of the first mesh inside the second.
		TrimInside,
		// Remove the parts of the first mesh outside the second.
		TrimOutside,
		// Keep the first mesh; give its parts inside the second a new triangle group.
		NewGroupInside,
		// Keep the first mesh; give its parts outside the second a new triangle group.
		NewGroupOutside,
	};

	// How the result was found, for callers and tests that care.
	enum class EMethod
	{
		None,
		// Both meshes were cut along their intersection before classification.
		Corefined,
		// The input could not be cut; whole triangles were classified.
		WholeTriangles,
	};

	FMeshBoolean(const FDynamicMesh3* InMeshA, const FTransform3d& InTransformA, const FDynamicMesh3* InMeshB, const FTransform3d& InTransformB,
		FDynamicMesh3* OutputMesh, EBooleanOp InOperation)
		: MeshA(InMeshA), MeshB(InMeshB), TransformA(InTransformA), TransformB(InTransformB), Result(OutputMesh), Operation(InOperation)
	{}

	const FDynamicMesh3* MeshA;
	const FDynamicMesh3* MeshB;
	FTransform3d TransformA;
	FTransform3d TransformB;
	FDynamicMesh3* Result;
	EBooleanOp Operation;

	// Edges shorter than this that the cut leaves behind are collapsed.
	double SnapTolerance = 1e-6;
	// A point is inside an open mesh when that mesh's winding number there exceeds this.
	double WindingThreshold = 0.5;

	// Replaces the content of Result (its attribute switches are kept). Returns false when the
	// input could not be combined soundly; Result then holds what could be found, often nothing.
	bool Compute();

	EMethod MethodUsed() const { return Method; }

	// Why the last result is empty or only approximate, for the caller to report; empty when the
	// inputs were combined exactly (or one of them had no triangles).
	const std::string& GetProblem() const { return Problem; }

private:
	EMethod Method = EMethod::None;
	std::string Problem;
};

} // namespace Geometry
