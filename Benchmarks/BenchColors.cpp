// Vertex colours, texture coordinates, transforms and heightmaps against plain loops on the same input,
// in one run. Each operation is one pass over the vertices (or triangles), so the peer is the same
// arithmetic written as a bare loop over standard vectors: the ratio shows what the operation costs
// beyond its arithmetic (array checks, resizing, the engine's maths types).
// - ColorMesh, GradientColorMesh and PaintMeshColor on a noisy sphere;
// - BlendMeshColors, one iteration over shuffled triangles, against a flat-array accumulation and
//   against the same accumulation in a hash map keyed by vertex;
// - PlanarProjectUVs, TransformUVs and TransformMeshData on a rotated noisy sphere;
// - ApplyHeightmap with a 1024 x 1024 grid of pixels, bilinear, on a jittered grid of vertices.
// "Ratio" is our time over the peer's; Ours_ns and Peer_ns are per vertex (or triangle).
#include "BenchPairTimer.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestShapes.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

using BenchTiming::FClock;
using BenchTiming::FPairTimer;
using BenchTiming::Seconds;

namespace
{
// About NumVerts vertices on a sphere of radius 500 with 5% noise, triangles in shuffled order.
FMeshData Sphere(int64_t NumVerts)
{
	// A closed triangulated surface has about twice as many triangles as vertices, so asking for 2
	// * NumVerts triangles gives roughly NumVerts vertices: 100000 becomes about 200000 triangles.
	// The seeds 7 and 11 are constants, so runs can be compared.
	return KorvikTestShapes::ShuffledTriangles(KorvikTestShapes::NoisySphere(2 * NumVerts, 0.05f, 7u, 500.f, FVector(30.f, -20.f, 10.f)), 11u);
}

TArray<FLinearColor> RandomColors(int32 Num, uint32_t Seed)
{
	std::mt19937 Engine(Seed);
	std::uniform_real_distribution<float> Unit(0.f, 1.f);
	TArray<FLinearColor> Colors;
	Colors.SetNum(Num);
	for (FLinearColor& Color : Colors)
	{
		// The order in which the three draws are evaluated is up to the compiler, so channels may
		// be swapped between builds. Agreement doesn't suffer, because both sides start from
		// copies of one array.
		Color = FLinearColor(Unit(Engine), Unit(Engine), Unit(Engine), 1.f);
	}
	return Colors;
}

// Comparing the lengths first keeps every index of the loop in range for both arrays.
bool SameColors(const TArray<FLinearColor>& Ours, const std::vector<FLinearColor>& Peer, float Tolerance = 0.f)
{
	if (static_cast<size_t>(Ours.Num()) != Peer.size())
	{
		return false;
	}
	for (size_t Index = 0; Index < Peer.size(); ++Index)
	{
		if (!Ours[static_cast<int32>(Index)].Equals(Peer[Index], Tolerance))
		{
			return false;
		}
	}
	return true;
}

void BM_ColorMesh_vs_loop(benchmark::State& State)
{
	FMeshData Data = Sphere(State.range(0));
	const size_t NumVerts = static_cast<size_t>(Data.Verts.Num());
	const FLinearColor Color(0.2f, 0.4f, 0.6f, 1.f);
	std::vector<FLinearColor> Peer;
	FPairTimer Timer;
	for (auto _ : State)
	{
		const FClock::time_point Start = FClock::now();
		UKorvikBPLibrary::ColorMesh(Data, Color);
		// Marks the result as used, so that the optimiser can't drop the work being timed. It
		// stands before the clock is read, inside the measured interval.
		benchmark::DoNotOptimize(Data.Colors.GetData());
		// One reading ends our interval and starts the peer's. Both sides run in every iteration,
		// so a slow spell of the machine tends to hit both and disturb the ratio less.
		const FClock::time_point Middle = FClock::now();
		// From the second pass on, the vector already has the capacity, so assign only writes and
		// the allocation is paid once.
		Peer.assign(NumVerts, Color);
		benchmark::DoNotOptimize(Peer.data());
		Timer.Ours += Seconds(Start, Middle);
		Timer.Peer += Seconds(Middle, FClock::now());
	}
	// Checked after the loop, outside the timed intervals, and therefore on the results of the
	// last pass only.
	if (!SameColors(Data.Colors, Peer))
	{
		State.SkipWithError("ColorMesh and the loop disagree");
	}
	Timer.Report(State, static_cast<double>(NumVerts));
}
BENCHMARK(BM_ColorMesh_vs_loop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_GradientColorMesh_vs_loop(benchmark::State& State)
{
	FMeshData Data = Sphere(State.range(0));
	const size_t NumVerts = static_cast<size_t>(Data.Verts.Num());
	const FVector A(-300.f, -100.f, -400.f), B(200.f, 300.f, 500.f);
	const FLinearColor ColorA(0.f, 0.f, 1.f, 1.f), ColorB(1.f, 0.5f, 0.f, 1.f);
	std::vector<FLinearColor> Peer(NumVerts);
	FPairTimer Timer;
	for (auto _ : State)
	{
		const FClock::time_point Start = FClock::now();
		UKorvikBPLibrary::GradientColorMesh(Data, A, B, ColorA, ColorB);
		benchmark::DoNotOptimize(Data.Colors.GetData());
		const FClock::time_point Middle = FClock::now();
		const float DX = B.X - A.X, DY = B.Y - A.Y, DZ = B.Z - A.Z;
		// This is the squared length of A to B, which is what the projection must be divided by to
		// give 0 at A and 1 at B. Here the difference is (500, 400, 900) and Length is 1220000;
		// the midpoint gives 610000 / 1220000 = 0.5. A and B must differ, or this is zero.
		const float Length = DX * DX + DY * DY + DZ * DZ;
		const FVector* Verts = Data.Verts.GetData();
		for (size_t Index = 0; Index < NumVerts; ++Index)
		{
			float T = (DX * (Verts[Index].X - A.X) + DY * (Verts[Index].Y - A.Y) + DZ * (Verts[Index].Z - A.Z)) / Length;
			// Vertices behind A take ColorA and those past B take ColorB. The comparisons are
			// arranged so that a NaN fails the first one and becomes 0.
			T = T >= 0.f ? (T < 1.f ? T : 1.f) : 0.f;
			// Halfway, at T = 0.5, the colour is (0.5, 0.25, 0.5, 1).
			Peer[Index] = FLinearColor(ColorA.R + T * (ColorB.R - ColorA.R), ColorA.G + T * (ColorB.G - ColorA.G), ColorA.B + T * (ColorB.B - ColorA.B),
				ColorA.A + T * (ColorB.A - ColorA.A));
		}
		benchmark::DoNotOptimize(Peer.data());
		Timer.Ours += Seconds(Start, Middle);
		Timer.Peer += Seconds(Middle, FClock::now());
	}
	// Interpolated colours may differ in their last bits when the same formula is evaluated in
	// another order, hence a small tolerance where the flat colour above needed none.
	if (!SameColors(Data.Colors, Peer, 1e-6f))
	{
		State.SkipWithError("GradientColorMesh and the loop disagree");
	}
	Timer.Report(State, static_cast<double>(NumVerts));
}
BENCHMARK(BM_GradientColorMesh_vs_loop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PaintMeshColor_vs_loop(benchmark::State& State)
{
	FMeshData Data = Sphere(State.range(0));
	const size_t NumVerts = static_cast<size_t>(Data.Verts.Num());
	const TArray<FLinearColor> Start = RandomColors(Data.Verts.Num(), 3u);
	const FVector Centre(300.f, 0.f, 200.f);
	const float Radius = 400.f, Opacity = 0.5f;
	const FLinearColor Paint(1.f, 0.f, 0.f, 1.f);
	std::vector<FLinearColor> Peer;
	FPairTimer Timer;
	for (auto _ : State)
	{
		// Painting blends into the colours already there, so both sides go back to the same start
		// in each pass, before the clock is read. Otherwise every pass would halve the remaining
		// distance to the paint colour again.
		Data.Colors = Start;
		Peer.assign(Start.begin(), Start.end());
		const FClock::time_point Begin = FClock::now();
		UKorvikBPLibrary::PaintMeshColor(Data, Centre, Radius, Paint, Opacity);
		benchmark::DoNotOptimize(Data.Colors.GetData());
		const FClock::time_point Middle = FClock::now();
		const FVector* Verts = Data.Verts.GetData();
		for (size_t Index = 0; Index < NumVerts; ++Index)
		{
			const float X = Centre.X - Verts[Index].X, Y = Centre.Y - Verts[Index].Y, Z = Centre.Z - Verts[Index].Z;
			// Comparing squares avoids a square root. The test is strict: a vertex at (-100, 0,
			// 200) is exactly 400 from the centre, 160000 against 160000, and stays unpainted.
			if (X * X + Y * Y + Z * Z < Radius * Radius)
			{
				FLinearColor& C = Peer[Index];
				// All four channels are computed from the old colour before the assignment through
				// the reference. With opacity 0.5, a red of 0.2 becomes 0.6 and a green of 0.8
				// becomes 0.4.
				C = FLinearColor(
					C.R + Opacity * (Paint.R - C.R), C.G + Opacity * (Paint.G - C.G), C.B + Opacity * (Paint.B - C.B), C.A + Opacity * (Paint.A - C.A));
			}
		}
		benchmark::DoNotOptimize(Peer.data());
		Timer.Ours += Seconds(Begin, Middle);
		Timer.Peer += Seconds(Middle, FClock::now());
	}
	if (!SameColors(Data.Colors, Peer, 1e-6f))
	{
		State.SkipWithError("PaintMeshColor and the loop disagree");
	}
	Timer.Report(State, static_cast<double>(NumVerts));
}
BENCHMARK(BM_PaintMeshColor_vs_loop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One blending pass written out: per-vertex sums of the triangle sums, then the blend.
struct FFlatBlend
{
	// Both arrays outlive a call, so repeated runs on the same mesh reuse their memory; Run resets
	// their contents itself.
	std::vector<FLinearColor> Sums;
	std::vector<int32> Corners;
	// Colors is only read while the sums are gathered and only written afterwards, so no vertex
	// blends with a neighbour's new colour. Every index in Tris must be below Colors.size();
	// nothing here checks it.
	void Run(const FMeshData& Data, std::vector<FLinearColor>& Colors, float Alpha)
	{
		const size_t Num = Colors.size();
		Sums.assign(Num, FLinearColor(0.f, 0.f, 0.f, 0.f));
		Corners.assign(Num, 0);
		const int32* Tris = Data.Tris.GetData();
		// The bound skips an incomplete last triangle: with 7 indices, only the triangles at 0 and
		// 3 are visited.
		for (int32 Corner = 0; Corner + 2 < Data.Tris.Num(); Corner += 3)
		{
			const int32 A = Tris[Corner], B = Tris[Corner + 1], C = Tris[Corner + 2];
			const FLinearColor Sum = Colors[A] + Colors[B] + Colors[C];
			for (const int32 V : {A, B, C})
			{
				// A vertex's own colour is part of its mean, once for each triangle it belongs to.
				// For a vertex in a single triangle with channel values 0, 0.3 and 0.9, the sum is
				// 1.2 and the mean 0.4, so the corner at 0 moves to 0.2 with Alpha 0.5.
				Sums[V] += Sum;
				++Corners[V];
			}
		}
		for (size_t Index = 0; Index < Num; ++Index)
		{
			// A vertex that no triangle uses keeps its colour, and the division by zero corners is
			// avoided.
			if (Corners[Index] > 0)
			{
				const FLinearColor Mean = Sums[Index] * (1.f / static_cast<float>(3 * Corners[Index]));
				Colors[Index] = Colors[Index] + Alpha * (Mean - Colors[Index]);
			}
		}
	}
};

// The same pass with the sums and counts in hash maps keyed by vertex index.
struct FHashedBlend
{
	std::unordered_map<int32, FLinearColor> Sums;
	std::unordered_map<int32, int32> Counts;
	void Run(const FMeshData& Data, std::vector<FLinearColor>& Colors, float Alpha)
	{
		// Clearing removes the entries, so each pass inserts every used vertex anew; that cost is
		// part of what this peer measures.
		Sums.clear();
		Counts.clear();
		const int32* Tris = Data.Tris.GetData();
		for (int32 Corner = 0; Corner + 2 < Data.Tris.Num(); Corner += 3)
		{
			const int32 A = Tris[Corner], B = Tris[Corner + 1], C = Tris[Corner + 2];
			const FLinearColor Sum = Colors[A] + Colors[B] + Colors[C];
			for (const int32 V : {A, B, C})
			{
				Sums[V] += Sum;
				// Counts colours rather than corners, so the divisor equals the flat version's 3 *
				// Corners: four triangles at a vertex give 12 in both.
				Counts[V] += 3;
			}
		}
		for (size_t Index = 0; Index < Colors.size(); ++Index)
		{
			// Uses find rather than the index operator, which would insert an entry for a vertex
			// without triangles.
			const auto Found = Sums.find(static_cast<int32>(Index));
			if (Found != Sums.end())
			{
				const FLinearColor Mean = Found->second * (1.f / static_cast<float>(Counts[static_cast<int32>(Index)]));
				Colors[Index] = Colors[Index] + Alpha * (Mean - Colors[Index]);
			}
		}
	}
};

// FPeer must be default constructible and offer Run(Data, Colors, Alpha) that blends Colors in
// place. One object serves all iterations, so whatever storage it keeps is carried from pass to
// pass.
template <typename FPeer>
void BlendAgainst(benchmark::State& State)
{
	// About range(0) triangles.
	FMeshData Data = Sphere(State.range(0) / 2);
	const TArray<FLinearColor> Start = RandomColors(Data.Verts.Num(), 5u);
	FPeer PeerBlend;
	std::vector<FLinearColor> Peer;
	FPairTimer Timer;
	for (auto _ : State)
	{
		Data.Colors = Start;
		Peer.assign(Start.begin(), Start.end());
		const FClock::time_point Begin = FClock::now();
		UKorvikBPLibrary::BlendMeshColors(Data, 1, 0.5f);
		benchmark::DoNotOptimize(Data.Colors.GetData());
		const FClock::time_point Middle = FClock::now();
		// Data.Colors has already been blended by now. The peer therefore takes only the triangles
		// from Data and works on its own copy of the starting colours.
		PeerBlend.Run(Data, Peer, 0.5f);
		benchmark::DoNotOptimize(Peer.data());
		Timer.Ours += Seconds(Begin, Middle);
		Timer.Peer += Seconds(Middle, FClock::now());
	}
	if (!SameColors(Data.Colors, Peer, 1e-6f))
	{
		State.SkipWithError("BlendMeshColors and the peer disagree");
	}
	Timer.Report(State, static_cast<double>(Data.Tris.Num() / 3));
}

void BM_BlendMeshColors_vs_flat_arrays(benchmark::State& State) { BlendAgainst<FFlatBlend>(State); }
BENCHMARK(BM_BlendMeshColors_vs_flat_arrays)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BlendMeshColors_vs_hash_maps(benchmark::State& State) { BlendAgainst<FHashedBlend>(State); }
BENCHMARK(BM_BlendMeshColors_vs_hash_maps)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

const FTransform Turned(FRotator(20.f, 35.f, -10.f), FVector(100.f, -50.f, 25.f), FVector(1.5f, 1.5f, 1.5f));

void BM_TransformMeshData_vs_loop(benchmark::State& State)
{
	const FMeshData Input = KorvikTestShapes::WithAttributes(Sphere(State.range(0)), FVector(0.f, 0.6f, 0.8f));
	const size_t NumVerts = static_cast<size_t>(Input.Verts.Num());
	std::vector<FVector> PeerVerts(NumVerts), PeerNormals(NumVerts);
	FMeshData Data;
	FPairTimer Timer;
	for (auto _ : State)
	{
		// The transform works in place, so the input is copied back before timing starts. Without
		// this the 1.5 scale would compound, to 2.25 after two passes.
		Data = Input;
		const FClock::time_point Begin = FClock::now();
		UKorvikBPLibrary::TransformMeshData(Data, Turned, true);
		benchmark::DoNotOptimize(Data.Verts.GetData());
		const FClock::time_point Middle = FClock::now();
		const FRotationMatrix Rotation(Turned.GetRotation().Rotator());
		for (size_t Index = 0; Index < NumVerts; ++Index)
		{
			PeerVerts[Index] = Turned.TransformPosition(Input.Verts[static_cast<int32>(Index)]);
			// Normals are rotated only, without translation or scale, so they keep their length.
			// The scale is uniform and so wouldn't change their direction either.
			PeerNormals[Index] = Rotation.TransformVector(Input.Normals[static_cast<int32>(Index)]);
		}
		benchmark::DoNotOptimize(PeerVerts.data());
		benchmark::DoNotOptimize(PeerNormals.data());
		Timer.Ours += Seconds(Begin, Middle);
		Timer.Peer += Seconds(Middle, FClock::now());
	}
	// This comparison is exact, so the peer has to do the same floating-point operations as the
	// library. A change that merely rounds differently is reported as a disagreement.
	if (Data.Verts.GetStdVector() != PeerVerts || Data.Normals.GetStdVector() != PeerNormals)
	{
		State.SkipWithError("TransformMeshData and the loop disagree");
	}
	Timer.Report(State, static_cast<double>(NumVerts));
}
BENCHMARK(BM_TransformMeshData_vs_loop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PlanarProjectUVs_vs_loop(benchmark::State& State)
{
	FMeshData Data = Sphere(State.range(0));
	// The peer reads BoundsMin and BoundsMax, so they must be filled before the loop.
	UKorvikBPLibrary::CalcMeshDataBounds(Data, true);
	const size_t NumVerts = static_cast<size_t>(Data.Verts.Num());
	std::vector<FVector2D> Peer(NumVerts);
	FPairTimer Timer;
	for (auto _ : State)
	{
		const FClock::time_point Begin = FClock::now();
		UKorvikBPLibrary::PlanarProjectUVs(Data, 0.f, Turned);
		benchmark::DoNotOptimize(Data.UVs.GetData());
		const FClock::time_point Middle = FClock::now();
		// With a largest maximum of 500 the scale is 1/1000, so a local X of 250 gives a U of
		// 0.25.
		const float Scale = 1.f / (2.f * FMath::Max3(Data.BoundsMax.Y, Data.BoundsMax.X, Data.BoundsMax.Z));
		for (size_t Index = 0; Index < NumVerts; ++Index)
		{
			// The minimum corner is subtracted before the inverse transform, and the order matters
			// because Turned also rotates and moves. The local Z is then dropped.
			const FVector Local = Turned.InverseTransformPosition(Data.Verts[static_cast<int32>(Index)] - Data.BoundsMin);
			Peer[Index] = FVector2D(Local.X * Scale, Local.Y * Scale);
		}
		benchmark::DoNotOptimize(Peer.data());
		Timer.Ours += Seconds(Begin, Middle);
		Timer.Peer += Seconds(Middle, FClock::now());
	}
	if (Data.UVs.GetStdVector() != Peer)
	{
		State.SkipWithError("PlanarProjectUVs and the loop disagree");
	}
	Timer.Report(State, static_cast<double>(NumVerts));
}
BENCHMARK(BM_PlanarProjectUVs_vs_loop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TransformUVs_vs_loop(benchmark::State& State)
{
	const FMeshData Input = KorvikTestShapes::WithAttributes(Sphere(State.range(0)));
	const size_t NumUVs = static_cast<size_t>(Input.UVs.Num());
	std::vector<FVector2D> Peer(NumUVs);
	FMeshData Data;
	FPairTimer Timer;
	for (auto _ : State)
	{
		// UVs are changed in place and must be restored for each pass. Nothing else is copied, so
		// Data has no vertices or triangles here.
		Data.UVs = Input.UVs;
		const FClock::time_point Begin = FClock::now();
		UKorvikBPLibrary::TransformUVs(Data, Turned);
		benchmark::DoNotOptimize(Data.UVs.GetData());
		const FClock::time_point Middle = FClock::now();
		for (size_t Index = 0; Index < NumUVs; ++Index)
		{
			const FVector2D& UV = Input.UVs[static_cast<int32>(Index)];
			// The UV is treated as a point in the plane Z = 0. It comes from Input, because those
			// in Data are already transformed.
			const FVector Local = Turned.InverseTransformPosition(FVector(UV.X, UV.Y, 0.f));
			Peer[Index] = FVector2D(Local.X, Local.Y);
		}
		benchmark::DoNotOptimize(Peer.data());
		Timer.Ours += Seconds(Begin, Middle);
		Timer.Peer += Seconds(Middle, FClock::now());
	}
	if (Data.UVs.GetStdVector() != Peer)
	{
		State.SkipWithError("TransformUVs and the loop disagree");
	}
	Timer.Report(State, static_cast<double>(NumUVs));
}
BENCHMARK(BM_TransformUVs_vs_loop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ApplyHeightmap_vs_loop(benchmark::State& State)
{
	// A square grid of about range(0) vertices, each moved a little off its lattice point, under a
	// 1024 x 1024 heightmap of smooth hills.
	const int32 Side = static_cast<int32>(std::sqrt(static_cast<double>(State.range(0)))) - 1;
	// Side counts squares, so there are Side + 1 vertices along each edge: 100000 gives 315
	// squares and 316 * 316 = 99856 vertices.
	FMeshData Data = KorvikTestShapes::Grid(Side, Side, 1.f);
	std::mt19937 Engine(9u);
	std::uniform_real_distribution<float> Jitter(-0.3f, 0.3f);
	for (FVector& Vert : Data.Verts)
	{
		// Clamping keeps the jitter from pushing the border outwards. Neighbours one unit apart
		// can approach by at most 0.6, so they keep their order.
		Vert.X = FMath::Clamp(Vert.X + Jitter(Engine), 0.f, static_cast<float>(Side));
		Vert.Y = FMath::Clamp(Vert.Y + Jitter(Engine), 0.f, static_cast<float>(Side));
	}
	// Has to follow the jitter, since the pixel lookup scales positions by these bounds.
	UKorvikBPLibrary::CalcMeshDataBounds(Data, true);
	const int32 Width = 1024;
	TArray<FLinearColor> Pix;
	Pix.SetNum(Width * Width);
	for (int32 Y = 0; Y < Width; ++Y)
	{
		for (int32 X = 0; X < Width; ++X)
		{
			// The height stays within 0 to 1. Green holds the complement, so reading the wrong
			// channel would show up in the comparison.
			const float H = 0.5f + 0.25f * std::sin(X * 0.02f) + 0.25f * std::cos(Y * 0.03f);
			Pix[Y * Width + X] = FLinearColor(H, 1.f - H, 0.f, 1.f);
		}
	}
	const size_t NumVerts = static_cast<size_t>(Data.Verts.Num());
	std::vector<float> Peer(NumVerts);
	const float MinHeight = -20.f, MaxHeight = 80.f;
	FPairTimer Timer;
	for (auto _ : State)
	{
		const FClock::time_point Begin = FClock::now();
		// No reset is needed between passes: the peer's heights depend on X and Y alone, and the
		// final check expects the library to replace Z rather than add to it.
		UKorvikBPLibrary::ApplyHeightmap(Data, Pix, ColorChannelEnum::E_R, InterpolationTypeEnum::E_Linear, MinHeight, MaxHeight);
		benchmark::DoNotOptimize(Data.Verts.GetData());
		const FClock::time_point Middle = FClock::now();
		// The bounds map to 0 to 1022, not 1023, which leaves a right-hand neighbour for the pixel
		// lookup even at the far edge.
		const float ScaleX = static_cast<float>(Width - 2) / (Data.BoundsMax.X - Data.BoundsMin.X);
		const float ScaleY = static_cast<float>(Width - 2) / (Data.BoundsMax.Y - Data.BoundsMin.Y);
		const float Last = static_cast<float>(Width - 1);
		const FLinearColor* P = Pix.GetData();
		auto Clamp = [](float V, float Hi) { return V >= 0.f ? (V < Hi ? V : Hi) : 0.f; };
		for (size_t Index = 0; Index < NumVerts; ++Index)
		{
			const FVector& V = Data.Verts[static_cast<int32>(Index)];
			const float FX = ScaleX * (V.X - Data.BoundsMin.X), FY = ScaleY * (V.Y - Data.BoundsMin.Y);
			// The value is clamped before the cast, so truncation equals rounding down and the
			// index stays within the image.
			const int64_t X0 = static_cast<int64_t>(Clamp(FX, Last)), Y0 = static_cast<int64_t>(Clamp(FY, Last));
			const int64_t X1 = static_cast<int64_t>(Clamp(static_cast<float>(X0 + 1), Last)),
						  Y1 = static_cast<int64_t>(Clamp(static_cast<float>(Y0 + 1), Last));
			// The fraction is the weight of the higher pixel: FX = 10.25 reads columns 10 and 11
			// with AX = 0.25.
			const float AX = Clamp(FX - static_cast<float>(X0), 1.f), AY = Clamp(FY - static_cast<float>(Y0), 1.f);
			// The four weights add up to 1; with AX = 0.25 and AY = 0.5 they are 0.125, 0.375,
			// 0.375 and 0.125 in the order written. Keep that order, because regrouping can change
			// the rounding and the heights are compared exactly.
			const float H = (AX * P[Y0 * Width + X1].R + (1.f - AX) * P[Y0 * Width + X0].R) * (1.f - AY) + AY * P[Y1 * Width + X0].R * (1.f - AX) +
				AX * P[Y1 * Width + X1].R * AY;
			// Maps 0 to -20, 0.5 to 30 and 1 to 80.
			Peer[Index] = (MaxHeight - MinHeight) * H + MinHeight;
		}
		benchmark::DoNotOptimize(Peer.data());
		Timer.Ours += Seconds(Begin, Middle);
		Timer.Peer += Seconds(Middle, FClock::now());
	}
	for (size_t Index = 0; Index < NumVerts; ++Index)
	{
		if (Data.Verts[static_cast<int32>(Index)].Z != Peer[Index])
		{
			State.SkipWithError("ApplyHeightmap and the loop disagree");
			break;
		}
	}
	Timer.Report(State, static_cast<double>(NumVerts));
}
BENCHMARK(BM_ApplyHeightmap_vs_loop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
