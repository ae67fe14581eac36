// Whole-mesh walks against plain standard-library peers on the same input. Each benchmark reports
// "ratio" = our time / the peer's time, measured in the same run.
#include "BenchPairTimer.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestShapes.h"
#include "EngineLoop.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <algorithm>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// A square grid of Side x Side quads: 2 * Side^2 triangles and one border.
FMeshData Grid(int32 Side)
{
	FMeshData Data = KorvikTestShapes::Grid(Side, Side);
	Data.Normals.Init(FVector(0.f, 0.f, 1.f), Data.Verts.Num());
	return Data;
}

// Inverts 2 * Side^2, rounded to the nearest side, so the real count differs a little from the
// request: 250000 gives side 354 and 250632 triangles. The counters therefore use the mesh's own
// count.
int32 SideFor(int64 Triangles) { return static_cast<int32>(std::lround(std::sqrt(static_cast<double>(Triangles) / 2.0))); }

using BenchTiming::SecondsOf;

// Packs A into the high half and B into the low half, so (1, 2) and (2, 1) are different keys and
// callers must look up both directions. The casts to uint32_t stop a negative value from spreading
// its sign bits into the other half.
uint64_t EdgeKey(int32 A, int32 B) { return (static_cast<uint64_t>(static_cast<uint32_t>(A)) << 32) | static_cast<uint32_t>(B); }

// The same edge map with std::unordered_map: key in first-seen direction, (first tri, last tri).
size_t PeerMapSurface(const FMeshData& Data, std::unordered_map<uint64_t, std::pair<int32, int32>>& Map)
{
	Map.clear();
	// Rounds down to whole triangles: 7 indices are treated as 6.
	const int32 Num = Data.Tris.Num() / 3 * 3;
	// In a closed mesh three edges per triangle are shared by two, which gives half as many edges
	// as indices. Border edges push the count slightly above this.
	Map.reserve(static_cast<size_t>(Num / 2));
	const int32* Tris = Data.Tris.GetData();
	for (int32 Tri = 0; Tri < Num; Tri += 3)
	{
		for (int32 Side = 0; Side < 3; ++Side)
		{
			const int32 A = Tris[Tri + Side];
			const int32 B = Tris[Tri + (Side + 1) % 3];
			auto Found = Map.find(EdgeKey(A, B));
			if (Found == Map.end())
			{
				Found = Map.find(EdgeKey(B, A));
			}
			if (Found != Map.end())
			{
				// Only the second slot changes, so an edge met three times keeps its first and
				// last triangle and loses the middle one.
				Found->second.second = Tri;
			}
			else
			{
				// Tri is the position of the triangle's first index (0, 3, 6 and so on), not its
				// number. The -1 stays on edges that only one triangle uses.
				Map.emplace(EdgeKey(A, B), std::make_pair(Tri, -1));
			}
		}
	}
	return Map.size();
}

