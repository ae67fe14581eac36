// The one translation unit that includes CGAL's corefinement: it is slow and memory hungry to
// compile, so nothing else includes these headers.
#include "Operations/MeshBoolean.h"

#include "WindingNumber.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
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

#include <cmath>
#include <memory>
#include <algorithm>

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

// One input mesh placed in the common space, compacted, with its per-vertex values.
struct FWorkMesh
{
	std::vector<FVector3d> Positions;
	std::vector<FIndex3i> Triangles;
	std::vector<int> Groups;
	std::vector<FVector3f> Normals;
	std::vector<FVector3f> Colors;
	std::vector<FVector2f> UVs;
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

FPoint ToPoint(const FVector3d& V) { return FPoint(V.X, V.Y, V.Z); }
FVector3d ToVector(const FPoint& P) { return FVector3d(P.x(), P.y(), P.z()); }

// The CGAL form of a work mesh and what is known about it.
struct FCutMesh
{
	FSurfaceMesh Mesh;
	FSurfaceMesh::Property_map<FFaceIndex, int> Origin; // triangle of the work mesh
	bool bUsable = false; // manifold, no degenerate faces, no self-intersections
	bool bClosed = false;
};

// One pass over the mesh (asking vertex by vertex costs a pass each).
bool HasNonManifoldVertex(const FSurfaceMesh& Mesh)
{
	std::vector<FSurfaceMesh::Halfedge_index> Umbrellas;
	PMP::non_manifold_vertices(Mesh, std::back_inserter(Umbrellas));
	return !Umbrellas.empty();
}

bool BuildCutMesh(const FWorkMesh& Work, FCutMesh& Out)
{
	Out.Mesh.clear();
	Out.Origin = Out.Mesh.add_property_map<FFaceIndex, int>("f:origin", -1).first;
	Out.bUsable = false;
	Out.bClosed = false;
	if (!Work.bFinite)
	{
		return false;
	}
	std::vector<FVertexIndex> Vertices;
	Vertices.reserve(Work.Positions.size());
	for (const FVector3d& P : Work.Positions)
	{
		Vertices.push_back(Out.Mesh.add_vertex(ToPoint(P)));
	}
	for (size_t i = 0; i < Work.Triangles.size(); ++i)
	{
		const FIndex3i& T = Work.Triangles[i];
		const FFaceIndex Face = Out.Mesh.add_face(Vertices[T.A], Vertices[T.B], Vertices[T.C]);
		if (Face == FSurfaceMesh::null_face())
		{
			return false; // a face the halfedge structure cannot hold: non-manifold input
		}
		Out.Origin[Face] = static_cast<int>(i);
	}
	if (HasNonManifoldVertex(Out.Mesh))
	{
		return false;
	}
	const auto HasDegenerateFace = [&Out]()
	{
		for (FFaceIndex F : Out.Mesh.faces())
		{
			if (PMP::is_degenerate_triangle_face(F, Out.Mesh))
			{
				return true;
			}
		}
		return false;
	};
	if (HasDegenerateFace())
	{
		// Zero-area faces add nothing to the shape; remove them and go on when that works.
		PMP::remove_degenerate_faces(Out.Mesh);
		Out.Mesh.collect_garbage();
		if (Out.Mesh.has_garbage() || HasDegenerateFace() || !CGAL::is_valid_polygon_mesh(Out.Mesh))
		{
			return false;
		}
	}
	if (PMP::does_self_intersect(Out.Mesh))
	{
		return false;
	}
	Out.bClosed = CGAL::is_closed(Out.Mesh) && !Out.Mesh.is_empty();
	// An inside-out closed mesh would be read as its complement; turn it the right way first.
	if (Out.bClosed && !PMP::is_outward_oriented(Out.Mesh))
	{
		PMP::reverse_face_orientations(Out.Mesh);
	}
	Out.bUsable = true;
	return true;
}

// Keeps each new sub-face pointing at the input triangle it was cut from.
struct FOriginVisitor : public PMP::Corefinement::Default_visitor<FSurfaceMesh>
{
	FCutMesh* First = nullptr;
	FCutMesh* Second = nullptr;
	std::shared_ptr<int> PendingOrigin = std::make_shared<int>(-1);

