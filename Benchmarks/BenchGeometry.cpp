// The geometry operations on large meshes against the libraries they build on, called directly on
// the same input in one run:
// - MeshBoolean (a noisy sphere or a torus against a turned copy) against CGAL's corefinement;
// - MeshBoolean of a grid with itself against the same grid cut by a box (a time budget);
// - ConvexHull of a mesh against Qhull on its vertices;
// - SimplifyMeshData to a tenth against meshopt_simplify on the welded index buffer (also at 1.6M);
// - ReduceMeshData (flat faces) against meshopt_simplify with a tiny error bound.
// Each runs at two sizes; "ratio" is our time over the peer's, "ns_per_tri" shows the growth.
// Ours includes the conversions to and from the record, which the peers do not need.
// The peers' headers come first: the engine's check() macro would otherwise rewrite boost's
// functions of that name; Qhull's macros come last, after every header that could meet them.
#if KORVIK_HAVE_GEOMETRY_PEERS
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Surface_mesh.h>
#include <meshoptimizer.h>
#endif
#include "BenchPairTimer.h"
#include "GeometryTypes.h"
#include "KorvikBPLibrary.h"
#include "KorvikMeshChecks.h"
#include "KorvikTestShapes.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#if KORVIK_HAVE_GEOMETRY_PEERS
extern "C"
{
#include <libqhull_r/qhull_ra.h>
}
#endif

