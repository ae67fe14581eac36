// The one translation unit that includes CGAL's corefinement: it is slow and memory hungry to
// compile, so nothing else includes these headers.
#include "Operations/MeshBoolean.h"

#include "WindingNumber.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/manifoldness.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Bounded_normal_change_filter.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Edge_length_cost.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Edge_length_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Midpoint_placement.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#if defined(CGAL_LINKED_WITH_TBB)
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

namespace Geometry
{

namespace
{

namespace PMP = CGAL::Polygon_mesh_processing;
namespace SMS = CGAL::Surface_mesh_simplification;

using FKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using FPoint = FKernel::Point_3;
using FSurfaceMesh = CGAL::Surface_mesh<FPoint>;
using FVertexIndex = FSurfaceMesh::Vertex_index;
using FFaceIndex = FSurfaceMesh::Face_index;
using FEdgeIndex = FSurfaceMesh::Edge_index;
using FHalfedgeIndex = FSurfaceMesh::Halfedge_index;
// The points where the two surfaces cross, exactly: the cut stores them rounded, and two surfaces
// a rounding apart can only be told apart at the exact points.
using FExactKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using FExactPoint = FExactKernel::Point_3;

// One input mesh placed in the common space, compacted, with its per-vertex values.
struct FWorkMesh
{
	std::vector<FVector3d> Positions;
	std::vector<FIndex3i> Triangles;
	std::vector<int> Groups;
	std::vector<FVector3f> Normals;
	std::vector<FVector3f> Colors;
	std::vector<FVector2f> UVs;
	// The vertex that stands for each vertex in the cut: soups and seams repeat positions, and a
	// closed surface is only seen as closed once its corners at one position are one vertex.
	std::vector<int> CutVertex;
	bool bFinite = true;
};

FWorkMesh MakeWorkMesh(const FDynamicMesh3* Mesh, const FTransform3d& Transform)
{
	FWorkMesh Work;
	if (!Mesh)
	{
		return Work;
	}
	std::vector<int> Remap(Mesh->MaxVertexID(), -1);
	for (int VertexID : Mesh->VertexIndicesItr())
	{
		if (Mesh->GetVtxTriangleCount(VertexID) == 0)
		{
			continue;
		}
		Remap[VertexID] = static_cast<int>(Work.Positions.size());
		const FVector3d P = Transform.TransformPosition(Mesh->GetVertex(VertexID));
		Work.bFinite = Work.bFinite && P.IsFinite();
		Work.Positions.push_back(P);
		Work.Normals.push_back(FVector3f(Transform.TransformNormal(FVector3d(Mesh->GetVertexNormal(VertexID)))));
		Work.Colors.push_back(Mesh->GetVertexColor(VertexID));
		Work.UVs.push_back(Mesh->GetVertexUV(VertexID));
	}
	const bool bFlip = Transform.ReversesOrientation();
	for (int TriangleID : Mesh->TriangleIndicesItr())
	{
		const FIndex3i T = Mesh->GetTriangle(TriangleID);
		Work.Triangles.push_back(bFlip ? FIndex3i(Remap[T.B], Remap[T.A], Remap[T.C]) : FIndex3i(Remap[T.A], Remap[T.B], Remap[T.C]));
		Work.Groups.push_back(Mesh->GetTriangleGroup(TriangleID));
	}
	return Work;
}

bool LexicographicLess(const FVector3d& A, const FVector3d& B) { return A.X < B.X || (A.X == B.X && (A.Y < B.Y || (A.Y == B.Y && A.Z < B.Z))); }

// Vertices at exactly one position become the lowest-numbered of them.
void MergeEqualPositions(FWorkMesh& Work)
{
	const int NumVertices = static_cast<int>(Work.Positions.size());
	std::vector<int> Order(NumVertices);
	for (int i = 0; i < NumVertices; ++i)
	{
		Order[i] = i;
	}
	std::sort(Order.begin(), Order.end(), [&Work](int L, int R) {
		const FVector3d& A = Work.Positions[L];
		const FVector3d& B = Work.Positions[R];
		return LexicographicLess(A, B) || (A == B && L < R);
	});
	Work.CutVertex.assign(NumVertices, 0);
	for (int i = 0; i < NumVertices; ++i)
	{
		const bool bSameAsPrevious = i > 0 && Work.Positions[Order[i]] == Work.Positions[Order[i - 1]];
		Work.CutVertex[Order[i]] = bSameAsPrevious ? Work.CutVertex[Order[i - 1]] : Order[i];
	}
}

// Then, in vertex order, each remaining vertex joins the lowest-numbered earlier one within
// Tolerance that still stands for itself, so no chain of joins drifts further than Tolerance. A
// grid of cells as wide as the tolerance finds the candidates among the 27 cells around a vertex.
void MergeWithinTolerance(FWorkMesh& Work, double Tolerance)
{
	struct FCellEntry
	{
		int64_t Cell[3];
		int Vertex;
		bool SameCell(const FCellEntry& R) const { return Cell[0] == R.Cell[0] && Cell[1] == R.Cell[1] && Cell[2] == R.Cell[2]; }
		bool operator<(const FCellEntry& R) const
		{
			for (int Axis = 0; Axis < 3; ++Axis)
			{
				if (Cell[Axis] != R.Cell[Axis])
				{
					return Cell[Axis] < R.Cell[Axis];
				}
			}
			return Vertex < R.Vertex;
		}
	};
	const double Limit = 4.0e18; // cells beyond this do not fit 64 bits; such vertices are left alone
	const int NumVertices = static_cast<int>(Work.Positions.size());
	std::vector<FCellEntry> Entries;
	std::vector<int> EntryOf(NumVertices, -1);
	for (int i = 0; i < NumVertices; ++i)
	{
		FCellEntry Entry;
		bool bFits = Work.CutVertex[i] == i;
		for (int Axis = 0; Axis < 3 && bFits; ++Axis)
		{
			const double Scaled = std::floor(Work.Positions[i][Axis] / Tolerance);
			bFits = std::abs(Scaled) < Limit;
			Entry.Cell[Axis] = bFits ? static_cast<int64_t>(Scaled) : 0;
		}
		if (bFits)
		{
			Entry.Vertex = i;
			EntryOf[i] = static_cast<int>(Entries.size());
			Entries.push_back(Entry);
		}
	}
	const std::vector<FCellEntry> Cells = Entries;
	std::sort(Entries.begin(), Entries.end());
	for (int i = 0; i < NumVertices; ++i)
	{
		if (EntryOf[i] < 0)
		{
			continue;
		}
		const FCellEntry& Entry = Cells[EntryOf[i]];
		int Best = i;
		for (int Neighbour = 0; Neighbour < 27; ++Neighbour)
		{
			FCellEntry Probe;
			Probe.Cell[0] = Entry.Cell[0] + Neighbour % 3 - 1;
			Probe.Cell[1] = Entry.Cell[1] + (Neighbour / 3) % 3 - 1;
			Probe.Cell[2] = Entry.Cell[2] + Neighbour / 9 - 1;
			Probe.Vertex = -1;
			for (auto It = std::lower_bound(Entries.begin(), Entries.end(), Probe); It != Entries.end() && It->SameCell(Probe) && It->Vertex < Best; ++It)
			{
				const int j = It->Vertex;
				if (Work.CutVertex[j] == j && (Work.Positions[j] - Work.Positions[i]).Length() <= Tolerance)
				{
					Best = j;
				}
			}
		}
		Work.CutVertex[i] = Best;
	}
	// Exact duplicates follow the vertex that stands for them, which was decided before them.
	for (int i = 0; i < NumVertices; ++i)
	{
		Work.CutVertex[i] = Work.CutVertex[Work.CutVertex[i]];
	}
}

FPoint ToPoint(const FVector3d& V) { return FPoint(V.X, V.Y, V.Z); }
FVector3d ToVector(const FPoint& P) { return FVector3d(P.x(), P.y(), P.z()); }

// The CGAL form of a work mesh and what is known about it.
struct FCutMesh
{
	FSurfaceMesh Mesh;
	FSurfaceMesh::Property_map<FFaceIndex, int> Origin; // triangle of the work mesh
	bool bUsable = false; // manifold, no degenerate faces, no self-intersections
	bool bClosed = false;
	bool bReversed = false; // faces turned against their work triangles (an inside-out input)
	// After a cut: the crossing point that each new vertex stands for, in the table both meshes share.
	std::vector<int> NodeOfVertex;
	const std::vector<std::optional<FExactPoint>>* Nodes = nullptr;
};

FExactPoint ToExact(const FPoint& P) { return FExactPoint(P.x(), P.y(), P.z()); }

// A vertex of a cut mesh at its exact position: the input's own, or the crossing it was made for.
FExactPoint ExactPointOf(const FCutMesh& Cut, FVertexIndex V)
{
	const std::size_t Index = static_cast<std::size_t>(V);
	if (Cut.Nodes && Index < Cut.NodeOfVertex.size() && Cut.NodeOfVertex[Index] >= 0)
	{
		const std::size_t Node = static_cast<std::size_t>(Cut.NodeOfVertex[Index]);
		if (Node < Cut.Nodes->size() && (*Cut.Nodes)[Node])
		{
			return *(*Cut.Nodes)[Node];
		}
	}
	return ToExact(Cut.Mesh.point(V));
}

// Runs Body(0) ... Body(Count - 1), on several cores when there are many; each call must touch
// only its own output.
template <typename FBody>
void ParallelFor(size_t Count, FBody&& Body)
{
#if defined(CGAL_LINKED_WITH_TBB)
	if (Count >= 256)
	{
		tbb::parallel_for(tbb::blocked_range<size_t>(0, Count, 64), [&Body](const tbb::blocked_range<size_t>& Range) {
			for (size_t i = Range.begin(); i != Range.end(); ++i)
			{
				Body(i);
			}
		});
		return;
	}
#endif
	for (size_t i = 0; i < Count; ++i)
	{
		Body(i);
	}
}

// One pass over the mesh (asking vertex by vertex costs a pass each).
bool HasNonManifoldVertex(const FSurfaceMesh& Mesh)
{
	std::vector<FSurfaceMesh::Halfedge_index> Umbrellas;
	PMP::non_manifold_vertices(Mesh, std::back_inserter(Umbrellas));
	return !Umbrellas.empty();
}

// The parallel search splits the work into many box sets that each sort and scan again: with one
// core to run on it costs two to three times the sequential search, which finds the same answer.
bool DoesSelfIntersect(const FSurfaceMesh& Mesh)
{
#if defined(CGAL_LINKED_WITH_TBB)
	if (tbb::this_task_arena::max_concurrency() > 1)
	{
		return PMP::does_self_intersect<CGAL::Parallel_tag>(Mesh);
	}
#endif
	return PMP::does_self_intersect<CGAL::Sequential_tag>(Mesh);
}

// Builds the cut mesh on the merged vertices and checks what the cut needs: a manifold surface
// without degenerate faces or self-intersections. Returns why it cannot be cut, or nullptr.
const char* BuildCutMesh(const FWorkMesh& Work, FCutMesh& Out)
{
	Out.Mesh.clear();
	Out.Origin = Out.Mesh.add_property_map<FFaceIndex, int>("f:origin", -1).first;
	Out.bUsable = false;
	Out.bClosed = false;
	Out.bReversed = false;
	Out.NodeOfVertex.clear();
	Out.Nodes = nullptr;
	if (!Work.bFinite)
	{
		return "it has coordinates that are not finite";
	}
	Out.Mesh.reserve(static_cast<FSurfaceMesh::size_type>(Work.Positions.size()), static_cast<FSurfaceMesh::size_type>(Work.Triangles.size() * 3 / 2),
		static_cast<FSurfaceMesh::size_type>(Work.Triangles.size()));
	std::vector<FVertexIndex> Vertices(Work.Positions.size());
	for (size_t i = 0; i < Work.Positions.size(); ++i)
	{
		if (Work.CutVertex[i] == static_cast<int>(i))
		{
			Vertices[i] = Out.Mesh.add_vertex(ToPoint(Work.Positions[i]));
		}
	}
	for (size_t i = 0; i < Work.Triangles.size(); ++i)
	{
		const FIndex3i& T = Work.Triangles[i];
		const int A = Work.CutVertex[T.A], B = Work.CutVertex[T.B], C = Work.CutVertex[T.C];
		if (A == B || B == C || C == A)
		{
			continue; // its corners merged: it has no area and adds nothing to the shape
		}
		const FFaceIndex Face = Out.Mesh.add_face(Vertices[A], Vertices[B], Vertices[C]);
		if (Face == FSurfaceMesh::null_face())
		{
			return "it is not manifold (an edge with more than two triangles, or triangles facing against each other)";
		}
		Out.Origin[Face] = static_cast<int>(i);
	}
	if (HasNonManifoldVertex(Out.Mesh))
	{
		return "it is not manifold (surfaces meeting at a single vertex)";
	}
	const auto HasDegenerateFace = [&Out]() {
		std::atomic<bool> bFound = false;
		ParallelFor(Out.Mesh.num_faces(), [&](size_t i) {
			const FFaceIndex F(static_cast<FSurfaceMesh::size_type>(i));
			if (!bFound.load(std::memory_order_relaxed) && !Out.Mesh.is_removed(F) && PMP::is_degenerate_triangle_face(F, Out.Mesh))
			{
				bFound = true;
			}
		});
		return bFound.load();
	};
	if (HasDegenerateFace())
	{
		// Zero-area faces add nothing to the shape; remove them and go on when that works.
		PMP::remove_degenerate_faces(Out.Mesh);
		Out.Mesh.collect_garbage();
		if (Out.Mesh.has_garbage() || HasDegenerateFace() || !CGAL::is_valid_polygon_mesh(Out.Mesh))
		{
			return "it has zero-area triangles that could not be removed";
		}
	}
	if (DoesSelfIntersect(Out.Mesh))
	{
		return "it intersects itself";
	}
	// Vertices without a face are no surface: nothing to be inside of.
	Out.bClosed = Out.Mesh.number_of_faces() > 0 && CGAL::is_closed(Out.Mesh);
	// An inside-out closed mesh would be read as its complement; turn it the right way first.
	if (Out.bClosed && !PMP::is_outward_oriented(Out.Mesh))
	{
		PMP::reverse_face_orientations(Out.Mesh);
		Out.bReversed = true;
	}
	Out.bUsable = true;
	return nullptr;
}

// Merges the corners that share a position (and, for an open result, those within the snap
// tolerance) and builds the cut mesh on them.
const char* PrepareCutMesh(FWorkMesh& Work, FCutMesh& Out, double Tolerance)
{
	MergeEqualPositions(Work);
	const char* Problem = BuildCutMesh(Work, Out);
	if (Work.bFinite && !Out.bClosed && Tolerance > 0 && !Work.Triangles.empty())
	{
		// Only an open surface can gain from joining near vertices; a closed one is left exact.
		FWorkMesh Joined = Work;
		MergeWithinTolerance(Joined, Tolerance);
		if (Joined.CutVertex == Work.CutVertex)
		{
			return Problem;
		}
		FCutMesh JoinedCut;
		const char* JoinedProblem = BuildCutMesh(Joined, JoinedCut);
		if (!JoinedProblem && !JoinedCut.Mesh.is_empty() && (JoinedCut.bClosed || Problem))
		{
			Work.CutVertex = std::move(Joined.CutVertex);
			return BuildCutMesh(Work, Out);
		}
	}
	return Problem;
}

// Keeps each new sub-face pointing at the input triangle it was cut from.
struct FOriginVisitor : public PMP::Corefinement::Default_visitor<FSurfaceMesh>
{
	FCutMesh* First = nullptr;
	FCutMesh* Second = nullptr;
	std::shared_ptr<int> PendingOrigin = std::make_shared<int>(-1);

