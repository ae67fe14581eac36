// Booleans of closed solids whose faces lie in one plane with faces of the other: identical
// inputs, copies moved within their face planes, turned about an axis that keeps some planes, and
// tilted by tiny angles. Each result is checked against the volume identities, against CGAL's own
// boolean on the same placed input, and for closedness.
// The peer's headers come first, before anything of the engine layer.
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>

#include "Operations/MeshBoolean.h"
#include "TestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Geometry;
using EOp = FMeshBoolean::EBooleanOp;

namespace
{

using FKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using FSurfaceMesh = CGAL::Surface_mesh<FKernel::Point_3>;
constexpr double Pi = 3.14159265358979323846;

// A prism along X over a polygon in (Y, Z), from x = 0 to x = Length. Each long edge (at a corner
// of the polygon) carries its own stations, so the sides are tessellated irregularly; the caps are
// fans from the polygon's centroid or from its first corner (the polygon must be star-shaped
// from there). Triangles face outward whichever way the polygon turns.
FDynamicMesh3 MakePrism(const std::vector<FVector2d>& Profile, double Length, const std::vector<std::vector<double>>& Stations, bool bCentroidFans)
{
	FDynamicMesh3 Mesh;
	const int N = static_cast<int>(Profile.size());
	double Turn = 0;
	FVector2d Centre(0, 0);
	for (int i = 0; i < N; ++i)
	{
		const FVector2d& P = Profile[i];
		const FVector2d& Q = Profile[(i + 1) % N];
		Turn += P.X * Q.Y - Q.X * P.Y;
		Centre = Centre + P * (1.0 / N);
	}
	const auto Add = [&Mesh](int A, int B, int C, const FVector3d& Outward) {
		const FVector3d Normal = (Mesh.GetVertex(B) - Mesh.GetVertex(A)).Cross(Mesh.GetVertex(C) - Mesh.GetVertex(A));
		EXPECT_GE(Normal.Dot(Outward) >= 0 ? Mesh.AppendTriangle(A, B, C) : Mesh.AppendTriangle(A, C, B), 0);
	};
	// The vertices along each long edge, from x = 0 to x = Length.
	std::vector<std::vector<int>> Edges(N);
	std::vector<std::vector<double>> Xs(N);
	for (int i = 0; i < N; ++i)
	{
		Xs[i] = {0.0};
		if (i < static_cast<int>(Stations.size()))
		{
			Xs[i].insert(Xs[i].end(), Stations[i].begin(), Stations[i].end());
		}
		Xs[i].push_back(Length);
		std::sort(Xs[i].begin(), Xs[i].end());
		for (double X : Xs[i])
		{
			Edges[i].push_back(Mesh.AppendVertex(FVector3d(X, Profile[i].X, Profile[i].Y)));
		}
	}
	for (int i = 0; i < N; ++i)
	{
		const int j = (i + 1) % N;
		const FVector2d D = Profile[j] - Profile[i];
		const FVector3d Outward = Turn > 0 ? FVector3d(0, D.Y, -D.X) : FVector3d(0, -D.Y, D.X);
		// A ladder between the two edges, always stepping along the one whose next station is nearer.
		size_t a = 0, b = 0;
		while (a + 1 < Edges[i].size() || b + 1 < Edges[j].size())
		{
			const bool bStepA = b + 1 == Edges[j].size() || (a + 1 < Edges[i].size() && Xs[i][a + 1] <= Xs[j][b + 1]);
			if (bStepA)
			{
				Add(Edges[i][a], Edges[i][a + 1], Edges[j][b], Outward);
				++a;
			}
			else
			{
				Add(Edges[i][a], Edges[j][b + 1], Edges[j][b], Outward);
				++b;
			}
		}
	}
	for (int End = 0; End < 2; ++End)
	{
		const FVector3d Outward(End ? 1 : -1, 0, 0);
		const auto Corner = [&](int i) { return End ? Edges[i].back() : Edges[i].front(); };
		if (bCentroidFans)
		{
			const int Hub = Mesh.AppendVertex(FVector3d(End ? Length : 0.0, Centre.X, Centre.Y));
			for (int i = 0; i < N; ++i)
			{
				Add(Hub, Corner(i), Corner((i + 1) % N), Outward);
			}
		}
		else
		{
			for (int i = 1; i + 1 < N; ++i)
			{
				Add(Corner(0), Corner(i), Corner(i + 1), Outward);
			}
		}
	}
	return Mesh;
}

std::vector<std::vector<double>> RandomStations(int NumEdges, int PerEdge, double Length, unsigned Seed)
{
	std::mt19937 Random(Seed);
	std::uniform_real_distribution<double> Along(0.02 * Length, 0.98 * Length);
	std::uniform_int_distribution<int> Count(0, PerEdge);
	std::vector<std::vector<double>> Stations(NumEdges);
	for (std::vector<double>& Edge : Stations)
	{
		for (int k = Count(Random); k > 0; --k)
		{
			Edge.push_back(Along(Random));
		}
	}
	return Stations;
}

const std::vector<FVector2d> Hexagon = {{0, 0}, {30, -5}, {55, 10}, {60, 40}, {35, 60}, {5, 45}};
// Three steps seen from +X: a staircase, star-shaped from its first corner.
const std::vector<FVector2d> Steps = {{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 30}, {0, 30}};

FDynamicMesh3 UnitCube() { return TestMeshes::MakeBox(FVector3d(0, 0, 0), FVector3d(1, 1, 1)); }

FSurfaceMesh PlacedSurfaceMesh(const FDynamicMesh3& Mesh, const FTransform3d& Transform)
{
	FSurfaceMesh Out;
	std::vector<FSurfaceMesh::Vertex_index> Vertices(Mesh.MaxVertexID());
	for (int V : Mesh.VertexIndicesItr())
	{
		const FVector3d P = Transform.TransformPosition(Mesh.GetVertex(V));
		Vertices[V] = Out.add_vertex(FKernel::Point_3(P.X, P.Y, P.Z));
	}
	for (int T : Mesh.TriangleIndicesItr())
	{
		const FIndex3i Tri = Mesh.GetTriangle(T);
		Out.add_face(Vertices[Tri.A], Vertices[Tri.B], Vertices[Tri.C]);
	}
	return Out;
}

double Volume(const FSurfaceMesh& Mesh)
{
	double Sum = 0;
	for (auto F : Mesh.faces())
	{
		const auto H = Mesh.halfedge(F);
		const auto& A = Mesh.point(Mesh.source(H));
		const auto& B = Mesh.point(Mesh.target(H));
		const auto& C = Mesh.point(Mesh.target(Mesh.next(H)));
		Sum += (A.x() * (B.y() * C.z() - B.z() * C.y()) - A.y() * (B.x() * C.z() - B.z() * C.x()) + A.z() * (B.x() * C.y() - B.y() * C.x())) / 6.0;
	}
	return Sum;
}

// Every directed edge, taken by the positions of its ends, is matched by the reverse edge of
// another triangle.
bool IsClosedByPosition(const FDynamicMesh3& Mesh)
{
	std::map<std::array<double, 6>, int> Balance;
	for (int T : Mesh.TriangleIndicesItr())
	{
		const FIndex3i Tri = Mesh.GetTriangle(T);
		for (int K = 0; K < 3; ++K)
		{
			const FVector3d A = Mesh.GetVertex(Tri[K]), B = Mesh.GetVertex(Tri[(K + 1) % 3]);
			++Balance[{A.X, A.Y, A.Z, B.X, B.Y, B.Z}];
			--Balance[{B.X, B.Y, B.Z, A.X, A.Y, A.Z}];
		}
	}
	return std::all_of(Balance.begin(), Balance.end(), [](const auto& Entry) { return Entry.second == 0; });
}

struct FCoplanarCase
{
	std::string Name;
	FDynamicMesh3 A;
	FTransform3d TransformA;
	FDynamicMesh3 B;
	FTransform3d TransformB;
	// Faces that lie in one plane before the transforms lie a rounding apart after them: the
	// difference is then the first mesh less slivers of no volume, which rounded coordinates
	// cannot hold closed, and it must say so.
	bool bRoundingApart = false;
};

FTransform3d Move(const FVector3d& By) { return FTransform3d(FQuaterniond::Identity(), By); }

// A turn by Angle about the line through Point along Axis.
FTransform3d TurnAbout(const FVector3d& Axis, double Angle, const FVector3d& Point, const FVector3d& Then = FVector3d(0, 0, 0))
{
	const FQuaterniond Q = FQuaterniond::FromAxisAngle(Axis, Angle);
	return FTransform3d(Q, Point - Q.Rotate(Point) + Then);
}

std::vector<FCoplanarCase> CoplanarCases()
{
	std::vector<FCoplanarCase> Cases;
	const auto Add = [&Cases](std::string Name, const FDynamicMesh3& A, const FTransform3d& TA, const FDynamicMesh3& B, const FTransform3d& TB,
						 bool bRoundingApart = false) {
		Cases.push_back({std::move(Name), A, TA, B, TB, bRoundingApart});
	};
	const FTransform3d Here;
	const FTransform3d Yaw30(FQuaterniond::FromAxisAngle(FVector3d(0, 0, 1), Pi / 6), FVector3d(0, 0, 0));
	Add("unit cube with itself, both turned", UnitCube(), Yaw30, UnitCube(), Yaw30);
	Add("unit cube with itself", UnitCube(), Here, UnitCube(), Here);
	Add("unit cube with a copy moved half along x, both turned", UnitCube(), Yaw30, UnitCube(),
		FTransform3d(Yaw30.Rotation, Yaw30.Rotation.Rotate(FVector3d(0.5, 0, 0))), true);

	const FDynamicMesh3 Prism = MakePrism(Hexagon, 100, {}, true);
	Add("hexagonal prism with itself", Prism, Here, Prism, Here);
	Add("hexagonal prism moved along its axis", Prism, Here, Prism, Move(FVector3d(20, 0, 0)));
	Add("hexagonal prism moved off its planes", Prism, Here, Prism, Move(FVector3d(20, 0.5, 0.3)));
	Add("hexagonal prism turned about its axis", Prism, Here, Prism, TurnAbout(FVector3d(1, 0, 0), 0.4, FVector3d(0, 30, 25)));
	Add("hexagonal prism turned about its axis and moved along it", Prism, Here, Prism,
		TurnAbout(FVector3d(1, 0, 0), 1.1, FVector3d(0, 30, 25), FVector3d(35, 0, 0)));

	const FDynamicMesh3 Irregular = MakePrism(Hexagon, 100, RandomStations(6, 7, 100, 11), false);
	const FDynamicMesh3 Retessellated = MakePrism(Hexagon, 100, RandomStations(6, 7, 100, 12), true);
	Add("irregular prism with itself", Irregular, Here, Irregular, Here);
	Add("irregular prism with another tessellation of itself", Irregular, Here, Retessellated, Here);
	Add("irregular prism moved along its axis", Irregular, Here, Irregular, Move(FVector3d(20, 0, 0)));
	Add("irregular prism moved along its axis, other tessellation", Irregular, Here, Retessellated, Move(FVector3d(-37.5, 0, 0)));
	Add("irregular prism turned about its axis", Irregular, Here, Retessellated, TurnAbout(FVector3d(1, 0, 0), 0.25, FVector3d(0, 30, 25)));
	Add("irregular prism, both turned and moved", Irregular, TurnAbout(FVector3d(0.3, -0.5, 0.8).Normalized(), 0.9, FVector3d(10, 20, 30)), Retessellated,
		TurnAbout(FVector3d(0.3, -0.5, 0.8).Normalized(), 0.9, FVector3d(10, 20, 30), FVector3d(0, 0, 0)), true);

	const FDynamicMesh3 Stairs = MakePrism(Steps, 50, RandomStations(8, 5, 50, 21), false);
	const FDynamicMesh3 OtherStairs = MakePrism(Steps, 50, RandomStations(8, 5, 50, 22), false);
	Add("stepped block with itself", Stairs, Here, Stairs, Here);
	Add("stepped block with another tessellation of itself", Stairs, Here, OtherStairs, Here);
	Add("stepped block moved along its length", Stairs, Here, OtherStairs, Move(FVector3d(12.5, 0, 0)));
	Add("stepped block moved one step up and in", Stairs, Here, OtherStairs, Move(FVector3d(0, 10, 10)));
	Add("stepped block moved across its treads", Stairs, Here, OtherStairs, Move(FVector3d(7, 5, 0)));
	Add("stepped block turned a quarter about its height", Stairs, Here, OtherStairs, TurnAbout(FVector3d(0, 0, 1), Pi / 2, FVector3d(25, 15, 0)));
	Add("stepped block turned about its length", Stairs, Here, OtherStairs, TurnAbout(FVector3d(1, 0, 0), Pi / 2, FVector3d(0, 10, 10)));

	// Faces a hair out of one plane: turned by tiny angles about lines in the shared planes.
	for (const double Tilt : {1e-7, 1e-5, 1e-3})
	{
		const std::string Angle = " by " + std::to_string(Tilt);
		Add("irregular prism tilted" + Angle, Irregular, Here, Retessellated, TurnAbout(FVector3d(0, 1, 0), Tilt, FVector3d(50, 0, 0), FVector3d(20, 0, 0)));
		Add("stepped block tilted" + Angle, Stairs, Here, OtherStairs, TurnAbout(FVector3d(1, 1, 0).Normalized(), Tilt, FVector3d(0, 0, 10)));
		Add("unit cube tilted" + Angle, UnitCube(), Yaw30, UnitCube(), TurnAbout(FVector3d(1, 0, 0), Tilt, FVector3d(0, 0, 0), FVector3d(0.25, 0, 0)));
	}
	return Cases;
}

struct FRun
{
	FDynamicMesh3 Result;
	bool bOk = false;
	std::string Problem;
};

FRun RunCase(const FCoplanarCase& Case, EOp Op)
{
	FRun Out;
	FMeshBoolean Boolean(&Case.A, Case.TransformA, &Case.B, Case.TransformB, &Out.Result, Op);
	Out.bOk = Boolean.Compute();
	Out.Problem = Boolean.GetProblem();
	return Out;
}

} // namespace

