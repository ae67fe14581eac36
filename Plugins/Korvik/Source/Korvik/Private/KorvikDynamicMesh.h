#pragma once
// The bridge between the library's mesh record and the geometry layer's dynamic mesh, and the
// boolean run that the direct and the background boolean share.
#include "KorvikTypes.h"
#include "DynamicMesh3.h"
#include "Operations/MeshBoolean.h"

namespace KorvikDynamicMesh
{
// Per-vertex normals, colours and texture coordinates on, attribute set made, no triangles yet.
Geometry::FDynamicMesh3 MakeAttributedMesh();

// Vertices in order with the per-vertex values that exist; triangles the mesh refuses are left out.
Geometry::FDynamicMesh3 MeshDataToDynamicMesh(const FMeshData& Data);

// A triangle soup: three corners of its own per triangle, in ascending triangle id order.
FMeshData DynamicMeshToMeshData(const Geometry::FDynamicMesh3& Mesh);

Geometry::FTransform3d ToTransform3d(const FTransform& Transform);

// The geometry boolean's operation for a type other than E_None; false for values outside the enumeration.
bool ToBooleanOp(BooleanType Type, Geometry::FMeshBoolean::EBooleanOp& OutOp);

// Converts both records, combines them in the space of their transforms and converts the result
// back. Tolerances of 0, below or NaN take the fallbacks 1e-7 (snap) and 0.1 (winding).
FMeshData CombineMeshes(
	const FMeshData& MeshA, const FTransform& TransformA, const FMeshData& MeshB, const FTransform& TransformB, BooleanType Type, float Tol, float WindingTol);
} // namespace KorvikDynamicMesh
