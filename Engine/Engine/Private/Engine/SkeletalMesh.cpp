/*
 * Builds a bone hierarchy one bone at a time and derives each bone's component-space reference
 * pose and inverse matrix from it. Parents come before their children, which the derivation relies
 * on.
 */
#include "Engine/SkeletalMesh.h"

DEFINE_LOG_CATEGORY(LogSkeletalMesh);

KORVIK_IMPLEMENT_CLASS(USkeletalMesh, "/Script/Engine", nullptr)

int32 FReferenceSkeleton::FindBoneIndex(FName BoneName) const
{
	if (BoneName.IsNone())
	{
		return INDEX_NONE;
	}
	for (int32 BoneIndex = 0; BoneIndex < BoneInfo.Num(); ++BoneIndex)
	{
		if (BoneInfo[BoneIndex].Name == BoneName)
		{
			return BoneIndex;
		}
	}
	return INDEX_NONE;
}

int32 FReferenceSkeleton::AddBone(FName Name, int32 ParentIndex, const FTransform& LocalRefPose)
{
	const bool bRoot = ParentIndex == INDEX_NONE;
	// The first bone must be the only root, and a parent must already exist, so its index is lower
	// than its child's.
	if (Name.IsNone() || FindBoneIndex(Name) != INDEX_NONE || (bRoot && BoneInfo.Num() > 0) || (!bRoot && !IsValidIndex(ParentIndex)))
	{
		UE_LOG(LogSkeletalMesh, Warning, "AddBone: refused bone '%s' with parent %d (%d bones so far)", Name.ToString().ToUtf8().c_str(), ParentIndex,
			BoneInfo.Num());
		return INDEX_NONE;
	}
	// Both arrays grow together, so one index serves the bone and its pose.
	BoneInfo.Add(FMeshBoneInfo{Name, ParentIndex});
	return RefBonePose.Add(LocalRefPose);
}

int32 USkeletalMesh::AddBone(FName Name, int32 ParentIndex, const FTransform& LocalRefPose)
{
	const int32 BoneIndex = RefSkeleton.AddBone(Name, ParentIndex, LocalRefPose);
	if (BoneIndex != INDEX_NONE)
	{
		CalculateInvRefMatrices();
	}
	return BoneIndex;
}

void USkeletalMesh::CalculateInvRefMatrices()
{
	const int32 NumBones = RefSkeleton.GetNum();
	ComponentSpaceRefPose.SetNum(NumBones);
	RefBasesInvMatrix.SetNum(NumBones);
	for (int32 BoneIndex = 0; BoneIndex < NumBones; ++BoneIndex)
	{
		const int32 Parent = RefSkeleton.GetParentIndex(BoneIndex);
		const FTransform& Local = RefSkeleton.GetRefBonePose()[BoneIndex];
		// One forward pass is enough because the parent's entry is already final. Without rotation
		// or scale, a bone 5 along X from a parent at 10 lands at 15.
		ComponentSpaceRefPose[BoneIndex] = Parent == INDEX_NONE ? Local : Local * ComponentSpaceRefPose[Parent];
		RefBasesInvMatrix[BoneIndex] = ComponentSpaceRefPose[BoneIndex].ToMatrixWithScale().Inverse();
	}
}