	std::vector<std::optional<FExactPoint>>* Nodes = nullptr;

	FCutMesh& CutOf(const FSurfaceMesh& Mesh) const { return &Mesh == &First->Mesh ? *First : *Second; }
	void before_subface_creations(FFaceIndex OldFace, FSurfaceMesh& Mesh) { *PendingOrigin = CutOf(Mesh).Origin[OldFace]; }
	void after_subface_created(FFaceIndex NewFace, FSurfaceMesh& Mesh) { CutOf(Mesh).Origin[NewFace] = *PendingOrigin; }

	// Every crossing is found on the uncut input before either mesh changes: an edge of one mesh
	// (H1) through a vertex, an edge or the face of the other (at H2), or an end of H1 lying on it.
	void intersection_point_detected(std::size_t Node, int Type, FHalfedgeIndex H1, FHalfedgeIndex H2, const FSurfaceMesh& Mesh1, const FSurfaceMesh& Mesh2,
		bool bTargetOnOther, bool bSourceOnOther)
	{
		if (Nodes->size() <= Node)
		{
			Nodes->resize(Node + 1);
		}
		const FExactPoint Source = ToExact(Mesh1.point(Mesh1.source(H1))), Target = ToExact(Mesh1.point(Mesh1.target(H1)));
		std::optional<FExactPoint>& Point = (*Nodes)[Node];
		if (bTargetOnOther || bSourceOnOther)
		{
			Point = bTargetOnOther ? Target : Source;
			return;
		}
		const FExactKernel::Line_3 Edge(Source, Target);
		const auto Take = [&Point](const auto& Crossing) {
			if (Crossing)
			{
				if (const FExactPoint* P = boost::get<FExactPoint>(&*Crossing))
				{
					Point = *P;
				}
			}
		};
		switch (Type)
		{
		case PMP::Corefinement::ON_VERTEX:
			Point = ToExact(Mesh2.point(Mesh2.target(H2)));
			break;
		case PMP::Corefinement::ON_EDGE:
			Take(CGAL::intersection(Edge, FExactKernel::Line_3(ToExact(Mesh2.point(Mesh2.source(H2))), ToExact(Mesh2.point(Mesh2.target(H2))))));
			break;
		case PMP::Corefinement::ON_FACE:
			Take(CGAL::intersection(Edge,
				FExactKernel::Plane_3(
					ToExact(Mesh2.point(Mesh2.source(H2))), ToExact(Mesh2.point(Mesh2.target(H2))), ToExact(Mesh2.point(Mesh2.target(Mesh2.next(H2)))))));
			break;
		default:
			break;
		}
	}
	void new_vertex_added(std::size_t Node, FVertexIndex V, const FSurfaceMesh& Mesh)
	{
		std::vector<int>& NodeOfVertex = CutOf(Mesh).NodeOfVertex;
		const std::size_t Index = static_cast<std::size_t>(V);
		if (NodeOfVertex.size() <= Index)
		{
			NodeOfVertex.resize(std::max(Index + 1, NodeOfVertex.size() * 2), -1);
		}
		NodeOfVertex[Index] = static_cast<int>(Node);
	}
};

enum class ESide
{
	Outside,
	Inside,
	OnSameOrientation, // on the other surface, facing the same way
	OnOppositeOrientation, // on the other surface, facing the other way
};

using FFaceTree = CGAL::AABB_tree<CGAL::AABB_traits<FKernel, CGAL::AABB_face_graph_triangle_primitive<FSurfaceMesh>>>;

// A triangle by its three corners, in the order that gives its facing.
using FCorners = std::array<FPoint, 3>;

// Which side of one mesh a point lies on: exactly for a usable closed mesh, by the winding
// number against the threshold otherwise. Classify may be called from several threads at once.
class FSideTest
{
public:
	// The side of a point does not change when the mesh is cut, so the test works on the mesh as
	// it is now, and builds its search tree in the background while the cut runs. One tree of its
	// faces serves the side test, the search for coplanar faces and the nearest face.
	FSideTest(const FWorkMesh& Work, const FCutMesh& Cut, double InThreshold) : Threshold(InThreshold)
	{
		if (Cut.bUsable && Cut.bClosed)
		{
			Uncut = Cut.Mesh;
			Building = std::async(std::launch::async, [this] {
				Tree = std::make_unique<FFaceTree>(faces(Uncut).first, faces(Uncut).second, Uncut);
				Tree->build();
				Side = std::make_unique<CGAL::Side_of_triangle_mesh<FSurfaceMesh, FKernel>>(*Tree);
			});
		}
		else
		{
			Building = std::async(std::launch::async, [this, &Work] { Winding.Build(Work.Positions, Work.Triangles); });
		}
	}
	FSideTest(const FSideTest&) = delete;
	FSideTest& operator=(const FSideTest&) = delete;
	~FSideTest()
	{
		if (Building.valid())
		{
			Building.wait();
		}
	}

