#pragma once
// A mesh component whose vertices follow the bones of a skeletal mesh asset.
#include "Components/SceneComponent.h"
#include "Engine/SkeletalMesh.h"

class USkinnedMeshComponent : public UMeshComponent
{
	KORVIK_DECLARE_CLASS(USkinnedMeshComponent, UMeshComponent)
public:
	// Null when none was set or the asset is gone.
	USkeletalMesh* GetSkeletalMesh() const { return SkeletalMeshAsset.Get(); }
	// Takes the asset (as built so far) and puts the pose into its reference pose.
	virtual void SetSkeletalMesh(USkeletalMesh* NewMesh);

	// A component that drives this one's pose: bones follow the master's bones of the same name;
	// a bone the master lacks keeps its reference pose. Ignored while the master is gone or
	// pending kill. Refuses this component itself.
	TWeakObjectPtr<USkinnedMeshComponent> MasterPoseComponent;
	void SetMasterPoseComponent(USkinnedMeshComponent* NewMaster);

	// The current pose: one transform per bone in the component's space (empty without an asset).
	const TArray<FTransform>& GetComponentSpaceTransforms() const { return ComponentSpaceTransforms; }
	int32 GetNumComponentSpaceTransforms() const { return GetSkeletalMesh() ? ComponentSpaceTransforms.Num() : 0; }
	// Sets the pose directly (the array's length must match the bone count; false otherwise).
	bool SetComponentSpaceTransforms(const TArray<FTransform>& Transforms);

	int32 GetNumBones() const;
	int32 GetBoneIndex(FName BoneName) const;
	// None for an index outside the skeleton or without an asset.
	FName GetBoneName(int32 BoneIndex) const;
	// None for the root, for an unknown name and without an asset.
	FName GetParentBone(FName BoneName) const;
	// The bone's place in the current pose (through the master when one drives it); for an unknown
	// bone, the component's own origin in that space.
	FTransform GetBoneTransform(FName BoneName, EBoneSpaces::Type Space) const;
	FVector GetBoneLocation(FName BoneName, EBoneSpaces::Type Space = EBoneSpaces::WorldSpace) const;

	// Per bone of the asset's skeleton: the matrix that takes a rest-pose position to its place in the
	// current pose (reference-to-local). Only level of detail 0 exists; any other is treated as 0.
	void GetCurrentRefToLocalMatrices(TArray<FMatrix>& OutRefToLocals, int32 InLodIdx) const;

	// CPU skinning: one skinned position per vertex of LODData, in vertex order, in the component's
	// space; OutPositions' previous contents are replaced. A vertex outside every section, or whose
	// weights are all zero, keeps its rest position; an influence that names no bone is skipped.
	static void ComputeSkinnedPositions(const USkinnedMeshComponent* Component, TArray<FVector>& OutPositions, const TArray<FMatrix>& CachedRefToLocals,
		const FSkeletalMeshLODRenderData& LODData, const FSkinWeightVertexBuffer& SkinWeightBuffer);

protected:
	// Rebuilds ComponentSpaceTransforms from the component's own pose source (here: the reference pose).
	virtual void RefreshBoneTransforms();
	// The pose of one bone of the asset in component space, through the master when one drives it.
	FTransform GetPoseTransform(const USkeletalMesh& Mesh, int32 BoneIndex) const;
	const USkinnedMeshComponent* GetPoseDriver() const;

	TArray<FTransform> ComponentSpaceTransforms;

private:
	TWeakObjectPtr<USkeletalMesh> SkeletalMeshAsset;
};
