// The nearest-vertex scan and the volume and centre-of-mass sums against plain loops that compute
// the same squared distances and the same sums. Each benchmark times both in the same run and
// reports the ratio (ours / plain): 1.0 means the library adds nothing to the arithmetic. The
// reported time is ours alone.
#include "KorvikBPLibrary.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <random>

namespace
{
using FClock = std::chrono::steady_clock;

// Runs Work once and returns its wall time. Results leave through the lambda's captures, and
// taking the callable as a template parameter avoids an indirect call inside the measurement.
template <typename FWork>
double TimeSeconds(FWork&& Work)
{
	const FClock::time_point Start = FClock::now();
	Work();
	return std::chrono::duration<double>(FClock::now() - Start).count();
}

FMeshData RandomCloud(int32 Count)
{
	// The fixed seed gives the same cloud on every run, so timings of different runs scan the same
	// points.
	std::mt19937 Engine(1234);
	std::uniform_real_distribution<float> Range(-1000.f, 1000.f);
	FMeshData Mesh;
	Mesh.Verts.Reserve(Count);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		// Separate declarators are evaluated in order, so X, Y and Z take successive draws.
		// Drawing inside the constructor call would leave that order to the compiler.
		const float X = Range(Engine), Y = Range(Engine), Z = Range(Engine);
		Mesh.Verts.Add(FVector(X, Y, Z));
	}
	return Mesh;
}

// A closed latitude-longitude sphere of about TriCount triangles.
FMeshData Sphere(int32 TriCount)
{
	// There are Rings * 2 * Rings quads of two triangles, so 4 * Rings * Rings in all. A TriCount
	// of 262144 gives 256 rings and 512 segments, exactly the number asked for; other counts round
	// down.
	const int32 Rings = static_cast<int32>(std::sqrt(TriCount / 4.0));
	const int32 Segments = 2 * Rings;
	FMeshData Mesh;
	// One more row of vertices than there are bands. The first and last rows collapse onto the
	// poles, so one triangle of each quad touching a pole has no area and adds practically nothing
	// to the sums.
	for (int32 Ring = 0; Ring <= Rings; ++Ring)
	{
		const double Polar = 3.14159265358979 * Ring / Rings;
		for (int32 Segment = 0; Segment < Segments; ++Segment)
		{
			const double Azimuth = 2.0 * 3.14159265358979 * Segment / Segments;
			// The shift by (30, -20, 10) moves the sphere off the origin, so its centre of mass is
			// not simply zero.
			Mesh.Verts.Add(FVector(static_cast<float>(100.0 * std::sin(Polar) * std::cos(Azimuth)) + 30.f,
				static_cast<float>(100.0 * std::sin(Polar) * std::sin(Azimuth)) - 20.f, static_cast<float>(100.0 * std::cos(Polar)) + 10.f));
		}
	}
	for (int32 Ring = 0; Ring < Rings; ++Ring)
	{
		for (int32 Segment = 0; Segment < Segments; ++Segment)
		{
			const int32 A = Ring * Segments + Segment;
			// The modulo joins the last segment to the first and closes the seam: with 512
			// segments, segment 511 takes column 0 of the same ring.
			const int32 B = Ring * Segments + (Segment + 1) % Segments;
			const int32 C = A + Segments;
			const int32 D = B + Segments;
			Mesh.Tris.Append({A, C, B, B, C, D});
		}
	}
	return Mesh;
}

