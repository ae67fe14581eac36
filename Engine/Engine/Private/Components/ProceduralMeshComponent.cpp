/*
 * Stores caller-supplied geometry as numbered sections, each with one interleaved vertex buffer,
 * an index buffer and a local bounding box. Both create calls pass through PrepareSection, which
 * checks the number and empties the slot, and then FillSection, which writes the contents; they
 * differ in how a vertex gets its 8-bit colour. Linear colours go through lookup tables that are
 * built on first use. An update rewrites vertex data in place and needs a section that already has
 * the same vertex count. Creating and updating both refresh the section's box, because
 * GetLocalBounds merges those boxes without looking at vertices.
 */
#include "Components/ProceduralMeshComponent.h"

DEFINE_LOG_CATEGORY(LogProceduralComponent);

KORVIK_IMPLEMENT_CLASS(UProceduralMeshComponent, "/Script/Engine", nullptr)

namespace
{
// For one channel's 8-bit decoding: Upper[b] is the midpoint between the decodings of b and b + 1
// (Upper[255] is infinite), so the nearest byte to a value is the count of midpoints below it. Start
// holds that count for each multiple of 1/Buckets, where the count for a value in [k, k + 1) / Buckets
// begins; the buckets are narrower than the closest two decodings, so one more comparison ends it.
struct FNearestByteTable
{
	static constexpr int32 Buckets = 4096;
	float Upper[256];
	// One entry more than there are buckets, because a value of exactly 1 lands on index 4096.
	uint8 Start[Buckets + 1];
	// Set when some bucket holds more than one midpoint. A single comparison could then stop
	// short, so Nearest counts on in a loop instead.
	bool bWideBuckets = false;
	explicit FNearestByteTable(float (*Decode)(int32 Byte))
	{
		for (int32 Byte = 0; Byte < 255; ++Byte)
		{
			Upper[Byte] = (Decode(Byte) + Decode(Byte + 1)) * 0.5f;
		}
		Upper[255] = INFINITY;
		for (int32 Bucket = 0; Bucket <= Buckets; ++Bucket)
		{
			Start[Bucket] = CountBelow(0, static_cast<float>(Bucket) / Buckets);
			bWideBuckets |= Bucket > 0 && Start[Bucket] - Start[Bucket - 1] > 1;
		}
	}
	// From must not already exceed the answer, since the loop never steps back. The comparison is
	// strict, so a value exactly on a midpoint takes the lower byte, and the infinite last entry
	// stops the loop at 255.
	uint8 CountBelow(int32 From, float Value) const
	{
		while (Upper[From] < Value)
		{
			++From;
		}
		return static_cast<uint8>(From);
	}
	// An alpha of 0.0099 scales to 40.55 and reads Start[40], which is 2 because 40 / 4096 lies
	// above 0.5 / 255 and 1.5 / 255 but not above 2.5 / 255. Upper[2], about 0.0098, is below the
	// value, so the result is 3.
	uint8 Nearest(float Value) const
	{
		// Without the clamp the scaled value could index outside Start.
		const float Clamped = Value > 0.f ? FMath::Min(Value, 1.f) : 0.f; // NaN as 0
		// Scaling by a power of two is exact, so the bucket's start never lies above the value.
		int32 Index = Start[static_cast<int32>(Clamped * Buckets)];
		Index += Upper[Index] < Clamped ? 1 : 0;
		return bWideBuckets ? CountBelow(Index, Clamped) : static_cast<uint8>(Index);
	}
};

// The decodings of FLinearColor(const FColor&): sRGB for red, green and blue, byte / 255 for alpha.
const FNearestByteTable& ColorTable()
{
	// Built on the first call and shared afterwards. Red alone is sampled because the three colour
	// channels decode alike.
	static const FNearestByteTable Table([](int32 Byte) { return FLinearColor(FColor(static_cast<uint8>(Byte), 0, 0, 0)).R; });
	return Table;
}
const FNearestByteTable& AlphaTable()
{
	static const FNearestByteTable Table([](int32 Byte) { return FLinearColor(FColor(0, 0, 0, static_cast<uint8>(Byte))).A; });
	return Table;
}
} // namespace

// Must give the same bytes as the lambda in CreateMeshSection_LinearColor, which repeats this
// conversion with the tables fetched once.
FColor UProceduralMeshComponent::LinearToVertexColor(const FLinearColor& Color)
{
	const FNearestByteTable& RGB = ColorTable();
	return FColor(RGB.Nearest(Color.R), RGB.Nearest(Color.G), RGB.Nearest(Color.B), AlphaTable().Nearest(Color.A));
}

