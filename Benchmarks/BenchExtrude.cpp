// Extrusions, strips and skirts against peers on the same input in the same run:
// - ExtrudeMeshData (stitched and separate walls) against CGAL's extrude_mesh and a plain loop that
//   writes the same arrays with a hash-map matching;
// - ExtrudeMeshDataInflated against a plain loop that writes the rings and bulges them with powf;
// - ExtrudeMeshDataAlongSpline against a plain loop that turns and moves the rings with frames
//   computed beforehand, and the cost of one spline query against a search of a sampled table;
// - CreateStrip and SkirtMeshData against plain loops that write the rows.
// Each reports Ours_ns and Peer_ns per item and Ratio = ours / peer.
#if KORVIK_HAVE_CGAL
#include "BenchSurfaceMesh.h"
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/extrude.h>
#include <CGAL/Surface_mesh.h>
#endif
#include "BenchPairTimer.h"
#include "Components/SplineComponent.h"
#include "EngineLoop.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestShapes.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
using BenchTiming::FPairTimer;
using BenchTiming::Seconds;
using FClock = BenchTiming::FClock;

// The initialiser runs while globals are being set up, before the main that BENCHMARK_MAIN
// defines, so the engine is ready before any benchmark creates a spline component.
const bool GEngineStarted = [] {
	FEngineLoop::Init();
	return true;
}();

using BenchTiming::SecondsOf;

// A grid of about NumTris triangles with irregular spacing, turned about Z and with its triangles
// shuffled, as exported surfaces come; every attribute present.
FMeshData SurfaceOfAbout(int64_t NumTris)
{
	FMeshData Mesh = KorvikTestShapes::ShuffledTriangles(KorvikTestShapes::GridOfAbout(NumTris), 7u);
	for (FVector& V : Mesh.Verts)
	{
		// The unequal scales break the regular spacing, and Z is forced to 0 so that the single
		// upward normal given to every vertex below is right. The turn that follows is about Z
		// only and keeps the surface flat.
		V = FVector(V.X * 1.7f, V.Y * 1.3f, 0.f);
	}
	Mesh = KorvikTestShapes::Transformed(Mesh, FTransform(FRotator(0.f, 23.f, 0.f), FVector(11.f, -4.f, 0.f)));
	Mesh.Normals.Init(FVector(0.f, 0.f, 1.f), Mesh.Verts.Num());
	Mesh.UVs.SetNum(Mesh.Verts.Num());
	// UVs are taken from the final, turned positions, so this loop has to stay after the
	// transform.
	for (int32 Index = 0; Index < Mesh.Verts.Num(); ++Index)
	{
		Mesh.UVs[Index] = FVector2D(Mesh.Verts[Index].X * 0.01f, Mesh.Verts[Index].Y * 0.01f);
	}
	return Mesh;
}

// A flat fan: a centre and Rim points on a circle, with the rim as its border.
FMeshData Fan(int32 Rim, float Radius, TArray<FVector>& Border, bool bStanding = false)
{
	FMeshData Mesh;
	Border.Reset();
	Mesh.Verts.Add(FVector(0.f, 0.f, 0.f));
	for (int32 Index = 0; Index < Rim; ++Index)
	{
		const float Angle = 6.2831853f * static_cast<float>(Index) / static_cast<float>(Rim);
		// A standing fan lies in the YZ plane, facing along X. The sweep turns the X axis of each
		// ring's frame onto the spline's direction, so such a ring stands across the path instead
		// of lying along it.
		const FVector P =
			bStanding ? FVector(0.f, Radius * std::cos(Angle), Radius * std::sin(Angle)) : FVector(Radius * std::cos(Angle), Radius * std::sin(Angle), 0.f);
		Mesh.Verts.Add(P);
		// The border receives the very same floats as the vertex, which is what lets the exact
		// position matching find it again.
		Border.Add(P);
		// The modulo closes the fan: with Rim = 4 the triangles are (0,2,1), (0,3,2), (0,4,3) and
		// (0,1,4).
		Mesh.Tris.Append({0, 1 + (Index + 1) % Rim, 1 + Index});
	}
	Mesh.Normals.Init(FVector(0.f, 0.f, 1.f), Mesh.Verts.Num());
	Mesh.UVs.Init(FVector2D(0.5f, 0.5f), Mesh.Verts.Num());
	return Mesh;
}

