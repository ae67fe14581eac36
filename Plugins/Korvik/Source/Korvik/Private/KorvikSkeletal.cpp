// Skinned meshes into records and procedural sections, vertex collapse and the nearest bone segment.
// Positions always come in the component's own space, from level of detail 0 in its current pose.
#include "Components/ProceduralMeshComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "KorvikBPLibrary.h"
#include "KorvikLog.h"

namespace
{
// LOD 0 of the component's asset; null, with a warning naming the operation, when there is no
// component, asset or render data.
const FSkeletalMeshLODRenderData* FindLOD0(const USkinnedMeshComponent* Mesh, const char* Operation)
{
	if (!Mesh)
	{
		UE_LOG(LogKorvik, Warning, "%s: no skeletal mesh component; nothing is read", Operation);
		return nullptr;
	}
	// An absent component and an absent asset end up in separate warnings, so the log tells which
	// of the two the caller left out.
	const USkeletalMesh* Asset = Mesh->GetSkeletalMesh();
	const FSkeletalMeshLODRenderData* LOD = Asset ? Asset->GetLOD0() : nullptr;
	if (!LOD)
	{
		UE_LOG(LogKorvik, Warning, "%s: the skeletal mesh component has no mesh with render data at LOD 0; nothing is read", Operation);
	}
	return LOD;
}

// The current pose's positions of LOD 0 into Out (its previous contents replaced).
void SkinLOD0(const USkinnedMeshComponent& Mesh, const FSkeletalMeshLODRenderData& LOD, TArray<FVector>& Out)
{
	TArray<FMatrix> RefToLocals;
	// The 0 has to stay the level that LOD was taken from: the matrices, the vertices and the skin
	// weights are combined per vertex and must describe the same level.
	Mesh.GetCurrentRefToLocalMatrices(RefToLocals, 0);
	USkinnedMeshComponent::ComputeSkinnedPositions(&Mesh, Out, RefToLocals, LOD, LOD.SkinWeightVertexBuffer);
}

// Target[key] = Skinned[value] for every pair whose key and value both lie inside their arrays.
void ApplyRemap(TArray<FVector>& Target, const TArray<FVector>& Skinned, const TMap<int32, int32>& Remap)
{
	for (const auto& Pair : Remap)
	{
		// Either index may be out of range, for instance when a map built for one mesh is used on
		// another. With 5 targets, the pair 7 -> 2 is skipped and the other pairs still apply.
		if (Target.IsValidIndex(Pair.Key) && Skinned.IsValidIndex(Pair.Value))
		{
			Target[Pair.Key] = Skinned[Pair.Value];
		}
	}
}
} // namespace

FMeshData UKorvikBPLibrary::GetSkeletalMeshData(USkeletalMeshComponent* Mesh, bool VelocityCorrect, bool WorldSpace, TArray<FVector>& StaticVerts)
{
	FMeshData Result;
	const FSkeletalMeshLODRenderData* LOD = FindLOD0(Mesh, "GetSkeletalMeshData");
	if (!LOD)
	{
		return Result;
	}
	// Skinning comes first because the number of positions it yields sizes the normals, the
	// texture coordinates and the rest positions below.
	SkinLOD0(*Mesh, *LOD, Result.Verts);

	TArray<uint32> Indices;
	// The container may hold 16-bit or 32-bit indices; this call hands them out as 32-bit either
	// way, so one loop serves both.
	LOD->MultiSizeIndexContainer.GetIndexBuffer(Indices);
	Result.Tris.SetNum(Indices.Num());
	for (int32 Position = 0; Position < Indices.Num(); ++Position)
	{
		Result.Tris[Position] = static_cast<int32>(Indices[Position]);
	}

	// Rest-pose normals and first texture channel, per skinned vertex; a vertex the tangent and
	// texture buffers lack gets zeros.
	const int32 NumVerts = Result.Verts.Num();
	const TArray<FVector>& Rest = LOD->StaticVertexBuffers.PositionVertexBuffer.GetPositions();
	const FStaticMeshVertexBuffer& Attributes = LOD->StaticVertexBuffers.StaticMeshVertexBuffer;
	const int32 NumAttributed = FMath::Min(NumVerts, Attributes.GetNumVertices());
	// Rest positions are appended, not replaced. Entry i belongs to vertex i, as CollapseVerts
	// expects, only if the caller passes the array in empty.
	StaticVerts.Reserve(StaticVerts.Num() + NumVerts);
	Result.Normals.SetNum(NumVerts);
	Result.UVs.SetNum(NumVerts);
	for (int32 Vertex = 0; Vertex < NumVerts; ++Vertex)
	{
		StaticVerts.Add(Rest[Vertex]);
		if (Vertex < NumAttributed)
		{
			Result.Normals[Vertex] = Attributes.VertexTangentZ(Vertex);
			Result.UVs[Vertex] = Attributes.GetVertexUV(Vertex, 0);
		}
	}
	return Result;
}

