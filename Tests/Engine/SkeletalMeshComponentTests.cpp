// The skeletal mesh asset, its render data and the skinned components that pose and skin it.
#include "Components/SkeletalMeshComponent.h"
#include "KorvikTestHelpers.h"
#include "SkinnedMeshTestHelpers.h"
#include <cmath>
#include <cstring>

namespace
{
void ExpectNear(const FVector& Actual, const FVector& Expected, float Tolerance = 1e-3f)
{
	EXPECT_NEAR(Actual.X, Expected.X, Tolerance);
	EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance);
	EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance);
}

// Skins the component's LOD 0 with its current pose, the path that the pose tests below check. The
// component must have a mesh, since the asset and its LOD are used unchecked.
TArray<FVector> Skin(const USkinnedMeshComponent* Component)
{
	TArray<FMatrix> RefToLocals;
	Component->GetCurrentRefToLocalMatrices(RefToLocals, 0);
	const FSkeletalMeshLODRenderData& LOD = *Component->GetSkeletalMesh()->GetLOD0();
	// The array starts with a stray position, so a result that is appended instead of replaced
	// shows up as a wrong count.
	TArray<FVector> Positions = {FVector(1.f, 2.f, 3.f)};
	USkinnedMeshComponent::ComputeSkinnedPositions(Component, Positions, RefToLocals, LOD, LOD.SkinWeightVertexBuffer);
	return Positions;
}

// Knee turned 90 degrees about Z: a point p of the lower leg goes to (100 - p.y, p.x - 100).
FVector KneeTurned(const FVector& P) { return FVector(100.f - P.Y, P.X - 100.f, P.Z); }
} // namespace

TEST(ReferenceSkeleton, RefusesBonesThatBreakTheHierarchy)
{
	FReferenceSkeleton Skeleton;
	EXPECT_EQ(Skeleton.AddBone(FName("Root"), INDEX_NONE, FTransform::Identity), 0);
	EXPECT_EQ(Skeleton.AddBone(FName("Second"), INDEX_NONE, FTransform::Identity), INDEX_NONE);
	// Index 1 does not exist yet. A parent must be added before its children, so a parent's index
	// is lower than the child's.
	EXPECT_EQ(Skeleton.AddBone(FName("Ahead"), 1, FTransform::Identity), INDEX_NONE);
	// Names compare without regard to case, so this one is already taken by bone 0.
	EXPECT_EQ(Skeleton.AddBone(FName("root"), 0, FTransform::Identity), INDEX_NONE);
	EXPECT_EQ(Skeleton.AddBone(FName(), 0, FTransform::Identity), INDEX_NONE);
	// Getting index 1 shows that the refused bones above used up no index.
	EXPECT_EQ(Skeleton.AddBone(FName("Arm"), 0, FTransform::Identity), 1);
	EXPECT_EQ(Skeleton.FindBoneIndex(FName("ARM")), 1);
	EXPECT_EQ(Skeleton.GetBoneName(7), FName());
	EXPECT_EQ(Skeleton.GetParentIndex(-1), INDEX_NONE);
}

TEST(SkeletalMeshComponent, ReferencePoseSkinsToRestPositions)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = SkinnedStrip::MakeComponent();
	ASSERT_EQ(Component->GetNumComponentSpaceTransforms(), 3);
	const TArray<FVector> Positions = Skin(Component);
	ASSERT_EQ(Positions.Num(), SkinnedStrip::NumVertices);
	for (int32 Vertex = 0; Vertex < SkinnedStrip::NumVertices; ++Vertex)
	{
		// In the reference pose each bone's matrix should cancel out to identity, which allows a
		// tighter tolerance than the posed cases have.
		ExpectNear(Positions[Vertex], SkinnedStrip::RestPosition(Vertex), 1e-4f);
	}
	SkinnedStrip::Destroy(Component);
}