// Hashes the raw bits of the three coordinates. Together with the exact comparison below, this
// means that a point matches a vertex only when the coordinates are equal, with no tolerance for
// rounding.
struct FPositionHash
{
	size_t operator()(const FVector& V) const
	{
		uint32_t Bits[3];
		// Copying the bytes reads the floats as integers without an aliasing violation. It relies
		// on FVector starting with three 32-bit floats, 12 bytes in all.
		std::memcpy(Bits, &V, sizeof(Bits));
		return (static_cast<size_t>(Bits[0]) * 73856093u) ^ (static_cast<size_t>(Bits[1]) * 19349663u) ^ (static_cast<size_t>(Bits[2]) * 83492791u);
	}
};
struct FPositionEqual
{
	bool operator()(const FVector& A, const FVector& B) const { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
};
using FPositionMap = std::unordered_map<FVector, int32, FPositionHash, FPositionEqual>;

// The matching of a peer: one hash per vertex, one lookup per border point.
std::vector<int32> PeerMatch(const FMeshData& Data, const TArray<FVector>& Points)
{
	FPositionMap Map;
	Map.reserve(static_cast<size_t>(Data.Verts.Num()));
	for (int32 Index = 0; Index < Data.Verts.Num(); ++Index)
	{
		// Assignment overwrites, so among vertices at one position the last index wins: if
		// vertices 3 and 9 coincide, a border point there matches 9.
		Map[Data.Verts[Index]] = Index;
	}
	std::vector<int32> Match(static_cast<size_t>(Points.Num()), -1);
	for (int32 Index = 0; Index < Points.Num(); ++Index)
	{
		const auto Found = Map.find(Points[Index]);
		// A point without a vertex gets -1. The callers use the result as an index without testing
		// it, so they must pass borders whose points are all vertices of the mesh.
		Match[static_cast<size_t>(Index)] = Found == Map.end() ? -1 : Found->second;
	}
	return Match;
}

FVector Cross(const FVector& A, const FVector& B) { return FVector(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X); }

// The far face a plain loop writes: positions moved, normals negated, triangles turned over.
void PeerFarFace(const FMeshData& Data, const FVector& Offset, FMeshData& Out)
{
	// The copy keeps the near face as the first N vertices. The far copy of vertex i is then
	// always vertex i + N, which the stitched walls depend on.
	Out = Data;
	const int32 N = Data.Verts.Num();
	Out.Verts.Reserve(2 * N);
	Out.Normals.Reserve(2 * N);
	Out.UVs.Reserve(2 * N);
	for (int32 Index = 0; Index < N; ++Index)
	{
		Out.Verts.Add(Data.Verts[Index] + Offset);
		Out.Normals.Add(-Data.Normals[Index]);
		// U is mirrored, so 0.25 becomes 0.75, because the far face is seen from the other side.
		Out.UVs.Add(FVector2D(1.f - Data.UVs[Index].X, Data.UVs[Index].Y));
	}
	// The extra 1024 indices leave room for the stitched walls of up to 170 border points at six
	// indices each; longer borders make the array grow while the walls are appended.
	Out.Tris.Reserve(2 * Data.Tris.Num() + 1024);
	for (int32 At = 0; At + 2 < Data.Tris.Num(); At += 3)
	{
		// Swapping the first two corners reverses the winding: with N = 4, triangle (0,1,2)
		// becomes (5,4,6) and faces the other way.
		Out.Tris.Add(Data.Tris[At + 1] + N);
		Out.Tris.Add(Data.Tris[At] + N);
		Out.Tris.Add(Data.Tris[At + 2] + N);
	}
}

// Walls reuse the vertices of the two faces, so no vertices are added and the walls share the
// faces' normals and UVs. The border is first matched to vertex indices, and each border edge then
// gives two triangles.
void PeerStitched(const FMeshData& Data, const TArray<FVector>& Border, const FVector& Offset, FMeshData& Out)
{
	PeerFarFace(Data, Offset, Out);
	const std::vector<int32> Match = PeerMatch(Data, Border);
	const int32 N = Data.Verts.Num();
	const int32 NumBorder = Border.Num();
	for (int32 Point = 0; Point < NumBorder; ++Point)
	{
		const int32 A = Match[static_cast<size_t>(Point)];
		// The modulo joins the last border point back to the first, so the border must not repeat
		// its first point at the end.
		const int32 B = Match[static_cast<size_t>((Point + 1) % NumBorder)];
		// With N = 100, A = 3 and B = 7 this writes (3,7,103) and (107,103,7), the two halves of
		// one wall quad.
		Out.Tris.Append({A, B, A + N, B + N, A + N, B});
	}
}

// Rings of the closed border ring joined by strips, normals from the triangles, as a plain loop.
void PeerStrips(FMeshData& Wall, int32 RingSize, int32 NumRings)
{
	// Vertices must already be laid out ring after ring, column c of ring r at r * RingSize + c,
	// and Normals must already have its full size, since it is written by index here.
	for (int32 Ring = 0; Ring + 1 < NumRings; ++Ring)
	{
		const int32 A = Ring * RingSize;
		const int32 B = A + RingSize;
		for (int32 Column = 0; Column + 1 < RingSize; ++Column)
		{
			const int32 S = A + Column;
			const int32 T = B + Column;
			Wall.Tris.Append({S, S + 1, T, T + 1, T, S + 1});
			// NA and NB are the normals of the quad's two triangles, with the edges ordered so
			// that both point to the same side. Nothing is averaged: later quads and rings
			// overwrite what earlier ones wrote. A vertex outside the last ring and the last
			// column therefore ends with the NA of the quad that starts at it.
			const FVector NA = Cross(Wall.Verts[T] - Wall.Verts[S], Wall.Verts[S + 1] - Wall.Verts[S]).GetSafeNormal();
			const FVector NB = Cross(Wall.Verts[S + 1] - Wall.Verts[T + 1], Wall.Verts[T] - Wall.Verts[T + 1]).GetSafeNormal();
			Wall.Normals[S] = NA;
			Wall.Normals[S + 1] = NB;
			Wall.Normals[T] = NB;
			Wall.Normals[T + 1] = NB;
		}
		// Joins the last column to column 0. Callers repeat the first border point as the last
		// column, so these two triangles have no area and get no normals. With RingSize = 5, A = 0
		// and B = 5 they are (4,0,9) and (5,9,0).
		Wall.Tris.Append({A + RingSize - 1, A, B + RingSize - 1, B, B + RingSize - 1, A});
	}
}

void PeerSeparate(const FMeshData& Data, const TArray<FVector>& Border, const FVector& Offset, FMeshData& Out, FMeshData& Wall)
{
	PeerFarFace(Data, Offset, Out);
	// The extra column repeats the first point, so that U can run on to the full border length at
	// the seam instead of dropping back to 0 there.
	const int32 RingSize = Border.Num() + 1;
	Wall = FMeshData();
	Wall.Verts.Reserve(2 * RingSize);
	Wall.Normals.Init(FVector(0.f, 0.f, 1.f), 2 * RingSize);
	Wall.UVs.Reserve(2 * RingSize);
	for (int32 Ring = 0; Ring < 2; ++Ring)
	{
		float Along = 0.f;
		for (int32 Column = 0; Column < RingSize; ++Column)
		{
			const FVector& P = Border[Column % Border.Num()];
			if (Column > 0)
			{
				// Length is measured along the border, so a square of side 10 gets U = 0, 10, 20,
				// 30, 40. The step into the repeated last column reads Border[Border.Num() - 1],
				// which is still in range.
				Along += (P - Border[Column - 1]).Size();
			}
			Wall.Verts.Add(Ring == 0 ? P : P + Offset);
			Wall.UVs.Add(FVector2D(Along, static_cast<float>(Ring)));
		}
	}
	PeerStrips(Wall, RingSize, 2);
}

bool SameCounts(const FMeshData& A, const FMeshData& B) { return A.Verts.Num() == B.Verts.Num() && A.Tris.Num() == B.Tris.Num(); }

bool NearPositions(const TArray<FVector>& A, const TArray<FVector>& B, float Tolerance)
{
	// The counts are compared first because the loop below indexes both arrays by the length of A.
	if (A.Num() != B.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < A.Num(); ++Index)
	{
		if (!A[Index].Equals(B[Index], Tolerance))
		{
			return false;
		}
	}
	return true;
}

#if KORVIK_HAVE_CGAL
using BenchSurfaceMesh::FKernel;
using BenchSurfaceMesh::FSurfaceMesh;
using BenchSurfaceMesh::ToSurfaceMesh;
#endif

// ---- ExtrudeMeshData ----

// Arg 0: triangles; Arg 1: 0 stitched, 1 separate; Arg 2: 0 plain loop, 1 CGAL.
void BM_ExtrudeMeshData(benchmark::State& State)
{
	FMeshData Data = SurfaceOfAbout(State.range(0));
	const bool bSeparate = State.range(1) != 0;
	const bool bCGAL = State.range(2) != 0;
	TArray<FVector> Border = UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, false);
	// Must equal the direction times the distance given to ExtrudeMeshData below; the peers are
	// given only this vector.
	const FVector Offset(0.f, 0.f, 10.f);
#if KORVIK_HAVE_CGAL
	// Converted once, ahead of the loop, so that building the half-edge mesh is not charged to the
	// peer.
	const FSurfaceMesh Input = ToSurfaceMesh(Data);
#else
	if (bCGAL)
	{
		State.SkipWithError("CGAL not found: no peer to compare with");
		return;
	}
#endif
	FPairTimer Timer;
	FMeshData Result, Wall, PeerResult, PeerWall;
	size_t PeerFaces = 0;
	for (auto _ : State)
	{
		// Ours and the peer are timed in turn within each iteration, so slow changes in the
		// machine's speed affect both sides alike.
		Timer.Ours += SecondsOf([&] { Result = UKorvikBPLibrary::ExtrudeMeshData(Data, Border, FVector(0.f, 0.f, 1.f), 10.f, Wall, bSeparate, false, false); });
		if (bCGAL)
		{
#if KORVIK_HAVE_CGAL
			FSurfaceMesh Output;
			Timer.Peer += SecondsOf([&] { CGAL::Polygon_mesh_processing::extrude_mesh(Input, Output, FKernel::Vector_3(Offset.X, Offset.Y, Offset.Z)); });
			PeerFaces = Output.number_of_faces();
#endif
		}
		else
		{
			Timer.Peer += SecondsOf([&] {
				if (bSeparate)
				{
					PeerSeparate(Data, Border, Offset, PeerResult, PeerWall);
				}
				else
				{
					PeerStitched(Data, Border, Offset, PeerResult);
				}
			});
		}
		benchmark::DoNotOptimize(Result.Verts.GetData());
	}
	// Walls are counted wherever they were written. T input triangles and B border points give 2T
	// + 2B faces, and two more when the wall is separate.
	const size_t OurFaces = static_cast<size_t>((Result.Tris.Num() + Wall.Tris.Num()) / 3);
	// The separate wall closes with a pair of zero-area triangles that a half-edge mesh does not have.
	const size_t Closing = bSeparate ? 2 : 0;
	// CGAL's result is compared by face count alone, while the plain loop must agree exactly in
	// positions and indices. In stitched mode PeerWall is never written, so the test also demands
	// that our Wall is empty.
	if (bCGAL ? OurFaces != PeerFaces + Closing
			  : !(Result.Verts == PeerResult.Verts && Result.Tris == PeerResult.Tris && Wall.Verts == PeerWall.Verts && Wall.Tris == PeerWall.Tris))
	{
		State.SkipWithError("the extrusions differ");
	}
	State.counters["border"] = static_cast<double>(Border.Num());
	// The item is a triangle of the input, not of the result.
	Timer.Report(State, static_cast<double>(Data.Tris.Num() / 3));
}

