/*
 * Turns the source sections of a skeletal mesh into the buffers of one level of detail.
 * BuildSkeletalMeshLOD checks the whole input first, then appends each section's vertices, weights
 * and indices to shared arrays and records where that section starts. The vertex and index
 * containers each choose between a compact and a wide storage form, and their accessors follow
 * that choice, so callers see the same types either way. Vertex storage must be sized by Init
 * before any vertex is set.
 */
#include "Rendering/SkeletalMeshRenderData.h"
#include "Engine/SkeletalMesh.h"

// A request for 2-byte indices is a preference: one index above 65535 switches the whole buffer to
// 4 bytes, as the cast would otherwise wrap 65536 to 0. Any requested size other than 2 also gives
// 4 bytes.
void FMultiSizeIndexContainer::RebuildIndexBuffer(uint8 InDataTypeSize, const TArray<uint32>& NewArray)
{
	bool bFits16 = true;
	for (const uint32 Index : NewArray)
	{
		bFits16 &= Index <= 0xFFFFu;
	}
	DataTypeSize = (InDataTypeSize == 2 && bFits16) ? 2 : 4;
	Indices16.Empty();
	Indices32.Empty();
	if (DataTypeSize == 2)
	{
		Indices16.SetNum(NewArray.Num());
		for (int32 Position = 0; Position < NewArray.Num(); ++Position)
		{
			Indices16[Position] = static_cast<uint16>(NewArray[Position]);
		}
	}
	else
	{
		Indices32 = NewArray;
	}
}

// Widens 16-bit storage, so the caller gets 32-bit indices whatever the stored size.
void FMultiSizeIndexContainer::GetIndexBuffer(TArray<uint32>& Out) const
{
	if (DataTypeSize == 4)
	{
		Out = Indices32;
		return;
	}
	Out.SetNum(Indices16.Num());
	for (int32 Position = 0; Position < Indices16.Num(); ++Position)
	{
		Out[Position] = Indices16[Position];
	}
}

// Discards earlier contents and allocates just one tangent array and one UV array. The two flags
// must keep matching those arrays, since every accessor uses them to choose which to index.
void FStaticMeshVertexBuffer::Init(int32 InNumVertices, int32 InNumTexCoords, bool bInHighPrecisionTangentBasis, bool bInFullPrecisionUVs)
{
	NumVertices = FMath::Max(InNumVertices, 0);
	NumTexCoords = FMath::Clamp(InNumTexCoords, 1, MAX_TEXCOORDS);
	bUseHighPrecisionTangentBasis = bInHighPrecisionTangentBasis;
	bUseFullPrecisionUVs = bInFullPrecisionUVs;
	LowTangents.Empty();
	HighTangents.Empty();
	FullUVs.Empty();
	HalfUVs.Empty();
	if (bUseHighPrecisionTangentBasis)
	{
		// Two entries per vertex: the tangent at VertexIndex * 2 and the normal right after it.
		HighTangents.SetNum(NumVertices * 2);
	}
	else
	{
		LowTangents.SetNum(NumVertices * 2);
	}
	if (bUseFullPrecisionUVs)
	{
		FullUVs.SetNum(NumVertices * NumTexCoords);
	}
	else
	{
		HalfUVs.SetNum(NumVertices * NumTexCoords);
	}
}

// TangentY is not stored, only the side it lies on. With X = (1,0,0) and Z = (0,0,1), Z ^ X is
// (0,1,0), so Y = (0,1,0) gives +1 and Y = (0,-1,0) gives -1. A dot product of exactly 0 counts as
// +1.
void FStaticMeshVertexBuffer::SetVertexTangents(int32 VertexIndex, const FVector& TangentX, const FVector& TangentY, const FVector& TangentZ)
{
	// The fourth component of the normal keeps the bitangent's handedness.
	const float Handedness = ((TangentZ ^ TangentX) | TangentY) < 0.f ? -1.f : 1.f;
	if (bUseHighPrecisionTangentBasis)
	{
		HighTangents[VertexIndex * 2] = FPackedRGBA16N(TangentX, 0.f);
		HighTangents[VertexIndex * 2 + 1] = FPackedRGBA16N(TangentZ, Handedness);
	}
	else
	{
		LowTangents[VertexIndex * 2] = FPackedNormal(TangentX, 0.f);
		LowTangents[VertexIndex * 2 + 1] = FPackedNormal(TangentZ, Handedness);
	}
}

