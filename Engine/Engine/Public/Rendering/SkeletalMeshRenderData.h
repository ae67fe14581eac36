#pragma once
// The render data of a skeletal mesh: per level of detail, its sections, index buffer, vertex
// positions, tangent basis, texture coordinates and skin weights.
#include "Rendering/PackedVertexTypes.h"

using FBoneIndexType = uint16;

// Most bones one vertex can follow.
constexpr int32 MAX_TOTAL_INFLUENCES = 8;
// Most texture coordinate channels a vertex can carry.
constexpr int32 MAX_TEXCOORDS = 4;

// A run of triangles and the vertices they use. Skin weights of its vertices name bones by their
// position in BoneMap, which holds reference-skeleton bone indices.
struct FSkelMeshRenderSection
{
	int32 MaterialIndex = 0;
	uint32 BaseIndex = 0;
	uint32 NumTriangles = 0;
	uint32 BaseVertexIndex = 0;
	uint32 NumVertices = 0;
	int32 MaxBoneInfluences = 4;
	TArray<FBoneIndexType> BoneMap;
};

// An index buffer stored at 16 or 32 bits per index.
class FMultiSizeIndexContainer
{
public:
	// DataTypeSize 2 keeps each index's low 16 bits (the caller chooses 2 only when every index fits).
	void RebuildIndexBuffer(uint8 InDataTypeSize, const TArray<uint32>& NewArray);
	uint8 GetDataTypeSize() const { return DataTypeSize; }
	int32 Num() const { return DataTypeSize == 2 ? Indices16.Num() : Indices32.Num(); }
	uint32 GetIndex(int32 Position) const { return DataTypeSize == 2 ? Indices16[Position] : Indices32[Position]; }
	// Every index in buffer order; replaces Out's contents.
	void GetIndexBuffer(TArray<uint32>& Out) const;

private:
	uint8 DataTypeSize = 2;
	TArray<uint16> Indices16;
	TArray<uint32> Indices32;
};

class FPositionVertexBuffer
{
public:
	void Init(const TArray<FVector>& InPositions) { Positions = InPositions; }
	int32 GetNumVertices() const { return Positions.Num(); }
	const FVector& VertexPosition(int32 VertexIndex) const { return Positions[VertexIndex]; }
	const TArray<FVector>& GetPositions() const { return Positions; }

private:
	TArray<FVector> Positions;
};

// Tangent basis (tangent X and normal Z per vertex, at 8 or 16 bits per component) and texture
// coordinates (NumTexCoords channels per vertex, as floats or half floats).
class FStaticMeshVertexBuffer
{
public:
	void Init(int32 InNumVertices, int32 InNumTexCoords, bool bInHighPrecisionTangentBasis, bool bInFullPrecisionUVs);
	int32 GetNumVertices() const { return NumVertices; }
	int32 GetNumTexCoords() const { return NumTexCoords; }
	bool GetUseHighPrecisionTangentBasis() const { return bUseHighPrecisionTangentBasis; }
	bool GetUseFullPrecisionUVs() const { return bUseFullPrecisionUVs; }

	void SetVertexTangents(int32 VertexIndex, const FVector& TangentX, const FVector& TangentY, const FVector& TangentZ);
	FVector VertexTangentX(int32 VertexIndex) const;
	// The normal.
	FVector VertexTangentZ(int32 VertexIndex) const;
	// The bitangent, rebuilt from X, Z and the sign kept in Z's fourth component.
	FVector VertexTangentY(int32 VertexIndex) const;

	void SetVertexUV(int32 VertexIndex, int32 Channel, const FVector2D& UV);
	// Entry VertexIndex * NumTexCoords + Channel of the coordinate buffer.
	FVector2D GetVertexUV(int32 VertexIndex, int32 Channel) const;