// ---- ExtrudeMeshDataInflated ----

void PeerInflated(const FMeshData& Data, const TArray<FVector>& Border, float Dist, int32 PointsAlong, float Inflation, FMeshData& Out, FMeshData& Wall)
{
	// Builds a straight wall first, takes its normals, and only then moves the vertices. The bulge
	// therefore follows the normals of the straight wall; moving vertices before PeerStrips would
	// change both directions and result.
	const FVector Up(0.f, 0.f, 1.f);
	PeerFarFace(Data, Up * Dist, Out);
	const int32 RingSize = Border.Num() + 1;
	const int32 NumRings = PointsAlong + 1;
	Wall = FMeshData();
	Wall.Verts.Reserve(RingSize * NumRings);
	Wall.UVs.Reserve(RingSize * NumRings);
	Wall.Normals.Init(Up, RingSize * NumRings);
	// This is the exact count: each pair of neighbouring rings has RingSize - 1 quads and one
	// closing pair, six indices apiece.
	Wall.Tris.Reserve(6 * RingSize * PointsAlong);
	for (int32 Ring = 0; Ring < NumRings; ++Ring)
	{
		const FVector Offset = Up * (Dist * static_cast<float>(Ring) / static_cast<float>(PointsAlong));
		for (int32 Column = 0; Column < RingSize; ++Column)
		{
			Wall.Verts.Add(Border[Column % Border.Num()] + Offset);
			// V is 0 on the first ring and 1 on all the others; it does not grow from ring to
			// ring.
			Wall.UVs.Add(FVector2D(static_cast<float>(Column) / RingSize, Ring == 0 ? 0.f : 1.f));
		}
	}
	PeerStrips(Wall, RingSize, NumRings);
	for (int32 Index = 0; Index < Wall.Verts.Num(); ++Index)
	{
		FVector& P = Wall.Verts[Index];
		// X is the distance from mid-height, scaled to 0 in the middle and 1 at both ends, which
		// assumes a border at Z = 0. With Dist = 200 and Inflation = 20, Z = 50 gives X = 0.5 and
		// C = 0.25, so the point moves by 15. It moves by 20 at Z = 100 and by nothing at Z = 0 or
		// 200, so the ends still meet the faces.
		const float X = std::fabs(std::fabs(P.Z) - 0.5f * Dist) / Dist * 2.f;
		const float C = std::min(std::max(powf(X, 2.f), 0.f), 1.f);
		P = P + Wall.Normals[Index] * ((1.f - C) * Inflation);
	}
}

