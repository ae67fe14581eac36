/*
 * Keeps a bone pose for a skeletal mesh and turns it into bone transforms, skinning matrices and
 * deformed vertex positions. The skeletal component holds editable transforms relative to the
 * parent bone and composes them into ComponentSpaceTransforms, which the queries read. Those
 * queries go through GetPoseTransform, which may take the pose from a master component instead and
 * falls back to the reference pose. For skinning, GetCurrentRefToLocalMatrices comes first and its
 * matrices are handed to ComputeSkinnedPositions. Changing the mesh or a bone refreshes the
 * composed pose.
 */
#include "Components/SkeletalMeshComponent.h"
#include <type_traits>

KORVIK_IMPLEMENT_CLASS(USkinnedMeshComponent, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(USkeletalMeshComponent, "/Script/Engine", nullptr)

// ---- USkinnedMeshComponent ----

void USkinnedMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh)
{
	SkeletalMeshAsset = NewMesh;
	RefreshBoneTransforms();
}

// Null removes the master, after which the component uses its own pose again.
void USkinnedMeshComponent::SetMasterPoseComponent(USkinnedMeshComponent* NewMaster)
{
	if (NewMaster == this)
	{
		UE_LOG(LogSkeletalMesh, Warning, "SetMasterPoseComponent: a component cannot drive its own pose");
		return;
	}
	MasterPoseComponent = NewMaster;
}

// Takes a whole pose or nothing. Without a mesh the bone count is 0, so only an empty array is
// accepted. The next RefreshBoneTransforms replaces what is set here.
bool USkinnedMeshComponent::SetComponentSpaceTransforms(const TArray<FTransform>& Transforms)
{
	if (Transforms.Num() != GetNumBones())
	{
		return false;
	}
	ComponentSpaceTransforms = Transforms;
	return true;
}

void USkinnedMeshComponent::RefreshBoneTransforms()
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	if (Mesh)
	{
		ComponentSpaceTransforms = Mesh->GetComponentSpaceRefPose();
	}
	else
	{
		ComponentSpaceTransforms.Empty();
	}
}

int32 USkinnedMeshComponent::GetNumBones() const
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	return Mesh ? Mesh->GetRefSkeleton().GetNum() : 0;
}

int32 USkinnedMeshComponent::GetBoneIndex(FName BoneName) const
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	return Mesh ? Mesh->GetRefSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
}

FName USkinnedMeshComponent::GetBoneName(int32 BoneIndex) const
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	return Mesh ? Mesh->GetRefSkeleton().GetBoneName(BoneIndex) : FName();
}

FName USkinnedMeshComponent::GetParentBone(FName BoneName) const
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	if (!Mesh)
	{
		return FName();
	}
	const FReferenceSkeleton& Skeleton = Mesh->GetRefSkeleton();
	// INDEX_NONE, from an unknown name or a root bone, is passed on without a check here, so this
	// relies on the skeleton's lookups accepting it.
	return Skeleton.GetBoneName(Skeleton.GetParentIndex(Skeleton.FindBoneIndex(BoneName)));
}

// Goes one step only: a master's own master is not followed, so two components that name each
// other cause no endless loop. A master without a mesh is passed over, since it has no bones to
// match.
const USkinnedMeshComponent* USkinnedMeshComponent::GetPoseDriver() const
{
	const USkinnedMeshComponent* Master = MasterPoseComponent.Get();
	return (Master && Master != this && Master->GetSkeletalMesh()) ? Master : this;
}

// BoneIndex must be valid for Mesh, because the fallback at the end indexes the reference pose
// without a check.
FTransform USkinnedMeshComponent::GetPoseTransform(const USkeletalMesh& Mesh, int32 BoneIndex) const
{
	const USkinnedMeshComponent* Driver = GetPoseDriver();
	int32 DriverIndex = BoneIndex;
	if (Driver != this)
	{
		const USkeletalMesh* DriverMesh = Driver->GetSkeletalMesh();
		// Bone numbers mean the same thing only within one mesh, so different meshes are matched
		// by bone name: bone 3 here may be bone 7 in the driver.
		DriverIndex = DriverMesh == &Mesh ? BoneIndex : DriverMesh->GetRefSkeleton().FindBoneIndex(Mesh.GetRefSkeleton().GetBoneName(BoneIndex));
	}
	// Fails for a bone the driver lacks and for a pose that has not been filled. The bone then
	// takes this mesh's reference pose and does not follow the driver.
	if (Driver->ComponentSpaceTransforms.IsValidIndex(DriverIndex))
	{
		return Driver->ComponentSpaceTransforms[DriverIndex];
	}
	return Mesh.GetComponentSpaceRefPose()[BoneIndex];
}