// Border loop with std::unordered_map edge counting and a next-vertex map, walked the same way.
std::vector<FVector> PeerEdgeLoop(const FMeshData& Data)
{
	std::unordered_map<uint64_t, uint32_t> Edges; // edge -> index into Order
	// Keeps the edges in first-seen order with a flag for shared ones. The hash map's own
	// iteration order is unspecified, and the starting point of the loop depends on this order.
	std::vector<std::pair<uint64_t, bool>> Order;
	Edges.reserve(static_cast<size_t>(Data.Tris.Num() / 2));
	const int32* Tris = Data.Tris.GetData();
	for (int32 Tri = 0; Tri + 2 < Data.Tris.Num(); Tri += 3)
	{
		for (int32 Side = 0; Side < 3; ++Side)
		{
			const int32 A = Tris[Tri + Side];
			const int32 B = Tris[Tri + (Side + 1) % 3];
			auto Found = Edges.find(EdgeKey(A, B));
			if (Found == Edges.end())
			{
				Found = Edges.find(EdgeKey(B, A));
			}
			if (Found != Edges.end())
			{
				Order[Found->second].second = true;
			}
			else
			{
				Edges.emplace(EdgeKey(A, B), static_cast<uint32_t>(Order.size()));
				Order.emplace_back(EdgeKey(A, B), false);
			}
		}
	}
	std::unordered_map<int32, int32> Next;
	int32 Start = -1;
	for (const auto& [Key, bShared] : Order)
	{
		if (!bShared)
		{
			const int32 X = static_cast<int32>(Key >> 32);
			const int32 Y = static_cast<int32>(Key & 0xFFFFFFFFu);
			// Links the end of the edge back to its start, so the border is walked against the
			// winding of its triangles. If two border edges end at the same vertex, the later one
			// replaces the earlier.
			Next[Y] = X;
			if (Start < 0)
			{
				Start = Y;
			}
		}
	}
	std::vector<FVector> Loop;
	// A closed mesh has no unshared edge and gives an empty loop.
	if (Start < 0)
	{
		return Loop;
	}
	Loop.push_back(Data.Verts[Start]);
	for (int32 Current = Start;;)
	{
		auto Found = Next.find(Current);
		if (Found == Next.end())
		{
			break;
		}
		const int32 Following = Found->second;
		// Erasing a link once it is used guarantees that the walk ends, even if it never returns
		// to Start. Following is copied out first because the erase invalidates Found.
		Next.erase(Found);
		Loop.push_back(Data.Verts[Following]);
		// The start point has already been added a second time here, so a border of 4 vertices
		// gives 5 points.
		if (Following == Start)
		{
			break;
		}
		Current = Following;
	}
	return Loop;
}

void BM_MapSurface(benchmark::State& State)
{
	FMeshData Data = Grid(SideFor(State.range(0)));
	TMap<FTriEdge, FTriEdge> Map;
	std::unordered_map<uint64_t, std::pair<int32, int32>> Peer;
	double Ours = 0.0, Theirs = 0.0;
	for (auto _ : State)
	{
		Ours += SecondsOf([&] { UKorvikBPLibrary::MapSurface(Data, Map); });
		Theirs += SecondsOf([&] { benchmark::DoNotOptimize(PeerMapSurface(Data, Peer)); });
	}
	if (static_cast<size_t>(Map.Num()) != Peer.size())
	{
		State.SkipWithError("edge counts differ");
	}
	State.counters["triangles"] = static_cast<double>(Data.Tris.Num() / 3);
	State.counters["ratio"] = Ours / Theirs;
	State.counters["ns_per_triangle"] = 1e9 * Ours / static_cast<double>(State.iterations()) / static_cast<double>(Data.Tris.Num() / 3);
}

void BM_GetEdgeLoopFromMeshData(benchmark::State& State)
{
	FMeshData Data = Grid(SideFor(State.range(0)));
	double Ours = 0.0, Theirs = 0.0;
	int32 OurPoints = 0;
	size_t PeerPoints = 0;
	for (auto _ : State)
	{
		// The returned array is a temporary freed inside the lambda, so its release is timed too;
		// the same holds for the peer's vector.
		Ours += SecondsOf([&] { OurPoints = UKorvikBPLibrary::GetEdgeLoopFromMeshData(Data, true).Num(); });
		Theirs += SecondsOf([&] { PeerPoints = PeerEdgeLoop(Data).size(); });
	}
	if (static_cast<size_t>(OurPoints) != PeerPoints)
	{
		State.SkipWithError("loops differ");
	}
	State.counters["triangles"] = static_cast<double>(Data.Tris.Num() / 3);
	State.counters["ratio"] = Ours / Theirs;
	State.counters["ns_per_triangle"] = 1e9 * Ours / static_cast<double>(State.iterations()) / static_cast<double>(Data.Tris.Num() / 3);
}