// Arg 0: border points; Arg 1: rings after the first.
void BM_ExtrudeMeshDataInflated(benchmark::State& State)
{
	TArray<FVector> Border;
	FMeshData Data = Fan(static_cast<int32>(State.range(0)), 1000.f, Border);
	const int32 PointsAlong = static_cast<int32>(State.range(1));
	FPairTimer Timer;
	FMeshData Result, Wall, PeerResult, PeerWall;
	for (auto _ : State)
	{
		Timer.Ours += SecondsOf(
			[&] { Result = UKorvikBPLibrary::ExtrudeMeshDataInflated(Data, Border, FVector(0.f, 0.f, 1.f), 200.f, PointsAlong, 20.f, 2.f, 2.f, Wall, false); });
		Timer.Peer += SecondsOf([&] { PeerInflated(Data, Border, 200.f, PointsAlong, 20.f, PeerResult, PeerWall); });
		benchmark::DoNotOptimize(Wall.Verts.GetData());
	}
	// Indices must be identical, but positions may differ by 0.01, since the bulge is computed in
	// floating point on each side.
	if (!SameCounts(Wall, PeerWall) || Wall.Tris != PeerWall.Tris || !NearPositions(Wall.Verts, PeerWall.Verts, 1e-2f))
	{
		State.SkipWithError("the walls differ");
	}
	State.counters["wall_verts"] = static_cast<double>(Wall.Verts.Num());
	Timer.Report(State, static_cast<double>(Wall.Verts.Num()));
}

