// Records into procedural mesh sections and back. A record's UVs are the first texture channel, its
// colours go in as linear colours and come back from the section's 8-bit colours through the sRGB
// table; tangents and the other texture channels are never written and never read.
#include "Components/ProceduralMeshComponent.h"
#include "KorvikBPLibrary.h"
#include "KorvikLog.h"
#include <limits>

namespace
{
// Empty arrays passed for the texture channels and tangents that a record has no data for.
const TArray<FVector2D> NoUVs;
const TArray<FProcMeshTangent> NoTangents;

// Both writers end here. Creating a section replaces whatever the component already holds under
// that index, and an index past the end makes the component's section list grow to fit it.
void WriteSection(UProceduralMeshComponent& Mesh, const FMeshData& Data, int32 SectionIndex, bool Collision)
{
	Mesh.CreateMeshSection_LinearColor(SectionIndex, Data.Verts, Data.Tris, Data.Normals, Data.UVs, NoUVs, NoUVs, NoUVs, Data.Colors, NoTangents, Collision);
}

// The engine's 8-bit-to-linear conversion, FLinearColor(const FColor&), tabulated per byte so that
// a large section reads without a call per vertex.
struct FColorDecodeTable
{
	// Two tables are needed because only the colour channels follow the sRGB curve, while alpha is
	// linear: byte 128 decodes to about 0.216 in RGB but to 128/255, about 0.502, in Alpha.
	float RGB[256];
	float Alpha[256];
	FColorDecodeTable()
	{
		// The counter is wider than a byte because a uint8 would wrap from 255 to 0 and never end
		// the loop.
		for (int32 Byte = 0; Byte < 256; ++Byte)
		{
			// Putting the byte in both red and alpha fills both tables from one conversion; green
			// and blue share red's curve, so they need no tables of their own.
			const FLinearColor Decoded(FColor(static_cast<uint8>(Byte), 0, 0, static_cast<uint8>(Byte)));
			RGB[Byte] = Decoded.R;
			Alpha[Byte] = Decoded.A;
		}
	}
	FLinearColor Decode(const FColor& Color) const { return FLinearColor(RGB[Color.R], RGB[Color.G], RGB[Color.B], Alpha[Color.A]); }
};

// Appends the section's contents to a cleared record.
void ReadSection(const FProcMeshSection& Section, FMeshData& Data)
{
	// Built once, on the first section read, and shared by later calls.
	static const FColorDecodeTable Colors;
	const int32 NumVerts = Section.ProcVertexBuffer.Num();
	// All four vertex arrays get the same length, so one index names the same vertex in each.
	Data.Verts.SetNum(NumVerts);
	Data.Normals.SetNum(NumVerts);
	Data.UVs.SetNum(NumVerts);
	Data.Colors.SetNum(NumVerts);
	const FProcMeshVertex* In = Section.ProcVertexBuffer.GetData();
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		Data.Verts[Index] = In[Index].Position;
		Data.Normals[Index] = In[Index].Normal;
		Data.UVs[Index] = In[Index].UV0;
		Data.Colors[Index] = Colors.Decode(In[Index].Color);
	}
	const int32 NumIndices = Section.ProcIndexBuffer.Num();
	Data.Tris.SetNum(NumIndices);
	for (int32 Index = 0; Index < NumIndices; ++Index)
	{
		Data.Tris[Index] = static_cast<int32>(Section.ProcIndexBuffer[Index]);
	}
}
} // namespace

void UKorvikBPLibrary::ProceduralMeshFromMeshData(UProceduralMeshComponent* Mesh, FMeshData& Data, int32 SectionIndex, bool Collision)
{
	if (!IsValid(Mesh))
	{
		UE_LOG(LogKorvik, Warning, "ProceduralMeshFromMeshData: no procedural mesh component (null or pending kill); nothing is written");
		return;
	}
	WriteSection(*Mesh, Data, SectionIndex, Collision);
}