// Weighted choice walks the map in slot order (linear per draw, by design); with a bias in use the
// map is built once and kept. The peer is std::discrete_distribution over the same weights plus the
// same point-in-triangle formula.
void BM_RandomPointOnSurface(benchmark::State& State)
{
	FMeshData Data = Grid(SideFor(State.range(0)));
	const int32 Draws = static_cast<int32>(State.range(1));
	TMap<int32, int32> Map;
	FVector Normal;
	FVector2D UV;
	int32 Tri = 0;
	const FVector Bias(0.f, 0.f, 1.f);
	UKorvikBPLibrary::RandomPointOnSurface(Data, Map, 0, 0.f, Normal, UV, Bias, Tri); // builds the map once
	std::mt19937 Engine(7);
	double Ours = 0.0, Theirs = 0.0;
	for (auto _ : State)
	{
		Ours += SecondsOf([&] {
			for (int32 Draw = 0; Draw < Draws; ++Draw)
			{
				benchmark::DoNotOptimize(UKorvikBPLibrary::RandomPointOnSurface(Data, Map, 0, 0.f, Normal, UV, Bias, Tri));
			}
		});
		Theirs += SecondsOf([&] {
			// The weights and the distribution are built once per iteration inside the timed part,
			// so their cost is spread over all Draws.
			std::vector<double> Weights;
			Weights.reserve(static_cast<size_t>(Data.Tris.Num() / 3));
			for (int32 T = 0; T + 2 < Data.Tris.Num(); T += 3)
			{
				const FVector& A = Data.Verts[Data.Tris[T]];
				const FVector U = Data.Verts[Data.Tris[T + 1]] - A;
				const FVector V = Data.Verts[Data.Tris[T + 2]] - A;
				// The cross product's length is twice the area, so the weight is a hundred times
				// the area, rounded: a right triangle with legs of 1 weighs 50. An area below
				// 0.005 rounds to 0 and is never picked while others have weight.
				Weights.push_back(std::lround(100.0 * 0.5 * (U ^ V).Size()));
			}
			std::discrete_distribution<int32> Pick(Weights.begin(), Weights.end());
			std::uniform_real_distribution<float> Fraction(0.f, 1.f);
			for (int32 Draw = 0; Draw < Draws; ++Draw)
			{
				// Pick returns a triangle number; times 3 it becomes a position in the index list.
				const int32 T = 3 * Pick(Engine);
				const FVector& P = Data.Verts[Data.Tris[T]];
				const FVector& Q = Data.Verts[Data.Tris[T + 1]];
				const FVector& R = Data.Verts[Data.Tris[T + 2]];
				// One fraction picks a point on the edge from Q to R, the other how far to go from
				// P towards it. Both lie between 0 and 1, so the result stays in the triangle.
				benchmark::DoNotOptimize((((R - Q) * Fraction(Engine) + Q) - P) * Fraction(Engine) + P);
			}
		});
	}
	State.counters["triangles"] = static_cast<double>(Data.Tris.Num() / 3);
	State.counters["draws"] = Draws;
	State.counters["ratio"] = Ours / Theirs;
	State.counters["us_per_draw"] = 1e6 * Ours / static_cast<double>(State.iterations()) / Draws;
}

