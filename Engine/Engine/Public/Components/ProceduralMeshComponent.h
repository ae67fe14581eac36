#pragma once
// A component that draws and collides triangle meshes held in numbered sections, filled at run time.
#include "Components/SceneComponent.h"

DECLARE_LOG_CATEGORY_EXTERN(LogProceduralComponent);

struct FProcMeshTangent
{
	FVector TangentX = FVector(1.f, 0.f, 0.f);
	bool bFlipTangentY = false;

	FProcMeshTangent() = default;
	FProcMeshTangent(float X, float Y, float Z) : TangentX(X, Y, Z) {}
	FProcMeshTangent(const FVector& InTangentX, bool bInFlipTangentY) : TangentX(InTangentX), bFlipTangentY(bInFlipTangentY) {}
};

// One vertex of a section: colours are kept at 8 bits per channel.
struct FProcMeshVertex
{
	FVector Position;
	FVector Normal = FVector(0.f, 0.f, 1.f);
	FProcMeshTangent Tangent;
	FColor Color = FColor(255, 255, 255, 255);
	FVector2D UV0;
	FVector2D UV1;
	FVector2D UV2;
	FVector2D UV3;
};

struct FProcMeshSection
{
	TArray<FProcMeshVertex> ProcVertexBuffer;
	// Three entries per triangle, each naming a vertex of ProcVertexBuffer.
	TArray<uint32> ProcIndexBuffer;
	FBox SectionLocalBox;
	bool bEnableCollision = false;
	bool bSectionVisible = true;

	void Reset()
	{
		ProcVertexBuffer.Empty();
		ProcIndexBuffer.Empty();
		SectionLocalBox = FBox();
		bEnableCollision = false;
		bSectionVisible = true;
	}
};

class UProceduralMeshComponent : public UMeshComponent
{
	KORVIK_DECLARE_CLASS(UProceduralMeshComponent, UMeshComponent)
public:
	// Section numbers run from 0 to MaxSectionIndex; the component refuses (and logs) others.
	static constexpr int32 MaxSectionIndex = 65535;

	// Use the detailed triangles as the simple collision shape too.
	bool bUseComplexAsSimpleCollision = true;

	// Creates section SectionIndex, or replaces the section of that number; numbers between the old
	// count and SectionIndex get empty sections. Every vertex takes the attribute of its own index
	// where that array has one and a default otherwise (normal (0, 0, 1), zero texture coordinates,
	// white, tangent (1, 0, 0)). Indices are taken a whole triangle at a time: a trailing partial
	// triangle is dropped, and so is every triangle that names a vertex outside the positions (logged).
	void CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
		const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3,
		const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision);
	// As CreateMeshSection with linear colours, each stored by LinearToVertexColor.
	void CreateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
		const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3,
		const TArray<FLinearColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision);

	// Replaces the positions of an existing section, and each other attribute whose array holds exactly
	// one entry per vertex; an attribute given in any other length (empty, typically) is kept. Refuses
	// and logs positions whose count differs from the section's, and a section number without a section.
	void UpdateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
		const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3, const TArray<FColor>& VertexColors,
		const TArray<FProcMeshTangent>& Tangents);

	// The 8-bit colour whose reading back through FLinearColor(const FColor&) (sRGB decoding for red,
	// green and blue, alpha / 255) is nearest to each channel clamped to [0, 1] (NaN counts as 0); a
	// value halfway between two decodings takes the lower byte. Every 8-bit colour read back and written
	// again is thus stored unchanged.
	static FColor LinearToVertexColor(const FLinearColor& Color);

	void ClearMeshSection(int32 SectionIndex);
	void ClearAllMeshSections();
	void SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility);

	int32 GetNumSections() const { return ProcMeshSections.Num(); }
	// Null for a number outside 0 .. GetNumSections() - 1.
	FProcMeshSection* GetProcMeshSection(int32 SectionIndex);
	const FProcMeshSection* GetProcMeshSection(int32 SectionIndex) const;

	// Bounds of every section's positions in the component's space (an invalid box when there are none).
	FBox GetLocalBounds() const;

private:
	// The section to write: grows the list as needed; null (logged) for a number it refuses.
	FProcMeshSection* PrepareSection(int32 SectionIndex, const char* Caller);

	TArray<FProcMeshSection> ProcMeshSections;
};
