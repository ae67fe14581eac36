#include "Components/ProceduralMeshComponent.h"

DEFINE_LOG_CATEGORY(LogProceduralComponent);

KORVIK_IMPLEMENT_CLASS(UProceduralMeshComponent, "/Script/Engine", nullptr)

FProcMeshSection* UProceduralMeshComponent::PrepareSection(int32 SectionIndex, const char* Caller)
{
	if (SectionIndex < 0 || SectionIndex > MaxSectionIndex)
	{
		UE_LOG(LogProceduralComponent, Warning, "%s: section number %d is outside 0 .. %d", Caller, SectionIndex, MaxSectionIndex);
		return nullptr;
	}
	if (SectionIndex >= ProcMeshSections.Num())
	{
		ProcMeshSections.SetNum(SectionIndex + 1);
	}
	FProcMeshSection& Section = ProcMeshSections[SectionIndex];
	Section.Reset();
	return &Section;
}

void UProceduralMeshComponent::FillSection(FProcMeshSection& Section, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
	const TArray<FVector>& Normals, const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2,
	const TArray<FVector2D>& UV3, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	const int32 NumVerts = Vertices.Num();
	Section.ProcVertexBuffer.SetNum(NumVerts);
	FProcMeshVertex* Out = Section.ProcVertexBuffer.GetData();
	const bool bNormals = Normals.Num() > 0, bTangents = Tangents.Num() > 0;
	const bool bUV0 = UV0.Num() > 0, bUV1 = UV1.Num() > 0, bUV2 = UV2.Num() > 0, bUV3 = UV3.Num() > 0;
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		FProcMeshVertex& Vertex = Out[Index];
		Vertex.Position = Vertices.GetData()[Index];
		Section.SectionLocalBox += Vertex.Position;
		if (bNormals && Index < Normals.Num())
		{
			Vertex.Normal = Normals.GetData()[Index];
		}
		if (bTangents && Index < Tangents.Num())
		{
			Vertex.Tangent = Tangents.GetData()[Index];
		}
		if (bUV0 && Index < UV0.Num())
		{
			Vertex.UV0 = UV0.GetData()[Index];
		}
		if (bUV1 && Index < UV1.Num())
		{
			Vertex.UV1 = UV1.GetData()[Index];
		}
		if (bUV2 && Index < UV2.Num())
		{
			Vertex.UV2 = UV2.GetData()[Index];
		}
		if (bUV3 && Index < UV3.Num())
		{
			Vertex.UV3 = UV3.GetData()[Index];
		}
	}

	const int32 NumTriIndices = Triangles.Num() / 3 * 3;
	Section.ProcIndexBuffer.SetNum(NumTriIndices);
	uint32* OutIndex = Section.ProcIndexBuffer.GetData();
	const int32* InIndex = Triangles.GetData();
	int32 Kept = 0;
	int32 Dropped = 0;
	for (int32 Corner = 0; Corner < NumTriIndices; Corner += 3)
	{
		const int32 A = InIndex[Corner], B = InIndex[Corner + 1], C = InIndex[Corner + 2];
		// Unsigned comparison also rejects negative indices.
		if (static_cast<uint32>(A) >= static_cast<uint32>(NumVerts) || static_cast<uint32>(B) >= static_cast<uint32>(NumVerts) ||
			static_cast<uint32>(C) >= static_cast<uint32>(NumVerts))
		{
			++Dropped;
			continue;
		}
		OutIndex[Kept] = static_cast<uint32>(A);
		OutIndex[Kept + 1] = static_cast<uint32>(B);
		OutIndex[Kept + 2] = static_cast<uint32>(C);
		Kept += 3;
	}
	Section.ProcIndexBuffer.SetNum(Kept);
	if (Dropped > 0)
	{
		UE_LOG(LogProceduralComponent, Warning, "CreateMeshSection: dropped %d triangles that name a vertex outside the section's %d", Dropped, NumVerts);
	}
	Section.bEnableCollision = bCreateCollision;
}

