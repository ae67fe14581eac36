#pragma once
#include "Components/SkinnedMeshComponent.h"

// A skinned mesh component with a pose of its own: one transform per bone relative to its parent.
class USkeletalMeshComponent : public USkinnedMeshComponent
{
	KORVIK_DECLARE_CLASS(USkeletalMeshComponent, USkinnedMeshComponent)
public:
	void SetSkeletalMesh(USkeletalMesh* NewMesh) override;

	const TArray<FTransform>& GetBoneSpaceTransforms() const { return BoneSpaceTransforms; }
	// Sets one bone relative to its parent and refreshes the component-space pose; false for an index
	// or name outside the skeleton.
	bool SetBoneSpaceTransform(int32 BoneIndex, const FTransform& Transform);
	bool SetBoneSpaceTransformByName(FName BoneName, const FTransform& Transform);
	// Back to the asset's reference pose.
	void ResetBoneTransformsToRefPose();

protected:
	void RefreshBoneTransforms() override;

private:
	TArray<FTransform> BoneSpaceTransforms;
};
