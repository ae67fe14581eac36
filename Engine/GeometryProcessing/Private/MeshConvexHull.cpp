/*
 * Builds a convex hull from a mesh's vertices or a point list by running Qhull, then writes it as
 * a triangle mesh with vertex normals. Compute gathers the points, ComputeHull turns them into
 * compact position and triangle arrays, and WriteHull replaces the contents of the result mesh
 * with them. When a face limit is set and exceeded, Compute alternates simplification with a fresh
 * hull of the surviving vertices. A flat or too small input makes ComputeHull fail with both
 * arrays empty.
 */
#include "Operations/MeshConvexHull.h"

#include "MeshSimplification.h"

#include <cstdio>
#include <vector>

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

namespace Geometry
{

namespace
{

// Qhull writes its diagnostics to a stream; flat or tiny input is a normal case here, not an
// error worth printing.
struct FNullStream
{
	FILE* File = std::fopen("/dev/null", "w");
	~FNullStream()
	{
		if (File)
		{
			std::fclose(File);
		}
	}
	// The stderr fallback is never closed here, because the destructor closes only a stream that
	// File holds.
	FILE* Get() const { return File ? File : stderr; }
};

} // namespace

bool FMeshConvexHull::ComputeHull(const std::vector<FVector3d>& Points, std::vector<FVector3d>& OutPositions, std::vector<FIndex3i>& OutTriangles)
{
	OutPositions.clear();
	OutTriangles.clear();
	std::vector<coordT> Coordinates;
	Coordinates.reserve(Points.size() * 3);
	// Non-finite points are dropped, so Qhull's point IDs index Coordinates, not Points.
	for (const FVector3d& P : Points)
	{
		if (P.IsFinite())
		{
			Coordinates.push_back(P.X);
			Coordinates.push_back(P.Y);
			Coordinates.push_back(P.Z);
		}
	}
	const int NumPoints = static_cast<int>(Coordinates.size() / 3);
	if (NumPoints < 4)
	{
		return false;
	}

	FNullStream Null;
	qhT QhullState;
	qhT* qh = &QhullState;
	// QhullState is uninitialised stack memory, so it must be zeroed before qh_new_qhull reads it.
	qh_zero(qh, Null.Get());
	// Qt makes Qhull triangulate its facets: a cube's six square sides come out as twelve
	// triangles.
	char Flags[] = "qhull Qt";
	const int ExitCode = qh_new_qhull(qh, 3, NumPoints, Coordinates.data(), False, Flags, nullptr, Null.Get());
	if (ExitCode == 0)
	{
		// Gives output indices in order of first use, so interior points get none. If point 7 is
		// met first it becomes vertex 0, and later facets reuse that index.
		std::vector<int> PointToVertex(NumPoints, -1);
		facetT* facet;
		FORALLfacets
		{
			if (qh_setsize(qh, facet->vertices) != 3)
			{
				continue;
			}
			int Corners[3];
			int K = 0;
			vertexT* vertex;
			vertexT** vertexp;
			FOREACHvertex_(facet->vertices)
			{
				const int PointID = qh_pointid(qh, vertex->point);
				if (PointID < 0 || PointID >= NumPoints)
				{
					continue; // not one of the input points (qhull never does this for "Qt")
				}
				if (PointToVertex[PointID] < 0)
				{
					PointToVertex[PointID] = static_cast<int>(OutPositions.size());
					OutPositions.emplace_back(vertex->point[0], vertex->point[1], vertex->point[2]);
				}
				Corners[K++] = PointToVertex[PointID];
			}
			if (K != 3)
			{
				continue;
			}
			FIndex3i Tri(Corners[0], Corners[1], Corners[2]);
			// Qhull's vertex order says nothing about orientation; turn each triangle to agree
			// with the facet's outward normal.
			const FVector3d Outward(facet->normal[0], facet->normal[1], facet->normal[2]);
			const FVector3d A = OutPositions[Tri.A], B = OutPositions[Tri.B], C = OutPositions[Tri.C];
			if ((B - A).Cross(C - A).Dot(Outward) < 0)
			{
				std::swap(Tri.B, Tri.C);
			}
			OutTriangles.push_back(Tri);
		}
	}
	// Facets and vertices live in Qhull's memory, so results are copied out before this. Both
	// frees run after a failed build too, long blocks first, then the short-block pool.
	qh_freeqhull(qh, !qh_ALL);
	int CurrentLong = 0, TotalLong = 0;
	qh_memfreeshort(qh, &CurrentLong, &TotalLong);
	// A closed solid needs at least four triangles, as in a tetrahedron.
	if (ExitCode != 0 || OutTriangles.size() < 4)
	{
		OutPositions.clear();
		OutTriangles.clear();
		return false;
	}
	return true;
}

namespace
{

void WriteHull(const std::vector<FVector3d>& Positions, const std::vector<FIndex3i>& Triangles, FDynamicMesh3& Hull)
{
	Hull.Clear();
	FVector3d Centre;
	for (const FVector3d& P : Positions)
	{
		Centre += P;
	}
	if (!Positions.empty())
	{
		Centre = Centre * (1.0 / static_cast<double>(Positions.size()));
	}
	// Appending in order to a cleared mesh keeps vertex IDs equal to indices in Positions, which
	// the triangles and Normals rely on.
	for (const FVector3d& P : Positions)
	{
		Hull.AppendVertex(P);
	}
	std::vector<FVector3d> Normals(Positions.size());
	for (const FIndex3i& T : Triangles)
	{
		if (Hull.AppendTriangle(T) >= 0)
		{
			// Left unnormalised: its length is twice the triangle's area, so larger faces weigh
			// more in the vertex normal.
			const FVector3d AreaVector = (Positions[T.B] - Positions[T.A]).Cross(Positions[T.C] - Positions[T.A]);
			Normals[T.A] += AreaVector;
			Normals[T.B] += AreaVector;
			Normals[T.C] += AreaVector;
		}
	}
	for (int VertexID : Hull.VertexIndicesItr())
	{
		FVector3d N = Normals[VertexID];
		if (!N.Normalize())
		{
			// A vertex whose sum has no usable direction points away from the average position
			// instead.
			N = (Positions[VertexID] - Centre).Normalized();
		}
		Hull.SetVertexNormal(VertexID, FVector3f(N));
	}
}

} // namespace

bool FMeshConvexHull::Compute()
{
	ConvexHull.Clear();
	std::vector<FVector3d> MeshPoints;
	if (Mesh)
	{
		MeshPoints.reserve(Mesh->VertexCount());
		for (int VertexID : Mesh->VertexIndicesItr())
		{
			MeshPoints.push_back(Mesh->GetVertex(VertexID));
		}
	}
	else if (!Points)
	{
		return false;
	}
	std::vector<FVector3d> Positions;
	std::vector<FIndex3i> Triangles;
	// Mesh takes precedence when both sources are set.
	if (!ComputeHull(Mesh ? MeshPoints : *Points, Positions, Triangles))
	{
		return false;
	}
	WriteHull(Positions, Triangles, ConvexHull);

	if (bPostSimplify && MaxTargetFaceCount > 0 && ConvexHull.TriangleCount() > MaxTargetFaceCount)
	{
		// Simplifying drops hull vertices; the hull of those that remain is convex again. A few
		// rounds with a lower target catch the faces the re-hull adds back.
		const int Target = std::max(4, MaxTargetFaceCount);
		int Ask = Target;
		for (int Round = 0; Round < 8 && ConvexHull.TriangleCount() > Target; ++Round)
		{
			// Works on a copy so ConvexHull survives if the re-hull fails.
			FDynamicMesh3 Reduced(ConvexHull);
			FMeshSimplification Simplifier(&Reduced);
			Simplifier.SimplifyToTriangleCount(Ask);
			std::vector<FVector3d> Kept;
			for (int VertexID : Reduced.VertexIndicesItr())
			{
				Kept.push_back(Reduced.GetVertex(VertexID));
			}
			std::vector<FVector3d> NewPositions;
			std::vector<FIndex3i> NewTriangles;
			if (!ComputeHull(Kept, NewPositions, NewTriangles))
			{
				break; // what remained is flat: keep the last hull that had volume
			}
			// A re-hull with more triangles than the current one is discarded, so the count never
			// rises between rounds.
			if (NewTriangles.size() <= static_cast<size_t>(ConvexHull.TriangleCount()))
			{
				WriteHull(NewPositions, NewTriangles, ConvexHull);
			}
			// With a target of 100 the requests run 100, 75, 56, 42.
			Ask = std::max(1, Ask * 3 / 4);
		}
	}
	return true;
}

} // namespace Geometry