FTransform USkinnedMeshComponent::GetBoneTransform(FName BoneName, EBoneSpaces::Type Space) const
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	const int32 BoneIndex = GetBoneIndex(BoneName);
	// An unknown bone or a missing mesh counts as identity, so in world space the answer is the
	// component's own transform.
	const FTransform InComponent = (Mesh && BoneIndex != INDEX_NONE) ? GetPoseTransform(*Mesh, BoneIndex) : FTransform::Identity;
	return Space == EBoneSpaces::ComponentSpace ? InComponent : InComponent * GetComponentTransform();
}

FVector USkinnedMeshComponent::GetBoneLocation(FName BoneName, EBoneSpaces::Type Space) const { return GetBoneTransform(BoneName, Space).GetLocation(); }

void USkinnedMeshComponent::GetCurrentRefToLocalMatrices(TArray<FMatrix>& OutRefToLocals, int32 InLodIdx) const
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	if (!Mesh)
	{
		OutRefToLocals.Empty();
		return;
	}
	const TArray<FMatrix>& RefBasesInv = Mesh->GetRefBasesInvMatrix();
	const int32 NumBones = RefBasesInv.Num();
	OutRefToLocals.SetNum(NumBones);
	for (int32 BoneIndex = 0; BoneIndex < NumBones; ++BoneIndex)
	{
		// Vectors are rows here, so the left factor applies first: it takes a rest position into
		// the bone's space, and the pose then carries it back out. Results are indexed by mesh
		// bone, as the section bone maps expect.
		OutRefToLocals[BoneIndex] = RefBasesInv[BoneIndex] * GetPoseTransform(*Mesh, BoneIndex).ToMatrixWithScale();
	}
}

void USkinnedMeshComponent::ComputeSkinnedPositions(const USkinnedMeshComponent* Component, TArray<FVector>& OutPositions,
	const TArray<FMatrix>& CachedRefToLocals, const FSkeletalMeshLODRenderData& LODData, const FSkinWeightVertexBuffer& SkinWeightBuffer)
{
	const TArray<FVector>& Rest = LODData.StaticVertexBuffers.PositionVertexBuffer.GetPositions();
	// Begins as a copy of the rest positions, so vertices that no section or usable influence
	// reaches keep them.
	OutPositions = Rest;
	// Vertices beyond the shorter of the two buffers are not skinned, which keeps the reads of
	// Weights in range.
	const int32 NumSkinnable = FMath::Min(OutPositions.Num(), SkinWeightBuffer.GetNumVertices());
	const int32 MaxInfluences = FMath::Clamp(SkinWeightBuffer.GetMaxBoneInfluences(), 1, MAX_TOTAL_INFLUENCES);
	const FSkinWeightInfo* Weights = SkinWeightBuffer.GetWeights().GetData();
	const FVector* RestData = Rest.GetData();
	FVector* Positions = OutPositions.GetData();
	// A weight byte of 255 means 1. Weights are not renormalised: 204 and 51 blend two bones as
	// 0.8 and 0.2, and the share of a skipped bone is not passed to the others.
	constexpr float WeightScale = 1.f / 255.f;
	TArray<const FMatrix*> SectionMatrices;
	for (const FSkelMeshRenderSection& Section : LODData.RenderSections)
	{
		// The section's bone map resolved once: null where it names no bone.
		SectionMatrices.SetNum(Section.BoneMap.Num());
		for (int32 Local = 0; Local < Section.BoneMap.Num(); ++Local)
		{
			SectionMatrices[Local] = CachedRefToLocals.IsValidIndex(Section.BoneMap[Local]) ? &CachedRefToLocals[Section.BoneMap[Local]] : nullptr;
		}
		const FMatrix* const* Matrices = SectionMatrices.GetData();
		const uint32 NumLocal = static_cast<uint32>(SectionMatrices.Num());
		// Both ends are cut to the skinnable count, with the sum in 64 bits so that it cannot
		// wrap. With 100 skinnable vertices, a section of 20 from 90 covers 90 to 99, and one
		// starting at 120 gives an empty range.
		const int64 First = FMath::Min<int64>(Section.BaseVertexIndex, NumSkinnable);
		const int64 End = FMath::Min<int64>(static_cast<int64>(Section.BaseVertexIndex) + Section.NumVertices, NumSkinnable);
		// The influence count as a constant lets the compiler unroll the inner loop.
		auto SkinRange = [&](auto InfluenceCount) {
			for (int64 VertexIndex = First; VertexIndex < End; ++VertexIndex)
			{
				const FSkinWeightInfo& Weight = Weights[VertexIndex];
				const FVector P = RestData[VertexIndex];
				float X = 0.f, Y = 0.f, Z = 0.f;
				bool bAnyInfluence = false;
				for (int32 Influence = 0; Influence < decltype(InfluenceCount)::value; ++Influence)
				{
					const uint8 Byte = Weight.InfluenceWeights[Influence];
					const uint32 Local = Weight.InfluenceBones[Influence];
					// Influences index the section's bone map, not the mesh's bones. Zero weights,
					// numbers past the map and unresolved bones are all skipped.
					const FMatrix* Matrix = (Byte != 0 && Local < NumLocal) ? Matrices[Local] : nullptr;
					if (!Matrix)
					{
						continue;
					}
					const float(&M)[4][4] = Matrix->M;
					const float W = static_cast<float>(Byte) * WeightScale;
					X += W * (P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + M[3][0]);
					Y += W * (P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + M[3][1]);
					Z += W * (P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + M[3][2]);
					bAnyInfluence = true;
				}
				// Without this test a vertex with no usable influence would collapse to the
				// origin.
				if (bAnyInfluence)
				{
					Positions[VertexIndex] = FVector(X, Y, Z);
				}
			}
		};
		// Turns the run-time count into a compile-time one, with a separate copy of the loop for
		// each case.
		switch (MaxInfluences)
		{
		case 1:
			SkinRange(std::integral_constant<int32, 1>());
			break;
		case 2:
			SkinRange(std::integral_constant<int32, 2>());
			break;
		case 3:
			SkinRange(std::integral_constant<int32, 3>());
			break;
		case 4:
			SkinRange(std::integral_constant<int32, 4>());
			break;
		case 5:
			SkinRange(std::integral_constant<int32, 5>());
			break;
		case 6:
			SkinRange(std::integral_constant<int32, 6>());
			break;
		case 7:
			SkinRange(std::integral_constant<int32, 7>());
			break;
		default:
			SkinRange(std::integral_constant<int32, 8>());
			break;
		}
	}
}