namespace
{
using BenchTiming::SecondsOf;

using BenchTiming::ReportPerTriangle;

#if KORVIK_HAVE_GEOMETRY_PEERS
using FKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using FSurfaceMesh = CGAL::Surface_mesh<FKernel::Point_3>;

// The record placed by a transform, in double precision as the boolean places it.
FSurfaceMesh ToSurfaceMesh(const FMeshData& Mesh, const FTransform& Transform)
{
	const FQuat& Q = Transform.Rotation;
	const Geometry::FTransform3d Placement(Geometry::FQuaterniond(Q.X, Q.Y, Q.Z, Q.W),
		Geometry::FVector3d(Transform.Translation.X, Transform.Translation.Y, Transform.Translation.Z),
		Geometry::FVector3d(Transform.Scale3D.X, Transform.Scale3D.Y, Transform.Scale3D.Z));
	FSurfaceMesh Out;
	std::vector<FSurfaceMesh::Vertex_index> Vertices;
	for (const FVector& V : Mesh.Verts)
	{
		const Geometry::FVector3d P = Placement.TransformPosition(Geometry::FVector3d(V.X, V.Y, V.Z));
		Vertices.push_back(Out.add_vertex(FKernel::Point_3(P.X, P.Y, P.Z)));
	}
	for (int32 T = 0; T + 2 < Mesh.Tris.Num(); T += 3)
	{
		Out.add_face(Vertices[Mesh.Tris[T]], Vertices[Mesh.Tris[T + 1]], Vertices[Mesh.Tris[T + 2]]);
	}
	return Out;
}

double SurfaceMeshVolume(const FSurfaceMesh& Mesh)
{
	double Volume = 0.0;
	for (FSurfaceMesh::Face_index F : Mesh.faces())
	{
		const auto H = Mesh.halfedge(F);
		const FKernel::Point_3& A = Mesh.point(Mesh.source(H));
		const FKernel::Point_3& B = Mesh.point(Mesh.target(H));
		const FKernel::Point_3& C = Mesh.point(Mesh.target(Mesh.next(H)));
		Volume += (A.x() * (B.y() * C.z() - B.z() * C.y()) - A.y() * (B.x() * C.z() - B.z() * C.x()) + A.z() * (B.x() * C.y() - B.y() * C.x())) / 6.0;
	}
	return Volume;
}

// A closed mesh against a copy of itself turned 25 degrees and moved, union, intersection and
// difference, against CGAL's corefinement called directly on the same placed meshes. Both sides
// must give the same triangle count and volume, both closed, before a ratio is reported.
enum EBooleanShape
{
	NoisySphereShape,
	TorusShape,
};

void BM_MeshBoolean_vs_CGAL(benchmark::State& State)
{
	const int32 Size = static_cast<int32>(State.range(0));
	const BooleanType Type = static_cast<BooleanType>(State.range(1));
	const int32 TorusSides = FMath::Max(3, static_cast<int32>(std::sqrt(Size / 5.0)));
	FMeshData A = KorvikTestShapes::ShuffledTriangles(State.range(2) == TorusShape
			? KorvikTestShapes::Torus(FMath::Max(3, Size / (2 * TorusSides)), TorusSides, 1.f, 0.4f)
			: KorvikTestShapes::NoisySphere(Size, 0.03f, 3),
		4);
	FMeshData B = A;
	const FTransform TransformA;
	const FTransform TransformB(FQuat(FVector(0.36f, 0.48f, 0.8f), 25.f * 3.14159265f / 180.f), FVector(0.31f, 0.17f, 0.23f));
	namespace PMP = CGAL::Polygon_mesh_processing;
	BenchTiming::FPairTimer Timer;
	for (auto _ : State)
	{
		const auto Start = BenchTiming::FClock::now();
		const FMeshData Result = UKorvikBPLibrary::MeshBoolean(A, TransformA, B, TransformB, Type, 0.f, 0.f);
		const auto Middle = BenchTiming::FClock::now();
		FSurfaceMesh MeshA = ToSurfaceMesh(A, TransformA);
		FSurfaceMesh MeshB = ToSurfaceMesh(B, TransformB);
		FSurfaceMesh Out;
		const bool bPeerOk = Type == BooleanType::E_Union ? PMP::corefine_and_compute_union(MeshA, MeshB, Out)
			: Type == BooleanType::E_Intersection		  ? PMP::corefine_and_compute_intersection(MeshA, MeshB, Out)
														  : PMP::corefine_and_compute_difference(MeshA, MeshB, Out);
		const auto End = BenchTiming::FClock::now();
		Timer.Ours += BenchTiming::Seconds(Start, Middle);
		Timer.Peer += BenchTiming::Seconds(Middle, End);
		State.SetIterationTime(BenchTiming::Seconds(Start, Middle));
		const double OurVolume = KorvikTestShapes::SignedVolume(Result), PeerVolume = SurfaceMeshVolume(Out);
		if (!bPeerOk || Result.Tris.Num() / 3 != static_cast<int32>(Out.number_of_faces()) ||
			std::abs(OurVolume - PeerVolume) > 1e-6 * std::max(1.0, std::abs(PeerVolume)) || !KorvikMeshChecks::IsClosedByPosition(Result) ||
			!CGAL::is_closed(Out))
		{
			State.SkipWithError("the boolean and CGAL disagree (triangle count, volume or closedness)");
			break;
		}
	}
	Timer.Report(State, static_cast<double>(A.Tris.Num() / 3 + B.Tris.Num() / 3));
}
BENCHMARK(BM_MeshBoolean_vs_CGAL)
	->ArgNames({"tris", "type", "shape"})
	->ArgsProduct({{20000, 100000},
		{static_cast<int64_t>(BooleanType::E_Union), static_cast<int64_t>(BooleanType::E_Intersection), static_cast<int64_t>(BooleanType::E_Difference)},
		{NoisySphereShape, TorusShape}})
	->UseManualTime()
	->Unit(benchmark::kMillisecond);

// An open grid against itself: every face coincides with one of the other mesh. It must cost no
// more than a few times the same grid cut by a box through it (the peer here), which is a normal
// cut with as many triangles.
void BM_MeshBoolean_Coincident_vs_Cut(benchmark::State& State)
{
	FMeshData Grid = KorvikTestShapes::ShuffledTriangles(KorvikTestShapes::GridOfAbout(State.range(0)), 5);
	const float Side = std::sqrt(static_cast<float>(Grid.Tris.Num() / 6));
	FMeshData Box;
	Box.Verts = {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 1.f, 0.f), FVector(0.f, 0.f, 1.f), FVector(1.f, 0.f, 1.f),
		FVector(0.f, 1.f, 1.f), FVector(1.f, 1.f, 1.f)};
	Box.Tris = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
	const FTransform BoxPlace(FQuat(FVector(0.f, 0.f, 1.f), 0.3f), FVector(0.3f * Side, 0.2f * Side, -0.5f * Side), FVector(0.5f * Side, 0.5f * Side, Side));
	const FTransform Identity;
	BenchTiming::FPairTimer Timer;
	for (auto _ : State)
	{
		const auto Start = BenchTiming::FClock::now();
		const FMeshData Same = UKorvikBPLibrary::MeshBoolean(Grid, Identity, Grid, Identity, BooleanType::E_Union, 0.f, 0.f);
		const auto Middle = BenchTiming::FClock::now();
		const FMeshData Cut = UKorvikBPLibrary::MeshBoolean(Grid, Identity, Box, BoxPlace, BooleanType::E_TrimInside, 0.f, 0.f);
		const auto End = BenchTiming::FClock::now();
		Timer.Ours += BenchTiming::Seconds(Start, Middle);
		Timer.Peer += BenchTiming::Seconds(Middle, End);
		State.SetIterationTime(BenchTiming::Seconds(Start, Middle));
		if (Same.Tris.IsEmpty() || Cut.Tris.IsEmpty())
		{
			State.SkipWithError("a grid boolean came back empty");
			break;
		}
	}
	Timer.Report(State, static_cast<double>(Grid.Tris.Num() / 3));
	// The time budget: coincident input may cost at most three normal cuts.
	if (Timer.Peer > 0.0 && Timer.Ours > 3.0 * Timer.Peer)
	{
		State.SkipWithError("coincident surfaces cost more than three normal cuts");
	}
}
BENCHMARK(BM_MeshBoolean_Coincident_vs_Cut)->Arg(5000)->Arg(80000)->MinTime(3.0)->UseManualTime()->Unit(benchmark::kMillisecond);

