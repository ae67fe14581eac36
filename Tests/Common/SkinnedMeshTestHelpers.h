#pragma once
// A small skinned strip that tests pose and skin.
//
// Bones: 0 "Root" at the origin; 1 "Hip" under Root at the origin; 2 "Knee" under Hip at (100, 0, 0).
// LOD 0, ten vertices in two sections (rest positions, z = 0):
//   section 0: v0 (0, -10)  v1 (0, 10)  v2 (50, -10)  v3 (50, 10)  v4 (100, -10)  v5 (100, 10)
//   section 1: v6 (150, -10) v7 (150, 10) v8 (200, -10) v9 (200, 10)
// Weights: v0..v3 all on Hip; v4, v5 Hip 128/255 and Knee 127/255; v6..v9 all on Knee (so section 1's
// bone map holds only Knee). Normals (0, 0, 1) except v1 (0.6, 0, 0.8). UV channel 0 is
// (x / 200, (y + 10) / 20); channel 1 (when present) is (9, 9). Triangles: two per quad of each section.
#include "Components/SkeletalMeshComponent.h"

namespace SkinnedStrip
{
constexpr int32 NumVertices = 10;
inline FVector RestPosition(int32 Vertex)
{
	static const float Xs[NumVertices] = {0.f, 0.f, 50.f, 50.f, 100.f, 100.f, 150.f, 150.f, 200.f, 200.f};
	return FVector(Xs[Vertex], (Vertex % 2) ? 10.f : -10.f, 0.f);
}
inline FVector Normal(int32 Vertex) { return Vertex == 1 ? FVector(0.6f, 0.f, 0.8f) : FVector(0.f, 0.f, 1.f); }
inline FVector2D UV0(int32 Vertex)
{
	const FVector P = RestPosition(Vertex);
	return FVector2D(P.X / 200.f, (P.Y + 10.f) / 20.f);
}
// Per vertex: weight (of 255) on Hip; the rest is on Knee.
inline int32 HipWeight(int32 Vertex) { return Vertex < 4 ? 255 : (Vertex < 6 ? 128 : 0); }

inline USkeletalMesh* MakeMesh(const FSkeletalMeshBuildSettings& Settings = FSkeletalMeshBuildSettings())
{
	USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
	Mesh->AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
	Mesh->AddBone(FName("Hip"), 0, FTransform::Identity);
	Mesh->AddBone(FName("Knee"), 1, FTransform(FVector(100.f, 0.f, 0.f)));
	TArray<FSkeletalMeshBuildSection> Sections;
	Sections.SetNum(2);
	for (int32 Vertex = 0; Vertex < NumVertices; ++Vertex)
	{
		FSoftSkinVertex Soft;
		Soft.Position = RestPosition(Vertex);
		Soft.TangentZ = Normal(Vertex);
		Soft.UVs[0] = UV0(Vertex);
		Soft.UVs[1] = FVector2D(9.f, 9.f);
		const int32 Hip = HipWeight(Vertex);
		int32 Slot = 0;
		if (Hip > 0)
		{
			Soft.InfluenceBones[Slot] = 1;
			Soft.InfluenceWeights[Slot++] = static_cast<uint8>(Hip);
		}
		if (Hip < 255)
		{
			Soft.InfluenceBones[Slot] = 2;
			Soft.InfluenceWeights[Slot] = static_cast<uint8>(255 - Hip);
		}
		Sections[Vertex < 6 ? 0 : 1].Vertices.Add(Soft);
	}
	// Quads (a, a + 1, a + 2, a + 3) of each section as two triangles facing +Z.
	auto AddQuad = [](FSkeletalMeshBuildSection& Section, uint32 A) { Section.Indices.Append(TArray<uint32>{A, A + 2, A + 1, A + 1, A + 2, A + 3}); };
	AddQuad(Sections[0], 0);
	AddQuad(Sections[0], 2);
	AddQuad(Sections[1], 0);
	FSkeletalMeshLODRenderData& LOD = Mesh->GetResourceForRendering()->LODRenderData.Emplace_GetRef();
	const bool bBuilt = BuildSkeletalMeshLOD(Sections, Settings, LOD);
	check(bBuilt);
	return Mesh;
}

inline USkeletalMeshComponent* MakeComponent(const FSkeletalMeshBuildSettings& Settings = FSkeletalMeshBuildSettings())
{
	USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>();
	Component->SetSkeletalMesh(MakeMesh(Settings));
	return Component;
}

// The strip's LOD 0 triangles in buffer order (section 1's indices offset by its six vertices).
inline TArray<int32> Triangles() { return {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 6, 8, 7, 7, 8, 9}; }

// Destroys a component made by MakeComponent together with its asset.
inline void Destroy(USkinnedMeshComponent* Component)
{
	if (Component)
	{
		DestroyObject(Component->GetSkeletalMesh());
		DestroyObject(Component);
	}
}
} // namespace SkinnedStrip
