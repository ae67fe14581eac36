// Sections of the procedural mesh component and the 8-bit colour conversions they rely on.
#include "Components/ProceduralMeshComponent.h"
#include "KorvikTestHelpers.h"
#include <string>
#include <vector>

namespace
{
// The empty arrays leave an attribute out of a call: on creation its default is used, on update
// the stored values stay.
const TArray<FVector2D> NoUVs;
const TArray<FProcMeshTangent> NoTangents;
const TArray<FColor> NoColors;

// The corners are numbered so that {0, 2, 1} and {1, 2, 3} cover the unit square and share the
// edge from 1 to 2. A new array comes back from each call, so a test may alter its copy.
TArray<FVector> Quad() { return {FVector(0.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 1.f, 0.f)}; }
} // namespace

TEST(ProceduralMeshComponent, SectionsAreCreatedReplacedAndGrown)
{
	EnsureEngineStarted();
	UProceduralMeshComponent* Proc = NewObject<UProceduralMeshComponent>();
	EXPECT_EQ(Proc->GetNumSections(), 0);
	EXPECT_EQ(Proc->GetProcMeshSection(0), nullptr);
	EXPECT_TRUE(Proc->bUseComplexAsSimpleCollision);

	const TArray<FVector> Normals = {FVector(0.f, 0.f, 1.f), FVector(0.f, 1.f, 0.f), FVector(1.f, 0.f, 0.f), FVector(0.f, 0.f, -1.f)};
	const TArray<FVector2D> UVs = {FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(0.f, 1.f), FVector2D(1.f, 1.f)};
	// Creating number 2 in an empty component grows it to three sections. Numbers 0 and 1 become
	// empty fillers, while 3 and -1 still give null.
	Proc->CreateMeshSection(2, Quad(), {0, 2, 1, 1, 2, 3}, Normals, UVs, NoUVs, NoUVs, NoUVs, {FColor(1, 2, 3, 4)}, NoTangents, true);
	ASSERT_EQ(Proc->GetNumSections(), 3);
	EXPECT_EQ(Proc->GetProcMeshSection(0)->ProcVertexBuffer.Num(), 0);
	EXPECT_EQ(Proc->GetProcMeshSection(3), nullptr);
	EXPECT_EQ(Proc->GetProcMeshSection(-1), nullptr);
	const FProcMeshSection& Section = *Proc->GetProcMeshSection(2);
	ASSERT_EQ(Section.ProcVertexBuffer.Num(), 4);
	// Indices are given as int32 and stored as uint32, so the comparison needs an array of the
	// stored type.
	EXPECT_EQ(Section.ProcIndexBuffer, (TArray<uint32>{0, 2, 1, 1, 2, 3}));
	EXPECT_TRUE(Section.bEnableCollision);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Section.ProcVertexBuffer[Index].Position, Quad()[Index]);
		EXPECT_EQ(Section.ProcVertexBuffer[Index].Normal, Normals[Index]);
		EXPECT_EQ(Section.ProcVertexBuffer[Index].UV0, UVs[Index]);
	}
	// Colours given for the first vertex only: the others are white.
	EXPECT_EQ(Section.ProcVertexBuffer[0].Color, FColor(1, 2, 3, 4));
	EXPECT_EQ(Section.ProcVertexBuffer[3].Color, FColor(255, 255, 255, 255));
	// The box is flat, with Z 0 at both ends, since the four corners lie in one plane.
	EXPECT_EQ(Section.SectionLocalBox, FBox(FVector(0.f, 0.f, 0.f), FVector(1.f, 1.f, 0.f)));

	// The same number again replaces the section.
	Proc->CreateMeshSection(2, {FVector(5.f, 5.f, 5.f)}, {}, {}, NoUVs, NoUVs, NoUVs, NoUVs, NoColors, NoTangents, false);
	EXPECT_EQ(Proc->GetNumSections(), 3);
	// The section is fetched again here, because the reference taken above was bound before the
	// replacement.
	EXPECT_EQ(Proc->GetProcMeshSection(2)->ProcVertexBuffer.Num(), 1);
	// Nothing of the old section is carried over: four vertices become one, six indices become
	// none and the collision flag turns false.
	EXPECT_EQ(Proc->GetProcMeshSection(2)->ProcIndexBuffer.Num(), 0);
	EXPECT_FALSE(Proc->GetProcMeshSection(2)->bEnableCollision);
	DestroyObject(Proc);
}

