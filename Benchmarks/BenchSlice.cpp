// Plane slicing and polygon triangulation against peers on the same input, in one run:
// - SliceMeshData through the centre of a sphere and of a grid (100k and 1M triangles) against a
//   plain one-pass classify-and-split loop without caps (ours includes building the cap);
// - SliceMeshData with caps on a closed sphere (one outline) and a closed torus cut through its hole
//   (an outline inside another, capped as a ring) against CGAL's Polygon_mesh_processing::clip with a
//   closed volume;
// - TriangulatePoly on a convex polygon and on a star of 1k and 10k points, and TriangulatePoly and
//   FillHoleLoop on noisy star outlines of 1k to 50k points, against CGAL's constrained Delaunay
//   triangulation of the same outline, inside faces marked by a flood fill; both must cover the same
//   area with the same number of triangles.
// "Ratio" is our time over the peer's. (No C++ earcut is packaged for Debian, only Python bindings.)
// The peers' headers come first: the engine's check() macro would otherwise rewrite boost's
// functions of that name.
#if KORVIK_HAVE_CGAL
#include "BenchSurfaceMesh.h"
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#endif
#include "BenchPairTimer.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestShapes.h"
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

using BenchTiming::FClock;
using BenchTiming::FPairTimer;
using BenchTiming::Seconds;