	// Before the first Classify.
	void WaitUntilBuilt()
	{
		if (Building.valid())
		{
			Building.get();
		}
	}

	ESide Classify(const FVector3d& P, const FVector3d& Normal)
	{
		if (Side)
		{
			const CGAL::Bounded_side Result = (*Side)(ToPoint(P));
			if (Result == CGAL::ON_BOUNDED_SIDE)
				return ESide::Inside;
			if (Result == CGAL::ON_UNBOUNDED_SIDE)
				return ESide::Outside;
			return OnSurfaceSide(P, Normal);
		}
		return Winding.WindingNumber(P) > Threshold ? ESide::Inside : ESide::Outside;
	}

	// The side of a face of the other mesh after the cut, at its centroid. The cut leaves every face
	// either on this surface or off it, but it rounds the corners it makes: a rounded centroid can
	// lie a hair off the plane its face is on, or on the wrong side of a surface a rounding away.
	// So wherever this surface comes that near, the side is decided at the exact centroid of the
	// face's exact corners. Origin is the input triangle the face was cut from, turned as the face.
	ESide ClassifyCutFace(const std::array<FExactPoint, 3>& Face, const FCorners* Origin, const FVector3d& Normal)
	{
		const FExactPoint Centre = CGAL::centroid(Face[0], Face[1], Face[2]);
		const FPoint Rounded(CGAL::to_double(Centre.x()), CGAL::to_double(Centre.y()), CGAL::to_double(Centre.z()));
		if (!Tree)
		{
			return Classify(ToVector(Rounded), Normal);
		}
		// A box around the rounded centroid that surely holds the exact one.
		double Reach = 0;
		for (int K = 0; K < 3; ++K)
		{
			Reach = std::max(Reach, std::abs(Rounded[K]));
		}
		Reach = Reach * 1e-12 + std::numeric_limits<double>::min();
		const CGAL::Bbox_3 Box(Rounded.x() - Reach, Rounded.y() - Reach, Rounded.z() - Reach, Rounded.x() + Reach, Rounded.y() + Reach, Rounded.z() + Reach);
		thread_local std::vector<FFaceIndex> Near;
		Near.clear();
		Tree->all_intersected_primitives(Box, std::back_inserter(Near));
		if (Near.empty())
		{
			return Classify(ToVector(Rounded), Normal);
		}
		if (Origin)
		{
			if (const std::optional<ESide> OnSurface = SideOnSurface(Centre, *Origin, Near))
			{
				return *OnSurface;
			}
		}
		if (const std::optional<ESide> Crossed = SideByCrossings(Centre, Box, Near))
		{
			return *Crossed;
		}
		bUncertain = true;
		return Classify(ToVector(Rounded), Normal);
	}

	// Whether some face could not be classified exactly.
	bool WasUncertain() const { return bUncertain; }

private:
	FCorners CornersOf(FFaceIndex F) const
	{
		const auto H = Uncut.halfedge(F);
		return {Uncut.point(Uncut.source(H)), Uncut.point(Uncut.target(H)), Uncut.point(Uncut.target(Uncut.next(H)))};
	}