TEST(ProceduralMeshComponent, ShortAttributesTakeDefaultsAndBadTrianglesAreDropped)
{
	EnsureEngineStarted();
	UProceduralMeshComponent* Proc = NewObject<UProceduralMeshComponent>();
	// The capture has to exist before the call whose message is looked for below.
	FLogCapture Log;
	// Triangle 2 names vertex 4 and triangle 3 a negative index; the last two indices are no triangle.
	Proc->CreateMeshSection_LinearColor(
		0, Quad(), {0, 2, 1, 1, 2, 4, -1, 0, 1, 1, 2, 3, 0, 1}, {FVector(1.f, 0.f, 0.f)}, {FVector2D(0.5f, 0.5f)}, NoUVs, NoUVs, NoUVs, {}, NoTangents, false);
	const FProcMeshSection& Section = *Proc->GetProcMeshSection(0);
	// The 14 indices make four triples and a leftover pair. (0, 2, 1) and (1, 2, 3) survive in
	// their given order, and the leftover pair is not counted in the 2 that the log reports.
	EXPECT_EQ(Section.ProcIndexBuffer, (TArray<uint32>{0, 2, 1, 1, 2, 3}));
	EXPECT_TRUE(Log.Contains("dropped 2 triangles"));
	EXPECT_EQ(Section.ProcVertexBuffer[0].Normal, FVector(1.f, 0.f, 0.f));
	// One normal was given for four vertices, so vertex 1 falls back to +Z. In the same way the
	// later vertices get a zero UV, white and a tangent along +X.
	EXPECT_EQ(Section.ProcVertexBuffer[1].Normal, FVector(0.f, 0.f, 1.f));
	EXPECT_EQ(Section.ProcVertexBuffer[0].UV0, FVector2D(0.5f, 0.5f));
	EXPECT_EQ(Section.ProcVertexBuffer[2].UV0, FVector2D(0.f, 0.f));
	EXPECT_EQ(Section.ProcVertexBuffer[2].Color, FColor(255, 255, 255, 255));
	EXPECT_EQ(Section.ProcVertexBuffer[2].Tangent.TangentX, FVector(1.f, 0.f, 0.f));

	// Triangles over no vertices at all are all dropped.
	Proc->CreateMeshSection_LinearColor(1, {}, {0, 0, 0}, {}, NoUVs, NoUVs, NoUVs, NoUVs, {}, NoTangents, false);
	// With no vertices even index 0 is out of range, so the one triangle goes and the section
	// itself is still created.
	EXPECT_EQ(Proc->GetProcMeshSection(1)->ProcIndexBuffer.Num(), 0);
	DestroyObject(Proc);
}

TEST(ProceduralMeshComponent, RefusesSectionNumbersOutsideItsRange)
{
	EnsureEngineStarted();
	UProceduralMeshComponent* Proc = NewObject<UProceduralMeshComponent>();
	FLogCapture Log;
	// The lowest int32 is written as a subtraction because 2147483648 does not fit an int, and a
	// wider element would break the single type that the braced list needs. At the other end,
	// growing to SectionIndex + 1 would overflow for 2147483647.
	for (const int32 SectionIndex : {-1, -2147483647 - 1, UProceduralMeshComponent::MaxSectionIndex + 1, 2147483647})
	{
		Proc->CreateMeshSection_LinearColor(SectionIndex, Quad(), {0, 1, 2}, {}, NoUVs, NoUVs, NoUVs, NoUVs, {}, NoTangents, false);
		// A refused number must leave no partly grown list behind, so the count is checked after
		// each call and not just at the end.
		EXPECT_EQ(Proc->GetNumSections(), 0) << SectionIndex;
	}
	EXPECT_TRUE(Log.Contains("outside 0 .. 65535"));
	DestroyObject(Proc);
}