void BM_GetClosestVert(benchmark::State& State)
{
	FMeshData Mesh = RandomCloud(static_cast<int32>(State.range(0)));
	const FVector Loc(5000.f, 5000.f, 5000.f); // outside the cloud: no early return, a full scan
	double Ours = 0.0, Plain = 0.0;
	for (auto _ : State)
	{
		int32 Found = -1;
		const double OursIteration = TimeSeconds([&] { Found = UKorvikBPLibrary::GetClosestVert(Mesh, Loc, 0.f); });
		Ours += OursIteration;
		benchmark::DoNotOptimize(Found);
		int32 PlainFound = -1;
		Plain += TimeSeconds([&] {
			const FVector* Verts = Mesh.Verts.GetData();
			const int32 Num = Mesh.Verts.Num();
			// Larger than any squared distance here, which stays near 1.1e8 at most, so the first
			// vertex always replaces it.
			float Best = 3.4e38f;
			for (int32 Index = 0; Index < Num; ++Index)
			{
				const float DX = Verts[Index].X - Loc.X, DY = Verts[Index].Y - Loc.Y, DZ = Verts[Index].Z - Loc.Z;
				const float Dist = DX * DX + DY * DY + DZ * DZ;
				// The strict comparison keeps the lowest index among equally near vertices. The
				// check below compares indices rather than distances, so both scans must settle
				// ties alike.
				if (Dist < Best)
				{
					Best = Dist;
					PlainFound = Index;
				}
			}
		});
		benchmark::DoNotOptimize(PlainFound);
		if (Found != PlainFound)
		{
			State.SkipWithError("the two scans disagree");
			// SkipWithError only marks the run as failed; leaving the loop takes an explicit
			// break.
			break;
		}
		// With UseManualTime this is the time reported, so the plain scan in the same iteration
		// does not count towards it.
		State.SetIterationTime(OursIteration);
	}
	// A ratio of totals over all iterations, so single noisy iterations weigh less than in a mean
	// of ratios.
	State.counters["ratio"] = Ours / Plain;
	State.counters["verts_per_s"] = benchmark::Counter(static_cast<double>(State.range(0)) * static_cast<double>(State.iterations()) / Ours);
}
BENCHMARK(BM_GetClosestVert)->Arg(1 << 20)->Arg(4 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MeshMeasures(benchmark::State& State)
{
	FMeshData Mesh = Sphere(static_cast<int32>(State.range(0)));
	double OursVolume = 0.0, OursCenter = 0.0, Plain = 0.0;
	for (auto _ : State)
	{
		float CubicM = 0.f, CubicCm = 0.f;
		FVector Center;
		// The two calls are timed apart so that each one's share can be reported below.
		const double VolumeIteration = TimeSeconds([&] { UKorvikBPLibrary::GetMeshVolume(Mesh, CubicM, CubicCm); });
		const double CenterIteration = TimeSeconds([&] { Center = UKorvikBPLibrary::GetCenterOfMass(Mesh); });
		OursVolume += VolumeIteration;
		OursCenter += CenterIteration;
		benchmark::DoNotOptimize(CubicM);
		benchmark::DoNotOptimize(Center);
		// Both sums in one plain loop, without index checks.
		float Volume = 0.f, Signed = 0.f;
		FVector Sum;
		Plain += TimeSeconds([&] {
			const FVector* Verts = Mesh.Verts.GetData();
			const int32* Tris = Mesh.Tris.GetData();
			const int32 Num = Mesh.Tris.Num();
			for (int32 Corner = 0; Corner < Num; Corner += 3)
			{
				const FVector& V0 = Verts[Tris[Corner]];
				const FVector& V1 = Verts[Tris[Corner + 1]];
				const FVector& V2 = Verts[Tris[Corner + 2]];
				// A sixth of the triple product is the signed volume of the tetrahedron from the
				// origin to the triangle. The factors 1/600, 0.01 and 0.01 combine that sixth with
				// a scale of 0.01 per axis, a millionth in volume.
				Volume += (V0 * (1.f / 600.f)) | ((V1 * 0.01f) ^ (V2 * 0.01f));
				const float S = (V0 | (V1 ^ V2)) / 6.f;
				// The tetrahedron's fourth corner is the origin, so its centroid is the sum of the
				// three vertices times 0.25, weighted here by its signed volume.
				Sum += (V0 + V1 + V2) * S * 0.25f;
				Signed += S;
			}
		});
		// Nothing else reads the three sums; without these calls the compiler could drop the loop
		// being timed.
		benchmark::DoNotOptimize(Volume);
		benchmark::DoNotOptimize(Sum);
		benchmark::DoNotOptimize(Signed);
		State.SetIterationTime(VolumeIteration + CenterIteration);
	}
	State.counters["tris"] = static_cast<double>(Mesh.Tris.Num() / 3);
	// Plain covers both sums in one pass, so the two shares below add up to this ratio.
	State.counters["volume_plus_center_ratio"] = (OursVolume + OursCenter) / Plain;
	State.counters["volume_share"] = OursVolume / Plain;
	State.counters["center_share"] = OursCenter / Plain;
}
BENCHMARK(BM_MeshMeasures)->Arg(1 << 18)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