FVector FStaticMeshVertexBuffer::VertexTangentX(int32 VertexIndex) const
{
	return bUseHighPrecisionTangentBasis ? HighTangents[VertexIndex * 2].ToFVector() : LowTangents[VertexIndex * 2].ToFVector();
}

FVector FStaticMeshVertexBuffer::VertexTangentZ(int32 VertexIndex) const
{
	return bUseHighPrecisionTangentBasis ? HighTangents[VertexIndex * 2 + 1].ToFVector() : LowTangents[VertexIndex * 2 + 1].ToFVector();
}

// Rebuilds the bitangent from the unpacked normal and tangent, then flips it by the stored sign.
// The result is perpendicular to both, so any skew or length the original TangentY had is lost.
FVector FStaticMeshVertexBuffer::VertexTangentY(int32 VertexIndex) const
{
	const bool bNegative =
		bUseHighPrecisionTangentBasis ? HighTangents[VertexIndex * 2 + 1].Components[3] < 0 : LowTangents[VertexIndex * 2 + 1].Components[3] < 0;
	const FVector Y = VertexTangentZ(VertexIndex) ^ VertexTangentX(VertexIndex);
	return bNegative ? -Y : Y;
}

void FStaticMeshVertexBuffer::SetVertexUV(int32 VertexIndex, int32 Channel, const FVector2D& UV)
{
	// The channels of a vertex lie side by side: with 2 channels, vertex 3 channel 1 is element 7.
	// A channel of 2 would silently reach channel 0 of vertex 4, hence the check.
	check(Channel >= 0 && Channel < NumTexCoords);
	if (bUseFullPrecisionUVs)
	{
		FullUVs[VertexIndex * NumTexCoords + Channel] = UV;
	}
	else
	{
		// Half precision limits UVs to steps of 1/1024 between 1 and 2, and coarser ones further
		// out.
		HalfUVs[VertexIndex * NumTexCoords + Channel] = FVector2DHalf(UV);
	}
}

FVector2D FStaticMeshVertexBuffer::GetVertexUV(int32 VertexIndex, int32 Channel) const
{
	check(Channel >= 0 && Channel < NumTexCoords);
	return bUseFullPrecisionUVs ? FullUVs[VertexIndex * NumTexCoords + Channel] : HalfUVs[VertexIndex * NumTexCoords + Channel].ToFVector2D();
}

void FSkinWeightVertexBuffer::Init(const TArray<FSkinWeightInfo>& InWeights, int32 InMaxBoneInfluences)
{
	Weights = InWeights;
	MaxBoneInfluences = FMath::Clamp(InMaxBoneInfluences, 1, MAX_TOTAL_INFLUENCES);
}