// Returns the emptied slot, or null after a warning when the number is out of range. The pointer
// leads into ProcMeshSections, so it holds only until that array is next resized.
FProcMeshSection* UProceduralMeshComponent::PrepareSection(int32 SectionIndex, const char* Caller)
{
	if (SectionIndex < 0 || SectionIndex > MaxSectionIndex)
	{
		UE_LOG(LogProceduralComponent, Warning, "%s: section number %d is outside 0 .. %d", Caller, SectionIndex, MaxSectionIndex);
		return nullptr;
	}
	// Asking for section 5 on an empty component makes entries 0 to 5, so section numbers may be
	// used with gaps.
	if (SectionIndex >= ProcMeshSections.Num())
	{
		ProcMeshSections.SetNum(SectionIndex + 1);
	}
	// Emptied without giving the buffers back: a section is often re-created at the same size.
	FProcMeshSection& Section = ProcMeshSections[SectionIndex];
	Section.ProcVertexBuffer.Reset();
	Section.ProcIndexBuffer.Reset();
	Section.SectionLocalBox = FBox();
	// Re-creating a hidden section shows it again.
	Section.bSectionVisible = true;
	return &Section;
}

namespace
{
// Each vertex is written once, complete: its own entry of each attribute array where there is one,
// the default otherwise; ColorAt(Index) gives the 8-bit colour of a vertex that has one.
template <typename TColorAt>
void FillSection(FProcMeshSection& Section, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
	const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3, int32 NumColors, TColorAt&& ColorAt,
	const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	const int32 NumVerts = Vertices.Num();
	const FProcMeshVertex Default;
	// Lets attribute arrays be shorter than the vertex list: with 4 vertices and 2 normals,
	// vertices 2 and 3 get the default normal. Surplus entries are ignored.
	auto At = [](const auto& Array, int32 Index, const auto& Fallback) { return Index < Array.Num() ? Array.GetData()[Index] : Fallback; };
	Section.ProcVertexBuffer.SetNum(NumVerts);
	FProcMeshVertex* Out = Section.ProcVertexBuffer.GetData();
	FVector Min(0.f), Max(0.f);
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		FProcMeshVertex& Vertex = Out[Index];
		const FVector& Position = Vertices.GetData()[Index];
		Vertex.Position = Position;
		Vertex.Normal = At(Normals, Index, Default.Normal);
		Vertex.Tangent = At(Tangents, Index, Default.Tangent);
		Vertex.Color = Index < NumColors ? ColorAt(Index) : Default.Color;
		Vertex.UV0 = At(UV0, Index, Default.UV0);
		Vertex.UV1 = At(UV1, Index, Default.UV1);
		Vertex.UV2 = At(UV2, Index, Default.UV2);
		Vertex.UV3 = At(UV3, Index, Default.UV3);
		// The first vertex seeds both corners. Growing from the initial zeros would stretch the
		// box to the origin for a mesh that lies away from it.
		Min = Index == 0 ? Position : Min.ComponentMin(Position);
		Max = Index == 0 ? Position : Max.ComponentMax(Position);
	}
	FBox Box;
	// With no vertices the box stays default-constructed instead of becoming a point at the
	// origin.
	if (NumVerts > 0)
	{
		Box = FBox(Min, Max);
	}
	Section.SectionLocalBox = Box;

	// Rounds down to whole triangles: 7 indices give 6, and the odd one is left out without
	// counting as dropped.
	const int32 NumTriIndices = Triangles.Num() / 3 * 3;
	Section.ProcIndexBuffer.SetNum(NumTriIndices);
	uint32* OutIndex = Section.ProcIndexBuffer.GetData();
	const int32* InIndex = Triangles.GetData();
	// Write position in the output, which falls behind Corner once a triangle is dropped. If the
	// second of three triangles is bad, the third goes to slots 3 to 5 and Kept ends at 6, the
	// size the buffer is then cut to.
	int32 Kept = 0;
	int32 Dropped = 0;
	for (int32 Corner = 0; Corner < NumTriIndices; Corner += 3)
	{
		const uint32 A = static_cast<uint32>(InIndex[Corner]), B = static_cast<uint32>(InIndex[Corner + 1]), C = static_cast<uint32>(InIndex[Corner + 2]);
		// As unsigned values negative indices lie beyond every vertex too.
		if (A >= static_cast<uint32>(NumVerts) || B >= static_cast<uint32>(NumVerts) || C >= static_cast<uint32>(NumVerts))
		{
			++Dropped;
			continue;
		}
		OutIndex[Kept] = A;
		OutIndex[Kept + 1] = B;
		OutIndex[Kept + 2] = C;
		Kept += 3;
	}
	Section.ProcIndexBuffer.SetNum(Kept);
	if (Dropped > 0)
	{
		UE_LOG(LogProceduralComponent, Warning, "CreateMeshSection: dropped %d triangles that name a vertex outside the section's %d", Dropped, NumVerts);
	}
	Section.bEnableCollision = bCreateCollision;
}
} // namespace