// ---- ExtrudeMeshDataAlongSpline ----

// A curved spline of Num points, a wandering climb.
USplineComponent* CurvedSpline(int32 Num, uint32_t Seed)
{
	USplineComponent* Spline = NewObject<USplineComponent>();
	// The generator is seeded by the caller, so repeated runs get the same curve.
	std::mt19937 Random(Seed);
	std::uniform_real_distribution<float> Turn(-0.6f, 0.6f);
	TArray<FVector> Points;
	FVector At(0.f, 0.f, 0.f);
	float Heading = 0.f;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		// The point is stored before the step, so the curve starts at the origin. The sweep's peer
		// relies on this when it places its first ring at (0, 0, 0).
		Points.Add(At);
		Heading += Turn(Random);
		At += FVector(std::cos(Heading) * 100.f, std::sin(Heading) * 100.f, 10.f * Turn(Random));
	}
	Spline->SetSplinePoints(Points);
	return Spline;
}

// Arg 0: border points; Arg 1: rings after the first.
void BM_ExtrudeMeshDataAlongSpline(benchmark::State& State)
{
	TArray<FVector> Border;
	FMeshData Data = Fan(static_cast<int32>(State.range(0)), 20.f, Border, true);
	const int32 PointsAlong = static_cast<int32>(State.range(1));
	USplineComponent* Spline = CurvedSpline(10, 3u);
	const int32 RingSize = Border.Num() + 1;
	FPairTimer Timer;
	FMeshData Result, Wall;
	for (auto _ : State)
	{
		Timer.Ours += SecondsOf([&] { Result = UKorvikBPLibrary::ExtrudeMeshDataAlongSpline(Spline, Data, Border, PointsAlong, Wall, false); });
		benchmark::DoNotOptimize(Wall.Verts.GetData());
	}
	// The peer's frames: our rings' own turns and places, read back from the first two points of each
	// ring is not possible in general, so they are computed here the same way, before the timing.
	std::vector<FMatrix> Frames;
	std::vector<FVector> Places;
	// The first ring takes the spline's own rotation. Each later frame is derived from the one
	// before it, so the frames have to be computed in order.
	FRotator Frame = Spline->GetRotationAtTime(0.f, ESplineCoordinateSpace::Local, true);
	Frames.push_back(FRotationMatrix(Frame));
	Places.push_back(FVector(0.f, 0.f, 0.f));
	for (int32 Ring = 1; Ring <= PointsAlong; ++Ring)
	{
		const float Time = static_cast<float>(Ring) * (1.f / PointsAlong);
		const FRotationMatrix Previous(Frame);
		// The new X axis is the spline's direction here, while Y and Z are carried over from the
		// previous ring, which keeps the roll from jumping. These axes need not be perpendicular;
		// going through Rotator() turns them back into a pure rotation.
		Frame = FMatrix(
			Spline->GetDirectionAtTime(Time, ESplineCoordinateSpace::Local, true), Previous.GetScaledAxis(1), Previous.GetScaledAxis(2), FVector::ZeroVector)
					.Rotator();
		Frames.push_back(FRotationMatrix(Frame));
		Places.push_back(Spline->GetLocationAtTime(Time, ESplineCoordinateSpace::Local, true));
	}
	FMeshData PeerWall;
	// The peer runs after our loop rather than in turn with it, for as many rounds as ours ran, so
	// both sums of time cover the same number of sweeps.
	for (int64_t Round = 0; Round < State.iterations(); ++Round)
	{
		Timer.Peer += SecondsOf([&] {
			PeerWall = FMeshData();
			PeerWall.Verts.Reserve(RingSize * (PointsAlong + 1));
			PeerWall.UVs.Reserve(RingSize * (PointsAlong + 1));
			PeerWall.Normals.Init(FVector(0.f, 0.f, 1.f), RingSize * (PointsAlong + 1));
			PeerWall.Tris.Reserve(6 * RingSize * PointsAlong);
			for (int32 Ring = 0; Ring <= PointsAlong; ++Ring)
			{
				for (int32 Column = 0; Column < RingSize; ++Column)
				{
					PeerWall.Verts.Add(Frames[static_cast<size_t>(Ring)].TransformVector(Border[Column % Border.Num()]) + Places[static_cast<size_t>(Ring)]);
					PeerWall.UVs.Add(FVector2D(static_cast<float>(Column) / RingSize, Ring == 0 ? 0.f : 1.f));
				}
			}
			PeerStrips(PeerWall, RingSize, PointsAlong + 1);
		});
		benchmark::DoNotOptimize(PeerWall.Verts.GetData());
	}
	if (Wall.Tris != PeerWall.Tris || !NearPositions(Wall.Verts, PeerWall.Verts, 1e-2f))
	{
		State.SkipWithError("the sweeps differ");
	}
	State.counters["wall_verts"] = static_cast<double>(Wall.Verts.Num());
	Timer.Report(State, static_cast<double>(Wall.Verts.Num()));
	DestroyObject(Spline);
}

