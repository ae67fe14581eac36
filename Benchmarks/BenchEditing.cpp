// Editing operations on large meshes against peers on the same input, in one run:
// - WeldMeshData on a triangle soup against meshoptimizer's vertex remap plus buffer remaps;
// - RemoveUnusedVerts against meshoptimizer's fetch remap (used vertices in first-use order);
// - AppendMeshData against appending the same arrays to standard vectors;
// - ApartMeshData against union-find over shared cells that also builds the pieces;
// - SplitNormals and SoftenNormals against a plain copy of the mesh;
// - RediscoverVerts' nearest-point fallback against scanning the whole list for every vertex, and
//   against a nanoflann k-d tree built over the list and queried once per vertex;
// - the cell maps on whole-number grids of up to 1M vertices, with tolerances that file cells by
//   their raw coordinate bits (weld, apart, shift) and a long list of half-unit points (rediscover),
//   against the same calls with cells in range or a plain grid search: time per vertex stays flat.
// Each runs at two sizes; "ratio" is our time over the peer's, "ns_per_tri" shows the growth.
#include "BenchPairTimer.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestShapes.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <unordered_map>
#include <vector>
#if KORVIK_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif
#if KORVIK_HAVE_NANOFLANN
#include <nanoflann.hpp>
#endif
#include <random>

