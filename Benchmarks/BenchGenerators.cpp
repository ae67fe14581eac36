// Flat generators and mirroring against plain loops on the same input, in one run:
// - GenerateDisk of 1000 rings of 1000 points against a loop of sines and cosines;
// - GenerateBillboard of a drawn 1024 x 1024 target against drawing, reading back and a quad loop;
// - MirrorMeshData on a mesh of 1M vertices against negating and reversing standard vectors;
// - MirrorCutMeshData against slicing and appending by hand.
// "Ratio" is our time over the peer's.
#include "BenchPairTimer.h"
#include "Engine/TextureRenderTarget2D.h"
#include "EngineLoop.h"
#include "Kismet/KismetRenderingLibrary.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestShapes.h"
#include "Materials/MaterialInterface.h"
#include <algorithm>
#include <cmath>
#include <vector>

using BenchTiming::FClock;
using BenchTiming::FPairTimer;
using BenchTiming::Seconds;

namespace
{
// The lambda initialises a function-local static, so Init runs on the first call only. The library
// may call a benchmark function several times while it settles the iteration count, and later
// calls fall through.
void EnsureEngine()
{
	static bool bStarted = [] {
		FEngineLoop::Init();
		return true;
	}();
	(void)bStarted;
}

void BM_GenerateDisk_vs_PlainLoop(benchmark::State& State)
{
	const int32 N = static_cast<int32>(State.range(0));
	const int32 S = static_cast<int32>(State.range(1));
	FPairTimer Timer;
	for (auto _ : State)
	{
		TArray<FVector> Outer;
		const auto T0 = FClock::now();
		FMeshData Disk = UKorvikBPLibrary::GenerateDisk(N, 100.f, S, Outer);
		const auto T1 = FClock::now();
		// One centre vertex, then S rings of N + 1 points: the last point of a ring repeats the
		// first position with its own index. With N = S = 100 that is 1 + 100 * 101 = 10101
		// vertices.
		std::vector<FVector> Verts(1 + static_cast<size_t>(S) * (N + 1));
		std::vector<FVector2D> UVs(Verts.size());
		std::vector<int32> Tris;
		// The inner fan has N triangles, and each of the S - 1 outer bands has N + 1 quads. With N
		// = S = 100 that is 300 + 6 * 101 * 99 = 60294 indices.
		Tris.reserve(3 * static_cast<size_t>(N) + 6 * static_cast<size_t>(N + 1) * (S - 1));
		UVs[0] = FVector2D(0.5f, 0.5f);
		for (int32 K = 1; K <= S; ++K)
		{
			// R is the ring's radius in space and Rho its radius in UV space. At K = S, Rho is
			// 0.5, so the outer ring touches the edges of the unit UV square.
			const float R = 100.f * K / S, Rho = 0.5f * K / S;
			for (int32 J = 0; J <= N; ++J)
			{
				const float Angle = 2.f * 3.14159265f * J / N;
				const float C = std::cos(Angle), Sn = std::sin(Angle);
				Verts[1 + (K - 1) * (N + 1) + J] = FVector(R * C, R * Sn, 0.f);
				UVs[1 + (K - 1) * (N + 1) + J] = FVector2D(0.5f + Rho * C, 0.5f + Rho * Sn);
			}
		}
		for (int32 J = 2; J <= N; ++J)
		{
			Tris.insert(Tris.end(), {0, J, J - 1});
		}
		// The fan closes on vertex 1, not on the ring's repeated point N + 1.
		Tris.insert(Tris.end(), {0, 1, N});
		for (int32 K = 2; K <= S; ++K)
		{
			// P is the first vertex of the inner ring and C that of the outer one. With N = 100
			// and K = 2, P is 1 and C is 102.
			const int32 P = 1 + (K - 2) * (N + 1), C = P + N + 1;
			for (int32 J = 0; J < N; ++J)
			{
				Tris.insert(Tris.end(), {P + J, P + J + 1, C + J, C + J + 1, C + J, P + J + 1});
			}
			// This quad joins the repeated point P + N to P, which lie at practically the same
			// place, so it has next to no area. It must stay, because the index lists are compared
			// element by element.
			Tris.insert(Tris.end(), {P + N, P, C + N, C, C + N, P});
		}
		const auto T2 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
		// The size test has to come first: std::equal reads Tris.size() entries from our array.
		if (static_cast<size_t>(Disk.Tris.Num()) != Tris.size() || !Disk.Verts.Last().Equals(Verts.back(), 1e-2f) ||
			!std::equal(Tris.begin(), Tris.end(), Disk.Tris.GetData()))
		{
			State.SkipWithError("the disk and the loop disagree");
		}
		// Nothing else reads the UVs, so this keeps the compiler from dropping the work that fills
		// them.
		benchmark::DoNotOptimize(UVs.data());
	}
	Timer.Report(State, 1.0 + static_cast<double>(S) * (N + 1));
}
BENCHMARK(BM_GenerateDisk_vs_PlainLoop)->Args({100, 100})->Args({1000, 1000})->Unit(benchmark::kMillisecond);

void BM_GenerateBillboard_vs_PlainLoop(benchmark::State& State)
{
	EnsureEngine();
	const int32 Size = static_cast<int32>(State.range(0));
	UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>();
	Target->InitCustomFormat(Size, Size, PF_A32B32G32R32F, true);
	UMaterial* Gradient = UMaterial::CreateGradient(FLinearColor(0.f, 0.f, 1.f, 1.f), FLinearColor(1.f, 0.5f, 0.f, 1.f), FVector2D(0.7f, 0.3f));
	UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Gradient);
	FPairTimer Timer;
	for (auto _ : State)
	{
		const auto T0 = FClock::now();
		FMeshData Quads = UKorvikBPLibrary::GenerateBillboard(nullptr, Target, Material, 1.f);
		const auto T1 = FClock::now();
		// The peer's time covers the draw, the read-back and the allocation of its arrays as well
		// as the quad loop.
		UKismetRenderingLibrary::DrawMaterialToRenderTarget(nullptr, Target, Material);
		TArray<FLinearColor> Pixels;
		UKorvikBPLibrary::GetPixelsAsLinearColor(Target, Pixels);
		const size_t Num = static_cast<size_t>(Pixels.Num());
		std::vector<FVector> Verts(Num * 4), Normals(Num * 4, FVector(0.f, 0.f, 1.f));
		std::vector<FVector2D> UVs(Num * 4);
		std::vector<FLinearColor> Colors(Num * 4);
		std::vector<int32> Tris(Num * 6);
		const FVector Corners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
		const FVector2D CornerUVs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
		const int32 Order[6] = {3, 0, 1, 3, 1, 2};
		for (size_t P = 0; P < Num; ++P)
		{
			// Centres lie 2 apart and corners reach 1 each way, so neighbouring quads touch. With
			// Size = 256, pixel 257 is column 1, row 1: its centre is (2, 2, 0) and it spans 1 to
			// 3 on both axes.
			const FVector Centre(2.f * static_cast<float>(P % Size), 2.f * static_cast<float>(P / Size), 0.f);
			for (int32 C = 0; C < 4; ++C)
			{
				Verts[P * 4 + C] = Corners[C] + Centre;
				UVs[P * 4 + C] = CornerUVs[C];
				Colors[P * 4 + C] = Pixels[static_cast<int32>(P)];
			}
			for (int32 K = 0; K < 6; ++K)
			{
				// Each pixel owns four vertices, so pixel 1 gets the indices 7, 4, 5, 7, 5, 6.
				Tris[P * 6 + K] = Order[K] + static_cast<int32>(4 * P);
			}
		}
		const auto T2 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
		if (static_cast<size_t>(Quads.Verts.Num()) != Verts.size() || Quads.Verts.Last() != Verts.back() || Quads.Colors.Last() != Colors.back())
		{
			State.SkipWithError("the billboard and the loop disagree");
		}
		benchmark::DoNotOptimize(Tris.data());
	}
	Timer.Report(State, static_cast<double>(Size) * Size);
	// The instance goes before the gradient it was created from.
	DestroyObject(Material);
	DestroyObject(Gradient);
	DestroyObject(Target);
}
BENCHMARK(BM_GenerateBillboard_vs_PlainLoop)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