// One constant-velocity location query on a spline of Arg 0 points, against a binary search of a
// table of 16 samples per segment with linear interpolation between them.
void BM_SplineQuery(benchmark::State& State)
{
	const int32 NumPoints = static_cast<int32>(State.range(0));
	USplineComponent* Spline = CurvedSpline(NumPoints, 5u);
	// A spline of 10 points has 9 segments, hence 144 steps and 145 table entries, both ends
	// included.
	const int32 Samples = 16 * (NumPoints - 1);
	// Summed in double: a long table summed in float drifts by more than the spline's own error.
	std::vector<double> Lengths;
	std::vector<FVector> Positions;
	for (int32 Sample = 0; Sample <= Samples; ++Sample)
	{
		// Samples are spaced evenly in the spline's parameter, not in distance, which is why the
		// table needs the running lengths beside the positions.
		const FVector P = Spline->GetLocationAtTime(static_cast<float>(Sample) / Samples, ESplineCoordinateSpace::Local, false);
		// Positions still ends with the previous sample here; pushing P first would make every
		// step zero.
		Lengths.push_back(Sample == 0 ? 0.0 : Lengths.back() + (P - Positions.back()).Size());
		Positions.push_back(P);
	}
	std::mt19937 Random(9u);
	std::uniform_real_distribution<float> Uniform(0.f, 1.f);
	// The times are drawn beforehand, so random number generation is not timed and both sides
	// answer the same queries.
	std::vector<float> Times(4096);
	for (float& Time : Times)
	{
		Time = Uniform(Random);
	}
	FPairTimer Timer;
	double Drift = 0.0;
	for (auto _ : State)
	{
		FVector Sum(0.f, 0.f, 0.f);
		Timer.Ours += SecondsOf([&] {
			for (const float Time : Times)
			{
				Sum += Spline->GetLocationAtTime(Time, ESplineCoordinateSpace::Local, true);
			}
		});
		FVector PeerSum(0.f, 0.f, 0.f);
		Timer.Peer += SecondsOf([&] {
			for (const float Time : Times)
			{
				const double Distance = Time * Lengths.back();
				// Finds the first entry beyond Distance; the clamp covers a distance at the very
				// end, where there is none. With Lengths 0, 10, 30 and Distance 15, Upper is 2,
				// Lower is 1 and Alpha is 0.25.
				const size_t Upper =
					std::min(static_cast<size_t>(std::upper_bound(Lengths.begin(), Lengths.end(), Distance) - Lengths.begin()), Lengths.size() - 1);
				const size_t Lower = Upper == 0 ? 0 : Upper - 1;
				const double Span = Lengths[Upper] - Lengths[Lower];
				// Two samples at the same place give a zero span; Alpha then stays 0 instead of
				// dividing by zero.
				const float Alpha = Span > 0.0 ? static_cast<float>((Distance - Lengths[Lower]) / Span) : 0.f;
				PeerSum += Positions[Lower] + (Positions[Upper] - Positions[Lower]) * Alpha;
			}
		});
		// This is the distance between the mean positions of the two sides, and the largest one
		// over the iterations is kept.
		Drift = std::max(Drift, static_cast<double>((Sum - PeerSum).Size() / Times.size()));
		benchmark::DoNotOptimize(Sum);
		benchmark::DoNotOptimize(PeerSum);
	}
	// Both find the same places along the curve, to within what single-precision times and lengths
	// resolve on a curve this long.
	if (Drift > 2e-6 * Spline->GetSplineLength() + 0.05)
	{
		State.SkipWithError("the queries disagree");
	}
	State.counters["mean_drift"] = Drift;
	Timer.Report(State, static_cast<double>(Times.size()));
	DestroyObject(Spline);
}

// ---- CreateStrip ----

TArray<FVector> Wander(int32 Num, uint32_t Seed)
{
	std::mt19937 Random(Seed);
	std::uniform_real_distribution<float> Turn(-0.3f, 0.3f);
	std::uniform_real_distribution<float> Step(5.f, 15.f);
	TArray<FVector> Points;
	Points.Reserve(Num);
	FVector At(0.f, 0.f, 0.f);
	float Heading = 0.f;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		Points.Add(At);
		Heading += Turn(Random);
		// Drawn once into a variable because both coordinates need the same length. At 5 or more,
		// it also keeps neighbouring points from coinciding.
		const float Length = Step(Random);
		At += FVector(std::cos(Heading) * Length, std::sin(Heading) * Length, 0.f);
	}
	return Points;
}

// Vectors of length 1e-4 or less are returned as they are, which avoids dividing by zero when two
// points coincide.
FVector NormaliseOrKeep(const FVector& V) { return V.SizeSquared() > 1e-8f ? V / std::sqrt(V.SizeSquared()) : V; }