void UProceduralMeshComponent::CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
	const TArray<FVector>& Normals, const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2,
	const TArray<FVector2D>& UV3, const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	FProcMeshSection* Section = PrepareSection(SectionIndex, "CreateMeshSection");
	if (!Section)
	{
		return;
	}
	FillSection(*Section, Vertices, Triangles, Normals, UV0, UV1, UV2, UV3, Tangents, bCreateCollision);
	const int32 NumColors = FMath::Min(VertexColors.Num(), Section->ProcVertexBuffer.Num());
	for (int32 Index = 0; Index < NumColors; ++Index)
	{
		Section->ProcVertexBuffer[Index].Color = VertexColors[Index];
	}
}

void UProceduralMeshComponent::CreateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
	const TArray<FVector>& Normals, const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2,
	const TArray<FVector2D>& UV3, const TArray<FLinearColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	FProcMeshSection* Section = PrepareSection(SectionIndex, "CreateMeshSection_LinearColor");
	if (!Section)
	{
		return;
	}
	FillSection(*Section, Vertices, Triangles, Normals, UV0, UV1, UV2, UV3, Tangents, bCreateCollision);
	const int32 NumColors = FMath::Min(VertexColors.Num(), Section->ProcVertexBuffer.Num());
	FProcMeshVertex* Out = Section->ProcVertexBuffer.GetData();
	const FLinearColor* In = VertexColors.GetData();
	for (int32 Index = 0; Index < NumColors; ++Index)
	{
		Out[Index].Color = In[Index].ToFColor(true);
	}
}

void UProceduralMeshComponent::UpdateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<FVector>& Normals,
	const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3,
	const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents)
{
	FProcMeshSection* Section = GetProcMeshSection(SectionIndex);
	if (!Section)
	{
		UE_LOG(LogProceduralComponent, Warning, "UpdateMeshSection: there is no section %d (the component has %d)", SectionIndex, GetNumSections());
		return;
	}
	const int32 NumVerts = Section->ProcVertexBuffer.Num();
	if (Vertices.Num() != NumVerts)
	{
		UE_LOG(LogProceduralComponent, Warning,
			"UpdateMeshSection: section %d has %d vertices but %d positions were given; clear and re-create the section to change its vertex count",
			SectionIndex, NumVerts, Vertices.Num());
		return;
	}
	FProcMeshVertex* Out = Section->ProcVertexBuffer.GetData();
	Section->SectionLocalBox = FBox();
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		Out[Index].Position = Vertices.GetData()[Index];
		Section->SectionLocalBox += Out[Index].Position;
	}
	auto Replace = [&](const auto& Source, auto Member) {
		if (Source.Num() == NumVerts)
		{
			for (int32 Index = 0; Index < NumVerts; ++Index)
			{
				Out[Index].*Member = Source.GetData()[Index];
			}
		}
	};
	Replace(Normals, &FProcMeshVertex::Normal);
	Replace(UV0, &FProcMeshVertex::UV0);
	Replace(UV1, &FProcMeshVertex::UV1);
	Replace(UV2, &FProcMeshVertex::UV2);
	Replace(UV3, &FProcMeshVertex::UV3);
	Replace(VertexColors, &FProcMeshVertex::Color);
	Replace(Tangents, &FProcMeshVertex::Tangent);
}

void UProceduralMeshComponent::ClearMeshSection(int32 SectionIndex)
{
	if (FProcMeshSection* Section = GetProcMeshSection(SectionIndex))
	{
		Section->Reset();
	}
}

void UProceduralMeshComponent::ClearAllMeshSections() { ProcMeshSections.Empty(); }

void UProceduralMeshComponent::SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility)
{
	if (FProcMeshSection* Section = GetProcMeshSection(SectionIndex))
	{
		Section->bSectionVisible = bNewVisibility;
	}
}

FProcMeshSection* UProceduralMeshComponent::GetProcMeshSection(int32 SectionIndex)
{
	return ProcMeshSections.IsValidIndex(SectionIndex) ? &ProcMeshSections[SectionIndex] : nullptr;
}

const FProcMeshSection* UProceduralMeshComponent::GetProcMeshSection(int32 SectionIndex) const
{
	return ProcMeshSections.IsValidIndex(SectionIndex) ? &ProcMeshSections[SectionIndex] : nullptr;
}

FBox UProceduralMeshComponent::GetLocalBounds() const
{
	FBox Bounds;
	for (const FProcMeshSection& Section : ProcMeshSections)
	{
		if (Section.SectionLocalBox.IsValid)
		{
			Bounds += Section.SectionLocalBox;
		}
	}
	return Bounds;
}