TEST(ProceduralMeshComponent, UpdateReplacesPositionsAndRefusesAnotherVertexCount)
{
	EnsureEngineStarted();
	UProceduralMeshComponent* Proc = NewObject<UProceduralMeshComponent>();
	// These normals point along +Y, not along the default +Z, so a kept normal can be told from
	// one that was reset.
	const TArray<FVector> Normals = {FVector(0.f, 1.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, 1.f, 0.f)};
	// Only vertex 0 gets a UV and a colour of its own, which is why the checks after the update
	// look at vertex 0.
	Proc->CreateMeshSection(0, Quad(), {0, 2, 1}, Normals, {FVector2D(3.f, 3.f)}, NoUVs, NoUVs, NoUVs, {FColor(9, 9, 9, 9)}, NoTangents, false);
	TArray<FVector> Moved = Quad();
	for (FVector& P : Moved)
	{
		P.Z = 7.f;
	}
	// Empty attribute arrays keep the attributes; a partial colour array is not applied either.
	Proc->UpdateMeshSection(0, Moved, {}, NoUVs, NoUVs, NoUVs, NoUVs, {FColor(1, 1, 1, 1)}, NoTangents);
	// The reference is read again after the later updates, so an update must leave the section
	// where it is stored.
	const FProcMeshSection& Section = *Proc->GetProcMeshSection(0);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_EQ(Section.ProcVertexBuffer[Index].Position, Moved[Index]);
		EXPECT_EQ(Section.ProcVertexBuffer[Index].Normal, Normals[Index]);
	}
	EXPECT_EQ(Section.ProcVertexBuffer[0].UV0, FVector2D(3.f, 3.f));
	EXPECT_EQ(Section.ProcVertexBuffer[0].Color, FColor(9, 9, 9, 9));
	// The box has to be computed again from the new positions: its lower Z goes from 0 to 7.
	EXPECT_EQ(Section.SectionLocalBox.Min.Z, 7.f);
	// An update takes no indices, so the triangles of the creation stay valid as long as the
	// vertex count does. That is why another count is refused.
	EXPECT_EQ(Section.ProcIndexBuffer, (TArray<uint32>{0, 2, 1}));

	// A full-length attribute array is applied.
	const TArray<FVector2D> UVs = {FVector2D(1.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 0.f)};
	Proc->UpdateMeshSection(0, Moved, {}, UVs, NoUVs, NoUVs, NoUVs, NoColors, NoTangents);
	EXPECT_EQ(Section.ProcVertexBuffer[3].UV0, FVector2D(1.f, 0.f));

	FLogCapture Log;
	Proc->UpdateMeshSection(0, {FVector(1.f, 1.f, 1.f)}, {}, NoUVs, NoUVs, NoUVs, NoUVs, NoColors, NoTangents);
	EXPECT_TRUE(Log.Contains("section 0 has 4 vertices but 1 positions were given"));
	// The refusal must come before anything is written. Otherwise vertex 0 would now be at (1, 1,
	// 1).
	EXPECT_EQ(Section.ProcVertexBuffer.Num(), 4);
	EXPECT_EQ(Section.ProcVertexBuffer[0].Position, Moved[0]);
	Proc->UpdateMeshSection(1, Moved, {}, NoUVs, NoUVs, NoUVs, NoUVs, NoColors, NoTangents);
	EXPECT_TRUE(Log.Contains("there is no section 1"));
	// Unlike creation, an update does not grow the list: section 1 is reported as absent and the
	// count stays 1.
	EXPECT_EQ(Proc->GetNumSections(), 1);
	DestroyObject(Proc);
}