namespace
{
using BenchTiming::SecondsOf;

// About NumTris triangles in one square grid, with every attribute present.
FMeshData Grid(int32 NumTris) { return KorvikTestShapes::WithAttributes(KorvikTestShapes::GridOfAbout(NumTris)); }

using BenchTiming::ReportPerTriangle;

#if KORVIK_HAVE_MESHOPTIMIZER
void BM_WeldMeshData_vs_meshopt(benchmark::State& State)
{
	const FMeshData Input = KorvikTestShapes::Soup(Grid(static_cast<int32>(State.range(0))));
	const size_t NumVerts = static_cast<size_t>(Input.Verts.Num());
	const size_t NumIndices = static_cast<size_t>(Input.Tris.Num());
	const unsigned int* Indices = reinterpret_cast<const unsigned int*>(Input.Tris.GetData());
	double Ours = 0.0, Peer = 0.0;
	size_t PeerVerts = 0;
	for (auto _ : State)
	{
		FMeshData Work = Input;
		const double Time = SecondsOf([&] { UKorvikBPLibrary::WeldMeshData(Work, 100.f, true, true); });
		benchmark::DoNotOptimize(Work.Verts.GetData());
		Peer += SecondsOf([&] {
			std::vector<unsigned int> Remap(NumVerts);
			PeerVerts = meshopt_generateVertexRemap(Remap.data(), Indices, NumIndices, Input.Verts.GetData(), NumVerts, sizeof(FVector));
			std::vector<FVector> Verts(PeerVerts), Normals(PeerVerts);
			std::vector<FVector2D> UVs(PeerVerts);
			std::vector<FLinearColor> Colors(PeerVerts);
			std::vector<unsigned int> NewIndices(NumIndices);
			meshopt_remapVertexBuffer(Verts.data(), Input.Verts.GetData(), NumVerts, sizeof(FVector), Remap.data());
			meshopt_remapVertexBuffer(Normals.data(), Input.Normals.GetData(), NumVerts, sizeof(FVector), Remap.data());
			meshopt_remapVertexBuffer(UVs.data(), Input.UVs.GetData(), NumVerts, sizeof(FVector2D), Remap.data());
			meshopt_remapVertexBuffer(Colors.data(), Input.Colors.GetData(), NumVerts, sizeof(FLinearColor), Remap.data());
			meshopt_remapIndexBuffer(NewIndices.data(), Indices, NumIndices, Remap.data());
			benchmark::DoNotOptimize(NewIndices.data());
		});
		Ours += Time;
		State.SetIterationTime(Time);
		if (static_cast<size_t>(Work.Verts.Num()) != PeerVerts)
		{
			State.SkipWithError("the weld and the remap disagree on the vertex count");
		}
	}
	ReportPerTriangle(State, Ours, Peer, static_cast<int32>(NumIndices / 3));
}
BENCHMARK(BM_WeldMeshData_vs_meshopt)->Arg(250000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RemoveUnusedVerts_vs_meshopt(benchmark::State& State)
{
	// A grid of twice the size whose second half of triangles is dropped: half the vertices unused.
	FMeshData Input = Grid(2 * static_cast<int32>(State.range(0)));
	Input.Tris.SetNum(Input.Tris.Num() / 6 * 3);
	const size_t NumVerts = static_cast<size_t>(Input.Verts.Num());
	const size_t NumIndices = static_cast<size_t>(Input.Tris.Num());
	const unsigned int* Indices = reinterpret_cast<const unsigned int*>(Input.Tris.GetData());
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData Work = Input;
		const double Time = SecondsOf([&] { UKorvikBPLibrary::RemoveUnusedVerts(Work, false, true); });
		benchmark::DoNotOptimize(Work.Verts.GetData());
		Peer += SecondsOf([&] {
			std::vector<unsigned int> Remap(NumVerts);
			const size_t Used = meshopt_optimizeVertexFetchRemap(Remap.data(), Indices, NumIndices, NumVerts);
			std::vector<FVector> Verts(Used), Normals(Used);
			std::vector<FVector2D> UVs(Used);
			std::vector<FLinearColor> Colors(Used);
			std::vector<unsigned int> NewIndices(NumIndices);
			meshopt_remapVertexBuffer(Verts.data(), Input.Verts.GetData(), NumVerts, sizeof(FVector), Remap.data());
			meshopt_remapVertexBuffer(Normals.data(), Input.Normals.GetData(), NumVerts, sizeof(FVector), Remap.data());
			meshopt_remapVertexBuffer(UVs.data(), Input.UVs.GetData(), NumVerts, sizeof(FVector2D), Remap.data());
			meshopt_remapVertexBuffer(Colors.data(), Input.Colors.GetData(), NumVerts, sizeof(FLinearColor), Remap.data());
			meshopt_remapIndexBuffer(NewIndices.data(), Indices, NumIndices, Remap.data());
			benchmark::DoNotOptimize(NewIndices.data());
		});
		Ours += Time;
		State.SetIterationTime(Time);
	}
	ReportPerTriangle(State, Ours, Peer, static_cast<int32>(NumIndices / 3));
}
BENCHMARK(BM_RemoveUnusedVerts_vs_meshopt)->Arg(250000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

void BM_AppendMeshData_vs_vectors(benchmark::State& State)
{
	// Two meshes of about range(0) vertices each.
	const FMeshData Input = Grid(2 * static_cast<int32>(State.range(0)));
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData A = Input;
		FMeshData B = Input;
		const double Time = SecondsOf([&] { UKorvikBPLibrary::AppendMeshData(A, B); });
		benchmark::DoNotOptimize(A.Verts.GetData());

		std::vector<FVector> Verts = Input.Verts.GetStdVector(), Normals = Input.Normals.GetStdVector();
		std::vector<FVector2D> UVs = Input.UVs.GetStdVector();
		std::vector<FLinearColor> Colors = Input.Colors.GetStdVector();
		std::vector<int32> Tris = Input.Tris.GetStdVector();
		const std::vector<int32>& From = Input.Tris.GetStdVector();
		Peer += SecondsOf([&] {
			const int32 Offset = static_cast<int32>(Verts.size());
			Verts.insert(Verts.end(), Input.Verts.begin(), Input.Verts.end());
			Normals.insert(Normals.end(), Input.Normals.begin(), Input.Normals.end());
			UVs.insert(UVs.end(), Input.UVs.begin(), Input.UVs.end());
			Colors.insert(Colors.end(), Input.Colors.begin(), Input.Colors.end());
			const size_t Old = Tris.size();
			Tris.resize(Old + From.size());
			for (size_t Index = 0; Index < From.size(); ++Index)
			{
				Tris[Old + Index] = From[Index] + Offset;
			}
			benchmark::DoNotOptimize(Tris.data());
		});
		Ours += Time;
		State.SetIterationTime(Time);
	}
	ReportPerTriangle(State, Ours, Peer, Input.Tris.Num() / 3);
	State.counters["verts_per_mesh"] = Input.Verts.Num();
}
BENCHMARK(BM_AppendMeshData_vs_vectors)->Arg(250000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The pieces of a mesh by union-find over shared cells, with path halving: each vertex's cell (its
// position times Scale, truncated) looked up in a flat hash table, the cells of every triangle
// joined, then every piece's arrays built with its vertices renumbered. Returns the triangle count
// over all pieces.
int32 PiecesByUnionFind(const FMeshData& Mesh, float Scale, std::vector<FMeshData>& Pieces)
{
	// Cells numbered through a flat open-addressing table with linear probing, sized up front.
	const int32 NumVerts = Mesh.Verts.Num();
	size_t Size = 16;
	while (Size < 2 * static_cast<size_t>(NumVerts))
	{
		Size *= 2;
	}
	struct FSlot
	{
		int32 X, Y, Z, Id;
	};
	std::vector<FSlot> Table(Size, FSlot{0, 0, 0, -1});
	std::vector<int32> CellOfVertex(static_cast<size_t>(NumVerts));
	int32 NumCells = 0;
	for (int32 Vertex = 0; Vertex < NumVerts; ++Vertex)
	{
		const FVector& P = Mesh.Verts[Vertex];
		const int32 X = static_cast<int32>(P.X * Scale), Y = static_cast<int32>(P.Y * Scale), Z = static_cast<int32>(P.Z * Scale);
		uint64 Hash = (static_cast<uint64>(static_cast<uint32>(X)) * 0x9E3779B97F4A7C15ull) ^
			(static_cast<uint64>(static_cast<uint32>(Y)) * 0xC2B2AE3D27D4EB4Full) ^ (static_cast<uint64>(static_cast<uint32>(Z)) * 0x165667B19E3779F9ull);
		Hash ^= Hash >> 32;
		size_t Slot = static_cast<size_t>(Hash) & (Size - 1);
		while (Table[Slot].Id >= 0 && !(Table[Slot].X == X && Table[Slot].Y == Y && Table[Slot].Z == Z))
		{
			Slot = (Slot + 1) & (Size - 1);
		}
		if (Table[Slot].Id < 0)
		{
			Table[Slot] = FSlot{X, Y, Z, NumCells++};
		}
		CellOfVertex[static_cast<size_t>(Vertex)] = Table[Slot].Id;
	}
	std::vector<int32> Parent(static_cast<size_t>(NumCells));
	std::iota(Parent.begin(), Parent.end(), 0);
	auto Find = [&](int32 X) {
		while (Parent[X] != X)
		{
			Parent[X] = Parent[Parent[X]];
			X = Parent[X];
		}
		return X;
	};
	const int32 NumTris = Mesh.Tris.Num() / 3;
	for (int32 Tri = 0; Tri < NumTris; ++Tri)
	{
		for (int32 Corner = 1; Corner < 3; ++Corner)
		{
			const int32 A = Find(CellOfVertex[Mesh.Tris[3 * Tri]]);
			const int32 B = Find(CellOfVertex[Mesh.Tris[3 * Tri + Corner]]);
			if (A != B)
			{
				Parent[B] = A;
			}
		}
	}
	// Pieces numbered by their first triangle; triangles listed per piece by a counting sort.
	std::vector<int32> PieceOfRoot(Parent.size(), -1), PieceOfTri(static_cast<size_t>(NumTris)), Start(1, 0);
	for (int32 Tri = 0; Tri < NumTris; ++Tri)
	{
		int32& Piece = PieceOfRoot[Find(CellOfVertex[Mesh.Tris[3 * Tri]])];
		if (Piece < 0)
		{
			Piece = static_cast<int32>(Start.size()) - 1;
			Start.push_back(0);
		}
		PieceOfTri[Tri] = Piece;
		++Start[Piece + 1];
	}
	std::partial_sum(Start.begin(), Start.end(), Start.begin());
	std::vector<int32> Order(static_cast<size_t>(NumTris)), Fill = Start;
	for (int32 Tri = 0; Tri < NumTris; ++Tri)
	{
		Order[Fill[PieceOfTri[Tri]]++] = Tri;
	}
	std::vector<int32> NewIndex(static_cast<size_t>(NumVerts), -1), PieceOfVertex(static_cast<size_t>(NumVerts), -1);
	Pieces.resize(Start.size() - 1);
	int32 Total = 0;
	for (size_t Piece = 0; Piece + 1 < Start.size(); ++Piece)
	{
		FMeshData& Out = Pieces[Piece];
		const int32 MostCorners = 3 * (Start[Piece + 1] - Start[Piece]);
		Out.Tris.Reserve(MostCorners);
		Out.Verts.Reserve(MostCorners);
		Out.Normals.Reserve(MostCorners);
		Out.UVs.Reserve(MostCorners);
		Out.Colors.Reserve(MostCorners);
		for (int32 Entry = Start[Piece]; Entry < Start[Piece + 1]; ++Entry)
		{
			for (int32 Corner = 0; Corner < 3; ++Corner)
			{
				const int32 Vertex = Mesh.Tris[3 * Order[Entry] + Corner];
				if (PieceOfVertex[Vertex] != static_cast<int32>(Piece))
				{
					PieceOfVertex[Vertex] = static_cast<int32>(Piece);
					NewIndex[Vertex] = Out.Verts.Add(Mesh.Verts[Vertex]);
					Out.Normals.Add(Mesh.Normals[Vertex]);
					Out.UVs.Add(Mesh.UVs[Vertex]);
					Out.Colors.Add(Mesh.Colors[Vertex]);
				}
				Out.Tris.Add(NewIndex[Vertex]);
			}
		}
		Total += Out.Tris.Num() / 3;
	}
	return Total;
}

void BM_ApartMeshData_vs_union_find(benchmark::State& State)
{
	// range(0) separate pieces of 1,000 triangles each (25 x 20 squares), 100 units apart.
	const int32 NumPieces = static_cast<int32>(State.range(0));
	FMeshData Input;
	for (int32 Piece = 0; Piece < NumPieces; ++Piece)
	{
		KorvikTestShapes::AddGrid(Input, 25, 20, 1.f, FVector(static_cast<float>(Piece % 32) * 100.f, static_cast<float>(Piece / 32) * 100.f, 0.f));
	}
	Input = KorvikTestShapes::WithAttributes(Input);
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		TArray<FMeshData> Pieces;
		const double Time = SecondsOf([&] { UKorvikBPLibrary::ApartMeshData(Input, Pieces, 1.f); });
		std::vector<FMeshData> PeerPieces;
		int32 PeerTris = 0;
		Peer += SecondsOf([&] { PeerTris = PiecesByUnionFind(Input, 1.f, PeerPieces); });
		int32 OurTris = 0;
		for (const FMeshData& Piece : Pieces)
		{
			OurTris += Piece.Tris.Num() / 3;
		}
		if (Pieces.Num() != NumPieces || static_cast<int32>(PeerPieces.size()) != NumPieces || OurTris != PeerTris)
		{
			State.SkipWithError("the pieces disagree");
		}
		Ours += Time;
		State.SetIterationTime(Time);
	}
	ReportPerTriangle(State, Ours, Peer, Input.Tris.Num() / 3);
}
BENCHMARK(BM_ApartMeshData_vs_union_find)->Arg(250)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Besides the copy of the input, "soup_ratio" compares with writing arrays of the result's size:
// every corner of a grid becomes a vertex, so the result is several times the input.
void BM_SplitNormals_vs_copy(benchmark::State& State)
{
	const FMeshData Input = KorvikTestShapes::ShuffledTriangles(Grid(static_cast<int32>(State.range(0))), 5);
	double Ours = 0.0, Peer = 0.0, Soup = 0.0;
	for (auto _ : State)
	{
		FMeshData Work = Input;
		const double Time = SecondsOf([&] { UKorvikBPLibrary::SplitNormals(Work); });
		benchmark::DoNotOptimize(Work.Verts.GetData());
		Peer += SecondsOf([&] {
			FMeshData Copy = Input;
			benchmark::DoNotOptimize(Copy.Verts.GetData());
		});
		size_t SoupVerts = 0;
		Soup += SecondsOf([&] {
			const size_t Corners = static_cast<size_t>(Input.Tris.Num());
			std::vector<FVector> Verts(Corners), Normals(Corners);
			std::vector<FVector2D> UVs(Corners);
			std::vector<FLinearColor> Colors(Corners);
			std::vector<int32> Tris(Corners);
			for (size_t Corner = 0; Corner < Corners; ++Corner)
			{
				const int32 Vertex = Input.Tris[static_cast<int32>(Corner)];
				Verts[Corner] = Input.Verts[Vertex];
				Normals[Corner] = Input.Normals[Vertex];
				UVs[Corner] = Input.UVs[Vertex];
				Colors[Corner] = Input.Colors[Vertex];
				Tris[Corner] = static_cast<int32>(Corner);
			}
			SoupVerts = Verts.size();
			benchmark::DoNotOptimize(Tris.data());
		});
		Ours += Time;
		State.SetIterationTime(Time);
		// Every corner but the first at each vertex took a copy: as many vertices as corners.
		if (static_cast<size_t>(Work.Verts.Num()) != SoupVerts || Work.Normals.Num() != Work.Verts.Num())
		{
			State.SkipWithError("the split and the soup disagree on the vertex count");
		}
	}
	ReportPerTriangle(State, Ours, Peer, Input.Tris.Num() / 3);
	State.counters["soup_ratio"] = Soup > 0.0 ? Ours / Soup : 0.0;
}
BENCHMARK(BM_SplitNormals_vs_copy)->Arg(250000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SoftenNormals_vs_copy(benchmark::State& State)
{
	// Split first, so that pass 1 has three to six coincident vertices per cell.
	FMeshData Input = Grid(static_cast<int32>(State.range(0)));
	UKorvikBPLibrary::SplitNormals(Input);
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		FMeshData Work = Input;
		const double Time = SecondsOf([&] { UKorvikBPLibrary::SoftenNormals(Work, 1.f, 0.5f); });
		benchmark::DoNotOptimize(Work.Normals.GetData());
		Peer += SecondsOf([&] {
			FMeshData Copy = Input;
			benchmark::DoNotOptimize(Copy.Verts.GetData());
		});
		Ours += Time;
		State.SetIterationTime(Time);
	}
	ReportPerTriangle(State, Ours, Peer, Input.Tris.Num() / 3);
}
BENCHMARK(BM_SoftenNormals_vs_copy)->Arg(250000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A border ring that lies next to the mesh's vertices, not on them, so that every vertex takes the
// nearest-point fallback; the peer is the plain scan of the whole ring for every vertex.
void BM_RediscoverVerts_fallback_vs_scan(benchmark::State& State)
{
	FMeshData Input = Grid(static_cast<int32>(State.range(0)));
	const int32 Side = static_cast<int32>(std::sqrt(static_cast<double>(Input.Verts.Num()))) - 1;
	TArray<FVector> Ring;
	for (int32 Step = 0; Step < 4 * Side; ++Step)
	{
		const int32 Leg = Step / Side, Along = Step % Side;
		const float A = static_cast<float>(Along), S = static_cast<float>(Side);
		const FVector Corner[4] = {FVector(A, 0.f, 0.f), FVector(S, A, 0.f), FVector(S - A, S, 0.f), FVector(0.f, S - A, 0.f)};
		Ring.Add(Corner[Leg] + FVector(0.6f, 0.6f, 0.f));
	}
	FMeshData RingMesh;
	RingMesh.Verts = Ring;
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		TMap<int32, int32> Remap;
		const double Time = SecondsOf([&] { UKorvikBPLibrary::RediscoverVerts(Input, Ring, 0.001f, Remap, true); });
		TMap<int32, int32> Scanned;
		Peer += SecondsOf([&] {
			for (int32 Index = 0; Index < Input.Verts.Num(); ++Index)
			{
				Scanned.Add(UKorvikBPLibrary::GetClosestVert(RingMesh, Input.Verts[Index], 0.001f), Index);
			}
		});
		if (!Remap.OrderIndependentCompareEqual(Scanned))
		{
			State.SkipWithError("the fallback and the scan disagree");
		}
		Ours += Time;
		State.SetIterationTime(Time);
	}
	ReportPerTriangle(State, Ours, Peer, Input.Tris.Num() / 3);
	State.counters["ring_points"] = Ring.Num();
}
BENCHMARK(BM_RediscoverVerts_fallback_vs_scan)->Arg(50000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

#if KORVIK_HAVE_NANOFLANN
// The listed points as nanoflann reads them.
struct FListedCloud
{
	const TArray<FVector>& Points;
	size_t kdtree_get_point_count() const { return static_cast<size_t>(Points.Num()); }
	float kdtree_get_pt(size_t Index, size_t Axis) const { return (&Points[static_cast<int32>(Index)].X)[Axis]; }
	template <class FBox>
	bool kdtree_get_bbox(FBox&) const
	{
		return false;
	}
};
using FNanoflannTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, FListedCloud>, FListedCloud, 3, uint32_t>;

// A terrain-like height field of about NumPoints vertices, unit spacing, and a list of as many
// points, each placed 0.55 to 0.95 off a vertex across its half-unit cell, so that no vertex finds
// a listed point in its own cell and every one takes the nearest-point fallback (as the inflated
// and separate walls do when the border they are handed lies off the mesh). With bLattice the
// points sit exactly at the cell centres instead: every vertex has four equally near points.
void MakeOffsetCloud(int32 NumPoints, bool bLattice, FMeshData& Mesh, TArray<FVector>& Listed)
{
	const int32 Side = FMath::Max(2, static_cast<int32>(std::sqrt(static_cast<double>(NumPoints))));
	std::mt19937 Random(17);
	std::uniform_real_distribution<float> Off(0.55f, 0.95f), Lift(-0.2f, 0.2f);
	const auto Height = [](float X, float Y) { return 3.f * std::sin(0.05f * X) * std::cos(0.037f * Y); };
	for (int32 Row = 0; Row < Side; ++Row)
	{
		for (int32 Column = 0; Column < Side; ++Column)
		{
			const float X = static_cast<float>(Column), Y = static_cast<float>(Row);
			Mesh.Verts.Add(FVector(X, Y, bLattice ? 0.f : Height(X, Y)));
			if (bLattice)
			{
				Listed.Add(FVector(X + 0.5f, Y + 0.5f, 0.f));
			}
			else
			{
				const float PX = X + Off(Random), PY = Y + Off(Random);
				Listed.Add(FVector(PX, PY, Height(PX, PY) + Lift(Random)));
			}
		}
	}
	// The list in an order of its own, as a border walked from elsewhere would come.
	std::shuffle(Listed.GetData(), Listed.GetData() + Listed.Num(), Random);
}

// Ours: the whole RediscoverVerts call (cells, fallback, remap). The peer: a nanoflann tree built
// over the list, then one nearest-neighbour query per vertex. They agree when every vertex's match
// lies at the distance nanoflann found (on ties nanoflann may name another of the equally near).
void BM_RediscoverVerts_fallback_vs_nanoflann(benchmark::State& State)
{
	FMeshData Mesh;
	TArray<FVector> Listed;
	MakeOffsetCloud(static_cast<int32>(State.range(0)), State.range(1) != 0, Mesh, Listed);
	const int32 NumVerts = Mesh.Verts.Num();
	const FListedCloud Cloud{Listed};
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		TMap<int32, int32> Remap;
		const double Time = SecondsOf([&] { UKorvikBPLibrary::RediscoverVerts(Mesh, Listed, 0.001f, Remap, false); });
		std::vector<uint32_t> Nearest(static_cast<size_t>(NumVerts));
		std::vector<float> NearestDist(static_cast<size_t>(NumVerts));
		Peer += SecondsOf([&] {
			FNanoflannTree Tree(3, Cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
			for (int32 Vertex = 0; Vertex < NumVerts; ++Vertex)
			{
				Tree.knnSearch(&Mesh.Verts[Vertex].X, 1, &Nearest[static_cast<size_t>(Vertex)], &NearestDist[static_cast<size_t>(Vertex)]);
			}
		});
		bool bAgree = Remap.Num() == NumVerts;
		for (int32 Vertex = 0; bAgree && Vertex < NumVerts; ++Vertex)
		{
			const int32* Match = Remap.Find(Vertex);
			bAgree = Match && *Match >= 0 && (Listed[*Match] - Mesh.Verts[Vertex]).SizeSquared() == NearestDist[static_cast<size_t>(Vertex)];
		}
		if (!bAgree)
		{
			State.SkipWithError("the fallback and nanoflann disagree");
			break;
		}
		Ours += Time;
		State.SetIterationTime(Time);
	}
	const double Iterations = static_cast<double>(State.iterations());
	State.counters["ours_ms"] = 1e3 * Ours / Iterations;
	State.counters["peer_ms"] = 1e3 * Peer / Iterations;
	State.counters["ratio"] = Peer > 0.0 ? Ours / Peer : 0.0;
	State.counters["ns_per_vert"] = 1e9 * Ours / Iterations / FMath::Max(NumVerts, 1);
}
BENCHMARK(BM_RediscoverVerts_fallback_vs_nanoflann)
	->ArgNames({"points", "lattice"})
	->ArgsProduct({{100000, 1000000}, {0, 1}})
	->UseManualTime()
	->Unit(benchmark::kMillisecond);
#endif

// Whole-number positions keep long runs of trailing zero bits in their raw bits; cells keyed by
// those bits once crowded into a few buckets of the maps.
enum class ECellJob
{
	Weld,
	Apart,
	Shift,
	Rediscover
};

FMeshData WholeNumberSoup(int32 Side) { return KorvikTestShapes::Soup(KorvikTestShapes::Grid(Side, Side)); }

// Four separate grids, whole units apart.
FMeshData WholeNumberPieces(int32 Side)
{
	FMeshData Mesh;
	const int32 Half = Side / 2;
	for (int32 Piece = 0; Piece < 4; ++Piece)
	{
		KorvikTestShapes::AddGrid(Mesh, Half - 2, Half - 2, 1.f, FVector(static_cast<float>((Piece % 2) * Half), static_cast<float>((Piece / 2) * Half), 0.f));
	}
	return Mesh;
}

bool SameMesh(const FMeshData& A, const FMeshData& B)
{
	return A.Verts.GetStdVector() == B.Verts.GetStdVector() && A.Tris.GetStdVector() == B.Tris.GetStdVector();
}

// The nearest listed point of every vertex by a plain search of the unit cells around it (lowest
// index among equals, as the library breaks ties).
bool NearestByGridSearch(const FMeshData& Mesh, const TArray<FVector>& Points, const TMap<int32, int32>& Remap)
{
	std::unordered_map<int64_t, std::vector<int32>> Cells;
	const auto Key = [](int64_t X, int64_t Y) { return X * 1000003 + Y; };
	for (int32 Index = 0; Index < Points.Num(); ++Index)
	{
		Cells[Key(static_cast<int64_t>(std::floor(Points[Index].X)), static_cast<int64_t>(std::floor(Points[Index].Y)))].push_back(Index);
	}
	for (int32 Vertex = 0; Vertex < Mesh.Verts.Num(); ++Vertex)
	{
		const FVector& V = Mesh.Verts[Vertex];
		int32 Best = -1;
		float BestDist = 0.f;
		for (int64_t DX = -1; DX <= 1; ++DX)
		{
			for (int64_t DY = -1; DY <= 1; ++DY)
			{
				const auto Found = Cells.find(Key(static_cast<int64_t>(std::floor(V.X)) + DX, static_cast<int64_t>(std::floor(V.Y)) + DY));
				if (Found == Cells.end())
				{
					continue;
				}
				for (const int32 Index : Found->second)
				{
					const float Dist = (Points[Index] - V).SizeSquared();
					if (Best < 0 || Dist < BestDist || (Dist == BestDist && Index < Best))
					{
						Best = Index;
						BestDist = Dist;
					}
				}
			}
		}
		const int32* Chosen = Remap.Find(Vertex);
		if (!Chosen || *Chosen != Best)
		{
			return false;
		}
	}
	return true;
}

void BM_CellMaps_whole_number_grid(benchmark::State& State)
{
	const ECellJob Job = static_cast<ECellJob>(State.range(0));
	const int32 Side = static_cast<int32>(State.range(1));
	FMeshData Input =
		Job == ECellJob::Apart ? WholeNumberPieces(Side) : (Job == ECellJob::Rediscover ? KorvikTestShapes::Grid(Side, Side) : WholeNumberSoup(Side));
	TArray<FVector> Listed;
	if (Job == ECellJob::Rediscover)
	{
		// Half-unit points: none in a vertex's own cell, so every vertex takes the nearest-point search.
		for (int32 Row = 0; Row < Side; ++Row)
		{
			for (int32 Column = 0; Column < Side; ++Column)
			{
				Listed.Add(FVector(static_cast<float>(Column) + 0.5f, static_cast<float>(Row) + 0.5f, 0.f));
			}
		}
	}
	double Ours = 0.0, Peer = 0.0;
	for (auto _ : State)
	{
		const double Before = Ours;
		bool bAgree = false;
		switch (Job)
		{
		case ECellJob::Weld:
		{
			FMeshData Raw = Input, InRange = Input;
			Ours += SecondsOf([&] { UKorvikBPLibrary::WeldMeshData(Raw, 1e30f, true, true); });
			Peer += SecondsOf([&] { UKorvikBPLibrary::WeldMeshData(InRange, 1.f, true, true); });
			bAgree = SameMesh(Raw, InRange) && Raw.Verts.Num() == (Side + 1) * (Side + 1);
			break;
		}
		case ECellJob::Apart:
		{
			TArray<FMeshData> Raw, InRange;
			Ours += SecondsOf([&] { UKorvikBPLibrary::ApartMeshData(Input, Raw, 3.4e38f); });
			Peer += SecondsOf([&] { UKorvikBPLibrary::ApartMeshData(Input, InRange, 1.f); });
			bAgree = Raw.Num() == 4 && InRange.Num() == 4;
			for (int32 Piece = 0; bAgree && Piece < 4; ++Piece)
			{
				bAgree = SameMesh(Raw[Piece], InRange[Piece]);
			}
			break;
		}
		case ECellJob::Shift:
		{
			FMeshData Raw, InRange;
			std::srand(11);
			Ours += SecondsOf([&] { Raw = UKorvikBPLibrary::RandomShiftMeshDataVerts(Input, 0.1f, 0.2f, 0.f); });
			std::srand(11);
			Peer += SecondsOf([&] { InRange = UKorvikBPLibrary::RandomShiftMeshDataVerts(Input, 0.1f, 0.2f, 1.f); });
			bAgree = SameMesh(Raw, InRange);
			break;
		}
		case ECellJob::Rediscover:
		{
			TMap<int32, int32> Remap;
			Ours += SecondsOf([&] { UKorvikBPLibrary::RediscoverVerts(Input, Listed, 0.f, Remap, false); });
			Peer += SecondsOf([&] { bAgree = NearestByGridSearch(Input, Listed, Remap); });
			break;
		}
		}
		State.SetIterationTime(Ours - Before);
		if (!bAgree)
		{
			State.SkipWithError("the raw-bit cells and the peer disagree");
			break;
		}
	}
	const double Iterations = static_cast<double>(State.iterations());
	State.counters["ours_ms"] = 1e3 * Ours / Iterations;
	State.counters["peer_ms"] = 1e3 * Peer / Iterations;
	State.counters["ratio"] = Peer > 0.0 ? Ours / Peer : 0.0;
	State.counters["ns_per_vert"] = 1e9 * Ours / Iterations / FMath::Max(Input.Verts.Num(), 1);
}
BENCHMARK(BM_CellMaps_whole_number_grid)
	->ArgNames({"job", "side"})
	->ArgsProduct({{0, 1, 2, 3}, {256, 512, 1024}})
	->UseManualTime()
	->Iterations(1)
	->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