// Adds the unit directions into and out of the point and scales the sum back to unit length. A
// turn from (1,0) to (0,1) gives about (0.707, 0.707). At an open end the caller passes the point
// itself as the missing neighbour, whose direction is zero, so the other one decides alone. A full
// reversal sums to about zero and is left unscaled.
FVector PeerTangent(const FVector& Prev, const FVector& Here, const FVector& Next)
{
	FVector Sum = NormaliseOrKeep(Here - Prev) + NormaliseOrKeep(Next - Here);
	const float Size = Sum.Size();
	if (Size * Size > 1e-8f)
	{
		Sum.X /= Size;
		Sum.Y /= Size;
	}
	return Sum;
}

// Arg 0: points; Arg 1: caps.
void BM_CreateStrip(benchmark::State& State)
{
	TArray<FVector> Loop = Wander(static_cast<int32>(State.range(0)), 11u);
	const bool bCaps = State.range(1) != 0;
	const int32 N = Loop.Num();
	FPairTimer Timer;
	FMeshData Data, Peer;
	for (auto _ : State)
	{
		TArray<FVector> Outline;
		Timer.Ours += SecondsOf([&] { UKorvikBPLibrary::CreateStrip(Data, Loop, StripSide::E_RightSided, 4.f, bCaps, 16, Outline); });
		Timer.Peer += SecondsOf([&] {
			Peer = FMeshData();
			Peer.Verts.SetNum(2 * N);
			Peer.Normals.Init(FVector(0.f, 0.f, 1.f), 2 * N);
			Peer.UVs.SetNum(2 * N);
			Peer.Tris.Reserve(6 * N);
			float Along = 0.f;
			for (int32 Index = 0; Index < N; ++Index)
			{
				if (Index > 0)
				{
					Along += (Loop[Index] - Loop[Index - 1]).Size();
				}
				// The clamped indices make the strip open: the first and last points stand in for
				// their missing neighbours.
				const FVector S = PeerTangent(Loop[std::max(Index - 1, 0)], Loop[Index], Loop[std::min(Index + 1, N - 1)]);
				Peer.Verts[Index] = Loop[Index];
				// The tangent is turned by a quarter, so (1,0) becomes (0,1), and the second row
				// lies 4 units to that side.
				Peer.Verts[N + Index] = Loop[Index] + FVector(-S.Y, S.X, 0.f) * 4.f;
				Peer.UVs[Index] = FVector2D(0.f, Along);
				Peer.UVs[N + Index] = FVector2D(1.f, Along);
				if (Index + 1 < N)
				{
					Peer.Tris.Append({Index, N + Index, Index + 1, N + Index + 1, Index + 1, N + Index});
				}
			}
		});
		benchmark::DoNotOptimize(Data.Verts.GetData());
		benchmark::DoNotOptimize(Peer.Verts.GetData());
	}
	// Only the two rows are compared by position. The peer writes no caps; their vertices follow
	// the rows and are checked only by count, 2 * (16 + 3) = 38 more.
	const TArray<FVector> Rows(Data.Verts.GetData(), 2 * N);
	if (!NearPositions(Rows, Peer.Verts, 1e-3f) || Data.Verts.Num() != 2 * N + (bCaps ? 2 * (16 + 3) : 0))
	{
		State.SkipWithError("the strips differ");
	}
	Timer.Report(State, static_cast<double>(N));
}

// ---- SkirtMeshData ----

// Arg 0: loop points, outward on an empty mesh (no matching).
void BM_SkirtOutward(benchmark::State& State)
{
	const int32 N = static_cast<int32>(State.range(0));
	TArray<FVector> Loop;
	// Made only to fill Loop with its rim; the skirt itself is built on the empty mesh.
	FMeshData Unused = Fan(N, 10000.f, Loop);
	FMeshData Empty;
	FPairTimer Timer;
	FMeshData Skirt, Peer;
	for (auto _ : State)
	{
		Timer.Ours += SecondsOf([&] { Skirt = UKorvikBPLibrary::SkirtMeshData(Empty, Loop, 5.f, true, false); });
		Timer.Peer += SecondsOf([&] {
			Peer = FMeshData();
			// The loop points come first, then the N moved points, then one repeat of each row's
			// first point for the seam.
			Peer.Verts.SetNum(2 * N + 2);
			Peer.Normals.Init(FVector(0.f, 0.f, 1.f), 2 * N + 2);
			Peer.UVs.SetNum(2 * N + 2);
			Peer.Tris.Reserve(6 * N);
			float Along = 0.f;
			for (int32 Index = 0; Index < N; ++Index)
			{
				if (Index > 0)
				{
					Along += (Loop[Index] - Loop[Index - 1]).Size();
				}
				// Unlike the strip, the loop is closed, so the neighbours wrap around at both
				// ends.
				const FVector S = PeerTangent(Loop[Index == 0 ? N - 1 : Index - 1], Loop[Index], Loop[Index == N - 1 ? 0 : Index + 1]);
				Peer.Verts[Index] = Loop[Index];
				// The fan's rim runs counterclockwise, so this quarter turn points away from the
				// centre: at (R, 0) the tangent is about (0,1) and the offset (1,0).
				Peer.Verts[N + Index] = Loop[Index] + FVector(S.Y, -S.X, 0.f) * 5.f;
				Peer.UVs[Index] = FVector2D(0.f, Along / 5.f);
				Peer.UVs[N + Index] = FVector2D(1.f, Along / 5.f);
				// The last quad ends on the seam copies rather than on the first points. With N =
				// 4 and Index = 3, Next is 8 and the triangles are (3,8,7) and (9,7,8).
				const int32 Next = Index + 1 < N ? Index + 1 : 2 * N;
				Peer.Tris.Append({Index, Next, N + Index, Next == 2 * N ? 2 * N + 1 : N + Next, N + Index, Next});
			}
			Peer.Verts[2 * N] = Peer.Verts[0];
			Peer.Verts[2 * N + 1] = Peer.Verts[N];
		});
		benchmark::DoNotOptimize(Skirt.Verts.GetData());
		benchmark::DoNotOptimize(Peer.Verts.GetData());
	}
	if (!NearPositions(Skirt.Verts, Peer.Verts, 1e-2f) || Skirt.Tris != Peer.Tris)
	{
		State.SkipWithError("the skirts differ");
	}
	Timer.Report(State, static_cast<double>(N));
}