namespace
{
// Shaped like real data: a noisy sphere turned and shuffled, with every attribute, faces outward by
// the library's convention.
FMeshData Sphere(int64_t NumTris)
{
	return KorvikTestShapes::WithAttributes(KorvikTestShapes::ShuffledTriangles(
		KorvikTestShapes::ReverseWinding(KorvikTestShapes::Transformed(
			KorvikTestShapes::NoisySphere(NumTris, 0.05f, 3, 10.f), FTransform(FRotator(10.f, 20.f, 30.f), FVector(0.f, 0.f, 0.f)))),
		5));
}

// The same for a torus around a tilted axis, twice as many segments around it as around its tube.
FMeshData Torus(int64_t NumTris)
{
	const int32 Sides = std::max(3, static_cast<int32>(std::sqrt(static_cast<double>(NumTris) / 4.0)));
	return KorvikTestShapes::WithAttributes(KorvikTestShapes::ShuffledTriangles(
		KorvikTestShapes::ReverseWinding(
			KorvikTestShapes::Transformed(KorvikTestShapes::Torus(2 * Sides, Sides, 10.f, 3.f), FTransform(FRotator(2.f, 20.f, 3.f), FVector(0.f, 0.f, 0.f)))),
		7));
}

FMeshData Grid(int64_t NumTris)
{
	FMeshData Flat = KorvikTestShapes::GridOfAbout(NumTris);
	const int32 Side = static_cast<int32>(std::sqrt(static_cast<double>(NumTris) / 2.0));
	for (FVector& Vert : Flat.Verts)
	{
		Vert = Vert - FVector(Side * 0.5f, Side * 0.5f, 0.f);
		Vert.Z = 0.3f * std::sin(Vert.X * 0.1f) * std::cos(Vert.Y * 0.07f);
	}
	return KorvikTestShapes::WithAttributes(KorvikTestShapes::ShuffledTriangles(Flat, 9));
}

// The peer: one pass over the vertices to classify them, one over the triangles to keep or split,
// fanning split triangles as the library does and carrying every attribute; no caps, no bounds.
int32 PlainSliceTriangles(const FMeshData& Mesh, const FVector& Center, const FVector& Normal, FMeshData& Out)
{
	const int32 NumVerts = Mesh.Verts.Num();
	std::vector<float> Dist(NumVerts);
	std::vector<int32> Remap(NumVerts, -1);
	Out = FMeshData();
	const auto Add = [&](int32 S, int32 E, float Alpha) {
		Out.Normals.Add(Mesh.Normals[S] + (Mesh.Normals[E] - Mesh.Normals[S]) * Alpha);
		Out.UVs.Add(Mesh.UVs[S] + (Mesh.UVs[E] - Mesh.UVs[S]) * Alpha);
		Out.Colors.Add(Mesh.Colors[S] + (Mesh.Colors[E] - Mesh.Colors[S]) * Alpha);
		return Out.Verts.Add(Mesh.Verts[S] + (Mesh.Verts[E] - Mesh.Verts[S]) * Alpha);
	};
	for (int32 V = 0; V < NumVerts; ++V)
	{
		Dist[V] = (Center - Mesh.Verts[V]) | Normal;
		if (Dist[V] > 0.f)
		{
			Remap[V] = Add(V, V, 0.f);
		}
	}
	for (int32 T = 0; T + 2 < Mesh.Tris.Num(); T += 3)
	{
		const int32 C[3] = {Mesh.Tris[T], Mesh.Tris[T + 1], Mesh.Tris[T + 2]};
		const bool bIn[3] = {Remap[C[0]] >= 0, Remap[C[1]] >= 0, Remap[C[2]] >= 0};
		if (bIn[0] && bIn[1] && bIn[2])
		{
			Out.Tris.Append({Remap[C[0]], Remap[C[1]], Remap[C[2]]});
			continue;
		}
		if (!bIn[0] && !bIn[1] && !bIn[2])
		{
			continue;
		}
		int32 Poly[4];
		int32 Num = 0;
		for (int32 K = 0; K < 3; ++K)
		{
			const int32 S = C[K], E = C[(K + 1) % 3];
			if (bIn[K])
			{
				Poly[Num++] = Remap[S];
			}
			if (bIn[K] != bIn[(K + 1) % 3])
			{
				const float Alpha = Dist[S] / (Dist[S] - Dist[E]);
				Poly[Num++] = Add(S, E, Alpha);
			}
		}
		for (int32 J = 2; J < Num; ++J)
		{
			Out.Tris.Append({Poly[0], Poly[J - 1], Poly[J]});
		}
	}
	return Out.Tris.Num() / 3;
}

const FVector SliceNormal = FVector(0.3f, 0.4f, 0.866f).GetSafeNormal();

void BM_SliceMeshData_vs_PlainLoop(benchmark::State& State)
{
	const bool bSphere = State.range(1) == 0;
	const FMeshData Input = bSphere ? Sphere(State.range(0)) : Grid(State.range(0));
	FPairTimer Timer;
	FMeshData Plain;
	for (auto _ : State)
	{
		FMeshDataStorage Data;
		Data.Array.Add(Input);
		FMeshDataStorage Other;
		const auto T0 = FClock::now();
		UKorvikBPLibrary::SliceMeshData(Data, FVector::ZeroVector, SliceNormal, false, Other, false);
		const auto T1 = FClock::now();
		const int32 PlainTris = PlainSliceTriangles(Input, FVector::ZeroVector, SliceNormal, Plain);
		const auto T2 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
		if (Data.Array[0].Tris.Num() / 3 != PlainTris || Data.Array[0].Verts.Num() != Plain.Verts.Num())
		{
			State.SkipWithError("the slice and the plain loop disagree");
		}
	}
	State.SetLabel(bSphere ? "sphere" : "grid");
	Timer.Report(State, static_cast<double>(Input.Tris.Num() / 3));
}
BENCHMARK(BM_SliceMeshData_vs_PlainLoop)->Args({100000, 0})->Args({1000000, 0})->Args({100000, 1})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

#if KORVIK_HAVE_CGAL
using BenchSurfaceMesh::FKernel;
using BenchSurfaceMesh::FSurfaceMesh;

void BM_SliceMeshDataCapped_vs_CGALClip(benchmark::State& State)
{
	const bool bSphere = State.range(1) == 0;
	const FMeshData Input = bSphere ? Sphere(State.range(0)) : Torus(State.range(0));
	// Through the torus's hole, so that the cut is a ring inside a ring.
	const FVector Normal = bSphere ? SliceNormal : FVector(0.05f, 0.1f, 1.f).GetSafeNormal();
	const FVector Center = bSphere ? FVector::ZeroVector : FVector(0.f, 0.f, 0.5f);
	const FSurfaceMesh Surface = BenchSurfaceMesh::ToSurfaceMesh(Input, true);
	const FKernel::Plane_3 Plane(Normal.X, Normal.Y, Normal.Z, -static_cast<double>(Normal | Center));
	FPairTimer Timer;
	for (auto _ : State)
	{
		FMeshDataStorage Data;
		Data.Array.Add(Input);
		FMeshDataStorage Other;
		FSurfaceMesh Clipped = Surface;
		const auto T0 = FClock::now();
		UKorvikBPLibrary::SliceMeshData(Data, Center, Normal, false, Other, true);
		const auto T1 = FClock::now();
		CGAL::Polygon_mesh_processing::clip(Clipped, Plane, CGAL::parameters::clip_volume(true));
		const auto T2 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
		const double Ours = -KorvikTestShapes::SignedVolume(Data.Array[0]);
		const double Peer = CGAL::to_double(CGAL::Polygon_mesh_processing::volume(Clipped));
		if (std::fabs(Ours - Peer) > 1e-3 * std::fabs(Peer))
		{
			State.SkipWithError("the capped slice and the clip enclose different volumes");
		}
	}
	State.SetLabel(bSphere ? "sphere" : "torus");
	Timer.Report(State, static_cast<double>(Input.Tris.Num() / 3));
}
BENCHMARK(BM_SliceMeshDataCapped_vs_CGALClip)->Args({100000, 0})->Args({1000000, 0})->Args({100000, 1})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

struct FFaceInfo
{
	int32 Nesting = -1;
};
using FFaceBase = CGAL::Triangulation_face_base_with_info_2<FFaceInfo, FKernel>;
using FTds = CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<FKernel>, CGAL::Constrained_triangulation_face_base_2<FKernel, FFaceBase>>;
using FCdt = CGAL::Constrained_Delaunay_triangulation_2<FKernel, FTds, CGAL::Exact_predicates_tag>;

// Faces inside the outline: an odd number of constraints away from the infinite face.
double InsideArea(FCdt& Cdt, int32& OutFaces)
{
	std::deque<std::pair<FCdt::Face_handle, int32>> Queue = {{Cdt.infinite_face(), 0}};
	while (!Queue.empty())
	{
		auto [Face, Level] = Queue.front();
		Queue.pop_front();
		if (Face->info().Nesting != -1)
		{
			continue;
		}
		Face->info().Nesting = Level;
		for (int32 Edge = 0; Edge < 3; ++Edge)
		{
			const FCdt::Face_handle Neighbour = Face->neighbor(Edge);
			if (Neighbour->info().Nesting == -1)
			{
				Queue.push_back({Neighbour, Cdt.is_constrained(FCdt::Edge(Face, Edge)) ? Level + 1 : Level});
			}
		}
	}
	double Area = 0.0;
	OutFaces = 0;
	for (FCdt::Finite_faces_iterator Face = Cdt.finite_faces_begin(); Face != Cdt.finite_faces_end(); ++Face)
	{
		if (Face->info().Nesting % 2 == 1)
		{
			Area += Cdt.triangle(Face).area();
			++OutFaces;
		}
	}
	return Area;
}

// Our signed area about +Z (FillHoleLoop's triangles turn the other way) and the constrained
// triangulation's inside area must agree, and so must the triangle counts.
bool SameFill(const FMeshData& Ours, double Sign, double PeerArea, int32 PeerFaces)
{
	double OurArea = 0.0;
	for (int32 T = 0; T + 2 < Ours.Tris.Num(); T += 3)
	{
		const FVector A = Ours.Verts[Ours.Tris[T]], B = Ours.Verts[Ours.Tris[T + 1]], C = Ours.Verts[Ours.Tris[T + 2]];
		OurArea += Sign * 0.5 * (((B - A) ^ (C - A)) | FVector(0.f, 0.f, 1.f));
	}
	return Ours.Tris.Num() / 3 == PeerFaces && std::fabs(OurArea - PeerArea) <= 1e-4 * PeerArea;
}

// The peer's input: the outline's points and its edges as pairs of point indices.
struct FOutline2
{
	std::vector<FKernel::Point_2> Points;
	std::vector<std::pair<std::size_t, std::size_t>> Edges;
};

FOutline2 PlaneOutline(const FMeshData& Outline)
{
	FOutline2 Plane;
	for (const FVector& Vert : Outline.Verts)
	{
		Plane.Points.emplace_back(Vert.X, Vert.Y);
	}
	for (std::size_t Index = 0; Index < Plane.Points.size(); ++Index)
	{
		Plane.Edges.emplace_back(Index, (Index + 1) % Plane.Points.size());
	}
	return Plane;
}

// The peer at its best: the outline inserted as one closed polyline, and all points at once (sorted
// along a space-filling curve) before the edges as constraints; each wins on some outlines, so every
// run times both, checks both against ours and counts the faster.
template <typename FCheck>
double PeerFillSeconds(const FOutline2& Plane, FCheck&& Check)
{
	double Best = 0.0;
	for (const bool bAllPointsFirst : {false, true})
	{
		int32 Faces = 0;
		double Area = 0.0;
		const double Seconds = BenchTiming::SecondsOf([&] {
			FCdt Cdt;
			if (bAllPointsFirst)
			{
				Cdt.insert_constraints(Plane.Points.begin(), Plane.Points.end(), Plane.Edges.begin(), Plane.Edges.end());
			}
			else
			{
				Cdt.insert_constraint(Plane.Points.begin(), Plane.Points.end(), true);
			}
			Area = InsideArea(Cdt, Faces);
		});
		Check(Area, Faces);
		Best = bAllPointsFirst ? std::min(Best, Seconds) : Seconds;
	}
	return Best;
}

void BM_TriangulatePoly_vs_CGALCdt(benchmark::State& State)
{
	const int32 Num = static_cast<int32>(State.range(0));
	const bool bStar = State.range(1) != 0;
	FMeshData Outline;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		// Clockwise seen from +Z; a star alternates two radii.
		const double Angle = -2.0 * KorvikTestShapes::Pi * Index / Num;
		const float Radius = bStar && Index % 2 == 1 ? 60.f : 100.f;
		Outline.Verts.Add(FVector(Radius * static_cast<float>(std::cos(Angle)), Radius * static_cast<float>(std::sin(Angle)), 0.f));
	}
	const FOutline2 Plane = PlaneOutline(Outline);
	FPairTimer Timer;
	for (auto _ : State)
	{
		FMeshData Work = Outline;
		FVector Up(0.f, 0.f, 1.f);
		const auto T0 = FClock::now();
		const bool bFilled = UKorvikBPLibrary::TriangulatePoly(Work, 0, Up);
		const auto T1 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += PeerFillSeconds(Plane, [&](double PeerArea, int32 PeerFaces) {
			if (!bFilled || !SameFill(Work, 1.0, PeerArea, PeerFaces))
			{
				State.SkipWithError("the ear clipping and the constrained triangulation disagree");
			}
		});
	}
	State.SetLabel(bStar ? "star" : "convex");
	Timer.Report(State, static_cast<double>(Num));
}
BENCHMARK(BM_TriangulatePoly_vs_CGALCdt)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// Noisy star outlines (16 arms, every radius jittered by up to a segment length): TriangulatePoly on
// the clockwise outline (range 1 = 0) or FillHoleLoop on the counter-clockwise one (range 1 = 1,
// without a fan limit). Compare Ours_ns from 8k to 32k points for the growth.
void BM_EarClipNoisyStar_vs_CGALCdt(benchmark::State& State)
{
	const int32 Num = static_cast<int32>(State.range(0));
	const bool bFill = State.range(1) != 0;
	const FMeshData Outline = KorvikTestShapes::NoisyStar(Num, 16, 1.f, 21, !bFill);
	const FOutline2 Plane = PlaneOutline(Outline);
	FPairTimer Timer;
	for (auto _ : State)
	{
		FMeshData Work = Outline;
		FMeshData Filled;
		FVector Up(0.f, 0.f, 1.f);
		const auto T0 = FClock::now();
		const bool bFilled = bFill ? true : UKorvikBPLibrary::TriangulatePoly(Work, 0, Up);
		if (bFill)
		{
			Filled = UKorvikBPLibrary::FillHoleLoop(Work, 100.f, 0);
		}
		const auto T1 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += PeerFillSeconds(Plane, [&](double PeerArea, int32 PeerFaces) {
			if (!bFilled || !SameFill(bFill ? Filled : Work, bFill ? -1.0 : 1.0, PeerArea, PeerFaces))
			{
				State.SkipWithError("the ear clipping and the constrained triangulation disagree");
			}
		});
	}
	State.SetLabel(bFill ? "FillHoleLoop" : "TriangulatePoly");
	Timer.Report(State, static_cast<double>(Num));
}
BENCHMARK(BM_EarClipNoisyStar_vs_CGALCdt)->ArgsProduct({{1000, 8000, 16000, 32000, 50000}, {0, 1}})->Unit(benchmark::kMillisecond);
#else
void BM_SlicePeersMissing(benchmark::State& State)
{
	for (auto _ : State)
	{}
	State.SkipWithError("CGAL not found: no clip or constrained triangulation to compare with");
}
BENCHMARK(BM_SlicePeersMissing);
#endif
} // namespace

BENCHMARK_MAIN();