TEST(ProceduralMeshComponent, LinearColoursAreStoredAsTheNearestEightBitColour)
{
	EnsureEngineStarted();
	// Every 8-bit colour, read back as linear and written again, is stored unchanged.
	for (int32 Byte = 0; Byte < 256; ++Byte)
	{
		// Pairing a byte with its complement takes both the curved channels and the linear alpha
		// through all 256 values, with neighbouring channels mostly different.
		const uint8 B = static_cast<uint8>(Byte), Other = static_cast<uint8>(255 - Byte);
		const FColor Color(B, Other, B, Other);
		EXPECT_EQ(UProceduralMeshComponent::LinearToVertexColor(FLinearColor(Color)), Color) << Byte;
	}
	// Any value reads back at least as near as through either neighbouring byte.
	auto Distance = [](float Value, const FColor& Color) {
		// X is the error in red, which goes through the sRGB curve, and Y the error in alpha,
		// which is linear. The two are compared separately because their byte steps differ in
		// size.
		const FLinearColor Back(Color);
		return FVector2D(FMath::Abs(Back.R - Value), FMath::Abs(Back.A - Value));
	};
	// Steps of 0.001 are finer than the alpha step of 1/255, about 0.0039, so several values fall
	// between two neighbouring bytes.
	for (int32 Step = 0; Step <= 1000; ++Step)
	{
		const float Value = static_cast<float>(Step) / 1000.f;
		const FColor Stored = UProceduralMeshComponent::LinearToVertexColor(FLinearColor(Value, 0.f, 0.f, Value));
		for (const int32 Shift : {-1, 1})
		{
			// The neighbours are held as int32 so that -1 and 256 can be recognised and skipped.
			// As uint8 they would wrap to 255 and 0.
			const int32 R = Stored.R + Shift, A = Stored.A + Shift;
			if (R >= 0 && R <= 255)
			{
				// Less-or-equal lets a value midway between two bytes go to either of them.
				EXPECT_LE(Distance(Value, Stored).X, Distance(Value, FColor(static_cast<uint8>(R), 0, 0, 0)).X) << Value;
			}
			if (A >= 0 && A <= 255)
			{
				EXPECT_LE(Distance(Value, Stored).Y, Distance(Value, FColor(0, 0, 0, static_cast<uint8>(A))).Y) << Value;
			}
		}
	}
	// Outside [0, 1] clamps; NaN counts as 0.
	EXPECT_EQ(UProceduralMeshComponent::LinearToVertexColor(FLinearColor(-3.f, 7.f, NAN, INFINITY)), FColor(0, 255, 0, 255));
	// Through the sRGB curve 0.5 becomes about 0.7354, and times 255 that is 187.5 and a little,
	// hence 188. Alpha is linear: 0.5 * 255 = 127.5 is a tie, and the lower byte is stored.
	EXPECT_EQ(UProceduralMeshComponent::LinearToVertexColor(FLinearColor(0.5f, 0.5f, 0.5f, 0.5f)), FColor(188, 188, 188, 127));

	UProceduralMeshComponent* Proc = NewObject<UProceduralMeshComponent>();
	Proc->CreateMeshSection_LinearColor(
		0, {FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)}, {}, {}, NoUVs, NoUVs, NoUVs, NoUVs, {FLinearColor(1.f, 0.2158605f, 0.f, 1.f)}, NoTangents, false);
	// 0.2158605 is the linear value of byte 128, so it must come back as 128 when stored through a
	// section.
	EXPECT_EQ(Proc->GetProcMeshSection(0)->ProcVertexBuffer[0].Color, FColor(255, 128, 0, 255));
	// The second vertex has no colour in the list and takes white, as with 8-bit input.
	EXPECT_EQ(Proc->GetProcMeshSection(0)->ProcVertexBuffer[1].Color, FColor(255, 255, 255, 255));
	DestroyObject(Proc);
}

TEST(ColorConversion, EightBitColoursReadBackThroughTheSRGBTable)
{
	// Red, green and blue through the sRGB curve; alpha is the byte times 1/255.
	EXPECT_EQ(FLinearColor(FColor(255, 255, 255, 255)), FLinearColor(1.f, 1.f, 1.f, 1.f));
	EXPECT_EQ(FLinearColor(FColor(0, 0, 0, 0)), FLinearColor(0.f, 0.f, 0.f, 0.f));
	const FLinearColor Half(FColor(128, 128, 128, 128));
	EXPECT_NEAR(Half.R, 0.2158605f, 1e-6f);
	EXPECT_EQ(Half.R, Half.G);
	// Exact equality holds because alpha is a single multiplication by this same float constant,
	// with no curve involved.
	EXPECT_EQ(Half.A, 128.f * 0.003921569f);
	EXPECT_EQ(FLinearColor(FColor(0, 0, 0, 1)).A, 0.003921569f);
	// The linear part of the curve below byte 11.
	EXPECT_NEAR(FLinearColor(FColor(10, 0, 0, 0)).R, 10.f / 255.f / 12.92f, 1e-7f);

	// Every byte survives decoding and re-encoding.
	for (int32 Byte = 0; Byte < 256; ++Byte)
	{
		// Red takes the byte through the curve and alpha takes it linearly, so one colour checks
		// both ways of encoding.
		const FColor Color(static_cast<uint8>(Byte), 0, 0, static_cast<uint8>(Byte));
		EXPECT_EQ(FLinearColor(Color).ToFColor(true), Color) << Byte;
	}
}