TEST(MeshBooleanCoplanar, VolumesAgreeWithTheIdentitiesAndWithCGAL)
{
	namespace PMP = CGAL::Polygon_mesh_processing;
	for (const FCoplanarCase& Case : CoplanarCases())
	{
		SCOPED_TRACE(Case.Name);
		const double VolumeA = Volume(PlacedSurfaceMesh(Case.A, Case.TransformA));
		const double VolumeB = Volume(PlacedSurfaceMesh(Case.B, Case.TransformB));
		ASSERT_GT(VolumeA, 0);
		ASSERT_GT(VolumeB, 0);
		const FRun Union = RunCase(Case, EOp::Union), Intersection = RunCase(Case, EOp::Intersect), Difference = RunCase(Case, EOp::Difference);
		const double U = TestMeshes::SignedVolume(Union.Result), I = TestMeshes::SignedVolume(Intersection.Result),
					 D = TestMeshes::SignedVolume(Difference.Result);
		EXPECT_NEAR(U + I, VolumeA + VolumeB, 1e-5 * (VolumeA + VolumeB)) << U << " " << I;
		if (Difference.Problem.empty())
		{
			EXPECT_NEAR(D, VolumeA - I, 1e-5 * VolumeA) << D << " " << I;
		}
		const std::pair<const char*, const FRun*> Results[] = {{"union", &Union}, {"intersection", &Intersection}, {"difference", &Difference}};
		for (const auto& [Name, Result] : Results)
		{
			EXPECT_TRUE(Result->Result.CheckValidity()) << Name;
			// Open only with a reason, and only where the exact result has slivers of no volume.
			EXPECT_EQ(Result->Problem.empty(), Result->Result.IsClosed()) << Name << ": " << Result->Problem;
			EXPECT_EQ(Result->Problem.empty(), IsClosedByPosition(Result->Result)) << Name;
			if (!Case.bRoundingApart || Result != &Difference)
			{
				EXPECT_EQ(Result->Problem, "") << Name;
			}
		}
		const double Ours[] = {U, I, D};
		for (int Op = 0; Op < 3; ++Op)
		{
			// CGAL's own boolean cannot build the sliver difference either (and in a debug build it
			// does not come back from trying).
			if (Case.bRoundingApart && Op == 2)
			{
				continue;
			}
			FSurfaceMesh MeshA = PlacedSurfaceMesh(Case.A, Case.TransformA), MeshB = PlacedSurfaceMesh(Case.B, Case.TransformB), Out;
			const bool bPeerOk = Op == 0 ? PMP::corefine_and_compute_union(MeshA, MeshB, Out)
				: Op == 1				 ? PMP::corefine_and_compute_intersection(MeshA, MeshB, Out)
										 : PMP::corefine_and_compute_difference(MeshA, MeshB, Out);
			if (bPeerOk && Results[Op].second->Problem.empty())
			{
				EXPECT_NEAR(Ours[Op], Volume(Out), 1e-5 * std::max(VolumeA, VolumeB)) << Results[Op].first;
			}
		}
	}
}