TEST(SkeletalMeshComponent, PoseMovesVerticesByTheirWeights)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = SkinnedStrip::MakeComponent();

	// Lifting the hip lifts every vertex, since every weight hangs below it.
	ASSERT_TRUE(Component->SetBoneSpaceTransformByName(FName("Hip"), FTransform(FVector(0.f, 0.f, 30.f))));
	TArray<FVector> Positions = Skin(Component);
	for (int32 Vertex = 0; Vertex < SkinnedStrip::NumVertices; ++Vertex)
	{
		ExpectNear(Positions[Vertex], SkinnedStrip::RestPosition(Vertex) + FVector(0.f, 0.f, 30.f));
	}

	// Turning the knee moves section 1 (all on the knee) rigidly and v4, v5 by 127/255 of it.
	Component->ResetBoneTransformsToRefPose();
	// The transform is relative to the hip. Repeating the offset of 100 keeps the joint in place,
	// so the knee only turns.
	ASSERT_TRUE(Component->SetBoneSpaceTransform(2, FTransform(FRotator(0.f, 90.f, 0.f), FVector(100.f, 0.f, 0.f))));
	Positions = Skin(Component);
	for (int32 Vertex = 0; Vertex < SkinnedStrip::NumVertices; ++Vertex)
	{
		const FVector Rest = SkinnedStrip::RestPosition(Vertex);
		// A vertex is shared by hip and knee only, so what the hip lacks of 255 belongs to the
		// knee. A hip weight of 128 leaves 127 / 255, about 0.498.
		const float Knee = (255 - SkinnedStrip::HipWeight(Vertex)) / 255.f;
		// The two posed positions are blended by weight, not the rotations, so a shared vertex
		// lies on the straight line between them.
		ExpectNear(Positions[Vertex], Rest * (1.f - Knee) + KneeTurned(Rest) * Knee);
	}
	// Vertex 8 rests at (200, -10, 0) and belongs to the knee alone: (100 + 10, 200 - 100) is
	// (110, 100).
	ExpectNear(Positions[8], FVector(110.f, 100.f, 0.f));
	// Vertex 0 hangs on the hip alone, so the knee does not move it.
	ExpectNear(Positions[0], FVector(0.f, -10.f, 0.f));

	// The bone locations follow the pose, in component and world space.
	ExpectNear(Component->GetBoneLocation(FName("Knee"), EBoneSpaces::ComponentSpace), FVector(100.f, 0.f, 0.f));
	Component->SetWorldTransform(FTransform(FRotator(0.f, 0.f, 0.f), FVector(0.f, 0.f, 5.f), FVector(2.f, 2.f, 2.f)));
	// The knee at (100, 0, 0) is scaled by 2 and then moved up by 5.
	ExpectNear(Component->GetBoneLocation(FName("Knee")), FVector(200.f, 0.f, 5.f));
	ExpectNear(Component->GetBoneLocation(FName("NoSuchBone"), EBoneSpaces::ComponentSpace), FVector(0.f, 0.f, 0.f));
	// An unknown bone stands for the component's origin. In world space that is the component's
	// location, not zero.
	ExpectNear(Component->GetBoneLocation(FName("NoSuchBone")), FVector(0.f, 0.f, 5.f));

	// The skeleton has bones 0 to 2, so 3 is the first index past the end.
	EXPECT_FALSE(Component->SetBoneSpaceTransform(3, FTransform::Identity));
	EXPECT_FALSE(Component->SetBoneSpaceTransform(-1, FTransform::Identity));
	SkinnedStrip::Destroy(Component);
}

TEST(SkeletalMeshComponent, BoneNamesAndParents)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = SkinnedStrip::MakeComponent();
	EXPECT_EQ(Component->GetBoneName(0), FName("Root"));
	EXPECT_EQ(Component->GetBoneName(2), FName("Knee"));
	EXPECT_EQ(Component->GetBoneName(3), FName());
	EXPECT_EQ(Component->GetBoneName(-1), FName());
	// The lookup ignores case, and the name returned is that of the parent.
	EXPECT_EQ(Component->GetParentBone(FName("knee")), FName("Hip"));
	// The root has no parent and gives the empty name, the same answer as for an unknown bone.
	EXPECT_EQ(Component->GetParentBone(FName("Root")), FName());
	EXPECT_EQ(Component->GetParentBone(FName("Elbow")), FName());
	EXPECT_EQ(Component->GetParentBone(FName()), FName());
	SkinnedStrip::Destroy(Component);
}

TEST(SkeletalMeshComponent, WithoutAnAssetThereIsNothingToPose)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = SkinnedStrip::MakeComponent();
	DestroyObject(Component->GetSkeletalMesh());
	// The component must notice that the mesh is gone; the calls below then return empty results
	// instead of using it.
	EXPECT_EQ(Component->GetSkeletalMesh(), nullptr);
	EXPECT_EQ(Component->GetNumComponentSpaceTransforms(), 0);
	EXPECT_EQ(Component->GetBoneName(0), FName());
	// The array starts with one matrix to show that the call empties it even when there is no pose
	// to write.
	TArray<FMatrix> RefToLocals = {FMatrix::Identity};
	Component->GetCurrentRefToLocalMatrices(RefToLocals, 0);
	EXPECT_EQ(RefToLocals.Num(), 0);
	EXPECT_FALSE(Component->SetBoneSpaceTransform(0, FTransform::Identity));
	DestroyObject(Component);
}