	FSurfaceMesh::Property_map<FFaceIndex, int>& OriginOf(FSurfaceMesh& Mesh) const
	{
		return &Mesh == &First->Mesh ? First->Origin : Second->Origin;
	}
	void before_subface_creations(FFaceIndex OldFace, FSurfaceMesh& Mesh) { *PendingOrigin = OriginOf(Mesh)[OldFace]; }
	void after_subface_created(FFaceIndex NewFace, FSurfaceMesh& Mesh) { OriginOf(Mesh)[NewFace] = *PendingOrigin; }
};

enum class ESide
{
	Outside,
	Inside,
	OnSameOrientation,     // on the other surface, facing the same way
	OnOppositeOrientation, // on the other surface, facing the other way
};

// Which side of one mesh a point lies on: exactly for a usable closed mesh, by the winding
// number against the threshold otherwise.
class FSideTest
{
public:
	FSideTest(const FWorkMesh& Work, FCutMesh& Cut, double InThreshold) : Threshold(InThreshold)
	{
		if (Cut.bUsable && Cut.bClosed)
		{
			CutMesh = &Cut.Mesh;
			Side = std::make_unique<CGAL::Side_of_triangle_mesh<FSurfaceMesh, FKernel>>(Cut.Mesh);
		}
		else
		{
			Winding.Build(Work.Positions, Work.Triangles);
		}
	}

	ESide Classify(const FVector3d& P, const FVector3d& Normal)
	{
		if (Side)
		{
			const CGAL::Bounded_side Result = (*Side)(ToPoint(P));
			if (Result == CGAL::ON_BOUNDED_SIDE) return ESide::Inside;
			if (Result == CGAL::ON_UNBOUNDED_SIDE) return ESide::Outside;
			return OnSurfaceSide(P, Normal);
		}
		return Winding.WindingNumber(P) > Threshold ? ESide::Inside : ESide::Outside;
	}

private:
	ESide OnSurfaceSide(const FVector3d& P, const FVector3d& Normal)
	{
		using FPrimitive = CGAL::AABB_face_graph_triangle_primitive<FSurfaceMesh>;
		using FTree = CGAL::AABB_tree<CGAL::AABB_traits<FKernel, FPrimitive>>;
		if (!Tree)
		{
			Tree = std::make_unique<FTree>(faces(*CutMesh).first, faces(*CutMesh).second, *CutMesh);
		}
		const auto Closest = Tree->closest_point_and_primitive(ToPoint(P));
		const FVector3d OtherNormal = ToVector(CGAL::ORIGIN + PMP::compute_face_normal(Closest.second, *CutMesh));
		return OtherNormal.Dot(Normal) >= 0 ? ESide::OnSameOrientation : ESide::OnOppositeOrientation;
	}