// Without a bias the weight map is rebuilt on every draw (kept behaviour): the cost of one draw is
// one rebuild. The peer rebuilds the same weights into a std::vector and draws once.
void BM_WeightedTriMapRebuild(benchmark::State& State)
{
	FMeshData Data = Grid(SideFor(State.range(0)));
	TMap<int32, int32> Map;
	double Ours = 0.0, Theirs = 0.0;
	for (auto _ : State)
	{
		Ours += SecondsOf([&] {
			UKorvikBPLibrary::WeightedTriMap(Data, Map, false, 0.f, FVector::ZeroVector);
			benchmark::DoNotOptimize(UKorvikBPLibrary::WeightedRandom(Map, 0));
		});
		Theirs += SecondsOf([&] {
			std::vector<int32> Weights;
			Weights.reserve(static_cast<size_t>(Data.Tris.Num() / 3));
			int64_t Total = 0;
			for (int32 T = 0; T + 2 < Data.Tris.Num(); T += 3)
			{
				const FVector& A = Data.Verts[Data.Tris[T]];
				const FVector U = Data.Verts[Data.Tris[T + 1]] - A;
				const FVector V = Data.Verts[Data.Tris[T + 2]] - A;
				Weights.push_back(static_cast<int32>(std::lround(100.f * 0.5f * (U ^ V).Size())));
				Total += Weights.back();
			}
			// The fallback to 1 avoids a modulo by zero when the mesh is empty or all weights
			// round to 0.
			int64_t Target = std::rand() % (Total > 0 ? Total : 1);
			size_t Index = 0;
			// Walks off the weights until the target falls inside one. With weights 50 and 50 and
			// a target of 70, the first step leaves 20 and the walk stops at index 1. Zero weights
			// are passed over.
			while (Index < Weights.size() && Target >= Weights[Index])
			{
				Target -= Weights[Index++];
			}
			benchmark::DoNotOptimize(Index);
		});
	}
	State.counters["triangles"] = static_cast<double>(Data.Tris.Num() / 3);
	State.counters["ratio"] = Ours / Theirs;
	State.counters["ns_per_triangle"] = 1e9 * Ours / static_cast<double>(State.iterations()) / static_cast<double>(Data.Tris.Num() / 3);
}

// A filled disc of transparent (solid) pixels on an opaque ground. The peer walks the same outline
// with the same rules, its visited set a std::unordered_set.
TArray<FLinearColor> Disc(int32 Size)
{
	TArray<FLinearColor> Pixels;
	Pixels.Reserve(Size * Size);
	const float Centre = 0.5f * static_cast<float>(Size);
	// The radius leaves a margin, so the outline never meets the image border: at Size = 1024 the
	// centre is 512, the radius 460.8, and solid columns run from 52 to 972.
	const float Radius = 0.45f * static_cast<float>(Size);
	for (int32 Y = 0; Y < Size; ++Y)
	{
		for (int32 X = 0; X < Size; ++X)
		{
			const float DX = static_cast<float>(X) - Centre, DY = static_cast<float>(Y) - Centre;
			Pixels.Add(FLinearColor(1.f, 1.f, 1.f, DX * DX + DY * DY <= Radius * Radius ? 0.f : 1.f));
		}
	}
	return Pixels;
}