// The hull of a mesh with its triangles, as a user calls it, against Qhull on its vertices.
void BM_ConvexHull_vs_Qhull(benchmark::State& State)
{
	FMeshData Mesh = KorvikTestShapes::ShuffledTriangles(KorvikTestShapes::NoisySphere(State.range(0), 0.03f, 11), 12);
	BenchTiming::FPairTimer Timer;
	for (auto _ : State)
	{
		const auto Start = BenchTiming::FClock::now();
		const FMeshData Hull = UKorvikBPLibrary::ConvexHull(Mesh, 0);
		const auto Middle = BenchTiming::FClock::now();
		std::vector<coordT> Coordinates;
		Coordinates.reserve(Mesh.Verts.Num() * 3);
		for (const FVector& V : Mesh.Verts)
		{
			Coordinates.insert(Coordinates.end(), {V.X, V.Y, V.Z});
		}
		qhT QhullState;
		qhT* qh = &QhullState;
		qh_zero(qh, stderr);
		char Flags[] = "qhull Qt";
		const int ExitCode = qh_new_qhull(qh, 3, Mesh.Verts.Num(), Coordinates.data(), False, Flags, nullptr, stderr);
		const int NumFacets = qh->num_facets;
		qh_freeqhull(qh, !qh_ALL);
		int CurrentLong = 0, TotalLong = 0;
		qh_memfreeshort(qh, &CurrentLong, &TotalLong);
		const auto End = BenchTiming::FClock::now();
		Timer.Ours += BenchTiming::Seconds(Start, Middle);
		Timer.Peer += BenchTiming::Seconds(Middle, End);
		State.SetIterationTime(BenchTiming::Seconds(Start, Middle));
		if (ExitCode != 0 || Hull.Tris.Num() / 3 != NumFacets)
		{
			State.SkipWithError("the hull and Qhull disagree on the facet count");
			break;
		}
	}
	Timer.Report(State, static_cast<double>(Mesh.Verts.Num()));
}
BENCHMARK(BM_ConvexHull_vs_Qhull)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A noisy sphere (irregular triangle sizes) in shuffled triangle order. The peer gets the arrays
// meshoptimizer needs as we hand them over (positions centred on the bounds, borders locked), so
// both reach the same count but for the few faces the dynamic mesh refuses.
void BM_SimplifyMeshData_vs_meshopt(benchmark::State& State)
{
	FMeshData Input = KorvikTestShapes::ShuffledTriangles(KorvikTestShapes::NoisySphere(static_cast<int32>(State.range(0)), 0.02f, 9), 4);
	const int32 NumTris = Input.Tris.Num() / 3;
	const size_t NumIndices = static_cast<size_t>(Input.Tris.Num());
	const unsigned int* Indices = reinterpret_cast<const unsigned int*>(Input.Tris.GetData());
	FVector Min = Input.Verts[0], Max = Input.Verts[0];
	for (const FVector& V : Input.Verts)
	{
		Min = FVector(std::min(Min.X, V.X), std::min(Min.Y, V.Y), std::min(Min.Z, V.Z));
		Max = FVector(std::max(Max.X, V.X), std::max(Max.Y, V.Y), std::max(Max.Z, V.Z));
	}
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData Result;
		const double Time = SecondsOf([&] { Result = UKorvikBPLibrary::SimplifyMeshData(Input, NumTris / 10, 0.f); });
		benchmark::DoNotOptimize(Result.Verts.GetData());
		size_t Count = 0;
		Peer += SecondsOf([&] {
			std::vector<float> Centred(static_cast<size_t>(Input.Verts.Num()) * 3);
			for (int32 Index = 0; Index < Input.Verts.Num(); ++Index)
			{
				const FVector& V = Input.Verts[Index];
				Centred[Index * 3] = static_cast<float>(static_cast<double>(V.X) - (static_cast<double>(Min.X) + Max.X) * 0.5);
				Centred[Index * 3 + 1] = static_cast<float>(static_cast<double>(V.Y) - (static_cast<double>(Min.Y) + Max.Y) * 0.5);
				Centred[Index * 3 + 2] = static_cast<float>(static_cast<double>(V.Z) - (static_cast<double>(Min.Z) + Max.Z) * 0.5);
			}
			std::vector<unsigned int> Out(NumIndices);
			Count = meshopt_simplify(Out.data(), Indices, NumIndices, Centred.data(), Input.Verts.Num(), sizeof(float) * 3, NumIndices / 10, 1.f,
				meshopt_SimplifyLockBorder, nullptr);
			benchmark::DoNotOptimize(Count);
		});
		Ours += Time;
		State.SetIterationTime(Time);
		// The mesh refuses the few faces that would make an edge non-manifold or repeat a face.
		if (static_cast<size_t>(Result.Tris.Num()) > Count || static_cast<double>(Result.Tris.Num()) < 0.99 * static_cast<double>(Count))
		{
			State.SkipWithError("the simplification and meshoptimizer disagree on the triangle count");
		}
	}
	ReportPerTriangle(State, Ours, Peer, NumTris);
}
BENCHMARK(BM_SimplifyMeshData_vs_meshopt)->Arg(200000)->Arg(1000000)->Arg(1600000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReduceMeshData_vs_meshopt(benchmark::State& State)
{
	FMeshData Input = KorvikTestShapes::GridOfAbout(State.range(0));
	const int32 NumTris = Input.Tris.Num() / 3;
	const size_t NumIndices = static_cast<size_t>(Input.Tris.Num());
	const unsigned int* Indices = reinterpret_cast<const unsigned int*>(Input.Tris.GetData());
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData Result;
		const double Time = SecondsOf([&] { Result = UKorvikBPLibrary::ReduceMeshData(Input, 1.f, 0.f); });
		benchmark::DoNotOptimize(Result.Verts.GetData());
		Peer += SecondsOf([&] {
			std::vector<unsigned int> Out(NumIndices);
			const size_t Count = meshopt_simplify(Out.data(), Indices, NumIndices, &Input.Verts[0].X, Input.Verts.Num(), sizeof(FVector), 0, 1e-4f, 0, nullptr);
			benchmark::DoNotOptimize(Count);
		});
		Ours += Time;
		State.SetIterationTime(Time);
		if (Result.Tris.Num() > 6 * 3)
		{
			State.SkipWithError("the flat grid did not reduce to a few triangles");
		}
	}
	ReportPerTriangle(State, Ours, Peer, NumTris);
}
BENCHMARK(BM_ReduceMeshData_vs_meshopt)->Arg(200000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
#else
void BM_GeometryPeersMissing(benchmark::State& State)
{
	for (auto _ : State)
	{}
	State.SkipWithError("CGAL, Qhull or meshoptimizer not found: no peer to compare with");
}
BENCHMARK(BM_GeometryPeersMissing);
#endif
} // namespace

BENCHMARK_MAIN();
