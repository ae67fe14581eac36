#pragma once
// A skinned mesh asset: its reference skeleton and its render data.
#include "CoreUObject.h"
#include "Rendering/SkeletalMeshRenderData.h"

DECLARE_LOG_CATEGORY_EXTERN(LogSkeletalMesh);

struct FMeshBoneInfo
{
	FName Name;
	// INDEX_NONE for the root; otherwise a bone listed earlier.
	int32 ParentIndex = INDEX_NONE;
};

// The bones, each after its parent, with their rest (reference) pose relative to the parent.
class FReferenceSkeleton
{
public:
	int32 GetNum() const { return BoneInfo.Num(); }
	bool IsValidIndex(int32 BoneIndex) const { return BoneInfo.IsValidIndex(BoneIndex); }
	// None / INDEX_NONE for an index outside the skeleton.
	FName GetBoneName(int32 BoneIndex) const { return IsValidIndex(BoneIndex) ? BoneInfo[BoneIndex].Name : FName(); }
	int32 GetParentIndex(int32 BoneIndex) const { return IsValidIndex(BoneIndex) ? BoneInfo[BoneIndex].ParentIndex : INDEX_NONE; }
	// Names compare as engine names (ignoring case); INDEX_NONE when absent.
	int32 FindBoneIndex(FName BoneName) const;
	const TArray<FMeshBoneInfo>& GetRefBoneInfo() const { return BoneInfo; }
	const TArray<FTransform>& GetRefBonePose() const { return RefBonePose; }

	// Appends a bone; refuses (INDEX_NONE, logged) a None or repeated name, and a parent that is not
	// an earlier bone (only the first bone may be a root).
	int32 AddBone(FName Name, int32 ParentIndex, const FTransform& LocalRefPose);

private:
	TArray<FMeshBoneInfo> BoneInfo;
	TArray<FTransform> RefBonePose;
};

class USkeletalMesh : public UObject
{
	KORVIK_DECLARE_CLASS(USkeletalMesh, UObject)
public:
	const FReferenceSkeleton& GetRefSkeleton() const { return RefSkeleton; }
	// Adds a bone (see FReferenceSkeleton::AddBone) and refreshes the reference matrices.
	int32 AddBone(FName Name, int32 ParentIndex, const FTransform& LocalRefPose);

	// Per bone: its reference pose in the mesh's space, and the inverse of that as a matrix (which
	// takes a rest-pose position into the bone's space).
	const TArray<FTransform>& GetComponentSpaceRefPose() const { return ComponentSpaceRefPose; }
	const TArray<FMatrix>& GetRefBasesInvMatrix() const { return RefBasesInvMatrix; }

	FSkeletalMeshRenderData* GetResourceForRendering() { return &RenderData; }
	const FSkeletalMeshRenderData* GetResourceForRendering() const { return &RenderData; }
	// LOD 0, or null when the mesh has no render data.
	const FSkeletalMeshLODRenderData* GetLOD0() const { return RenderData.LODRenderData.Num() > 0 ? &RenderData.LODRenderData[0] : nullptr; }

private:
	void CalculateInvRefMatrices();

	FReferenceSkeleton RefSkeleton;
	TArray<FTransform> ComponentSpaceRefPose;
	TArray<FMatrix> RefBasesInvMatrix;
	FSkeletalMeshRenderData RenderData;
};