// Arg 0: triangles of the grid, whose border gets an inward skirt with its matched UVs.
void BM_SkirtInwardOnGrid(benchmark::State& State)
{
	const FMeshData Grid = SurfaceOfAbout(State.range(0));
	FMeshData Copy = Grid;
	const TArray<FVector> Border = UKorvikBPLibrary::GetEdgeLoopFromMeshData(Copy, false);
	const int32 N = Border.Num();
	FPairTimer Timer;
	FMeshData Skirt;
	std::vector<FVector2D> PeerUVs;
	for (auto _ : State)
	{
		// Each round needs fresh copies, made outside the timed parts: the peer moves border
		// vertices in place, and they would no longer match the border in the next round.
		FMeshData Data = Grid;
		TArray<FVector> Loop = Border;
		Timer.Ours += SecondsOf([&] { Skirt = UKorvikBPLibrary::SkirtMeshData(Data, Loop, -2.f, true, true); });
		FMeshData PeerData = Grid;
		Timer.Peer += SecondsOf([&] {
			// The matching must come before any vertex moves, as it compares exact positions. The
			// tangents below read Border, which stays unmoved, so earlier moves do not affect
			// later points.
			const std::vector<int32> Match = PeerMatch(PeerData, Border);
			PeerUVs.assign(static_cast<size_t>(2 * N + 2), FVector2D(0.f, 0.f));
			for (int32 Index = 0; Index < N; ++Index)
			{
				const int32 Vertex = Match[static_cast<size_t>(Index)];
				const FVector S = PeerTangent(Border[Index == 0 ? N - 1 : Index - 1], Border[Index], Border[Index == N - 1 ? 0 : Index + 1]);
				// The same formula as the outward skirt, with the negative width taking the vertex
				// to the other side.
				PeerData.Verts[Vertex] += FVector(S.Y, -S.X, 0.f) * -2.f;
				PeerUVs[static_cast<size_t>(Index)] = PeerData.UVs[Vertex];
				PeerUVs[static_cast<size_t>(N + Index)] = PeerData.UVs[Vertex];
			}
		});
		benchmark::DoNotOptimize(Skirt.Verts.GetData());
		benchmark::DoNotOptimize(PeerUVs.data());
	}
	// A spot check: the UV count and the matched UV of the last border point.
	if (Skirt.UVs.Num() != 2 * N + 2 || Skirt.UVs[N - 1] != PeerUVs[static_cast<size_t>(N - 1)])
	{
		State.SkipWithError("the skirts differ");
	}
	State.counters["border"] = static_cast<double>(N);
	// Counted per grid vertex rather than per border point, because the peer's matching hashes
	// every vertex of the grid.
	Timer.Report(State, static_cast<double>(Grid.Verts.Num()));
}
} // namespace

// The product gives eight runs: two sizes, each with stitched and separate walls, against each of
// the two peers.
BENCHMARK(BM_ExtrudeMeshData)
	->ArgsProduct({{250000, 1000000}, {0, 1}, {0, 1}})
	->ArgNames({"tris", "separate", "cgal"})
	->Unit(benchmark::kMillisecond)
	->UseRealTime();
// A border of 1000 and 100 rings makes a wall of 1001 * 101 = 101101 vertices, the item count of
// the run.
BENCHMARK(BM_ExtrudeMeshDataInflated)->Args({1000, 100})->Args({10000, 100})->ArgNames({"border", "rings"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtrudeMeshDataAlongSpline)->Args({1000, 1000})->Args({1000, 100})->ArgNames({"border", "rings"})->Unit(benchmark::kMillisecond)->UseRealTime();
// The wide range of sizes shows how the cost of a query grows with the number of points; the
// peer's binary search grows with its logarithm.
BENCHMARK(BM_SplineQuery)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("points")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CreateStrip)->ArgsProduct({{250000, 1000000}, {0, 1}})->ArgNames({"points", "caps"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkirtOutward)->Arg(250000)->Arg(1000000)->ArgName("points")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkirtInwardOnGrid)->Arg(500000)->Arg(2000000)->ArgName("tris")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