FMeshData RotatedSphere(int64_t NumTris)
{
	return KorvikTestShapes::WithAttributes(KorvikTestShapes::ShuffledTriangles(
		KorvikTestShapes::Transformed(KorvikTestShapes::NoisySphere(NumTris, 0.05f, 7), FTransform(FRotator(10.f, 20.f, 30.f), FVector(0.1f, 0.2f, 0.f))), 11));
}

void BM_MirrorMeshData_vs_PlainLoop(benchmark::State& State)
{
	// A closed triangle mesh has about half as many vertices as triangles, so doubling the
	// argument makes it stand for the vertex count.
	const FMeshData Input = RotatedSphere(State.range(0) * 2);
	FPairTimer Timer;
	for (auto _ : State)
	{
		// The mirror works in place, so each iteration needs a fresh copy, made before the clock
		// starts. The peer's copies are likewise made before T2.
		FMeshData Work = Input;
		const auto T0 = FClock::now();
		UKorvikBPLibrary::MirrorMeshData(Work, AxisEnum::E_Y, true);
		const auto T1 = FClock::now();
		std::vector<FVector> Verts(Input.Verts.GetData(), Input.Verts.GetData() + Input.Verts.Num());
		std::vector<int32> Tris(Input.Tris.GetData(), Input.Tris.GetData() + Input.Tris.Num());
		const auto T2 = FClock::now();
		for (FVector& Vert : Verts)
		{
			Vert.Y = -Vert.Y;
		}
		// A mirror turns faces inside out, and reversing the list flips every winding. It also
		// reverses the triangle order: 0, 1, 2, 3, 4, 5 becomes 5, 4, 3, 2, 1, 0.
		std::reverse(Tris.begin(), Tris.end());
		const auto T3 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T2, T3);
		// Negating a float is exact, so positions are compared without a tolerance.
		if (!std::equal(Tris.begin(), Tris.end(), Work.Tris.GetData()) || !std::equal(Verts.begin(), Verts.end(), Work.Verts.GetData()))
		{
			State.SkipWithError("the mirror and the loop disagree");
		}
	}
	Timer.Report(State, static_cast<double>(Input.Verts.Num()));
}
BENCHMARK(BM_MirrorMeshData_vs_PlainLoop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MirrorCutMeshData_vs_SliceAndAppend(benchmark::State& State)
{
	FMeshData Input = RotatedSphere(State.range(0));
	// The normal has unit length (0.36 + 0.64 = 1), which the reflection below relies on.
	const FVector Center(0.1f, 0.f, 0.f), Normal = FVector(0.6f, 0.f, 0.8f);
	FPairTimer Timer;
	for (auto _ : State)
	{
		const auto T0 = FClock::now();
		FMeshData Ours = UKorvikBPLibrary::MirrorCutMeshData(Input, Center, Normal, false);
		const auto T1 = FClock::now();
		FMeshDataStorage Storage;
		Storage.Array.Add(Input);
		FMeshDataStorage Unused;
		UKorvikBPLibrary::SliceMeshData(Storage, Center, Normal, false, Unused, false);
		FMeshData Kept = Storage.Array[0];
		// A second copy, because the unmirrored half is still needed for the append.
		FMeshData Peer = Kept;
		for (FVector& Vert : Peer.Verts)
		{
			// Dist is the signed distance to the plane; moving back by twice that reflects the
			// point. (1.1, 0, 0) has Dist 0.6 and lands on (0.38, 0, -0.96), at distance -0.6.
			const float Dist = ((Vert.X - Center.X) * Normal.X + (Vert.Y - Center.Y) * Normal.Y) + (Vert.Z - Center.Z) * Normal.Z;
			Vert = Vert - Normal * (2.f * Dist);
		}
		Peer.Tris.Reverse();
		// The mirrored half comes first and the kept half second. Swapping them would break the
		// index comparison below.
		UKorvikBPLibrary::AppendMeshData(Peer, Kept);
		const auto T2 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
		if (Ours.Tris != Peer.Tris || Ours.Verts.Num() != Peer.Verts.Num() || !Ours.Verts[0].Equals(Peer.Verts[0], 1e-5f))
		{
			State.SkipWithError("the mirrored cut and slice-and-append disagree");
		}
	}
	Timer.Report(State, static_cast<double>(Input.Tris.Num() / 3));
}
BENCHMARK(BM_MirrorCutMeshData_vs_SliceAndAppend)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
