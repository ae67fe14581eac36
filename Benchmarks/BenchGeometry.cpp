// The geometry operations on large meshes against the libraries they build on, called directly on
// the same input in one run:
// - MeshBoolean (union of two spheres) against CGAL's corefine_and_compute_union;
// - ConvexHull against Qhull on the same points;
// - SimplifyMeshData to a tenth against meshopt_simplify on the welded index buffer;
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
#include "KorvikBPLibrary.h"
#include "KorvikTestShapes.h"
#include <benchmark/benchmark.h>
#include <chrono>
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
template <typename F>
double Seconds(F&& Work)
{
	const auto Start = std::chrono::steady_clock::now();
	Work();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void Report(benchmark::State& State, double Ours, double Peer, int32 NumTris)
{
	const double Iterations = static_cast<double>(State.iterations());
	State.counters["ours_ms"] = 1e3 * Ours / Iterations;
	State.counters["peer_ms"] = 1e3 * Peer / Iterations;
	State.counters["ratio"] = Peer > 0.0 ? Ours / Peer : 0.0;
	State.counters["ns_per_tri"] = 1e9 * Ours / Iterations / FMath::Max(NumTris, 1);
}

#if KORVIK_HAVE_GEOMETRY_PEERS
using FKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using FSurfaceMesh = CGAL::Surface_mesh<FKernel::Point_3>;

FSurfaceMesh ToSurfaceMesh(const FMeshData& Mesh, const FVector& Offset)
{
	FSurfaceMesh Out;
	std::vector<FSurfaceMesh::Vertex_index> Vertices;
	for (const FVector& V : Mesh.Verts)
	{
		Vertices.push_back(Out.add_vertex(FKernel::Point_3(V.X + Offset.X, V.Y + Offset.Y, V.Z + Offset.Z)));
	}
	for (int32 T = 0; T + 2 < Mesh.Tris.Num(); T += 3)
	{
		Out.add_face(Vertices[Mesh.Tris[T]], Vertices[Mesh.Tris[T + 1]], Vertices[Mesh.Tris[T + 2]]);
	}
	return Out;
}

void BM_MeshBoolean_vs_CGAL(benchmark::State& State)
{
	FMeshData A = KorvikTestShapes::SphereOfAbout(static_cast<int32>(State.range(0)));
	FMeshData B = KorvikTestShapes::SphereOfAbout(static_cast<int32>(State.range(0)));
	const FVector Offset(0.6f, 0.3f, 0.2f);
	const FTransform Moved(FQuat::Identity, Offset);
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData Result;
		const double Time = Seconds([&] { Result = UKorvikBPLibrary::MeshBoolean(A, FTransform(), B, Moved, BooleanType::E_Union, 0.f, 0.f); });
		benchmark::DoNotOptimize(Result.Verts.GetData());
		Peer += Seconds([&] {
			FSurfaceMesh MeshA = ToSurfaceMesh(A, FVector(0.f, 0.f, 0.f));
			FSurfaceMesh MeshB = ToSurfaceMesh(B, Offset);
			FSurfaceMesh Out;
			CGAL::Polygon_mesh_processing::corefine_and_compute_union(MeshA, MeshB, Out);
			benchmark::DoNotOptimize(Out.number_of_faces());
		});
		Ours += Time;
		State.SetIterationTime(Time);
		if (Result.Tris.IsEmpty())
		{
			State.SkipWithError("the union came back empty");
		}
	}
	Report(State, Ours, Peer, 2 * A.Tris.Num() / 3);
}
BENCHMARK(BM_MeshBoolean_vs_CGAL)->Arg(20000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConvexHull_vs_Qhull(benchmark::State& State)
{
	std::mt19937 Random(11);
	std::normal_distribution<float> Normal(0.f, 1.f);
	FMeshData Points;
	for (int64_t i = 0; i < State.range(0); ++i)
	{
		Points.Verts.Add(FVector(Normal(Random), Normal(Random), Normal(Random)));
	}
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData Hull;
		const double Time = Seconds([&] { Hull = UKorvikBPLibrary::ConvexHull(Points, 0); });
		benchmark::DoNotOptimize(Hull.Verts.GetData());
		Peer += Seconds([&] {
			std::vector<coordT> Coordinates;
			Coordinates.reserve(Points.Verts.Num() * 3);
			for (const FVector& V : Points.Verts)
			{
				Coordinates.insert(Coordinates.end(), {V.X, V.Y, V.Z});
			}
			qhT State;
			qhT* qh = &State;
			qh_zero(qh, stderr);
			char Flags[] = "qhull Qt";
			qh_new_qhull(qh, 3, Points.Verts.Num(), Coordinates.data(), False, Flags, nullptr, stderr);
			benchmark::DoNotOptimize(qh->num_facets);
			qh_freeqhull(qh, !qh_ALL);
			int CurrentLong = 0, TotalLong = 0;
			qh_memfreeshort(qh, &CurrentLong, &TotalLong);
		});
		Ours += Time;
		State.SetIterationTime(Time);
	}
	Report(State, Ours, Peer, Points.Verts.Num());
}
BENCHMARK(BM_ConvexHull_vs_Qhull)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SimplifyMeshData_vs_meshopt(benchmark::State& State)
{
	FMeshData Input = KorvikTestShapes::SphereOfAbout(static_cast<int32>(State.range(0)));
	const int32 NumTris = Input.Tris.Num() / 3;
	const size_t NumIndices = static_cast<size_t>(Input.Tris.Num());
	const unsigned int* Indices = reinterpret_cast<const unsigned int*>(Input.Tris.GetData());
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData Result;
		const double Time = Seconds([&] { Result = UKorvikBPLibrary::SimplifyMeshData(Input, NumTris / 10, 0.f); });
		benchmark::DoNotOptimize(Result.Verts.GetData());
		Peer += Seconds([&] {
			std::vector<unsigned int> Out(NumIndices);
			const size_t Count = meshopt_simplify(Out.data(), Indices, NumIndices, &Input.Verts[0].X, Input.Verts.Num(), sizeof(FVector),
				NumIndices / 10, 1.f, 0, nullptr);
			benchmark::DoNotOptimize(Count);
		});
		Ours += Time;
		State.SetIterationTime(Time);
	}
	Report(State, Ours, Peer, NumTris);
}
BENCHMARK(BM_SimplifyMeshData_vs_meshopt)->Arg(200000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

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
		const double Time = Seconds([&] { Result = UKorvikBPLibrary::ReduceMeshData(Input, 1.f, 0.f); });
		benchmark::DoNotOptimize(Result.Verts.GetData());
		Peer += Seconds([&] {
			std::vector<unsigned int> Out(NumIndices);
			const size_t Count = meshopt_simplify(Out.data(), Indices, NumIndices, &Input.Verts[0].X, Input.Verts.Num(), sizeof(FVector), 0,
				1e-4f, 0, nullptr);
			benchmark::DoNotOptimize(Count);
		});
		Ours += Time;
		State.SetIterationTime(Time);
		if (Result.Tris.Num() > 6 * 3)
		{
			State.SkipWithError("the flat grid did not reduce to a few triangles");
		}
	}
	Report(State, Ours, Peer, NumTris);
}
BENCHMARK(BM_ReduceMeshData_vs_meshopt)->Arg(200000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
#else
void BM_GeometryPeersMissing(benchmark::State& State)
{
	for (auto _ : State)
	{
	}
	State.SkipWithError("CGAL, Qhull or meshoptimizer not found: no peer to compare with");
}
BENCHMARK(BM_GeometryPeersMissing);
#endif
} // namespace

BENCHMARK_MAIN();
