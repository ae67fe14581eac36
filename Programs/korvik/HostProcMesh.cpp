// Script makers for procedural mesh components and a small skinned mesh to read from.
#include "Components/ProceduralMeshComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "HostLibrary.h"

UProceduralMeshComponent* UKorvikHostLibrary::NewProceduralMesh() { return NewObject<UProceduralMeshComponent>(); }

// A strip 200 long and 20 wide along +X, facing +Z, on three bones: "Root" and "Base" at the origin
// and "Tip" under Base at (100, 0, 0). Two sections of four quads each meet at x = 100; weights
// blend from all Base at x <= 50 to all Tip at x >= 150.
USkeletalMeshComponent* UKorvikHostLibrary::NewDemoSkeletalMesh()
{
	USkeletalMeshComponent* Component = NewObject<USkeletalMeshComponent>();
	USkeletalMesh* Mesh = NewObject<USkeletalMesh>(Component);
	Mesh->AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
	const int32 Base = Mesh->AddBone(FName("Base"), 0, FTransform::Identity);
	const int32 Tip = Mesh->AddBone(FName("Tip"), Base, FTransform(FVector(100.f, 0.f, 0.f)));

	constexpr int32 QuadsPerSection = 4;
	constexpr float Step = 25.f;
	TArray<FSkeletalMeshBuildSection> Sections;
	Sections.SetNum(2);
	for (int32 SectionIndex = 0; SectionIndex < 2; ++SectionIndex)
	{
		FSkeletalMeshBuildSection& Section = Sections[SectionIndex];
		for (int32 Station = 0; Station <= QuadsPerSection; ++Station)
		{
			const float X = (SectionIndex * QuadsPerSection + Station) * Step;
			const int32 TipWeight = FMath::RoundToInt(FMath::Clamp((X - 50.f) / 100.f, 0.f, 1.f) * 255.f);
			for (const float Y : {-10.f, 10.f})
			{
				FSoftSkinVertex& Vertex = Section.Vertices.Emplace_GetRef();
				Vertex.Position = FVector(X, Y, 0.f);
				Vertex.UVs[0] = FVector2D(X / 200.f, (Y + 10.f) / 20.f);
				Vertex.InfluenceBones[0] = static_cast<FBoneIndexType>(Base);
				Vertex.InfluenceWeights[0] = static_cast<uint8>(255 - TipWeight);
				Vertex.InfluenceBones[1] = static_cast<FBoneIndexType>(Tip);
				Vertex.InfluenceWeights[1] = static_cast<uint8>(TipWeight);
			}
			if (Station > 0)
			{
				const uint32 A = static_cast<uint32>((Station - 1) * 2);
				Section.Indices.Append(TArray<uint32>{A, A + 2, A + 1, A + 1, A + 2, A + 3});
			}
		}
	}
	FSkeletalMeshBuildSettings Settings;
	Settings.IndexDataTypeSize = 2;
	BuildSkeletalMeshLOD(Sections, Settings, Mesh->GetResourceForRendering()->LODRenderData.Emplace_GetRef());
	Component->SetSkeletalMesh(Mesh);
	return Component;
}

// Turns a bone relative to its parent, keeping its reference offset; false for no component or bone.
bool UKorvikHostLibrary::SetBoneLocalRotation(USkeletalMeshComponent* Mesh, FName Bone, FRotator Rotation)
{
	const USkeletalMesh* Asset = Mesh ? Mesh->GetSkeletalMesh() : nullptr;
	const int32 BoneIndex = Mesh ? Mesh->GetBoneIndex(Bone) : INDEX_NONE;
	if (!Asset || BoneIndex == INDEX_NONE)
	{
		return false;
	}
	FTransform Local = Asset->GetRefSkeleton().GetRefBonePose()[BoneIndex];
	Local.SetRotation(Rotation.Quaternion());
	return Mesh->SetBoneSpaceTransform(BoneIndex, Local);
}

KORVIK_FUNCTION(UKorvikHostLibrary, NewProceduralMesh, 0, "")
KORVIK_FUNCTION(UKorvikHostLibrary, NewDemoSkeletalMesh, 0, "")
KORVIK_FUNCTION(UKorvikHostLibrary, SetBoneLocalRotation, 0, "USkeletalMeshComponent* Mesh, FName Bone, FRotator Rotation")