	// Seen along the dominant axis of a triangle's normal: dropping a coordinate keeps every turn
	// within its plane exact.
	static int DominantAxis(const FCorners& T)
	{
		const FKernel::Vector_3 Normal = CGAL::cross_product(T[1] - T[0], T[2] - T[0]);
		int Axis = 0;
		for (int K = 1; K < 3; ++K)
		{
			if (std::abs(Normal[K]) > std::abs(Normal[Axis]))
			{
				Axis = K;
			}
		}
		return Axis;
	}
	template <typename FAnyPoint>
	static FExactKernel::Point_2 Flat(const FAnyPoint& P, int Axis)
	{
		return FExactKernel::Point_2(P[(Axis + 1) % 3], P[(Axis + 2) % 3]);
	}

	// Whether a point in the plane of T lies in T, edges and corners included.
	static bool InPlaneOf(const FCorners& T, const FExactPoint& P)
	{
		const int Axis = DominantAxis(T);
		const FExactKernel::Orientation_2 Turn = FExactKernel().orientation_2_object();
		const FExactKernel::Point_2 A = Flat(ToExact(T[0]), Axis), B = Flat(ToExact(T[1]), Axis), C = Flat(ToExact(T[2]), Axis), Q = Flat(P, Axis);
		const CGAL::Orientation Own = Turn(A, B, C);
		return Own != CGAL::COLLINEAR && Turn(A, B, Q) != -Own && Turn(B, C, Q) != -Own && Turn(C, A, Q) != -Own;
	}

	// The centroid lies on a triangle of this mesh that is coplanar with the face's source
	// triangle: the face is on this surface, facing as the two triangles turn.
	std::optional<ESide> SideOnSurface(const FExactPoint& Centre, const FCorners& Origin, const std::vector<FFaceIndex>& Near) const
	{
		const FKernel::Orientation_3 Turn3 = FKernel().orientation_3_object();
		const FExactKernel::Orientation_3 ExactTurn3 = FExactKernel().orientation_3_object();
		for (FFaceIndex F : Near)
		{
			const FCorners T = CornersOf(F);
			if (ExactTurn3(ToExact(T[0]), ToExact(T[1]), ToExact(T[2]), Centre) != CGAL::COPLANAR || !InPlaneOf(T, Centre))
			{
				continue;
			}
			if (Turn3(T[0], T[1], T[2], Origin[0]) != CGAL::COPLANAR || Turn3(T[0], T[1], T[2], Origin[1]) != CGAL::COPLANAR ||
				Turn3(T[0], T[1], T[2], Origin[2]) != CGAL::COPLANAR)
			{
				continue; // it only touches T
			}
			const int Axis = DominantAxis(T);
			const FExactKernel::Orientation_2 Turn2 = FExactKernel().orientation_2_object();
			const CGAL::Orientation Own = Turn2(Flat(ToExact(T[0]), Axis), Flat(ToExact(T[1]), Axis), Flat(ToExact(T[2]), Axis));
			const CGAL::Orientation Theirs = Turn2(Flat(ToExact(Origin[0]), Axis), Flat(ToExact(Origin[1]), Axis), Flat(ToExact(Origin[2]), Axis));
			if (Own == CGAL::COLLINEAR || Theirs == CGAL::COLLINEAR)
			{
				continue;
			}
			return Own == Theirs ? ESide::OnSameOrientation : ESide::OnOppositeOrientation;
		}
		return std::nullopt;
	}

	// The centroid's side from a corner of the box around it whose side is known: every triangle
	// the segment between them could cross is among those that reach into the box, and each one
	// crossed (cleanly, through its inside) turns the side over. A corner whose segment grazes a
	// triangle is passed over for the next.
	std::optional<ESide> SideByCrossings(const FExactPoint& Centre, const CGAL::Bbox_3& Box, const std::vector<FFaceIndex>& Near) const
	{
		const FExactKernel::Orientation_3 Turn3 = FExactKernel().orientation_3_object();
		for (int Corner = 0; Corner < 8; ++Corner)
		{
			const FPoint Far(Corner & 1 ? Box.xmax() : Box.xmin(), Corner & 2 ? Box.ymax() : Box.ymin(), Corner & 4 ? Box.zmax() : Box.zmin());
			const CGAL::Bounded_side FarSide = (*Side)(Far);
			if (FarSide == CGAL::ON_BOUNDARY)
			{
				continue;
			}
			const FExactPoint Q = ToExact(Far);
			bool bCrossed = false, bGrazed = false;
			for (FFaceIndex F : Near)
			{
				const FCorners T = CornersOf(F);
				const FExactPoint A = ToExact(T[0]), B = ToExact(T[1]), C = ToExact(T[2]);
				const CGAL::Orientation AtCentre = Turn3(A, B, C, Centre), AtFar = Turn3(A, B, C, Q);
				if (AtFar == CGAL::COPLANAR || (AtCentre == CGAL::COPLANAR && InPlaneOf(T, Centre)))
				{
					bGrazed = true;
					break;
				}
				if (AtCentre == CGAL::COPLANAR || AtCentre == AtFar)
				{
					continue;
				}
				const CGAL::Orientation Edge1 = Turn3(Centre, Q, A, B), Edge2 = Turn3(Centre, Q, B, C), Edge3 = Turn3(Centre, Q, C, A);
				if (Edge1 == CGAL::COPLANAR || Edge2 == CGAL::COPLANAR || Edge3 == CGAL::COPLANAR)
				{
					if ((Edge1 == CGAL::COPLANAR || Edge2 == CGAL::COPLANAR || Edge1 == Edge2) &&
						(Edge2 == CGAL::COPLANAR || Edge3 == CGAL::COPLANAR || Edge2 == Edge3) &&
						(Edge1 == CGAL::COPLANAR || Edge3 == CGAL::COPLANAR || Edge1 == Edge3))
					{
						bGrazed = true; // through an edge or a corner
						break;
					}
					continue;
				}
				if (Edge1 == Edge2 && Edge2 == Edge3)
				{
					bCrossed = !bCrossed;
				}
			}
			if (!bGrazed)
			{
				const bool bInside = (FarSide == CGAL::ON_BOUNDED_SIDE) != bCrossed;
				return bInside ? ESide::Inside : ESide::Outside;
			}
		}
		return std::nullopt;
	}

	ESide OnSurfaceSide(const FVector3d& P, const FVector3d& Normal)
	{
		const auto Closest = Tree->closest_point_and_primitive(ToPoint(P));
		const FVector3d OtherNormal = ToVector(CGAL::ORIGIN + PMP::compute_face_normal(Closest.second, Uncut));
		return OtherNormal.Dot(Normal) >= 0 ? ESide::OnSameOrientation : ESide::OnOppositeOrientation;
	}

	double Threshold;
	FSurfaceMesh Uncut;
	std::future<void> Building;
	std::unique_ptr<FFaceTree> Tree;
	std::unique_ptr<CGAL::Side_of_triangle_mesh<FSurfaceMesh, FKernel>> Side;
	FFastWindingTree Winding;
	std::atomic<bool> bUncertain = false;
};

// A triangle of the answer: three positions, the work mesh and triangle it came from.
struct FPiece
{
	FVector3d P[3];
	int Source = 0; // 0 = first mesh, 1 = second
	int Origin = 0;
	bool bReversed = false;
	bool bNewGroup = false;
};

// Which pieces of one mesh an operation keeps, by where they lie against the other mesh.
struct FKeepRule
{
	bool bOutside = false;
	bool bInside = false;
	bool bOnSameOrientation = false;
	bool bOnOppositeOrientation = false;
	bool bReverse = false; // kept pieces face the other way (the second mesh of a difference)
	bool bTagInsteadOfDrop = false; // pieces not kept stay, in a new triangle group