TEST(SkeletalMeshComponent, MasterPoseDrivesBonesOfTheSameName)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Master = SkinnedStrip::MakeComponent();
	USkeletalMeshComponent* Follower = SkinnedStrip::MakeComponent();
	Master->SetBoneSpaceTransformByName(FName("Hip"), FTransform(FVector(0.f, 0.f, 30.f)));
	// A component cannot be its own master: following itself for a pose would never reach one.
	Follower->SetMasterPoseComponent(Follower);
	EXPECT_EQ(Follower->MasterPoseComponent.Get(), nullptr);
	Follower->SetMasterPoseComponent(Master);
	// The follower's own hip was not lifted, so the 30 in Z can only come from the master's pose.
	ExpectNear(Skin(Follower)[9], FVector(200.f, 10.f, 30.f));
	ExpectNear(Follower->GetBoneLocation(FName("Knee"), EBoneSpaces::ComponentSpace), FVector(100.f, 0.f, 30.f));

	// A master that is pending kill, or gone, drives nothing: the follower's own pose applies.
	Master->MarkPendingKill();
	// The follower keeps its own pose while it is driven and falls back to it, with vertex 9 at
	// its rest position.
	ExpectNear(Skin(Follower)[9], FVector(200.f, 10.f, 0.f));
	Master->ClearPendingKill();
	SkinnedStrip::Destroy(Master);
	ExpectNear(Skin(Follower)[9], FVector(200.f, 10.f, 0.f));
	ExpectNear(Follower->GetBoneLocation(FName("Knee"), EBoneSpaces::ComponentSpace), FVector(100.f, 0.f, 0.f));
	SkinnedStrip::Destroy(Follower);
}

TEST(SkeletalMeshComponent, MasterWithOtherBonesLeavesUnmatchedBonesAtRest)
{
	EnsureEngineStarted();
	USkeletalMesh* MasterMesh = NewObject<USkeletalMesh>();
	MasterMesh->AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
	// In this skeleton the knee hangs directly on the root and has index 1, while the strip has it
	// at index 2. Bones must therefore be matched by name, not by index.
	MasterMesh->AddBone(FName("Knee"), 0, FTransform(FVector(100.f, 0.f, 50.f)));
	USkeletalMeshComponent* Master = NewObject<USkeletalMeshComponent>();
	Master->SetSkeletalMesh(MasterMesh);
	USkeletalMeshComponent* Follower = SkinnedStrip::MakeComponent();
	Follower->SetMasterPoseComponent(Master);
	const TArray<FVector> Positions = Skin(Follower);
	// Hip has no counterpart and stays; the knee's counterpart sits 50 higher.
	ExpectNear(Positions[0], SkinnedStrip::RestPosition(0));
	ExpectNear(Positions[9], SkinnedStrip::RestPosition(9) + FVector(0.f, 0.f, 50.f));
	SkinnedStrip::Destroy(Master);
	SkinnedStrip::Destroy(Follower);
}

TEST(SkeletalMeshComponent, SkinningSkipsInfluencesThatNameNoBone)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = SkinnedStrip::MakeComponent();
	Component->SetBoneSpaceTransformByName(FName("Hip"), FTransform(FVector(0.f, 0.f, 30.f)));
	// The reference is not const because the asset's weights and bone map are altered in place
	// below, behind the component's back.
	FSkeletalMeshLODRenderData& LOD = Component->GetSkeletalMesh()->GetResourceForRendering()->LODRenderData[0];
	TArray<FSkinWeightInfo> Weights = LOD.SkinWeightVertexBuffer.GetWeights();
	Weights[0].InfluenceBones[0] = 40; // beyond section 0's bone map
	// All weights of vertex 1 are zero, so there is no influence to move it.
	std::memset(Weights[1].InfluenceWeights, 0, sizeof(Weights[1].InfluenceWeights));
	Weights.SetNum(8); // v8, v9 have no weights at all
	LOD.SkinWeightVertexBuffer.Init(Weights, 4);
	LOD.RenderSections[1].BoneMap[0] = 99; // names no bone of the skeleton
	const TArray<FVector> Positions = Skin(Component);
	ASSERT_EQ(Positions.Num(), SkinnedStrip::NumVertices);
	// The hip is lifted, yet these stay at rest: 0 names a bad slot, 1 has no weight, 6 and 7 go
	// through the altered bone map, and 8 and 9 lie past the weights.
	for (const int32 Vertex : {0, 1, 6, 7, 8, 9})
	{
		ExpectNear(Positions[Vertex], SkinnedStrip::RestPosition(Vertex));
	}
	// Vertex 2 is intact and still follows the hip, so a bad neighbour does not stop its section
	// from being skinned.
	ExpectNear(Positions[2], SkinnedStrip::RestPosition(2) + FVector(0.f, 0.f, 30.f));
	SkinnedStrip::Destroy(Component);
}