// ---- USkeletalMeshComponent ----

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh)
{
	// Replaced along with the mesh because RefreshBoneTransforms compares only counts: a pose left
	// from another mesh with as many bones would pass and be applied to the new one.
	BoneSpaceTransforms = NewMesh ? NewMesh->GetRefSkeleton().GetRefBonePose() : TArray<FTransform>();
	Super::SetSkeletalMesh(NewMesh);
}

bool USkeletalMeshComponent::SetBoneSpaceTransform(int32 BoneIndex, const FTransform& Transform)
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	if (!Mesh || !Mesh->GetRefSkeleton().IsValidIndex(BoneIndex))
	{
		return false;
	}
	// Brings the array to the skeleton's size before the write below; a mismatch discards earlier
	// bone changes.
	if (BoneSpaceTransforms.Num() != Mesh->GetRefSkeleton().GetNum())
	{
		BoneSpaceTransforms = Mesh->GetRefSkeleton().GetRefBonePose();
	}
	BoneSpaceTransforms[BoneIndex] = Transform;
	// Recomposes the whole skeleton, since descendants move with the bone. Each call therefore
	// costs a full pass.
	RefreshBoneTransforms();
	return true;
}

bool USkeletalMeshComponent::SetBoneSpaceTransformByName(FName BoneName, const FTransform& Transform)
{
	// An unknown name becomes INDEX_NONE, which the index check there turns into false.
	return SetBoneSpaceTransform(GetBoneIndex(BoneName), Transform);
}

void USkeletalMeshComponent::ResetBoneTransformsToRefPose()
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	BoneSpaceTransforms = Mesh ? Mesh->GetRefSkeleton().GetRefBonePose() : TArray<FTransform>();
	RefreshBoneTransforms();
}

void USkeletalMeshComponent::RefreshBoneTransforms()
{
	const USkeletalMesh* Mesh = GetSkeletalMesh();
	if (!Mesh)
	{
		ComponentSpaceTransforms.Empty();
		return;
	}
	const FReferenceSkeleton& Skeleton = Mesh->GetRefSkeleton();
	const int32 NumBones = Skeleton.GetNum();
	if (BoneSpaceTransforms.Num() != NumBones)
	{
		BoneSpaceTransforms = Skeleton.GetRefBonePose();
	}
	ComponentSpaceTransforms.SetNum(NumBones);
	// A single pass suffices only if parents come before their children in the skeleton, as the
	// parent's entry must already be composed. A root at X = 10 with a child offset by 5, neither
	// rotated nor scaled, gives 10 and then 15.
	for (int32 BoneIndex = 0; BoneIndex < NumBones; ++BoneIndex)
	{
		const int32 Parent = Skeleton.GetParentIndex(BoneIndex);
		ComponentSpaceTransforms[BoneIndex] =
			Parent == INDEX_NONE ? BoneSpaceTransforms[BoneIndex] : BoneSpaceTransforms[BoneIndex] * ComponentSpaceTransforms[Parent];
	}
}