// Rewrites positions only: triangles, normals, texture coordinates and the stored bounds stay as
// they were. Without render data the record is left untouched.
void UKorvikBPLibrary::UpdateMeshDataSkelVerts(FMeshData& Data, USkeletalMeshComponent* Mesh, TArray<FVector>& StaticVerts, TMap<int32, int32>& Remap)
{
	const FSkeletalMeshLODRenderData* LOD = FindLOD0(Mesh, "UpdateMeshDataSkelVerts");
	if (!LOD)
	{
		return;
	}
	// An empty map means that Data has the vertex order of LOD 0, so the pose can be skinned
	// straight into it.
	if (Remap.Num() == 0)
	{
		SkinLOD0(*Mesh, *LOD, Data.Verts);
		return;
	}
	// The map's values index LOD 0 while its keys index Data, so the pose needs an array of its
	// own. Skinning into Data.Verts would wipe the vertices the map does not name.
	TArray<FVector> Skinned;
	SkinLOD0(*Mesh, *LOD, Skinned);
	ApplyRemap(Data.Verts, Skinned, Remap);
}

void UKorvikBPLibrary::UpdateSkelVerts(
	UProceduralMeshComponent* Proc, USkeletalMeshComponent* Mesh, TArray<FVector>& StaticVerts, FCollapseVerts CollapseData, TMap<int32, int32>& Remap)
{
	if (!Proc)
	{
		UE_LOG(LogKorvik, Warning, "UpdateSkelVerts: no procedural mesh component; nothing is updated");
		return;
	}
	const FSkeletalMeshLODRenderData* LOD = FindLOD0(Mesh, "UpdateSkelVerts");
	if (!LOD)
	{
		return;
	}
	TArray<FVector> Skinned;
	SkinLOD0(*Mesh, *LOD, Skinned);
	// Collapsing must precede the remap: Skinned and StaticVerts still share the LOD 0 order here,
	// whereas section vertices may be ordered differently. If the collapse data is refused, the
	// update goes on with the plain pose.
	CollapseVerts(Mesh, Skinned, StaticVerts, CollapseData);
	const FProcMeshSection* Section = Proc->GetProcMeshSection(0);
	if (!Section)
	{
		UE_LOG(LogKorvik, Warning, "UpdateSkelVerts: the procedural mesh component has no section 0 to update");
		return;
	}
	TArray<FVector> Positions;
	if (Remap.Num() == 0)
	{
		// Without a map the section must have one vertex per LOD 0 vertex, in the same order.
		Positions = std::move(Skinned);
	}
	else
	{
		// Starting from the section's present positions keeps the count equal to the section's and
		// leaves vertices without a map entry, such as ones added by a cut, where they are.
		Positions.SetNum(Section->ProcVertexBuffer.Num());
		for (int32 Vertex = 0; Vertex < Positions.Num(); ++Vertex)
		{
			Positions[Vertex] = Section->ProcVertexBuffer[Vertex].Position;
		}
		ApplyRemap(Positions, Skinned, Remap);
	}
	// Only the positions change: the component keeps every attribute given as an empty array, and
	// refuses positions of another count.
	Proc->UpdateMeshSection(0, Positions, {}, {}, {}, {}, {}, {}, {});
}

void UKorvikBPLibrary::CollapseVerts(USkeletalMeshComponent* Mesh, TArray<FVector>& Verts, TArray<FVector>& StaticVerts, FCollapseVerts CollapseData)
{
	const int32 NumSpheres = CollapseData.Locations.Num();
	// Having no spheres is a normal way to ask for no collapse, so it returns silently, before the
	// rest positions are checked.
	if (NumSpheres == 0)
	{
		return;
	}
	// More rest positions than vertices are accepted, fewer are not, since the loop reads one per
	// vertex. The check runs before any write, so a refusal leaves Verts whole.
	if (CollapseData.Radii.Num() != NumSpheres || CollapseData.CollapseTo.Num() != NumSpheres || StaticVerts.Num() < Verts.Num())
	{
		UE_LOG(LogKorvik, Warning,
			"CollapseVerts: %d locations need as many radii (%d) and targets (%d), and %d vertices as many rest positions (%d); nothing is collapsed",
			NumSpheres, CollapseData.Radii.Num(), CollapseData.CollapseTo.Num(), Verts.Num(), StaticVerts.Num());
		return;
	}
	for (int32 Vertex = 0; Vertex < Verts.Num(); ++Vertex)
	{
		// Spheres are tested against the rest pose, so the same vertices collapse however the mesh
		// is animated. The target is written into the posed positions and does not follow a bone.
		const FVector& Rest = StaticVerts[Vertex];
		// Every sphere is tried: the last one that holds the rest position decides.
		for (int32 Sphere = 0; Sphere < NumSpheres; ++Sphere)
		{
			const FVector D = CollapseData.Locations[Sphere] - Rest;
			const float DistSquared = (D.Y * D.Y + D.X * D.X) + D.Z * D.Z;
			const float Radius = CollapseData.Radii[Sphere];
			// Comparing squares saves a root. A rest position 5 units away gives 25: radius 6 (36)
			// holds it, radius 5 does not, as the boundary is outside. Radius 0 holds nothing.
			if (DistSquared < Radius * Radius)
			{
				Verts[Vertex] = CollapseData.CollapseTo[Sphere];
			}
		}
	}
}