	bool Keeps(ESide Side) const
	{
		switch (Side)
		{
		case ESide::Outside:
			return bOutside;
		case ESide::Inside:
			return bInside;
		case ESide::OnSameOrientation:
			return bOnSameOrientation;
		case ESide::OnOppositeOrientation:
			return bOnOppositeOrientation;
		}
		return false;
	}
	bool KeepsAnything() const { return bOutside || bInside || bOnSameOrientation || bOnOppositeOrientation || bTagInsteadOfDrop; }
};

// The first mesh's rule. Faces the two meshes share are kept from the first mesh only, so that
// they appear once; trims and tags keep every shared face. An unknown operation keeps nothing.
FKeepRule FirstMeshKeepRule(FMeshBoolean::EBooleanOp Op)
{
	using EOp = FMeshBoolean::EBooleanOp;
	switch (Op)
	{
	case EOp::Union:
		return {.bOutside = true, .bOnSameOrientation = true};
	case EOp::Intersect:
		return {.bInside = true, .bOnSameOrientation = true};
	case EOp::Difference:
		return {.bOutside = true, .bOnOppositeOrientation = true};
	case EOp::TrimInside:
		return {.bOutside = true, .bOnSameOrientation = true, .bOnOppositeOrientation = true};
	case EOp::TrimOutside:
		return {.bInside = true, .bOnSameOrientation = true, .bOnOppositeOrientation = true};
	case EOp::NewGroupInside: // the pieces inside are those the rule does not keep, and get tagged
		return {.bOutside = true, .bOnSameOrientation = true, .bOnOppositeOrientation = true, .bTagInsteadOfDrop = true};
	case EOp::NewGroupOutside:
		return {.bInside = true, .bOnSameOrientation = true, .bOnOppositeOrientation = true, .bTagInsteadOfDrop = true};
	}
	return {};
}

// The second mesh's rule: its pieces matter only to the three volume operations.
FKeepRule SecondMeshKeepRule(FMeshBoolean::EBooleanOp Op)
{
	using EOp = FMeshBoolean::EBooleanOp;
	switch (Op)
	{
	case EOp::Union:
		return {.bOutside = true};
	case EOp::Intersect:
		return {.bInside = true};
	case EOp::Difference:
		return {.bInside = true, .bReverse = true};
	default:
		return {};
	}
}

void AddPiece(
	std::vector<FPiece>& Pieces, const FVector3d& A, const FVector3d& B, const FVector3d& C, int Source, int Origin, const FKeepRule& Rule, ESide Side)
{
	const bool bKeep = Rule.Keeps(Side);
	if (!bKeep && !Rule.bTagInsteadOfDrop)
	{
		return;
	}
	FPiece Piece;
	Piece.P[0] = A;
	Piece.P[1] = Rule.bReverse ? C : B;
	Piece.P[2] = Rule.bReverse ? B : C;
	Piece.Source = Source;
	Piece.Origin = Origin;
	Piece.bReversed = Rule.bReverse;
	Piece.bNewGroup = !bKeep;
	Pieces.push_back(Piece);
}

// Pieces of a cut mesh: faces grouped into patches bounded by the intersection curves, one
// classification per patch at its largest face.
void CollectCutPieces(FCutMesh& Cut, const FWorkMesh& Work, FSurfaceMesh::Property_map<FEdgeIndex, bool>& Constrained,
	FSurfaceMesh::Property_map<FFaceIndex, std::size_t>& PatchOf, int Source, const FKeepRule& Rule, FSideTest& Other, std::vector<FPiece>& Pieces)
{
	const std::size_t NumPatches = PMP::connected_components(Cut.Mesh, PatchOf, PMP::parameters::edge_is_constrained_map(Constrained));
	std::vector<double> BestArea(NumPatches, -1.0);
	std::vector<FFaceIndex> BestFace(NumPatches);
	for (FFaceIndex F : Cut.Mesh.faces())
	{
		const double Area = PMP::face_area(F, Cut.Mesh);
		if (Area > BestArea[PatchOf[F]])
		{
			BestArea[PatchOf[F]] = Area;
			BestFace[PatchOf[F]] = F;
		}
	}
	std::vector<ESide> PatchSide(NumPatches, ESide::Outside);
	ParallelFor(NumPatches, [&](std::size_t Patch) {
		if (BestArea[Patch] < 0)
		{
			return;
		}
		const auto H = Cut.Mesh.halfedge(BestFace[Patch]);
		const FVertexIndex Corners[3] = {Cut.Mesh.source(H), Cut.Mesh.target(H), Cut.Mesh.target(Cut.Mesh.next(H))};
		const std::array<FExactPoint, 3> Face = {ExactPointOf(Cut, Corners[0]), ExactPointOf(Cut, Corners[1]), ExactPointOf(Cut, Corners[2])};
		const FVector3d A = ToVector(Cut.Mesh.point(Corners[0])), B = ToVector(Cut.Mesh.point(Corners[1])), C = ToVector(Cut.Mesh.point(Corners[2]));
		// The input triangle the face was cut from, at the merged corners the cut started from and
		// turned as the cut mesh is.
		const int Origin = Cut.Origin[BestFace[Patch]];
		FCorners OriginCorners;
		const bool bHasOrigin = Origin >= 0 && Origin < static_cast<int>(Work.Triangles.size());
		if (bHasOrigin)
		{
			const FIndex3i& T = Work.Triangles[Origin];
			const auto Corner = [&Work](int V) { return ToPoint(Work.Positions[Work.CutVertex[V]]); };
			OriginCorners = {Corner(T.A), Corner(Cut.bReversed ? T.C : T.B), Corner(Cut.bReversed ? T.B : T.C)};
		}
		PatchSide[Patch] = Other.ClassifyCutFace(Face, bHasOrigin ? &OriginCorners : nullptr, (B - A).Cross(C - A));
	});
	for (FFaceIndex F : Cut.Mesh.faces())
	{
		const auto H = Cut.Mesh.halfedge(F);
		AddPiece(Pieces, ToVector(Cut.Mesh.point(Cut.Mesh.source(H))), ToVector(Cut.Mesh.point(Cut.Mesh.target(H))),
			ToVector(Cut.Mesh.point(Cut.Mesh.target(Cut.Mesh.next(H)))), Source, Cut.Origin[F], Rule, PatchSide[PatchOf[F]]);
	}
}

// Pieces of a mesh that could not be cut: every triangle classified at its centroid.
void CollectWholePieces(const FWorkMesh& Work, int Source, const FKeepRule& Rule, FSideTest& Other, std::vector<FPiece>& Pieces)
{
	// A degenerate triangle has no side and adds nothing.
	const auto AreaVectorOf = [&Work](size_t i) {
		const FIndex3i& T = Work.Triangles[i];
		return (Work.Positions[T.B] - Work.Positions[T.A]).Cross(Work.Positions[T.C] - Work.Positions[T.A]);
	};
	std::vector<ESide> Sides(Work.Triangles.size(), ESide::Outside);
	ParallelFor(Work.Triangles.size(), [&](size_t i) {
		const FVector3d AreaVector = AreaVectorOf(i);
		if (AreaVector.SquaredLength() > 0)
		{
			const FIndex3i& T = Work.Triangles[i];
			Sides[i] = Other.Classify((Work.Positions[T.A] + Work.Positions[T.B] + Work.Positions[T.C]) * (1.0 / 3.0), AreaVector);
		}
	});
	for (size_t i = 0; i < Work.Triangles.size(); ++i)
	{
		if (AreaVectorOf(i).SquaredLength() > 0)
		{
			const FIndex3i& T = Work.Triangles[i];
			AddPiece(Pieces, Work.Positions[T.A], Work.Positions[T.B], Work.Positions[T.C], Source, static_cast<int>(i), Rule, Sides[i]);
		}
	}
}

struct FVertexValues
{
	FVector3f Normal;
	FVector3f Color;
	FVector2f UV;
};

// Values at a point of a source triangle, by barycentric interpolation of its corners.
FVertexValues InterpolateValues(const FWorkMesh& Work, int Origin, const FVector3d& P, bool bReversed)
{
	if (Origin < 0 || Origin >= static_cast<int>(Work.Triangles.size()))
	{
		// A face the repair made has no source triangle.
		return FVertexValues{FDynamicMesh3::DefaultNormal(), FDynamicMesh3::DefaultColor(), FDynamicMesh3::DefaultUV()};
	}
	const FIndex3i& T = Work.Triangles[Origin];
	const FVector3d A = Work.Positions[T.A], B = Work.Positions[T.B], C = Work.Positions[T.C];
	const FVector3d N = (B - A).Cross(C - A);
	const double Area2 = N.SquaredLength();
	double WA = 1.0 / 3.0, WB = 1.0 / 3.0, WC = 1.0 / 3.0;
	if (Area2 > 0)
	{
		WA = std::clamp((C - B).Cross(P - B).Dot(N) / Area2, 0.0, 1.0);
		WB = std::clamp((A - C).Cross(P - C).Dot(N) / Area2, 0.0, 1.0);
		WC = std::clamp(1.0 - WA - WB, 0.0, 1.0);
		const double Sum = WA + WB + WC;
		if (Sum > 0)
		{
			WA /= Sum;
			WB /= Sum;
			WC /= Sum;
		}
	}
	const auto Mix3 = [&](const std::vector<FVector3f>& V) { return FVector3f(FVector3d(V[T.A]) * WA + FVector3d(V[T.B]) * WB + FVector3d(V[T.C]) * WC); };
	FVertexValues Values;
	Values.Normal = Mix3(Work.Normals);
	Values.Normal.Normalize();
	if (bReversed)
	{
		Values.Normal = -Values.Normal;
	}
	Values.Color = Mix3(Work.Colors);
	const FVector2f& UA = Work.UVs[T.A];
	const FVector2f& UB = Work.UVs[T.B];
	const FVector2f& UC = Work.UVs[T.C];
	Values.UV = FVector2f(static_cast<float>(UA.X * WA + UB.X * WB + UC.X * WC), static_cast<float>(UA.Y * WA + UB.Y * WB + UC.Y * WC));
	return Values;
}

struct FMergedMesh
{
	std::vector<FVector3d> Positions;
	std::vector<FVertexValues> Values;
	std::vector<FIndex3i> Triangles;
	std::vector<int> Groups;
};

// Joins the pieces into one indexed mesh: corners at one exact position become one vertex, as
// the cut puts identical points on both sides of an intersection curve. Vertices are numbered in
// the order of their positions, and the values of a merged vertex come from the first piece that
// has it. A hash table finds the distinct positions, so only those are sorted.
FMergedMesh MergePieces(const std::vector<FPiece>& Pieces, const FWorkMesh* Works[2], int NewGroupID)
{
	FMergedMesh Merged;
	const size_t NumCorners = Pieces.size() * 3;
	const auto PositionOf = [&Pieces](size_t Corner) -> const FVector3d& { return Pieces[Corner / 3].P[Corner % 3]; };
	const auto HashOf = [](const FVector3d& P) {
		uint64_t Hash = 0x9E3779B97F4A7C15ull;
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			const double Value = P[Axis] + 0.0; // -0 and +0 are one position
			uint64_t Bits;
			std::memcpy(&Bits, &Value, sizeof(Bits));
			Hash = (Hash ^ Bits) * 0xFF51AFD7ED558CCDull;
			Hash ^= Hash >> 32;
		}
		return Hash;
	};
	size_t NumSlots = 16;
	while (NumSlots < 2 * NumCorners)
	{
		NumSlots *= 2;
	}
	std::vector<unsigned int> Slots(NumSlots, ~0u); // first corner of each distinct position
	std::vector<unsigned int> Distinct; // first corners, in corner order
	std::vector<unsigned int> CornerDistinct(NumCorners);
	for (size_t Corner = 0; Corner < NumCorners; ++Corner)
	{
		const FVector3d& P = PositionOf(Corner);
		size_t Slot = HashOf(P) & (NumSlots - 1);
		while (Slots[Slot] != ~0u && PositionOf(Distinct[Slots[Slot]]) != P)
		{
			Slot = (Slot + 1) & (NumSlots - 1);
		}
		if (Slots[Slot] == ~0u)
		{
			Slots[Slot] = static_cast<unsigned int>(Distinct.size());
			Distinct.push_back(static_cast<unsigned int>(Corner));
		}
		CornerDistinct[Corner] = Slots[Slot];
	}
	std::vector<unsigned int> Order(Distinct.size());
	for (size_t i = 0; i < Order.size(); ++i)
	{
		Order[i] = static_cast<unsigned int>(i);
	}
	std::sort(Order.begin(), Order.end(), [&](unsigned int L, unsigned int R) { return LexicographicLess(PositionOf(Distinct[L]), PositionOf(Distinct[R])); });
	std::vector<int> VertexOfDistinct(Distinct.size());
	Merged.Positions.reserve(Distinct.size());
	Merged.Values.reserve(Distinct.size());
	for (unsigned int D : Order)
	{
		const unsigned int Corner = Distinct[D];
		const FPiece& Piece = Pieces[Corner / 3];
		VertexOfDistinct[D] = static_cast<int>(Merged.Positions.size());
		Merged.Positions.push_back(PositionOf(Corner));
		Merged.Values.push_back(InterpolateValues(*Works[Piece.Source], Piece.Origin, PositionOf(Corner), Piece.bReversed));
	}
	Merged.Triangles.reserve(Pieces.size());
	Merged.Groups.reserve(Pieces.size());
	for (size_t PieceIndex = 0; PieceIndex < Pieces.size(); ++PieceIndex)
	{
		const FPiece& Piece = Pieces[PieceIndex];
		const FIndex3i T(VertexOfDistinct[CornerDistinct[PieceIndex * 3]], VertexOfDistinct[CornerDistinct[PieceIndex * 3 + 1]],
			VertexOfDistinct[CornerDistinct[PieceIndex * 3 + 2]]);
		if (T.A == T.B || T.B == T.C || T.C == T.A)
		{
			continue;
		}
		Merged.Triangles.push_back(T);
		const std::vector<int>& SourceGroups = Works[Piece.Source]->Groups;
		const bool bHasOrigin = Piece.Origin >= 0 && Piece.Origin < static_cast<int>(SourceGroups.size());
		Merged.Groups.push_back(Piece.bNewGroup ? NewGroupID : (bHasOrigin ? SourceGroups[Piece.Origin] : 0));
	}
	return Merged;
}

// Two exact intersection points can round to one double, leaving slivers and zero-area faces:
// collapse edges below the snap tolerance and remove what degenerates. Only runs when the merged
// mesh is a valid halfedge mesh; otherwise it is left as it is.
// The same tests the cleanup makes on its halfedge mesh, made on the triangles directly, so that
// the common clean result is not rebuilt for nothing.
bool HasShortEdgeOrDegenerateFace(const FMergedMesh& Merged, double Tolerance)
{
	const FKernel::Collinear_3 Collinear = FKernel().collinear_3_object();
	for (const FIndex3i& T : Merged.Triangles)
	{
		const FPoint A = ToPoint(Merged.Positions[T.A]), B = ToPoint(Merged.Positions[T.B]), C = ToPoint(Merged.Positions[T.C]);
		if (std::sqrt(CGAL::squared_distance(A, B)) < Tolerance || std::sqrt(CGAL::squared_distance(B, C)) < Tolerance ||
			std::sqrt(CGAL::squared_distance(C, A)) < Tolerance || Collinear(A, B, C))
		{
			return true;
		}
	}
	return false;
}

// The signed volume a surface encloses (for an open one, the signed volume of the cones its
// faces make with the origin): it shows how far an edit moved the surface.
double EnclosedVolume(const FSurfaceMesh& Mesh)
{
	double Volume = 0;
	for (FFaceIndex F : Mesh.faces())
	{
		const auto H = Mesh.halfedge(F);
		const FVector3d A = ToVector(Mesh.point(Mesh.source(H))), B = ToVector(Mesh.point(Mesh.target(H))), C = ToVector(Mesh.point(Mesh.target(Mesh.next(H))));
		Volume += A.Dot(B.Cross(C)) / 6.0;
	}
	return Volume;
}

void SnapCleanup(FMergedMesh& Merged, double Tolerance)
{
	if (!(Tolerance > 0) || Merged.Triangles.empty() || !HasShortEdgeOrDegenerateFace(Merged, Tolerance))
	{
		return;
	}
	FSurfaceMesh Mesh;
	auto ValueOf = Mesh.add_property_map<FVertexIndex, int>("v:values", -1).first;
	auto GroupOf = Mesh.add_property_map<FFaceIndex, int>("f:group", 0).first;
	std::vector<FVertexIndex> Vertices;
	for (size_t i = 0; i < Merged.Positions.size(); ++i)
	{
		Vertices.push_back(Mesh.add_vertex(ToPoint(Merged.Positions[i])));
		ValueOf[Vertices.back()] = static_cast<int>(i);
	}
	for (size_t i = 0; i < Merged.Triangles.size(); ++i)
	{
		const FIndex3i& T = Merged.Triangles[i];
		const FFaceIndex Face = Mesh.add_face(Vertices[T.A], Vertices[T.B], Vertices[T.C]);
		if (Face == FSurfaceMesh::null_face())
		{
			return;
		}
		GroupOf[Face] = Merged.Groups[i];
	}
	if (HasNonManifoldVertex(Mesh))
	{
		return;
	}

	bool bHasShortEdge = false;
	for (FEdgeIndex E : Mesh.edges())
	{
		if (PMP::edge_length(E, Mesh) < Tolerance)
		{
			bHasShortEdge = true;
			break;
		}
	}
	bool bHasDegenerate = false;
	for (FFaceIndex F : Mesh.faces())
	{
		if (PMP::is_degenerate_triangle_face(F, Mesh))
		{
			bHasDegenerate = true;
			break;
		}
	}
	if (!bHasShortEdge && !bHasDegenerate)
	{
		return;
	}

	if (bHasShortEdge)
	{
		SMS::Edge_length_stop_predicate<double> Stop(Tolerance);
		SMS::edge_collapse(Mesh, Stop,
			CGAL::parameters::get_cost(SMS::Edge_length_cost<FSurfaceMesh>())
				.get_placement(SMS::Midpoint_placement<FSurfaceMesh>())
				.filter(SMS::Bounded_normal_change_filter<>()));
	}
	PMP::remove_degenerate_faces(Mesh);
	// Caps flatter than 179.9 degrees are flipped away and edges below the tolerance collapsed;
	// thin but honest slivers of the cut are kept. A flip across a crease moves the surface by far
	// more than the tolerance when the cap is long (a cut a thousandth of a radian off a face makes
	// such caps): then the flips are not made.
	const FSurfaceMesh BeforeCaps = Mesh;
	PMP::experimental::remove_almost_degenerate_faces(Mesh, std::cos(179.9 * 3.14159265358979323846 / 180.0), 1e30, Tolerance);
	if (std::abs(EnclosedVolume(Mesh) - EnclosedVolume(BeforeCaps)) > Tolerance * PMP::area(BeforeCaps))
	{
		Mesh = BeforeCaps;
		// The copy brought its own value and group arrays.
		ValueOf = Mesh.property_map<FVertexIndex, int>("v:values").first;
		GroupOf = Mesh.property_map<FFaceIndex, int>("f:group").first;
	}
	Mesh.collect_garbage();

	FMergedMesh Clean;
	std::vector<int> NewIndex(Mesh.number_of_vertices(), -1);
	for (FVertexIndex V : Mesh.vertices())
	{
		NewIndex[static_cast<std::size_t>(V)] = static_cast<int>(Clean.Positions.size());
		Clean.Positions.push_back(ToVector(Mesh.point(V)));
		const int Source = ValueOf[V];
		Clean.Values.push_back(
			Source >= 0 ? Merged.Values[Source] : FVertexValues{FDynamicMesh3::DefaultNormal(), FDynamicMesh3::DefaultColor(), FDynamicMesh3::DefaultUV()});
	}
	for (FFaceIndex F : Mesh.faces())
	{
		FIndex3i T;
		int Corner = 0;
		for (FVertexIndex V : CGAL::vertices_around_face(Mesh.halfedge(F), Mesh))
		{
			if (Corner < 3)
			{
				T[Corner] = NewIndex[static_cast<std::size_t>(V)];
			}
			++Corner;
		}
		if (Corner == 3)
		{
			Clean.Triangles.push_back(T);
			Clean.Groups.push_back(GroupOf[F]);
		}
	}
	Merged = std::move(Clean);
}

void WriteResult(const FMergedMesh& Merged, FDynamicMesh3& Result)
{
	std::vector<int> VertexIDs(Merged.Positions.size());
	for (size_t i = 0; i < Merged.Positions.size(); ++i)
	{
		const int ID = Result.AppendVertex(Merged.Positions[i]);
		Result.SetVertexNormal(ID, Merged.Values[i].Normal);
		Result.SetVertexColor(ID, Merged.Values[i].Color);
		Result.SetVertexUV(ID, Merged.Values[i].UV);
		VertexIDs[i] = ID;
	}
	for (size_t i = 0; i < Merged.Triangles.size(); ++i)
	{
		const FIndex3i& T = Merged.Triangles[i];
		Result.AppendTriangle(VertexIDs[T.A], VertexIDs[T.B], VertexIDs[T.C], Merged.Groups[i]);
	}
	// Vertices whose every triangle was refused would be left floating.
	for (int ID : VertexIDs)
	{
		if (Result.IsVertex(ID) && Result.GetVtxTriangleCount(ID) == 0)
		{
			Result.RemoveVertex(ID, false);
		}
	}
}

// Two meshes with the same faces (a mesh against itself, or an exact copy in the same place)
// touch everywhere and cross nowhere: cutting them finds nothing to split, yet coplanar
// triangles are by far the slowest input of the cut. Such a pair is treated as cut already.
bool HaveSameFaces(const FSurfaceMesh& A, const FSurfaceMesh& B)
{
	if (A.number_of_faces() != B.number_of_faces() || A.is_empty())
	{
		return false;
	}
	using FKey = std::array<FVector3d, 3>;
	const auto Keys = [](const FSurfaceMesh& Mesh) {
		std::vector<FKey> Out;
		Out.reserve(Mesh.number_of_faces());
		for (FFaceIndex F : Mesh.faces())
		{
			const auto H = Mesh.halfedge(F);
			FKey Key = {ToVector(Mesh.point(Mesh.source(H))), ToVector(Mesh.point(Mesh.target(H))), ToVector(Mesh.point(Mesh.target(Mesh.next(H))))};
			std::sort(Key.begin(), Key.end(), LexicographicLess);
			Out.push_back(Key);
		}
		const auto KeyLess = [](const FKey& L, const FKey& R) {
			for (int K = 0; K < 3; ++K)
			{
				if (L[K] != R[K])
				{
					return LexicographicLess(L[K], R[K]);
				}
			}
			return false;
		};
		std::sort(Out.begin(), Out.end(), KeyLess);
		return Out;
	};
	return Keys(A) == Keys(B);
}

// Cuts both meshes along their intersection curves, marking the curves as constrained edges.
// Returns false (with the meshes rebuilt uncut and unusable) when the cut fails.
bool CutAlongIntersection(FWorkMesh& WorkA, FWorkMesh& WorkB, FCutMesh& CutA, FCutMesh& CutB, FSurfaceMesh::Property_map<FEdgeIndex, bool>& ConstrainedA,
	FSurfaceMesh::Property_map<FEdgeIndex, bool>& ConstrainedB, std::vector<std::optional<FExactPoint>>& Nodes, std::string& Problem)
{
	if (HaveSameFaces(CutA.Mesh, CutB.Mesh))
	{
		for (FEdgeIndex E : CutA.Mesh.edges())
			ConstrainedA[E] = true;
		for (FEdgeIndex E : CutB.Mesh.edges())
			ConstrainedB[E] = true;
		return true;
	}
	try
	{
		FOriginVisitor Visitor;
		Visitor.First = &CutA;
		Visitor.Second = &CutB;
		Visitor.Nodes = &Nodes;
		// Both meshes were checked for self-intersections when they were built.
		PMP::corefine(CutA.Mesh, CutB.Mesh, PMP::parameters::edge_is_constrained_map(ConstrainedA).visitor(Visitor),
			PMP::parameters::edge_is_constrained_map(ConstrainedB));
		CutA.Nodes = CutB.Nodes = &Nodes;
		return true;
	}
	catch (const std::exception& Error)
	{
		Problem = std::string("the cut failed (") + Error.what() + "); whole triangles were classified instead";
	}
	catch (...)
	{
		Problem = "the cut failed; whole triangles were classified instead";
	}
	// The cut may have stopped half way: start again from the input.
	BuildCutMesh(WorkA, CutA);
	BuildCutMesh(WorkB, CutB);
	CutA.bUsable = CutB.bUsable = false;
	return false;
}

// The pieces of one mesh that its keep rule keeps, classified against the other mesh.
std::vector<FPiece> KeptPieces(bool bCut, FCutMesh& Cut, const FWorkMesh& Work, FSurfaceMesh::Property_map<FEdgeIndex, bool>& Constrained,
	FSurfaceMesh::Property_map<FFaceIndex, std::size_t>& PatchOf, int Source, const FKeepRule& Rule, FSideTest* OtherSide)
{
	std::vector<FPiece> Pieces;
	if (!Rule.KeepsAnything() || !OtherSide)
	{
		return Pieces;
	}
	FSideTest& Other = *OtherSide;
	Other.WaitUntilBuilt();
	if (bCut)
	{
		CollectCutPieces(Cut, Work, Constrained, PatchOf, Source, Rule, Other, Pieces);
	}
	else
	{
		CollectWholePieces(Work, Source, Rule, Other, Pieces);
	}
	return Pieces;
}

int NextFreeGroup(const FWorkMesh& Work)
{
	int Group = 0;
	for (int G : Work.Groups)
	{
		Group = std::max(Group, G);
	}
	return Group + 1;
}

} // namespace