// Returns false, with a warning and Out untouched, when the settings or an index are not valid.
// The result is built in a local object and moved to Out only at the end.
bool BuildSkeletalMeshLOD(const TArray<FSkeletalMeshBuildSection>& Sections, const FSkeletalMeshBuildSettings& Settings, FSkeletalMeshLODRenderData& Out)
{
	// Init would quietly clamp too many channels to MAX_TEXCOORDS, and SetVertexUV would then fail
	// its check on the first channel beyond that.
	if (Settings.NumTexCoords < 1 || Settings.NumTexCoords > MAX_TEXCOORDS || (Settings.IndexDataTypeSize != 2 && Settings.IndexDataTypeSize != 4))
	{
		UE_LOG(LogSkeletalMesh, Warning, "BuildSkeletalMeshLOD: %d texture channels and %d-byte indices are not supported", Settings.NumTexCoords,
			static_cast<int32>(Settings.IndexDataTypeSize));
		return false;
	}
	int32 NumVertices = 0;
	// This pass validates every section before anything is built, and counts the vertices so that
	// the buffers can be sized once.
	for (const FSkeletalMeshBuildSection& Section : Sections)
	{
		for (const uint32 Index : Section.Indices)
		{
			if (Index >= static_cast<uint32>(Section.Vertices.Num()))
			{
				UE_LOG(LogSkeletalMesh, Warning, "BuildSkeletalMeshLOD: index %u names no vertex of its section (%d vertices)", Index, Section.Vertices.Num());
				return false;
			}
		}
		NumVertices += Section.Vertices.Num();
	}

	FSkeletalMeshLODRenderData LOD;
	TArray<FVector> Positions;
	Positions.Reserve(NumVertices);
	TArray<FSkinWeightInfo> Weights;
	Weights.Reserve(NumVertices);
	TArray<uint32> Indices;
	LOD.StaticVertexBuffers.StaticMeshVertexBuffer.Init(
		NumVertices, Settings.NumTexCoords, Settings.bUseHighPrecisionTangentBasis, Settings.bUseFullPrecisionUVs);
	int32 MaxInfluences = 1;
	for (const FSkeletalMeshBuildSection& Section : Sections)
	{
		FSkelMeshRenderSection& Render = LOD.RenderSections.Emplace_GetRef();
		Render.MaterialIndex = Section.MaterialIndex;
		// The bases are taken before this section adds anything, so they point at its first index
		// and first vertex in the shared arrays.
		Render.BaseIndex = static_cast<uint32>(Indices.Num());
		Render.NumTriangles = static_cast<uint32>(Section.Indices.Num() / 3);
		Render.BaseVertexIndex = static_cast<uint32>(Positions.Num());
		Render.NumVertices = static_cast<uint32>(Section.Vertices.Num());
		int32 SectionInfluences = 1;
		for (const FSoftSkinVertex& Vertex : Section.Vertices)
		{
			const int32 VertexIndex = Positions.Num();
			Positions.Add(Vertex.Position);
			LOD.StaticVertexBuffers.StaticMeshVertexBuffer.SetVertexTangents(VertexIndex, Vertex.TangentX, Vertex.TangentY, Vertex.TangentZ);
			for (int32 Channel = 0; Channel < Settings.NumTexCoords; ++Channel)
			{
				LOD.StaticVertexBuffers.StaticMeshVertexBuffer.SetVertexUV(VertexIndex, Channel, Vertex.UVs[Channel]);
			}
			FSkinWeightInfo& Weight = Weights.Emplace_GetRef();
			for (int32 Influence = 0; Influence < MAX_TOTAL_INFLUENCES; ++Influence)
			{
				// Unused slots must not reach the bone map, or it would list bones that move no
				// vertex of the section.
				if (Vertex.InfluenceWeights[Influence] == 0)
				{
					continue;
				}
				const FBoneIndexType Bone = Vertex.InfluenceBones[Influence];
				// Bones are renumbered per section in order of first use: mesh bones 7, 3, 7 give
				// the map [7, 3] and local indices 0, 1, 0. The stored influence is meaningful
				// only together with its own section's BoneMap.
				int32 Local = Render.BoneMap.Find(Bone);
				if (Local == INDEX_NONE)
				{
					Local = Render.BoneMap.Add(Bone);
				}
				Weight.InfluenceBones[Influence] = static_cast<FBoneIndexType>(Local);
				Weight.InfluenceWeights[Influence] = Vertex.InfluenceWeights[Influence];
				// Influences keep their slot, so this is the highest used slot plus one and not a
				// count: a vertex using slots 0 and 3 needs 4.
				SectionInfluences = FMath::Max(SectionInfluences, Influence + 1);
			}
		}
		Render.MaxBoneInfluences = SectionInfluences;
		MaxInfluences = FMath::Max(MaxInfluences, SectionInfluences);
		for (const uint32 Index : Section.Indices)
		{
			// Section indices start from 0 in the input and become absolute here. If the first
			// section has 100 vertices, index 5 of the second becomes 105.
			Indices.Add(Render.BaseVertexIndex + Index);
		}
	}
	LOD.StaticVertexBuffers.PositionVertexBuffer.Init(Positions);
	// The buffer serves all sections, so it takes the largest influence count among them.
	LOD.SkinWeightVertexBuffer.Init(Weights, MaxInfluences);
	// The width is decided from the rebased indices, so small sections can still need 4 bytes once
	// their combined vertices pass 65536.
	LOD.MultiSizeIndexContainer.RebuildIndexBuffer(Settings.IndexDataTypeSize, Indices);
	Out = std::move(LOD);
	return true;
}