TEST(SkeletalMeshRenderData, BuildsSectionsBoneMapsAndIndexSizes)
{
	EnsureEngineStarted();
	struct FCase
	{
		uint8 RequestedSize;
		uint8 StoredSize;
	};
	for (const FCase Case : {FCase{2, 2}, FCase{4, 4}})
	{
		FSkeletalMeshBuildSettings Settings;
		Settings.IndexDataTypeSize = Case.RequestedSize;
		USkeletalMesh* Mesh = SkinnedStrip::MakeMesh(Settings);
		const FSkeletalMeshLODRenderData& LOD = *Mesh->GetLOD0();
		EXPECT_EQ(LOD.MultiSizeIndexContainer.GetDataTypeSize(), Case.StoredSize);
		// The stale 77 must be gone afterwards, as the call replaces the contents.
		TArray<uint32> Indices = {77};
		LOD.MultiSizeIndexContainer.GetIndexBuffer(Indices);
		const TArray<int32> Expected = SkinnedStrip::Triangles();
		ASSERT_EQ(Indices.Num(), Expected.Num());
		for (int32 Position = 0; Position < Indices.Num(); ++Position)
		{
			EXPECT_EQ(Indices[Position], static_cast<uint32>(Expected[Position]));
		}
		ASSERT_EQ(LOD.RenderSections.Num(), 2);
		// A bone map lists only the bones that the section's weights use. The root carries none,
		// so section 0 has hip and knee.
		EXPECT_EQ(LOD.RenderSections[0].BoneMap, (TArray<FBoneIndexType>{1, 2}));
		EXPECT_EQ(LOD.RenderSections[1].BoneMap, (TArray<FBoneIndexType>{2}));
		// Section 0 takes six vertices and four triangles, so section 1 starts at vertex 6 and
		// index 12.
		EXPECT_EQ(LOD.RenderSections[1].BaseVertexIndex, 6u);
		EXPECT_EQ(LOD.RenderSections[1].BaseIndex, 12u);
		EXPECT_EQ(LOD.RenderSections[1].NumTriangles, 2u);
		DestroyObject(Mesh);
	}

	// 16-bit storage is kept for indices that fit.
	FMultiSizeIndexContainer Container;
	// Two bytes are requested, but 70000 exceeds 65535. The container must widen to four bytes
	// instead of cutting the index off.
	Container.RebuildIndexBuffer(2, {1, 70000});
	EXPECT_EQ(Container.GetDataTypeSize(), 4);
	EXPECT_EQ(Container.GetIndex(1), 70000u);

	// An index that names no vertex of its section fails the build.
	TArray<FSkeletalMeshBuildSection> Sections;
	Sections.SetNum(1);
	Sections[0].Vertices.SetNum(3);
	// With three vertices the valid indices are 0 to 2, so 3 is one past the end.
	Sections[0].Indices = {0, 1, 3};
	FSkeletalMeshLODRenderData LOD;
	EXPECT_FALSE(BuildSkeletalMeshLOD(Sections, FSkeletalMeshBuildSettings(), LOD));
	// A failed build must leave no half-filled data in the result.
	EXPECT_EQ(LOD.GetNumVertices(), 0);
}

TEST(SkeletalMeshRenderData, TangentsAndTextureCoordinatesAtEitherPrecision)
{
	EnsureEngineStarted();
	for (const bool bHighPrecision : {false, true})
	{
		for (const bool bFullUVs : {false, true})
		{
			FSkeletalMeshBuildSettings Settings;
			Settings.bUseHighPrecisionTangentBasis = bHighPrecision;
			Settings.bUseFullPrecisionUVs = bFullUVs;
			Settings.NumTexCoords = 2;
			USkeletalMesh* Mesh = SkinnedStrip::MakeMesh(Settings);
			const FStaticMeshVertexBuffer& Buffer = Mesh->GetLOD0()->StaticVertexBuffers.StaticMeshVertexBuffer;
			// This is the distance between two stored values at either precision, so a rounded
			// component may be off by at most that much.
			const float Step = bHighPrecision ? 1.f / 32767.f : 1.f / 127.f;
			for (int32 Vertex = 0; Vertex < SkinnedStrip::NumVertices; ++Vertex)
			{
				ExpectNear(Buffer.VertexTangentZ(Vertex), SkinnedStrip::Normal(Vertex), Step);
				// The Y tangent is derived from the Z and X tangents by a cross product. It
				// inherits the rounding of both, hence twice the tolerance.
				ExpectNear(Buffer.VertexTangentY(Vertex), SkinnedStrip::Normal(Vertex) ^ FVector(1.f, 0.f, 0.f), 2.f * Step);
				const FVector2D UV = Buffer.GetVertexUV(Vertex, 0);
				const FVector2D Expected = SkinnedStrip::UV0(Vertex);
				// Full precision stores the float itself and must match exactly; half floats may
				// round.
				EXPECT_NEAR(UV.X, Expected.X, bFullUVs ? 0.f : 1e-3f);
				EXPECT_NEAR(UV.Y, Expected.Y, bFullUVs ? 0.f : 1e-3f);
				// Half floats hold 9 exactly, so equality works at both precisions.
				EXPECT_EQ(Buffer.GetVertexUV(Vertex, 1), FVector2D(9.f, 9.f));
			}
			DestroyObject(Mesh);
		}
	}
}