bool FMeshBoolean::Compute()
{
	Method = EMethod::None;
	Problem.clear();
	if (!Result)
	{
		return false;
	}
	Result->Clear();
	try
	{
		// Place both meshes in the common space.
		FWorkMesh WorkA = MakeWorkMesh(MeshA, TransformA);
		FWorkMesh WorkB = MakeWorkMesh(MeshB, TransformB);
		if (!WorkA.bFinite || !WorkB.bFinite)
		{
			Problem = std::string(WorkA.bFinite ? "the second" : "the first") + " mesh has coordinates that are not finite, so nothing can be combined";
			return false;
		}
		const double Threshold = std::isfinite(WindingThreshold) ? WindingThreshold : 0.5;
		const double Tolerance = std::isfinite(SnapTolerance) ? SnapTolerance : 0.0;
		const FKeepRule RuleA = FirstMeshKeepRule(Operation);
		const FKeepRule RuleB = SecondMeshKeepRule(Operation);
		const bool bNewGroupOp = Operation == EBooleanOp::NewGroupInside || Operation == EBooleanOp::NewGroupOutside;
		const int NewGroupID = bNewGroupOp ? NextFreeGroup(WorkA) : 0;
		if (bNewGroupOp)
		{
			Result->EnableTriangleGroups(0);
		}

		// Check both meshes for what the cut needs, side by side.
		FCutMesh CutA, CutB;
		auto PreparedA = std::async(std::launch::async, [&] { return PrepareCutMesh(WorkA, CutA, Tolerance); });
		const char* ProblemB = PrepareCutMesh(WorkB, CutB, Tolerance);
		const char* ProblemA = PreparedA.get();
		const bool bBothHaveTriangles = !WorkA.Triangles.empty() && !WorkB.Triangles.empty();
		if (bBothHaveTriangles && (ProblemA || ProblemB))
		{
			Problem = std::string(ProblemA ? "the first" : "the second") + " mesh cannot be cut because " + (ProblemA ? ProblemA : ProblemB) +
				"; its triangles were kept or dropped whole";
		}

		// Cut both along their intersection.
		auto ConstrainedA = CutA.Mesh.add_property_map<FEdgeIndex, bool>("e:constrained", false).first;
		auto ConstrainedB = CutB.Mesh.add_property_map<FEdgeIndex, bool>("e:constrained", false).first;
		// The side tests get ready beside the cut; the pieces of B are classified against A.
		std::unique_ptr<FSideTest> SideOfA, SideOfB;
		const auto StartSideTests = [&] {
			SideOfA = RuleB.KeepsAnything() ? std::make_unique<FSideTest>(WorkA, CutA, Threshold) : nullptr;
			SideOfB = RuleA.KeepsAnything() ? std::make_unique<FSideTest>(WorkB, CutB, Threshold) : nullptr;
		};
		StartSideTests();
		const bool bTryCut = CutA.bUsable && CutB.bUsable && !CutA.Mesh.is_empty() && !CutB.Mesh.is_empty();
		std::vector<std::optional<FExactPoint>> CrossingPoints;
		const bool bCut = bTryCut && CutAlongIntersection(WorkA, WorkB, CutA, CutB, ConstrainedA, ConstrainedB, CrossingPoints, Problem);
		if (bTryCut && !bCut)
		{
			SideOfA.reset();
			SideOfB.reset();
			StartSideTests(); // the meshes are now marked as not cut: classify by winding number
		}

		// Keep the pieces of each mesh by the side of the other they lie on, side by side.
		auto PatchOfA = CutA.Mesh.add_property_map<FFaceIndex, std::size_t>("f:patch", 0).first;
		auto PatchOfB = CutB.Mesh.add_property_map<FFaceIndex, std::size_t>("f:patch", 0).first;
		auto KeptOfB = std::async(std::launch::async, [&] { return KeptPieces(bCut, CutB, WorkB, ConstrainedB, PatchOfB, 1, RuleB, SideOfA.get()); });
		std::vector<FPiece> Pieces = KeptPieces(bCut, CutA, WorkA, ConstrainedA, PatchOfA, 0, RuleA, SideOfB.get());
		const std::vector<FPiece> PiecesOfB = KeptOfB.get();
		Pieces.insert(Pieces.end(), PiecesOfB.begin(), PiecesOfB.end());
		if (Problem.empty() && ((SideOfA && SideOfA->WasUncertain()) || (SideOfB && SideOfB->WasUncertain())))
		{
			Problem = "the two surfaces touch where not every piece could be told to lie inside, outside or on the other; the result may be open";
		}

		// Join the pieces into the result.
		const FWorkMesh* Works[2] = {&WorkA, &WorkB};
		FMergedMesh Merged = MergePieces(Pieces, Works, NewGroupID);
		if (bCut)
		{
			SnapCleanup(Merged, Tolerance);
		}
		WriteResult(Merged, *Result);
		Method = bCut ? EMethod::Corefined : EMethod::WholeTriangles;
		// The exact result of two closed solids is closed, but a rounded one need not be: two faces
		// a rounding apart bound slivers of no volume that meet other faces along one edge.
		const bool bVolumeOp = Operation == EBooleanOp::Union || Operation == EBooleanOp::Intersect || Operation == EBooleanOp::Difference;
		if (Problem.empty() && bCut && bVolumeOp && CutA.bClosed && CutB.bClosed && !Result->IsClosed())
		{
			Problem = "the exact result could not be held in rounded coordinates (faces of the two meshes lie a rounding apart); the result is open";
		}
		// Whole-triangle classification of a mesh that should have been cut is an
		// approximation; report it so callers can tell.
		return bCut || !bBothHaveTriangles || (CutA.bUsable && CutB.bUsable);
	}
	catch (const std::exception& Error)
	{
		Problem = std::string("the boolean failed: ") + Error.what();
	}
	catch (...)
	{
		Problem = "the boolean failed";
	}
	Result->Clear();
	Method = EMethod::None;
	return false;
}

} // namespace Geometry