void UKorvikBPLibrary::ProceduralMeshFromMeshDataStorage(UProceduralMeshComponent* Mesh, FMeshDataStorage& Data, int32 SectionIndex, bool Collision)
{
	if (!IsValid(Mesh))
	{
		UE_LOG(LogKorvik, Warning, "ProceduralMeshFromMeshDataStorage: no procedural mesh component (null or pending kill); nothing is written");
		return;
	}
	// Record Index goes to section SectionIndex + Index: three records from 4 fill sections 4, 5
	// and 6.
	for (int32 Index = 0; Index < Data.Array.Num(); ++Index)
	{
		// Computed wide: section numbers past the largest 32-bit value exist for no component.
		const int64 Number = static_cast<int64>(SectionIndex) + Index;
		// Numbers only rise from here, so the first one out of range ends the loop; from
		// 2147483646, records 0 and 1 fit and record 2 stops it.
		if (Number > static_cast<int64>(std::numeric_limits<int32>::max()))
		{
			UE_LOG(LogKorvik, Warning, "ProceduralMeshFromMeshDataStorage: section numbers end at 2147483647; records from %d on are not written", Index);
			break;
		}
		WriteSection(*Mesh, Data.Array[Index], static_cast<int32>(Number), Collision);
	}
}

void UKorvikBPLibrary::GetProcMeshSectionData(UProceduralMeshComponent* Proc, FMeshData& Data, int32 Section)
{
	// Clearing comes before the checks, so a null component or a missing section leaves an empty
	// record, not the caller's old contents.
	ClearMeshData(Data);
	if (!Proc)
	{
		UE_LOG(LogKorvik, Warning, "GetProcMeshSectionData: no procedural mesh component; the record is left empty");
		return;
	}
	const FProcMeshSection* Source = Proc->GetProcMeshSection(Section);
	// A section number the component does not have gives null here and is passed over without a
	// warning.
	if (Source)
	{
		ReadSection(*Source, Data);
	}
}

void UKorvikBPLibrary::GetProcMeshAllData(UProceduralMeshComponent* Proc, FMeshDataStorage& Data)
{
	Data = FMeshDataStorage();
	if (!Proc)
	{
		UE_LOG(LogKorvik, Warning, "GetProcMeshAllData: no procedural mesh component; the collection is left empty");
		return;
	}
	const int32 NumSections = Proc->GetNumSections();
	Data.Array.SetNum(NumSections);
	for (int32 Index = 0; Index < NumSections; ++Index)
	{
		// An empty section still takes its place as an empty record, so positions in the array
		// match section numbers.
		GetProcMeshSectionData(Proc, Data.Array[Index], Index);
	}
}

void UKorvikBPLibrary::SetUseComplexAsSimpleCollision(UProceduralMeshComponent* Mesh, bool Value)
{
	if (!Mesh)
	{
		UE_LOG(LogKorvik, Warning, "SetUseComplexAsSimpleCollision: no procedural mesh component; nothing is set");
		return;
	}
	// Only the flag changes here; the component consults it when it builds collision, so set it
	// before creating sections with collision.
	Mesh->bUseComplexAsSimpleCollision = Value;
}

KORVIK_FUNCTION(UKorvikBPLibrary, ProceduralMeshFromMeshData, 0, "UProceduralMeshComponent* Mesh, FMeshData& Data, int32 SectionIndex, bool Collision")
KORVIK_FUNCTION(
	UKorvikBPLibrary, ProceduralMeshFromMeshDataStorage, 0, "UProceduralMeshComponent* Mesh, FMeshDataStorage& Data, int32 SectionIndex, bool Collision")
KORVIK_FUNCTION(UKorvikBPLibrary, GetProcMeshAllData, 0, "UProceduralMeshComponent* Proc, FMeshDataStorage& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, GetProcMeshSectionData, 0, "UProceduralMeshComponent* Proc, FMeshData& Data, int32 Section")
KORVIK_FUNCTION(UKorvikBPLibrary, SetUseComplexAsSimpleCollision, 0, "UProceduralMeshComponent* Mesh, bool Value")