TEST(PackedVertexTypes, PackedNormalsDecodeByTheirScale)
{
	struct FCase
	{
		int8 Stored;
		float Decoded;
	};
	// -128 decodes to about -1.0079: decoding only multiplies by the scale and does not clamp.
	for (const FCase Case : {FCase{127, 1.f}, FCase{-127, -1.f}, FCase{-128, -128.f * 0.007874015718698502f}, FCase{0, 0.f}})
	{
		FPackedNormal Normal;
		Normal.Components[0] = Normal.Components[1] = Normal.Components[2] = Case.Stored;
		EXPECT_EQ(Normal.ToFVector(), FVector(Case.Decoded)) << static_cast<int32>(Case.Stored);
	}
	// Encoding clamps to [-1, 1], so -128 is never written by the encoder.
	EXPECT_EQ(FPackedNormal(FVector(-5.f, 5.f, 0.5f)).Components[0], -127);
	FPackedRGBA16N Wide;
	Wide.Components[0] = 32767;
	Wide.Components[1] = -32767;
	Wide.Components[2] = -32768;
	// The 16-bit type behaves the same way, and -32768 comes out just below -1.
	EXPECT_EQ(Wide.ToFVector(), FVector(1.f, -1.f, -32768.f * 3.0518509447574615e-05f));
}

TEST(PackedVertexTypes, HalfFloatsConvertAsIEEEBinary16)
{
	struct FCase
	{
		float Value;
		uint16 Encoded;
		float Decoded;
	};
	// For 0.1, 0x2E66 has exponent field 11 and fraction 614, so the value is (1 + 614 / 1024) /
	// 16 = 0.0999755859375. That is why the decoded value has its own column.
	const FCase Cases[] = {
		{0.f, 0x0000, 0.f}, {-0.f, 0x8000, -0.f}, {1.f, 0x3C00, 1.f}, {-2.f, 0xC000, -2.f}, {0.1f, 0x2E66, 0.0999755859375f}, {65504.f, 0x7BFF, 65504.f},
		{65520.f, 0x7C00, INFINITY}, // rounds up past the largest half
		{1e-7f, 0x0002, 1.1920928955078125e-07f}, // subnormal
		{5.9604644775390625e-08f, 0x0001, 5.9604644775390625e-08f}, {2.9802322387695312e-08f, 0x0000, 0.f}, // exactly half the smallest subnormal: ties to even
		{1e-9f, 0x0000, 0.f}, {-INFINITY, 0xFC00, -INFINITY}, {1.00048828125f, 0x3C00, 1.f}, // tie between 1 and the next half: to even
	};
	for (const FCase& Case : Cases)
	{
		const FFloat16 Half(Case.Value);
		EXPECT_EQ(Half.Encoded, Case.Encoded) << Case.Value;
		EXPECT_EQ(Half.GetFloat(), Case.Decoded) << Case.Value;
		// Zero and negative zero compare equal, so the sign has to be checked separately for the
		// -0 case.
		EXPECT_EQ(std::signbit(Half.GetFloat()), std::signbit(Case.Decoded)) << Case.Value;
	}
	const FFloat16 NotANumber(NAN);
	// NaN is unequal even to itself, so it cannot go into the table above.
	EXPECT_TRUE(std::isnan(NotANumber.GetFloat()));
	FFloat16 Subnormal;
	Subnormal.Encoded = 0x03FF;
	// With the exponent field zero and the ten fraction bits set, this is the largest subnormal:
	// 1023 times the smallest one.
	EXPECT_EQ(Subnormal.GetFloat(), 1023.f * 5.9604644775390625e-08f);
}