	// The raw packed entries, two per vertex (tangent X, then normal), for the chosen precision.
	const TArray<FPackedNormal>& GetLowPrecisionTangents() const { return LowTangents; }
	const TArray<FPackedRGBA16N>& GetHighPrecisionTangents() const { return HighTangents; }
	TArray<FPackedNormal>& GetLowPrecisionTangents() { return LowTangents; }
	TArray<FPackedRGBA16N>& GetHighPrecisionTangents() { return HighTangents; }

private:
	int32 NumVertices = 0;
	int32 NumTexCoords = 1;
	bool bUseHighPrecisionTangentBasis = false;
	bool bUseFullPrecisionUVs = true;
	TArray<FPackedNormal> LowTangents;
	TArray<FPackedRGBA16N> HighTangents;
	TArray<FVector2D> FullUVs;
	TArray<FVector2DHalf> HalfUVs;
};

struct FStaticMeshVertexBuffers
{
	FPositionVertexBuffer PositionVertexBuffer;
	FStaticMeshVertexBuffer StaticMeshVertexBuffer;
};

struct FSkinWeightInfo
{
	FBoneIndexType InfluenceBones[MAX_TOTAL_INFLUENCES] = {};
	// Weights in 1/255 steps; a vertex's weights normally sum to 255.
	uint8 InfluenceWeights[MAX_TOTAL_INFLUENCES] = {};
};

class FSkinWeightVertexBuffer
{
public:
	void Init(const TArray<FSkinWeightInfo>& InWeights, int32 InMaxBoneInfluences);
	int32 GetNumVertices() const { return Weights.Num(); }
	int32 GetMaxBoneInfluences() const { return MaxBoneInfluences; }
	const FSkinWeightInfo& GetVertexSkinWeights(int32 VertexIndex) const { return Weights[VertexIndex]; }
	const TArray<FSkinWeightInfo>& GetWeights() const { return Weights; }

private:
	TArray<FSkinWeightInfo> Weights;
	int32 MaxBoneInfluences = 4;
};

struct FSkeletalMeshLODRenderData
{
	TArray<FSkelMeshRenderSection> RenderSections;
	FMultiSizeIndexContainer MultiSizeIndexContainer;
	FStaticMeshVertexBuffers StaticVertexBuffers;
	FSkinWeightVertexBuffer SkinWeightVertexBuffer;

	int32 GetNumVertices() const { return StaticVertexBuffers.PositionVertexBuffer.GetNumVertices(); }
	const FSkinWeightVertexBuffer* GetSkinWeightVertexBuffer() const { return &SkinWeightVertexBuffer; }
};

struct FSkeletalMeshRenderData
{
	TArray<FSkeletalMeshLODRenderData> LODRenderData;
};

// One vertex as a mesh is built: bones by reference-skeleton index.
struct FSoftSkinVertex
{
	FVector Position;
	FVector TangentX = FVector(1.f, 0.f, 0.f);
	FVector TangentY = FVector(0.f, 1.f, 0.f);
	FVector TangentZ = FVector(0.f, 0.f, 1.f);
	FVector2D UVs[MAX_TEXCOORDS];
	FBoneIndexType InfluenceBones[MAX_TOTAL_INFLUENCES] = {};
	uint8 InfluenceWeights[MAX_TOTAL_INFLUENCES] = {};
};

// One section as a mesh is built: its vertices and its triangles (indices into its own vertices).
struct FSkeletalMeshBuildSection
{
	TArray<FSoftSkinVertex> Vertices;
	TArray<uint32> Indices;
	int32 MaterialIndex = 0;
};

struct FSkeletalMeshBuildSettings
{
	bool bUseHighPrecisionTangentBasis = false;
	bool bUseFullPrecisionUVs = true;
	int32 NumTexCoords = 1;
	// 2 or 4; 2 is used only when every index fits in 16 bits.
	uint8 IndexDataTypeSize = 4;
};

// Builds one level of detail: sections in order, each section's vertices after the previous ones,
// each section's bone map from the bones its vertices use. False (Out untouched, logged) when an index
// names no vertex of its section or the settings are out of range.
bool BuildSkeletalMeshLOD(const TArray<FSkeletalMeshBuildSection>& Sections, const FSkeletalMeshBuildSettings& Settings, FSkeletalMeshLODRenderData& Out);