void UProceduralMeshComponent::CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
	const TArray<FVector>& Normals, const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3,
	const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	if (FProcMeshSection* Section = PrepareSection(SectionIndex, "CreateMeshSection"))
	{
		// FillSection calls the lambda only for indices below VertexColors.Num(), so an empty
		// array is never read through this pointer.
		const FColor* Colors = VertexColors.GetData();
		FillSection(
			*Section, Vertices, Triangles, Normals, UV0, UV1, UV2, UV3, VertexColors.Num(), [Colors](int32 Index) { return Colors[Index]; }, Tangents,
			bCreateCollision);
	}
}

void UProceduralMeshComponent::CreateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles,
	const TArray<FVector>& Normals, const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3,
	const TArray<FLinearColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision)
{
	if (FProcMeshSection* Section = PrepareSection(SectionIndex, "CreateMeshSection_LinearColor"))
	{
		const FLinearColor* Colors = VertexColors.GetData();
		// Fetched once here so that the loop over the vertices does not go through the static's
		// initialisation check each time.
		const FNearestByteTable& RGB = ColorTable();
		const FNearestByteTable& Alpha = AlphaTable();
		FillSection(
			*Section, Vertices, Triangles, Normals, UV0, UV1, UV2, UV3, VertexColors.Num(),
			[&](int32 Index) {
				const FLinearColor& C = Colors[Index];
				return FColor(RGB.Nearest(C.R), RGB.Nearest(C.G), RGB.Nearest(C.B), Alpha.Nearest(C.A));
			},
			Tangents, bCreateCollision);
	}
}

// Moves the vertices of an existing section and leaves its triangles, visibility and collision
// flag alone. Positions are required; the other attributes are optional.
void UProceduralMeshComponent::UpdateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<FVector>& Normals,
	const TArray<FVector2D>& UV0, const TArray<FVector2D>& UV1, const TArray<FVector2D>& UV2, const TArray<FVector2D>& UV3, const TArray<FColor>& VertexColors,
	const TArray<FProcMeshTangent>& Tangents)
{
	FProcMeshSection* Section = GetProcMeshSection(SectionIndex);
	if (!Section)
	{
		UE_LOG(LogProceduralComponent, Warning, "UpdateMeshSection: there is no section %d (the component has %d)", SectionIndex, GetNumSections());
		return;
	}
	const int32 NumVerts = Section->ProcVertexBuffer.Num();
	// Checked before anything is written, so a refused update leaves the section as it was.
	if (Vertices.Num() != NumVerts)
	{
		UE_LOG(LogProceduralComponent, Warning,
			"UpdateMeshSection: section %d has %d vertices but %d positions were given; clear and re-create the section to change its vertex count",
			SectionIndex, NumVerts, Vertices.Num());
		return;
	}
	FProcMeshVertex* Out = Section->ProcVertexBuffer.GetData();
	// Adding points only ever grows a box, so it starts afresh; otherwise the old extent would
	// remain after the mesh shrinks.
	Section->SectionLocalBox = FBox();
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		Out[Index].Position = Vertices.GetData()[Index];
		Section->SectionLocalBox += Out[Index].Position;
	}
	// Takes an attribute array only when its length matches exactly. Any other length, empty
	// included, keeps the old values: 3 normals for 4 vertices change nothing, whereas creation
	// would use the 3 and fill in a default.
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

// The entry stays in the array, so the other sections keep their numbers.
void UProceduralMeshComponent::ClearMeshSection(int32 SectionIndex)
{
	if (FProcMeshSection* Section = GetProcMeshSection(SectionIndex))
	{
		Section->Reset();
	}
}

// Removes the entries themselves, so section pointers obtained earlier no longer point at
// anything.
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

// Hidden sections count too, as visibility is not consulted. If no section has a valid box, the
// result is a default FBox.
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
