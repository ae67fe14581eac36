// Procedural sections and skinning under load, each against a peer on the same input in the same run:
// - UpdateMeshDataSkelVerts on a skinned strip (four influences per vertex, 16 bones, posed) against a
//   plain loop doing the same skinning from plain arrays;
// - ProceduralMeshFromMeshData and GetProcMeshSectionData of a mesh against copying its five arrays.
// Counters: Ours and Peer are nanoseconds per vertex; Ratio is Ours / Peer.
#include "Components/ProceduralMeshComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "EngineLoop.h"
#include "KorvikBPLibrary.h"
#include "BenchPairTimer.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

using namespace BenchTiming;

namespace
{
// Runs the engine's start-up on the first call and does nothing on later ones. Each benchmark
// calls it first, and the library may enter a benchmark function several times while it settles on
// an iteration count.
void StartEngine()
{
	// A function-local static is initialised exactly once, so the lambda and the Init inside it
	// cannot run a second time in this process.
	static bool bStarted = [] {
		FEngineLoop::Init();
		return true;
	}();
	(void)bStarted;
}

constexpr int32 NumChainBones = 16;
// Also the stride of the peer's flattened bone and weight arrays, and the length of the weight
// table in MakeSkinnedStrip.
constexpr int32 InfluencesPerVertex = 4;

// A strip along +X, two vertices per station, on a chain of bones 100 apart; each vertex follows the
// four bones nearest its station with weights summing to 255. Every bone is turned a little.
USkeletalMeshComponent* MakeSkinnedStrip(int32 NumVertices)
{
	// The caller owns both the mesh and the component returned here, and destroys them when its
	// run ends.
	USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
	// The root takes index 0, so the chain bones are 1 to 16 and each one's parent is simply Bone
	// - 1.
	Mesh->AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
	for (int32 Bone = 1; Bone <= NumChainBones; ++Bone)
	{
		// Bone 1 sits on the root and each later bone 100 further along, which puts bone B at X =
		// 100 * (B - 1) and bone 16 at 1500.
		Mesh->AddBone(FName(FString("Bone") + FString::FromInt(Bone)), Bone - 1, FTransform(FVector(Bone == 1 ? 0.f : 100.f, 0.f, 0.f)));
	}
	const float Length = 100.f * (NumChainBones - 1);
	TArray<FSkeletalMeshBuildSection> Sections;
	FSkeletalMeshBuildSection& Section = Sections.Emplace_GetRef();
	Section.Vertices.SetNum(NumVertices);
	const int32 NumStations = NumVertices / 2;
	for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
	{
		FSoftSkinVertex& Soft = Section.Vertices[Vertex];
		// Both vertices of a station share Vertex / 2 and so the same X. With 10000 vertices there
		// are 5000 stations, and vertex 9999 lands on 4999 / 4999 of the length, 1500. The Max
		// avoids dividing by zero when there is a single station.
		const float X = Length * static_cast<float>(Vertex / 2) / static_cast<float>(FMath::Max(NumStations - 1, 1));
		Soft.Position = FVector(X, (Vertex % 2) ? 10.f : -10.f, 0.f);
		// Counts whole bone lengths up to X, then leaves room for four consecutive bones. X = 250
		// gives 2 and so bones 3 to 6; X = 1500 gives 15, clamped to 12, so bones 13 to 16.
		// Without the clamp the last stations would name bones beyond the chain.
		const int32 Nearest = FMath::Clamp(static_cast<int32>(X / 100.f), 0, NumChainBones - InfluencesPerVertex);
		const uint8 Weights[InfluencesPerVertex] = {100, 80, 50, 25};
		for (int32 Influence = 0; Influence < InfluencesPerVertex; ++Influence)
		{
			// The 1 skips the root, which influences no vertex.
			Soft.InfluenceBones[Influence] = static_cast<FBoneIndexType>(1 + Nearest + Influence);
			Soft.InfluenceWeights[Influence] = Weights[Influence];
		}
	}
	for (int32 Station = 1; Station < NumStations; ++Station)
	{
		// A and A + 1 are the previous station's pair, A + 2 and A + 3 this one's. Station 1 gives
		// triangles 0, 2, 1 and 1, 2, 3, which share the edge between 1 and 2.
		const uint32 A = static_cast<uint32>((Station - 1) * 2);
		Section.Indices.Append(TArray<uint32>{A, A + 2, A + 1, A + 1, A + 2, A + 3});
	}
	BuildSkeletalMeshLOD(Sections, FSkeletalMeshBuildSettings(), Mesh->GetResourceForRendering()->LODRenderData.Emplace_GetRef());
	USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>();
	Component->SetSkeletalMesh(Mesh);
	// Bone 1 keeps the transform it was added with; posing starts at bone 2. The translation
	// repeats the 100 offset given to AddBone, so the pose differs only by rotation.
	for (int32 Bone = 2; Bone <= NumChainBones; ++Bone)
	{
		Component->SetBoneSpaceTransform(Bone, FTransform(FRotator(3.f, 5.f, 0.f), FVector(100.f, 0.f, 0.f)));
	}
	return Component;
}

void BM_UpdateMeshDataSkelVerts(benchmark::State& State)
{
	StartEngine();
	const int32 NumVertices = static_cast<int32>(State.range(0));
	// Building the strip and the peer's arrays happens before the loop, so neither side is charged
	// for it.
	USkeletalMeshComponent* Component = MakeSkinnedStrip(NumVertices);
	// This reference points into the mesh and must not be used after the mesh is destroyed at the
	// end of the run.
	const FSkeletalMeshLODRenderData& LOD = *Component->GetSkeletalMesh()->GetLOD0();

	// The peer's plain arrays: rest positions, skeleton bone indices and float weights.
	std::vector<FVector> Rest(LOD.StaticVertexBuffers.PositionVertexBuffer.GetPositions().GetData(),
		LOD.StaticVertexBuffers.PositionVertexBuffer.GetPositions().GetData() + NumVertices);
	std::vector<int32> Bones(static_cast<size_t>(NumVertices) * InfluencesPerVertex);
	std::vector<float> Weights(Bones.size());
	for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
	{
		const FSkinWeightInfo& Info = LOD.SkinWeightVertexBuffer.GetVertexSkinWeights(Vertex);
		for (int32 Influence = 0; Influence < InfluencesPerVertex; ++Influence)
		{
			// The stored influences index the section's own bone list. BoneMap turns them into the
			// skeleton indices by which the peer looks up its matrices.
			Bones[Vertex * InfluencesPerVertex + Influence] = LOD.RenderSections[0].BoneMap[Info.InfluenceBones[Influence]];
			// Brings the byte weights to the range 0 to 1: 100 becomes about 0.392, and the four
			// of a vertex add up to 1, so the peer need not normalise.
			Weights[Vertex * InfluencesPerVertex + Influence] = Info.InfluenceWeights[Influence] / 255.f;
		}
	}
	// Sized once, so the peer's timed part writes into existing memory.
	std::vector<FVector> PeerOut(static_cast<size_t>(NumVertices));

	FMeshData Data;
	TArray<FVector> StaticVerts;
	TMap<int32, int32> Remap;
	FPairTimer Timer;
	for (auto _ : State)
	{
		const FClock::time_point Start = FClock::now();
		UKorvikBPLibrary::UpdateMeshDataSkelVerts(Data, Component, StaticVerts, Remap);
		benchmark::DoNotOptimize(Data.Verts.GetData());
		// One clock reading ends our time and starts the peer's, leaving no gap between the two.
		const FClock::time_point Middle = FClock::now();
		TArray<FMatrix> Matrices;
		// Fetching the bone matrices counts towards the peer's time, since its skinning cannot
		// start without them.
		Component->GetCurrentRefToLocalMatrices(Matrices, 0);
		for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
		{
			const FVector& P = Rest[Vertex];
			float X = 0.f, Y = 0.f, Z = 0.f;
			for (int32 Influence = 0; Influence < InfluencesPerVertex; ++Influence)
			{
				const size_t Slot = static_cast<size_t>(Vertex) * InfluencesPerVertex + static_cast<size_t>(Influence);
				// Points are row vectors here: the translation is in row 3, and each output
				// component reads one column. Adding M[3] inside the weighted sum blends the
				// translations along with the rotations.
				const float(&M)[4][4] = Matrices.GetData()[Bones[Slot]].M;
				const float W = Weights[Slot];
				X += W * (P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + M[3][0]);
				Y += W * (P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + M[3][1]);
				Z += W * (P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + M[3][2]);
			}
			PeerOut[Vertex] = FVector(X, Y, Z);
		}
		benchmark::DoNotOptimize(PeerOut.data());
		const FClock::time_point End = FClock::now();
		Timer.Ours += Seconds(Start, Middle);
		Timer.Peer += Seconds(Middle, End);
	}
	// Compares the last iteration's results at the last vertex only, within 0.01. That vertex
	// hangs on bones 13 to 16, where the turns of the whole chain have added up, so a wrong matrix
	// or weight shows most there.
	if (!Data.Verts[NumVertices - 1].Equals(PeerOut[NumVertices - 1], 1e-2f))
	{
		State.SkipWithError("the skinnings disagree");
	}
	Timer.Report(State, NumVertices);
	// The mesh is reached through the component, so it has to go first.
	DestroyObject(Component->GetSkeletalMesh());
	DestroyObject(Component);
}
// The unit applies to the benchmark's own time column, which covers both sides; the counters stay
// in nanoseconds per vertex.
BENCHMARK(BM_UpdateMeshDataSkelVerts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A grid-like record: every attribute filled, two triangles per vertex pair.
FMeshData MakeRecord(int32 NumVertices)
{
	FMeshData Data;
	Data.Verts.SetNum(NumVertices);
	Data.Normals.SetNum(NumVertices);
	Data.UVs.SetNum(NumVertices);
	Data.Colors.SetNum(NumVertices);
	for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
	{
		const float T = static_cast<float>(Vertex) / static_cast<float>(NumVertices);
		// Two rows of points along X: vertex 5 lies at X = 2, Y = 1. T rises from 0 but stays
		// below 1, so neighbouring vertices differ in height, UV and colour.
		Data.Verts[Vertex] = FVector(static_cast<float>(Vertex / 2), static_cast<float>(Vertex % 2), T);
		Data.Normals[Vertex] = FVector(0.f, 0.f, 1.f);
		Data.UVs[Vertex] = FVector2D(T, static_cast<float>(Vertex % 2));
		Data.Colors[Vertex] = FLinearColor(T, 1.f - T, 0.5f, 1.f);
	}
	// The bound keeps Vertex + 3 inside the arrays. Six vertices give starts 0 and 2, hence four
	// triangles; fewer than four vertices give none.
	for (int32 Vertex = 0; Vertex + 3 < NumVertices; Vertex += 2)
	{
		Data.Tris.Append(TArray<int32>{Vertex, Vertex + 2, Vertex + 1, Vertex + 1, Vertex + 2, Vertex + 3});
	}
	return Data;
}

// Both callers reset To beforehand, so the copy pays for new storage as well as for moving the
// elements.
void CopyArrays(const FMeshData& From, FMeshData& To)
{
	To.Verts = From.Verts;
	To.Tris = From.Tris;
	To.Normals = From.Normals;
	To.UVs = From.UVs;
	To.Colors = From.Colors;
}

void BM_ProceduralMeshFromMeshData(benchmark::State& State)
{
	StartEngine();
	const int32 NumVertices = static_cast<int32>(State.range(0));
	FMeshData Data = MakeRecord(NumVertices);
	// One component serves the whole run, so from the second iteration on section 0 has already
	// been filled before.
	UProceduralMeshComponent* Proc = NewObject<UProceduralMeshComponent>();
	FMeshData Copy;
	FPairTimer Timer;
	for (auto _ : State)
	{
		const FClock::time_point Start = FClock::now();
		UKorvikBPLibrary::ProceduralMeshFromMeshData(Proc, Data, 0, true);
		const FClock::time_point Middle = FClock::now();
		// Sits after the Middle reading, so releasing the previous iteration's copy is part of the
		// peer's time.
		Copy = FMeshData();
		CopyArrays(Data, Copy);
		benchmark::DoNotOptimize(Copy.Verts.GetData());
		const FClock::time_point End = FClock::now();
		Timer.Ours += Seconds(Start, Middle);
		Timer.Peer += Seconds(Middle, End);
	}
	Timer.Report(State, NumVertices);
	DestroyObject(Proc);
}
BENCHMARK(BM_ProceduralMeshFromMeshData)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_GetProcMeshSectionData(benchmark::State& State)
{
	StartEngine();
	const int32 NumVertices = static_cast<int32>(State.range(0));
	FMeshData Data = MakeRecord(NumVertices);
	UProceduralMeshComponent* Proc = NewObject<UProceduralMeshComponent>();
	// Fills the section once, outside the loop, so that only reading it back is timed.
	UKorvikBPLibrary::ProceduralMeshFromMeshData(Proc, Data, 0, false);
	FMeshData Back;
	FMeshData Copy;
	FPairTimer Timer;
	for (auto _ : State)
	{
		const FClock::time_point Start = FClock::now();
		UKorvikBPLibrary::GetProcMeshSectionData(Proc, Back, 0);
		benchmark::DoNotOptimize(Back.Verts.GetData());
		const FClock::time_point Middle = FClock::now();
		Copy = FMeshData();
		CopyArrays(Data, Copy);
		benchmark::DoNotOptimize(Copy.Verts.GetData());
		const FClock::time_point End = FClock::now();
		Timer.Ours += Seconds(Start, Middle);
		Timer.Peer += Seconds(Middle, End);
	}
	// Positions and indices must match exactly, without a tolerance, because they are only stored
	// and returned. Normals, UVs and colours are not compared.
	if (Back.Verts != Data.Verts || Back.Tris != Data.Tris)
	{
		State.SkipWithError("the section does not read back");
	}
	Timer.Report(State, NumVertices);
	DestroyObject(Proc);
}
BENCHMARK(BM_GetProcMeshSectionData)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