size_t PeerWalk(const TArray<FLinearColor>& Pixels, int32 Width)
{
	// The eight directions are listed in turning order, 45 degrees apart, so adding to an index
	// means turning. Sorting them differently would change the path.
	static const int32 Eight[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
	static const int32 Four[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
	auto Solid = [&](int32 X, int32 Y) {
		// X needs its own test, because X = -1 would otherwise index the last pixel of the row
		// before. The lower end of the image is covered by the index test below.
		if (X < 0 || X >= Width || Y < 0)
		{
			return false;
		}
		const int64_t Index = X + static_cast<int64_t>(Width) * Y;
		return Index < Pixels.Num() && Pixels.GetData()[Index].A <= 0.1f;
	};
	int32 Start = 0;
	// Finds the first solid pixel in row order. The negated comparison treats a NaN alpha as not
	// solid, just as Solid does.
	while (Start < Pixels.Num() && !(Pixels.GetData()[Start].A <= 0.1f))
	{
		++Start;
	}
	if (Start == Pixels.Num())
	{
		return 0;
	}
	std::unordered_set<uint64_t> Visited;
	const int32 SX = Start % Width, SY = Start / Width;
	Visited.insert(EdgeKey(SX, SY));
	int32 CX = SX, CY = SY, Dir = 0, PrevDir = -1;
	size_t Corners = 0;
	for (int64_t Steps = 0; Steps < 10000010; ++Steps)
	{
		int32 Found = -1;
		bool bClosed = false;
		for (int32 Turn = 0; Turn < 8 && Found < 0; ++Turn)
		{
			// The search starts with the direction of the last step and turns from there, so going
			// straight on is preferred.
			const int32 E = (Dir + Turn) % 8;
			const int32 NX = CX + Eight[E][0], NY = CY + Eight[E][1];
			if (!Solid(NX, NY))
			{
				continue;
			}
			// This must come before the visited test, since the start is already in the set and
			// would be skipped. Requiring three steps first stops the walk from closing straight
			// after it leaves.
			if (Steps >= 3 && NX == SX && NY == SY)
			{
				bClosed = true;
				break;
			}
			// The insert marks the pixel even if the test below rejects it as interior, so no
			// pixel is examined twice.
			if (!Visited.insert(EdgeKey(NX, NY)).second)
			{
				continue;
			}
			for (const auto& Offset : Four)
			{
				if (!Solid(NX + Offset[0], NY + Offset[1]))
				{
					// The break leaves only the neighbour loop; the Found < 0 condition then ends
					// the turning loop.
					Found = E;
					break;
				}
			}
		}
		if (bClosed || Found < 0)
		{
			break;
		}
		// Adds 1 when the direction changes. PrevDir starts at -1, so the first step counts:
		// directions 0, 0, 1, 1, 0 give 3 corners. The closing step is not counted, as the loop
		// has ended by then.
		Corners += Found != PrevDir;
		PrevDir = Found;
		CX += Eight[Found][0];
		CY += Eight[Found][1];
		Dir = Found;
	}
	return Corners;
}

void BM_WalkPixels(benchmark::State& State)
{
	const int32 Size = static_cast<int32>(State.range(0));
	TArray<FLinearColor> Pixels = Disc(Size);
	FMeshData Out;
	double Ours = 0.0, Theirs = 0.0;
	size_t PeerCorners = 0;
	for (auto _ : State)
	{
		Ours += SecondsOf([&] { UKorvikBPLibrary::WalkPixels(Pixels, Size, 100.f, Out, 0.f); });
		Theirs += SecondsOf([&] { PeerCorners = PeerWalk(Pixels, Size); });
	}
	if (static_cast<size_t>(Out.Verts.Num()) != PeerCorners)
	{
		State.SkipWithError("corner counts differ");
	}
	State.counters["pixels"] = static_cast<double>(Size) * Size;
	State.counters["corners"] = static_cast<double>(Out.Verts.Num());
	State.counters["ratio"] = Ours / Theirs;
}

// A closed loop of Num points around a wobbly circle whose gaps vary widely, so about a tenth of the
// segments are long enough to be split.
TArray<FVector> IrregularLoop(int32 Num, uint32_t Seed)
{
	std::mt19937 Engine(Seed);
	std::uniform_real_distribution<float> Unit(0.f, 1.f);
	std::vector<float> Steps(static_cast<size_t>(Num));
	float Sum = 0.f;
	for (float& Step : Steps)
	{
		Step = Unit(Engine) < 0.1f ? 5.f + 20.f * Unit(Engine) : 0.05f + Unit(Engine);
		Sum += Step;
	}
	TArray<FVector> Loop;
	Loop.Reserve(Num);
	float Angle = 0.f;
	for (const float Step : Steps)
	{
		const float Radius = 1000.f + 100.f * Unit(Engine);
		Loop.Add(FVector(Radius * std::cos(Angle), Radius * std::sin(Angle), 5.f * Unit(Engine)));
		// Dividing by Sum makes the steps add up to about one full turn. The last step is the gap
		// from the last point back to the first.
		Angle += 6.2831853f * Step / Sum;
	}
	return Loop;
}

// The same split written as one plain std::vector build: lengths, the mean over Amount, then each
// segment's new points followed by its end point.
std::vector<FVector> PeerSplitLongSegments(const TArray<FVector>& Loop, float Amount)
{
	const int32 Num = Loop.Num();
	std::vector<float> Dists(static_cast<size_t>(Num));
	float Total = 0.f;
	for (int32 Index = 0; Index < Num; ++Index)
	{
		// The loop is closed, so entry Index is the segment that ends at that point, and entry 0
		// runs from the last point to the first.
		Dists[Index] = (Loop[Index] - Loop[Index == 0 ? Num - 1 : Index - 1]).Size();
		Total += Dists[Index];
	}
	const float SegmentLength = Total / static_cast<float>(Num) / Amount;
	std::vector<FVector> Out;
	Out.reserve(static_cast<size_t>(Num) * 2);
	for (int32 Index = 0; Index < Num; ++Index)
	{
		if (Dists[Index] > 2.f * SegmentLength)
		{
			// With a segment length of 10, a distance of 35 gives 3 new points at 1/4, 2/4 and
			// 3/4, so the pieces are 8.75 long. A distance of exactly 20 is left whole.
			const int32 Count = static_cast<int32>(std::floor(Dists[Index] / SegmentLength));
			const FVector& From = Loop[Index == 0 ? Num - 1 : Index - 1];
			const FVector Delta = Loop[Index] - From;
			for (int32 Piece = 1; Piece <= Count; ++Piece)
			{
				Out.push_back(From + Delta * (static_cast<float>(Piece) / static_cast<float>(Count + 1)));
			}
		}
		// The end point follows its segment's new points, so points that split the closing segment
		// come at the front of the output.
		Out.push_back(Loop[Index]);
	}
	return Out;
}

// Splitting long segments of loops from 16k to 1M points: the cost per output point stays flat.
void BM_PreProcessLoopUniform(benchmark::State& State)
{
	const TArray<FVector> Input = IrregularLoop(static_cast<int32>(State.range(0)), 7);
	const float Amount = 2.f;
	BenchTiming::FPairTimer Timer;
	TArray<FVector> Ours;
	std::vector<FVector> Peer;
	for (auto _ : State)
	{
		// The call changes the loop in place, so it is reset here, outside the timed part.
		Ours = Input;
		Timer.Ours += SecondsOf([&] { UKorvikBPLibrary::PreProcessLoop(Ours, LoopPreProcessType::E_Uniform, Amount); });
		Timer.Peer += SecondsOf([&] { Peer = PeerSplitLongSegments(Input, Amount); });
	}
	// Points are compared exactly, so the peer must keep its float operations in this order;
	// regrouping them could change the last bit and fail the run.
	if (static_cast<size_t>(Ours.Num()) != Peer.size() || !std::equal(Peer.begin(), Peer.end(), Ours.GetData()))
	{
		State.SkipWithError("loops differ");
	}
	State.counters["points_out"] = static_cast<double>(Ours.Num());
	Timer.Report(State, static_cast<double>(Ours.Num()));
}

// Initialising this constant starts the engine before main runs, so the benchmarks here need no
// start-up call of their own.
const bool GEngineStarted = [] {
	FEngineLoop::Init();
	return true;
}();
} // namespace

// The reported time is wall time for both sides together; the counters separate ours from the
// peer's.
BENCHMARK(BM_MapSurface)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetEdgeLoopFromMeshData)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RandomPointOnSurface)->Args({250000, 200})->Args({1000000, 200})->Unit(benchmark::kMillisecond)->UseRealTime();
// 100,000 draws from a million triangles: about a minute and a half, since every draw walks the map.
BENCHMARK(BM_RandomPointOnSurface)->Args({1000000, 100000})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WeightedTriMapRebuild)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The argument is the image side, so 1024 means 1048576 pixels.
BENCHMARK(BM_WalkPixels)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_PreProcessLoopUniform)->Arg(16384)->Arg(65536)->Arg(262144)->Arg(1048576)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