FName UKorvikBPLibrary::GetClosestBone(USkinnedMeshComponent* Mesh, TArray<FName>& Ignore, FVector Loc, bool WorldLoc, FVector& Out)
{
	if (!Mesh)
	{
		UE_LOG(LogKorvik, Warning, "GetClosestBone: no skinned mesh component; no bone is named");
		return FName();
	}
	const FTransform ComponentToWorld = Mesh->GetComponentTransform();
	if (WorldLoc)
	{
		// Bone locations are read in component space below, so the point has to join them there.
		// Distances are therefore compared without the component's scale: at scale 2, a world gap
		// of 10 counts as 5.
		Loc = ComponentToWorld.InverseTransformPosition(Loc);
	}
	const USkinnedMeshComponent* Master = Mesh->MasterPoseComponent.Get();
	// A mesh that follows a master takes its pose from there, so the master's transforms set the
	// count. Names are still asked of Mesh itself, and an index without a name is skipped.
	const int32 NumBones = (Master ? Master : Mesh)->GetNumComponentSpaceTransforms();
	const FName RootName("Root");
	float BestDistSquared = 3.4e38f;
	FName BestBone;
	for (int32 BoneIndex = 0; BoneIndex < NumBones; ++BoneIndex)
	{
		// Each segment runs from a bone to its parent and is named by the parent.
		const FName Name = Mesh->GetBoneName(BoneIndex);
		if (Name.IsNone() || Name == RootName)
		{
			continue;
		}
		const FName Parent = Mesh->GetParentBone(Name);
		// Ignore is matched against the parent because that is the name returned. Ignoring a bone
		// drops the segments from its children, but not the one from the bone to its own parent.
		if (Parent.IsNone() || Parent == RootName || Ignore.Contains(Parent))
		{
			continue;
		}
		const FVector ParentLoc = Mesh->GetBoneLocation(Parent, EBoneSpaces::ComponentSpace);
		const FVector BoneLoc = Mesh->GetBoneLocation(Name, EBoneSpaces::ComponentSpace);
		const FVector Segment = ParentLoc - BoneLoc;
		// Projects the point onto the segment, 0 at the bone and 1 at the parent. With the bone at
		// (0, 0, 0), the parent at (10, 0, 0) and the point at (4, 3, 0), T is 40 / 100 = 0.4, the
		// nearest point (4, 0, 0) and the squared distance 9.
		float T = ((Loc - BoneLoc) | Segment) / Segment.SizeSquared();
		// A bone lying on its parent gives 0 / 0.
		T = FMath::IsNaN(T) ? 0.f : FMath::Clamp(T, 0.f, 1.f);
		const FVector Nearest = BoneLoc + Segment * T;
		const float DistSquared = (Nearest - Loc).SizeSquared();
		// Strictly less, so on a tie the segment with the lower bone index stays. This happens
		// between siblings when the point is nearest to their shared parent, and the name is then
		// the same.
		if (DistSquared < BestDistSquared)
		{
			BestDistSquared = DistSquared;
			BestBone = Parent;
			Out = Nearest;
		}
	}
	if (WorldLoc)
	{
		Out = ComponentToWorld.TransformPosition(Out);
	}
	return BestBone;
}

// The parameter texts restate the signatures by hand, so a parameter changed above has to be
// changed here as well.
KORVIK_FUNCTION(
	UKorvikBPLibrary, GetSkeletalMeshData, 0, "USkeletalMeshComponent* Mesh, bool VelocityCorrect, bool WorldSpace, TArray<FVector>& StaticVerts [out]")
KORVIK_FUNCTION(
	UKorvikBPLibrary, UpdateMeshDataSkelVerts, 0, "FMeshData& Data, USkeletalMeshComponent* Mesh, TArray<FVector>& StaticVerts, TMap<int32, int32>& Remap")
KORVIK_FUNCTION(UKorvikBPLibrary, UpdateSkelVerts, 0,
	"UProceduralMeshComponent* Proc, USkeletalMeshComponent* Mesh, TArray<FVector>& StaticVerts, FCollapseVerts CollapseData, TMap<int32, int32>& Remap")
KORVIK_FUNCTION(
	UKorvikBPLibrary, CollapseVerts, 0, "USkeletalMeshComponent* Mesh, TArray<FVector>& Verts, TArray<FVector>& StaticVerts, FCollapseVerts CollapseData")
KORVIK_FUNCTION(UKorvikBPLibrary, GetClosestBone, FUNC_BlueprintPure | FUNC_HasDefaults,
	"USkinnedMeshComponent* Mesh, TArray<FName>& Ignore, FVector Loc, bool WorldLoc = true, FVector& Out [out]")
