#pragma once
// Records as CGAL surface meshes, for the benchmarks whose peer is CGAL. Written for any record type
// so that it needs no engine header: those define a check() macro that CGAL's own headers trip over.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <vector>

namespace BenchSurfaceMesh
{
using FKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using FSurfaceMesh = CGAL::Surface_mesh<FKernel::Point_3>;

// The same vertices and triangles; bReverseWinding turns every triangle over, for peers that want
// closed meshes counter-clockwise seen from outside where the library's run clockwise.
template <typename MeshType>
FSurfaceMesh ToSurfaceMesh(const MeshType& Mesh, bool bReverseWinding = false)
{
	FSurfaceMesh Out;
	std::vector<FSurfaceMesh::Vertex_index> Vertices;
	Vertices.reserve(static_cast<size_t>(Mesh.Verts.Num()));
	for (const auto& V : Mesh.Verts)
	{
		Vertices.push_back(Out.add_vertex(FKernel::Point_3(V.X, V.Y, V.Z)));
	}
	for (int TriPos = 0; TriPos + 2 < Mesh.Tris.Num(); TriPos += 3)
	{
		const int Second = Mesh.Tris[TriPos + (bReverseWinding ? 2 : 1)];
		const int Third = Mesh.Tris[TriPos + (bReverseWinding ? 1 : 2)];
		Out.add_face(Vertices[Mesh.Tris[TriPos]], Vertices[Second], Vertices[Third]);
	}
	return Out;
}
} // namespace BenchSurfaceMesh