	double Threshold;
	FSurfaceMesh* CutMesh = nullptr;
	std::unique_ptr<CGAL::Side_of_triangle_mesh<FSurfaceMesh, FKernel>> Side;
	std::unique_ptr<CGAL::AABB_tree<CGAL::AABB_traits<FKernel, CGAL::AABB_face_graph_triangle_primitive<FSurfaceMesh>>>> Tree;
	FFastWindingTree Winding;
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

struct FKeepRule
{
	bool bKeep[4] = {false, false, false, false}; // indexed by ESide; an unknown operation keeps nothing
	bool bReverse = false;
	bool bTagInsteadOfDrop = false;
};

// What to keep of each mesh for each operation.
void GetKeepRules(FMeshBoolean::EBooleanOp Op, FKeepRule& RuleA, FKeepRule& RuleB)
{
	using EOp = FMeshBoolean::EBooleanOp;
	const auto Set = [](FKeepRule& R, bool Out, bool In, bool Same, bool Opposite, bool Reverse = false, bool Tag = false)
	{
		R.bKeep[0] = Out; R.bKeep[1] = In; R.bKeep[2] = Same; R.bKeep[3] = Opposite;
		R.bReverse = Reverse;
		R.bTagInsteadOfDrop = Tag;
	};
	// Shared faces are kept from the first mesh only, so they appear once.
	switch (Op)
	{
	case EOp::Union:
		Set(RuleA, true, false, true, false);
		Set(RuleB, true, false, false, false);
		break;
	case EOp::Intersect:
		Set(RuleA, false, true, true, false);
		Set(RuleB, false, true, false, false);
		break;
	case EOp::Difference:
		Set(RuleA, true, false, false, true);
		Set(RuleB, false, true, false, false, true);
		break;
	case EOp::TrimInside:
		Set(RuleA, true, false, true, true);
		Set(RuleB, false, false, false, false);
		break;
	case EOp::TrimOutside:
		Set(RuleA, false, true, true, true);
		Set(RuleB, false, false, false, false);
		break;
	case EOp::NewGroupInside: // tagged pieces are those the rule does not keep
		Set(RuleA, true, false, true, true, false, true);
		Set(RuleB, false, false, false, false);
		break;
	case EOp::NewGroupOutside:
		Set(RuleA, false, true, true, true, false, true);
		Set(RuleB, false, false, false, false);
		break;
	}
}

bool NeedsSecondMeshPieces(const FKeepRule& Rule)
{
	return Rule.bKeep[0] || Rule.bKeep[1] || Rule.bKeep[2] || Rule.bKeep[3];
}

void AddPiece(std::vector<FPiece>& Pieces, const FVector3d& A, const FVector3d& B, const FVector3d& C, int Source, int Origin,
	const FKeepRule& Rule, ESide Side)
{
	const bool bKeep = Rule.bKeep[static_cast<int>(Side)];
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
void CollectCutPieces(FCutMesh& Cut, FSurfaceMesh::Property_map<FEdgeIndex, bool>& Constrained, int Source,
	const FKeepRule& Rule, FSideTest& Other, std::vector<FPiece>& Pieces)
{
	auto PatchOf = Cut.Mesh.add_property_map<FFaceIndex, std::size_t>("f:patch", 0).first;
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
	for (std::size_t Patch = 0; Patch < NumPatches; ++Patch)
	{
		if (BestArea[Patch] < 0)
		{
			continue;
		}
		const auto H = Cut.Mesh.halfedge(BestFace[Patch]);
		const FVector3d A = ToVector(Cut.Mesh.point(Cut.Mesh.source(H)));
		const FVector3d B = ToVector(Cut.Mesh.point(Cut.Mesh.target(H)));
		const FVector3d C = ToVector(Cut.Mesh.point(Cut.Mesh.target(Cut.Mesh.next(H))));
		PatchSide[Patch] = Other.Classify((A + B + C) * (1.0 / 3.0), (B - A).Cross(C - A));
	}
	for (FFaceIndex F : Cut.Mesh.faces())
	{
		const auto H = Cut.Mesh.halfedge(F);
		AddPiece(Pieces, ToVector(Cut.Mesh.point(Cut.Mesh.source(H))), ToVector(Cut.Mesh.point(Cut.Mesh.target(H))),
			ToVector(Cut.Mesh.point(Cut.Mesh.target(Cut.Mesh.next(H)))), Source, Cut.Origin[F], Rule, PatchSide[PatchOf[F]]);
	}
	Cut.Mesh.remove_property_map(PatchOf);
}

// Pieces of a mesh that could not be cut: every triangle classified at its centroid.
void CollectWholePieces(const FWorkMesh& Work, int Source, const FKeepRule& Rule, FSideTest& Other, std::vector<FPiece>& Pieces)
{
	for (size_t i = 0; i < Work.Triangles.size(); ++i)
	{
		const FIndex3i& T = Work.Triangles[i];
		const FVector3d A = Work.Positions[T.A], B = Work.Positions[T.B], C = Work.Positions[T.C];
		const FVector3d AreaVector = (B - A).Cross(C - A);
		if (!(AreaVector.SquaredLength() > 0))
		{
			continue; // a degenerate triangle has no side and adds nothing
		}
		AddPiece(Pieces, A, B, C, Source, static_cast<int>(i), Rule, Other.Classify((A + B + C) * (1.0 / 3.0), AreaVector));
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
			WA /= Sum; WB /= Sum; WC /= Sum;
		}
	}
	const auto Mix3 = [&](const std::vector<FVector3f>& V)
	{
		return FVector3f(FVector3d(V[T.A]) * WA + FVector3d(V[T.B]) * WB + FVector3d(V[T.C]) * WC);
	};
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
// the cut puts identical points on both sides of an intersection curve. The values of a merged
// vertex come from the first piece that has it. Sorting keeps this free of per-corner allocation.
FMergedMesh MergePieces(const std::vector<FPiece>& Pieces, const FWorkMesh* Works[2], int NewGroupID)
{
	FMergedMesh Merged;
	const size_t NumCorners = Pieces.size() * 3;
	std::vector<unsigned int> Order(NumCorners);
	for (size_t i = 0; i < NumCorners; ++i)
	{
		Order[i] = static_cast<unsigned int>(i);
	}
	const auto PositionOf = [&Pieces](unsigned int Corner) -> const FVector3d& { return Pieces[Corner / 3].P[Corner % 3]; };
	std::stable_sort(Order.begin(), Order.end(), [&PositionOf](unsigned int L, unsigned int R)
	{
		const FVector3d& A = PositionOf(L);
		const FVector3d& B = PositionOf(R);
		return A.X < B.X || (A.X == B.X && (A.Y < B.Y || (A.Y == B.Y && A.Z < B.Z)));
	});
	std::vector<int> CornerVertex(NumCorners);
	for (size_t i = 0; i < NumCorners; ++i)
	{
		const unsigned int Corner = Order[i];
		if (i == 0 || PositionOf(Corner) != PositionOf(Order[i - 1]))
		{
			const FPiece& Piece = Pieces[Corner / 3];
			Merged.Positions.push_back(PositionOf(Corner));
			Merged.Values.push_back(InterpolateValues(*Works[Piece.Source], Piece.Origin, PositionOf(Corner), Piece.bReversed));
		}
		CornerVertex[Corner] = static_cast<int>(Merged.Positions.size()) - 1;
	}
	Merged.Triangles.reserve(Pieces.size());
	Merged.Groups.reserve(Pieces.size());
	for (size_t PieceIndex = 0; PieceIndex < Pieces.size(); ++PieceIndex)
	{
		const FPiece& Piece = Pieces[PieceIndex];
		const FIndex3i T(CornerVertex[PieceIndex * 3], CornerVertex[PieceIndex * 3 + 1], CornerVertex[PieceIndex * 3 + 2]);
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
void SnapCleanup(FMergedMesh& Merged, double Tolerance)
{
	if (!(Tolerance > 0) || Merged.Triangles.empty())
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
	// thin but honest slivers of the cut are kept.
	PMP::experimental::remove_almost_degenerate_faces(Mesh, std::cos(179.9 * 3.14159265358979323846 / 180.0), 1e30, Tolerance);
	Mesh.collect_garbage();

	FMergedMesh Clean;
	std::vector<int> NewIndex(Mesh.number_of_vertices(), -1);
	for (FVertexIndex V : Mesh.vertices())
	{
		NewIndex[static_cast<std::size_t>(V)] = static_cast<int>(Clean.Positions.size());
		Clean.Positions.push_back(ToVector(Mesh.point(V)));
		const int Source = ValueOf[V];
		Clean.Values.push_back(Source >= 0 ? Merged.Values[Source] : FVertexValues{FDynamicMesh3::DefaultNormal(), FDynamicMesh3::DefaultColor(), FDynamicMesh3::DefaultUV()});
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

} // namespace

bool FMeshBoolean::Compute()
{
	Method = EMethod::None;
	if (!Result)
	{
		return false;
	}
	Result->Clear();
	try
	{
		const FWorkMesh WorkA = MakeWorkMesh(MeshA, TransformA);
		const FWorkMesh WorkB = MakeWorkMesh(MeshB, TransformB);
		if (!WorkA.bFinite || !WorkB.bFinite)
		{
			return false;
		}
		const double Threshold = std::isfinite(WindingThreshold) ? WindingThreshold : 0.5;
		const double Tolerance = std::isfinite(SnapTolerance) ? SnapTolerance : 0.0;

		FKeepRule RuleA, RuleB;
		GetKeepRules(Operation, RuleA, RuleB);
		const bool bNeedB = NeedsSecondMeshPieces(RuleB);
		const bool bNewGroupOp = Operation == EBooleanOp::NewGroupInside || Operation == EBooleanOp::NewGroupOutside;
		int NewGroupID = 0;
		if (bNewGroupOp)
		{
			Result->EnableTriangleGroups(0);
			for (int Group : WorkA.Groups)
			{
				NewGroupID = std::max(NewGroupID, Group);
			}
			++NewGroupID;
		}

		FCutMesh CutA, CutB;
		BuildCutMesh(WorkA, CutA);
		BuildCutMesh(WorkB, CutB);
		bool bCut = false;
		auto ConstrainedA = CutA.Mesh.add_property_map<FEdgeIndex, bool>("e:constrained", false).first;
		auto ConstrainedB = CutB.Mesh.add_property_map<FEdgeIndex, bool>("e:constrained", false).first;
		if (CutA.bUsable && CutB.bUsable && !CutA.Mesh.is_empty() && !CutB.Mesh.is_empty())
		{
			try
			{
				FOriginVisitor Visitor;
				Visitor.First = &CutA;
				Visitor.Second = &CutB;
				PMP::corefine(CutA.Mesh, CutB.Mesh,
					PMP::parameters::edge_is_constrained_map(ConstrainedA).visitor(Visitor).throw_on_self_intersection(true),
					PMP::parameters::edge_is_constrained_map(ConstrainedB).throw_on_self_intersection(true));
				bCut = true;
			}
			catch (...)
			{
				// The cut may have stopped half way: start again from the input and classify
				// whole triangles.
				BuildCutMesh(WorkA, CutA);
				BuildCutMesh(WorkB, CutB);
				CutA.bUsable = CutB.bUsable = false;
			}
		}

		std::vector<FPiece> Pieces;
		{
			FSideTest SideOfB(WorkB, CutB, Threshold);
			if (bCut)
			{
				CollectCutPieces(CutA, ConstrainedA, 0, RuleA, SideOfB, Pieces);
			}
			else
			{
				CollectWholePieces(WorkA, 0, RuleA, SideOfB, Pieces);
			}
		}
		if (bNeedB)
		{
			FSideTest SideOfA(WorkA, CutA, Threshold);
			if (bCut)
			{
				CollectCutPieces(CutB, ConstrainedB, 1, RuleB, SideOfA, Pieces);
			}
			else
			{
				CollectWholePieces(WorkB, 1, RuleB, SideOfA, Pieces);
			}
		}

		const FWorkMesh* Works[2] = {&WorkA, &WorkB};
		FMergedMesh Merged = MergePieces(Pieces, Works, NewGroupID);
		if (bCut)
		{
			SnapCleanup(Merged, Tolerance);
		}
		WriteResult(Merged, *Result);
		Method = bCut ? EMethod::Corefined : EMethod::WholeTriangles;
		// Whole-triangle classification of a mesh that should have been cut is an
		// approximation; report it so callers can tell.
		const bool bBothHaveTriangles = !WorkA.Triangles.empty() && !WorkB.Triangles.empty();
		return bCut || !bBothHaveTriangles || (CutA.bUsable && CutB.bUsable);
	}
	catch (...)
	{
		Result->Clear();
		Method = EMethod::None;
		return false;
	}
}

} // namespace Geometry
