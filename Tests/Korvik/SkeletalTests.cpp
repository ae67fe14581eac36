// Skinned meshes into records and procedural sections, vertex collapse and the nearest bone.
#include "Components/ProceduralMeshComponent.h"
#include "HostLibrary.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include "SkinnedMeshTestHelpers.h"
#include <string>
#include <vector>

namespace
{
using Lib = UKorvikBPLibrary;

// The strip with its hip lifted by 30: every skinned position is the rest position + (0, 0, 30).
const FVector Lift(0.f, 0.f, 30.f);
// The caller owns the returned component and ends it with SkinnedStrip::Destroy. The pose is set
// on the finished component, so the asset's rest positions stay unlifted and a test can tell a
// skinned position from a rest position by its Z.
USkeletalMeshComponent* MakeLiftedStrip(const FSkeletalMeshBuildSettings& Settings = FSkeletalMeshBuildSettings())
{
	USkeletalMeshComponent* Component = SkinnedStrip::MakeComponent(Settings);
	Component->SetBoneSpaceTransformByName(FName("Hip"), FTransform(Lift));
	return Component;
}

// Gives a braced list a type and puts it inside parentheses, so that its commas do not split the
// arguments of the EXPECT macros.
TArray<FVector> Points(std::initializer_list<FVector> List) { return TArray<FVector>(List); }

} // namespace

// ---- GetSkeletalMeshData ----

TEST(GetSkeletalMeshData, ReadsPoseRestPositionsNormalsAndFirstUVsAtEveryPrecision)
{
	// The three loops cover eight storage layouts: two tangent precisions, two UV precisions and
	// two index widths. The values read back must be the same in each, within the rounding of the
	// layout.
	EnsureEngineStarted();
	for (const bool bHighPrecision : {false, true})
	{
		for (const bool bFullUVs : {false, true})
		{
			for (const uint8 IndexSize : {uint8(2), uint8(4)})
			{
				// The assertions below do not name the layout, so the trace adds it to any failure
				// message.
				SCOPED_TRACE(testing::Message() << "high " << bHighPrecision << " full " << bFullUVs << " index " << int32(IndexSize));
				FSkeletalMeshBuildSettings Settings;
				Settings.bUseHighPrecisionTangentBasis = bHighPrecision;
				Settings.bUseFullPrecisionUVs = bFullUVs;
				Settings.NumTexCoords = 2;
				Settings.IndexDataTypeSize = IndexSize;
				USkeletalMeshComponent* Component = MakeLiftedStrip(Settings);
				// One marker entry is already in the array. The call must append after it, which
				// is why the rest positions are expected from index 1 on and the count is one more
				// than the vertex count.
				TArray<FVector> StaticVerts = {FVector(-1.f)};
				const FMeshData Data = Lib::GetSkeletalMeshData(Component, false, false, StaticVerts);
				ASSERT_EQ(Data.Verts.Num(), SkinnedStrip::NumVertices);
				ASSERT_EQ(Data.Normals.Num(), SkinnedStrip::NumVertices);
				ASSERT_EQ(Data.UVs.Num(), SkinnedStrip::NumVertices);
				ASSERT_EQ(StaticVerts.Num(), SkinnedStrip::NumVertices + 1);
				EXPECT_EQ(StaticVerts[0], FVector(-1.f));
				EXPECT_EQ(Data.Colors.Num(), 0);
				EXPECT_EQ(Data.Tris, SkinnedStrip::Triangles());
				// One step of the stored normal component: signed 16-bit values divide by 32767,
				// signed 8-bit values by 127. A decoded normal may differ from the source by at
				// most that much per axis.
				const float NormalStep = bHighPrecision ? 1.f / 32767.f : 1.f / 127.f;
				for (int32 Vertex = 0; Vertex < SkinnedStrip::NumVertices; ++Vertex)
				{
					// Skinned positions go through the bone transforms and get a small tolerance.
					// The rest positions on the next line are compared exactly.
					ExpectNearVector(Data.Verts[Vertex], SkinnedStrip::RestPosition(Vertex) + Lift, 1e-3f);
					EXPECT_EQ(StaticVerts[Vertex + 1], SkinnedStrip::RestPosition(Vertex));
					// Rest-pose normals: the pose does not turn them.
					ExpectNearVector(Data.Normals[Vertex], SkinnedStrip::Normal(Vertex), NormalStep);
					const FVector2D Expected = SkinnedStrip::UV0(Vertex);
					// A tolerance of zero demands the exact float for full-precision UVs; the
					// reduced format may round.
					EXPECT_NEAR(Data.UVs[Vertex].X, Expected.X, bFullUVs ? 0.f : 1e-3f);
					EXPECT_NEAR(Data.UVs[Vertex].Y, Expected.Y, bFullUVs ? 0.f : 1e-3f);
				}
				// The read leaves the remaining fields of the record at their defaults.
				EXPECT_EQ(Data.Time, 0.f);
				EXPECT_FALSE(Data.Updated);
				EXPECT_EQ(Data.BoundsRadius, 0.f);
				SkinnedStrip::Destroy(Component);
			}
		}
	}
}

TEST(GetSkeletalMeshData, FlagsChangeNothingAndStaticVertsGrowEachCall)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = MakeLiftedStrip();
	// Rotation, offset and scale are all far from identity, so positions or normals taken into
	// world space would differ visibly from the first read.
	Component->SetWorldTransform(FTransform(FRotator(10.f, 20.f, 30.f), FVector(1.f, 2.f, 3.f), FVector(2.f, 2.f, 2.f)));
	TArray<FVector> StaticVerts;
	const FMeshData First = Lib::GetSkeletalMeshData(Component, false, false, StaticVerts);
	for (const bool Velocity : {false, true})
	{
		for (const bool World : {false, true})
		{
			// A fresh array for each call keeps StaticVerts at exactly one read until the repeated
			// call after the loops.
			TArray<FVector> Other;
			const FMeshData Data = Lib::GetSkeletalMeshData(Component, Velocity, World, Other);
			EXPECT_EQ(Data.Verts, First.Verts);
			EXPECT_EQ(Data.Normals, First.Normals);
			EXPECT_EQ(Data.UVs, First.UVs);
			EXPECT_EQ(Data.Tris, First.Tris);
		}
	}
	Lib::GetSkeletalMeshData(Component, false, false, StaticVerts);
	ASSERT_EQ(StaticVerts.Num(), 2 * SkinnedStrip::NumVertices);
	// The second read is appended behind the first, so its vertex 3 sits at NumVertices + 3.
	EXPECT_EQ(StaticVerts[SkinnedStrip::NumVertices + 3], SkinnedStrip::RestPosition(3));
	SkinnedStrip::Destroy(Component);
}

TEST(GetSkeletalMeshData, PackedNormalComponentsDecodeByTheirScale)
{
	EnsureEngineStarted();
	struct FCase
	{
		bool bHighPrecision;
		int32 Stored;
		float Decoded;
	};
	// The stored integer is multiplied by 1/127 or 1/32767 and not clamped. The lowest values
	// therefore decode slightly beyond -1: -128 gives about -1.00787 and -32768 about -1.00003.
	const FCase Cases[] = {
		{false, 127, 1.f},
		{false, -127, -1.f},
		{false, -128, -128.f * 0.007874015718698502f},
		{true, 32767, 1.f},
		{true, -32768, -32768.f * 3.0518509447574615e-05f},
	};
	for (const FCase& Case : Cases)
	{
		FSkeletalMeshBuildSettings Settings;
		Settings.bUseHighPrecisionTangentBasis = Case.bHighPrecision;
		USkeletalMeshComponent* Component = SkinnedStrip::MakeComponent(Settings);
		// The test writes into the vertex buffer of LOD 0 itself, so the exact integer of the case
		// is decoded, whatever the builder stored there.
		FStaticMeshVertexBuffer& Buffer = Component->GetSkeletalMesh()->GetResourceForRendering()->LODRenderData[0].StaticVertexBuffers.StaticMeshVertexBuffer;
		// Entry 1 is vertex 0's normal; its fourth component is dropped.
		for (int32 Axis = 0; Axis < 4; ++Axis)
		{
			if (Case.bHighPrecision)
			{
				// The fourth component gets 5, a value that none of the cases uses, so it would
				// show if it were read in place of X, Y or Z.
				Buffer.GetHighPrecisionTangents()[1].Components[Axis] = static_cast<int16>(Axis == 3 ? 5 : Case.Stored);
			}
			else
			{
				Buffer.GetLowPrecisionTangents()[1].Components[Axis] = static_cast<int8>(Axis == 3 ? 5 : Case.Stored);
			}
		}
		TArray<FVector> StaticVerts;
		const FMeshData Data = Lib::GetSkeletalMeshData(Component, false, false, StaticVerts);
		// FVector with one argument fills all three axes, and the comparison is exact, so the
		// scale has to match to the last bit of the float product.
		EXPECT_EQ(Data.Normals[0], FVector(Case.Decoded)) << Case.Stored;
		SkinnedStrip::Destroy(Component);
	}
}

TEST(GetSkeletalMeshData, NoComponentOrAssetGivesAnEmptyRecord)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* NoAsset = NewObject<USkeletalMeshComponent>();
	USkeletalMeshComponent* NoRenderData = NewObject<USkeletalMeshComponent>();
	NoRenderData->SetSkeletalMesh(NewObject<USkeletalMesh>());
	// This component still refers to its asset after the asset is destroyed, which is a different
	// state from never having had one.
	USkeletalMeshComponent* AssetGone = SkinnedStrip::MakeComponent();
	DestroyObject(AssetGone->GetSkeletalMesh());
	for (USkeletalMeshComponent* Component : {static_cast<USkeletalMeshComponent*>(nullptr), NoAsset, NoRenderData, AssetGone})
	{
		// The filled array shows that a failed read neither appends to the caller's rest positions
		// nor clears them.
		TArray<FVector> StaticVerts = {FVector(4.f)};
		const FMeshData Data = Lib::GetSkeletalMeshData(Component, true, true, StaticVerts);
		EXPECT_EQ(Data.Verts.Num() + Data.Tris.Num() + Data.Normals.Num() + Data.UVs.Num(), 0);
		EXPECT_EQ(StaticVerts, Points({FVector(4.f)}));
	}
	// NoRenderData still has an asset here and goes through SkinnedStrip::Destroy. The other two
	// have no live asset, so just the components are destroyed.
	SkinnedStrip::Destroy(NoRenderData);
	DestroyObject(NoAsset);
	DestroyObject(AssetGone);
}

// ---- UpdateMeshDataSkelVerts ----

TEST(UpdateMeshDataSkelVerts, EmptyRemapTakesEverySkinnedPosition)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = MakeLiftedStrip();
	TArray<FVector> StaticVerts;
	TMap<int32, int32> Remap;
	// The record starts empty, too short and too long. With an empty remap it is resized to the
	// ten skinned positions each time, so 25 vertices shrink to ten.
	for (const int32 StartCount : {0, 3, 25})
	{
		FMeshData Data;
		Data.Verts.Init(FVector(-5.f), StartCount);
		Data.Tris = {0, 1, 2};
		Data.Time = 1.5f;
		Lib::UpdateMeshDataSkelVerts(Data, Component, StaticVerts, Remap);
		ASSERT_EQ(Data.Verts.Num(), SkinnedStrip::NumVertices);
		for (int32 Vertex = 0; Vertex < SkinnedStrip::NumVertices; ++Vertex)
		{
			ExpectNearVector(Data.Verts[Vertex], SkinnedStrip::RestPosition(Vertex) + Lift, 1e-3f);
		}
		// The update replaces positions and leaves the other fields alone, even when the triangles
		// were made for another vertex count.
		EXPECT_EQ(Data.Tris, (TArray<int32>{0, 1, 2}));
		EXPECT_EQ(Data.Time, 1.5f);
	}
	// Unlike GetSkeletalMeshData, this call does not append rest positions to the array it is
	// given.
	EXPECT_EQ(StaticVerts.Num(), 0);
	SkinnedStrip::Destroy(Component);
}

TEST(UpdateMeshDataSkelVerts, RemapMovesOnlyMappedVerticesInRange)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = MakeLiftedStrip();
	TArray<FVector> StaticVerts;
	FMeshData Data;
	// The value -5 marks a vertex that was not written. Vertex 3 has no remap entry at all and
	// must keep the mark too.
	Data.Verts.Init(FVector(-5.f), 4);
	TMap<int32, int32> Remap;
	// The key is the vertex of the record and the value is the skinned vertex it shows: record
	// vertex 0 takes skinned position 5. An entry with either side out of range is skipped on its
	// own, without stopping the valid one.
	Remap.Add(0, 5);
	Remap.Add(1, 10); // beyond the ten skinned positions
	Remap.Add(2, -1);
	Remap.Add(7, 1); // beyond the record
	Remap.Add(-3, 1);
	Lib::UpdateMeshDataSkelVerts(Data, Component, StaticVerts, Remap);
	// A key beyond the record does not make it grow.
	ASSERT_EQ(Data.Verts.Num(), 4);
	ExpectNearVector(Data.Verts[0], SkinnedStrip::RestPosition(5) + Lift, 1e-3f);
	for (int32 Vertex = 1; Vertex < 4; ++Vertex)
	{
		EXPECT_EQ(Data.Verts[Vertex], FVector(-5.f));
	}
	SkinnedStrip::Destroy(Component);
}

TEST(UpdateMeshDataSkelVerts, NoComponentOrAssetChangesNothing)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* NoAsset = NewObject<USkeletalMeshComponent>();
	TArray<FVector> StaticVerts;
	TMap<int32, int32> Remap;
	for (USkeletalMeshComponent* Component : {static_cast<USkeletalMeshComponent*>(nullptr), NoAsset})
	{
		FMeshData Data;
		// The remap is empty, so a call that went ahead would resize this record to the skinned
		// count. One untouched vertex shows that it stopped before that.
		Data.Verts = {FVector(1.f)};
		Lib::UpdateMeshDataSkelVerts(Data, Component, StaticVerts, Remap);
		EXPECT_EQ(Data.Verts, Points({FVector(1.f)}));
	}
	DestroyObject(NoAsset);
}

// ---- CollapseVerts ----

TEST(CollapseVerts, SpheresAroundRestPositionsPullVertices)
{
	EnsureEngineStarted();
	// Rest positions on the x axis at 0, 10 and 20; the current positions are elsewhere.
	TArray<FVector> StaticVerts = Points({FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(20.f, 0.f, 0.f)});
	// The offset of 5 in Y shows which positions are tested. In the overlap case, rest vertex 0 is
	// 5 from the centre (5, 0, 0) and inside radius 6, while its current position is about 7.07
	// away and outside.
	const TArray<FVector> Current = Points({FVector(0.f, 5.f, 0.f), FVector(10.f, 5.f, 0.f), FVector(20.f, 5.f, 0.f)});
	const FVector A(100.f), B(200.f);
	struct FCase
	{
		const char* What;
		FCollapseVerts Collapse;
		TArray<FVector> Expected;
	};
	// A vertex moves when its squared distance is below the squared radius: at distance 10 and
	// radius 10, 100 < 100 fails and it stays. In the overlap cases the vertex at x = 10 is 5 from
	// one centre and 2 from the other, inside both, so the order of the spheres picks its target.
	// If the three arrays of the record differ in length, nothing moves, not even for the complete
	// first sphere. A radius of -1 squares to 1 and still holds a vertex at distance 0.
	const FCase Cases[] = {
		{"inside moves, exactly on the surface stays", {Points({FVector(0.f, 0.f, 0.f)}), {10.f}, Points({A})}, Points({A, Current[1], Current[2]})},
		{"the later of two overlapping spheres wins", {Points({FVector(5.f, 0.f, 0.f), FVector(12.f, 0.f, 0.f)}), {6.f, 3.f}, Points({A, B})},
			Points({A, B, Current[2]})},
		{"the last sphere holding a vertex decides, earlier or not", {Points({FVector(12.f, 0.f, 0.f), FVector(5.f, 0.f, 0.f)}), {3.f, 6.f}, Points({A, B})},
			Points({B, B, Current[2]})},
		{"radii one short", {Points({FVector(0.f), FVector(10.f, 0.f, 0.f)}), {100.f}, Points({A, B})}, Current},
		{"targets one short", {Points({FVector(0.f)}), {100.f}, {}}, Current},
		{"nothing to collapse", {{}, {}, {}}, Current},
		{"a negative radius still squares", {Points({FVector(20.f, 0.f, 0.f)}), {-1.f}, Points({A})}, Points({Current[0], Current[1], A})},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FVector> Verts = Current;
		Lib::CollapseVerts(nullptr, Verts, StaticVerts, Case.Collapse);
		EXPECT_EQ(Verts, Case.Expected) << Case.What;
	}

	// Rest positions shorter than the vertices: nothing moves; longer is fine.
	const FCollapseVerts Everything = {Points({FVector(0.f)}), {1000.f}, Points({A})};
	TArray<FVector> Verts = Current;
	// The sphere has radius 1000 and holds all the points here, so an unmoved vertex can only come
	// from the check of the array lengths.
	TArray<FVector> Short = Points({FVector(0.f), FVector(0.f)});
	Lib::CollapseVerts(nullptr, Verts, Short, Everything);
	EXPECT_EQ(Verts, Current);
	// Two vertices against three rest positions: the surplus rest position is ignored and both
	// vertices collapse.
	TArray<FVector> TwoVerts = Points({Current[0], Current[1]});
	Lib::CollapseVerts(nullptr, TwoVerts, StaticVerts, Everything);
	EXPECT_EQ(TwoVerts, Points({A, A}));
}

// ---- UpdateSkelVerts ----

namespace
{
// Each test starts with section 0 in the rest pose and the skeleton already lifted. The section
// lags behind the pose until UpdateSkelVerts runs, so a successful update and a refused one give
// different positions.
struct FUpdateSkelVertsTest : testing::Test
{
	USkeletalMeshComponent* Skeletal = nullptr;
	UProceduralMeshComponent* Proc = nullptr;
	TArray<FVector> StaticVerts;
	// The record that section 0 was built from, kept as the reference for attributes and for
	// vertices that must not move.
	FMeshData Copy;
	void SetUp() override
	{
		EnsureEngineStarted();
		Skeletal = SkinnedStrip::MakeComponent();
		Proc = NewObject<UProceduralMeshComponent>();
		// Section 0 is the rest pose with colours, as a game would set it up.
		Copy = Lib::GetSkeletalMeshData(Skeletal, false, false, StaticVerts);
		// The skeletal read returns no colours, so they are added here to check that an update
		// keeps them.
		Copy.Colors.Init(FLinearColor(1.f, 0.f, 0.f, 1.f), Copy.Verts.Num());
		Lib::ProceduralMeshFromMeshData(Proc, Copy, 0, false);
		// The lift comes after the read above. Set earlier, it would already be in Copy and in the
		// section, and the tests could not see an update.
		Skeletal->SetBoneSpaceTransformByName(FName("Hip"), FTransform(Lift));
	}
	void TearDown() override
	{
		SkinnedStrip::Destroy(Skeletal);
		DestroyObject(Proc);
	}
	// Reads the section back from the component into a fresh record, so the tests see what the
	// component holds and not what was passed in.
	FMeshData Section0()
	{
		FMeshData Data;
		Lib::GetProcMeshSectionData(Proc, Data, 0);
		return Data;
	}
};
} // namespace

TEST_F(FUpdateSkelVertsTest, SectionZeroTakesThePoseAndKeepsItsAttributes)
{
	TMap<int32, int32> Remap;
	Lib::UpdateSkelVerts(Proc, Skeletal, StaticVerts, FCollapseVerts(), Remap);
	const FMeshData Data = Section0();
	ASSERT_EQ(Data.Verts.Num(), SkinnedStrip::NumVertices);
	for (int32 Vertex = 0; Vertex < SkinnedStrip::NumVertices; ++Vertex)
	{
		ExpectNearVector(Data.Verts[Vertex], SkinnedStrip::RestPosition(Vertex) + Lift, 1e-3f);
	}
	EXPECT_EQ(Data.Tris, Copy.Tris);
	EXPECT_EQ(Data.Normals, Copy.Normals);
	EXPECT_EQ(Data.UVs, Copy.UVs);
	EXPECT_EQ(Data.Colors[4], FLinearColor(1.f, 0.f, 0.f, 1.f));
}

TEST_F(FUpdateSkelVertsTest, CollapseUsesRestPositionsBeforeTheRemap)
{
	// A sphere around the rest position of v9 (200, 10, 0) pins it; the remap then shows it at 0.
	const FCollapseVerts Collapse = {Points({FVector(200.f, 10.f, 0.f)}), {1.f}, Points({FVector(0.f, 0.f, -50.f)})};
	TMap<int32, int32> Remap;
	// Skinned vertex 9 is first collapsed to (0, 0, -50), and section vertex 0 then copies that
	// result. With the steps swapped, the sphere would be tested against the rest position of
	// vertex 0 and not that of vertex 9.
	Remap.Add(0, 9);
	Remap.Add(3, 42);
	Lib::UpdateSkelVerts(Proc, Skeletal, StaticVerts, Collapse, Remap);
	const FMeshData Data = Section0();
	ExpectNearVector(Data.Verts[0], FVector(0.f, 0.f, -50.f), 1e-3f);
	// Unmapped, or mapped beyond the skinned positions: where the section had it.
	for (int32 Vertex = 1; Vertex < SkinnedStrip::NumVertices; ++Vertex)
	{
		EXPECT_EQ(Data.Verts[Vertex], Copy.Verts[Vertex]);
	}
}

TEST_F(FUpdateSkelVertsTest, RemapFillsASectionOfAnotherSize)
{
	// A two-vertex section that shows skinned vertices 8 and 1.
	FMeshData Small;
	Small.Verts = Points({FVector(0.f), FVector(0.f)});
	Lib::ProceduralMeshFromMeshData(Proc, Small, 0, false);
	TMap<int32, int32> Remap;
	// The entries are added out of key order on purpose: the key alone decides which section
	// vertex is filled.
	Remap.Add(1, 1);
	Remap.Add(0, 8);
	Lib::UpdateSkelVerts(Proc, Skeletal, StaticVerts, FCollapseVerts(), Remap);
	const FMeshData Data = Section0();
	// With a remap the update starts from the section's own positions, so the section keeps its
	// two vertices although ten were skinned.
	ASSERT_EQ(Data.Verts.Num(), 2);
	ExpectNearVector(Data.Verts[0], SkinnedStrip::RestPosition(8) + Lift, 1e-3f);
	ExpectNearVector(Data.Verts[1], SkinnedStrip::RestPosition(1) + Lift, 1e-3f);

	// Without a remap the ten skinned positions do not fit two vertices: refused and logged.
	FLogCapture Log;
	TMap<int32, int32> NoRemap;
	// The log capture has to exist before this call to receive its message. The refusal leaves the
	// positions of the previous update in place.
	Lib::UpdateSkelVerts(Proc, Skeletal, StaticVerts, FCollapseVerts(), NoRemap);
	EXPECT_TRUE(Log.Contains("section 0 has 2 vertices but 10 positions were given"));
	EXPECT_EQ(Section0().Verts, Data.Verts);
}

TEST_F(FUpdateSkelVertsTest, MissingPiecesChangeNothing)
{
	TMap<int32, int32> Remap;
	// The skeleton is lifted and the section is not, so any of the next three calls would change
	// these positions if it went ahead.
	const FMeshData Before = Section0();
	USkeletalMeshComponent* NoAsset = NewObject<USkeletalMeshComponent>();
	Lib::UpdateSkelVerts(Proc, nullptr, StaticVerts, FCollapseVerts(), Remap);
	Lib::UpdateSkelVerts(Proc, NoAsset, StaticVerts, FCollapseVerts(), Remap);
	Lib::UpdateSkelVerts(nullptr, Skeletal, StaticVerts, FCollapseVerts(), Remap);
	EXPECT_EQ(Section0().Verts, Before.Verts);
	DestroyObject(NoAsset);

	// No section 0: nothing is created.
	UProceduralMeshComponent* Empty = NewObject<UProceduralMeshComponent>();
	Lib::UpdateSkelVerts(Empty, Skeletal, StaticVerts, FCollapseVerts(), Remap);
	EXPECT_EQ(Empty->GetNumSections(), 0);
	DestroyObject(Empty);

	// Rest positions shorter than the skinned ones: the collapse is skipped, the pose still lands.
	TArray<FVector> Short = Points({FVector(0.f)});
	// The sphere is large enough to hold the whole strip, so a collapse would put vertex 0 at (9,
	// 9, 9). One rest position against ten skinned ones skips just that step. This call moves
	// section 0, so it comes after the checks that expect it unchanged.
	Lib::UpdateSkelVerts(Proc, Skeletal, Short, {Points({FVector(0.f)}), {1e6f}, Points({FVector(9.f)})}, Remap);
	ExpectNearVector(Section0().Verts[0], SkinnedStrip::RestPosition(0) + Lift, 1e-3f);
}

// ---- GetClosestBone ----

namespace
{
// Root (0, 0, 0) - Pelvis (0, 0, 100) - Spine (0, 0, 150) - Head (0, 0, 200), and Spine - ArmL
// (50, 0, 150) - HandL (100, 0, 150). Segments, each named by its parent end: Spine-Pelvis "Pelvis",
// Head-Spine "Spine", ArmL-Spine "Spine", HandL-ArmL "ArmL". Pelvis-Root is never considered.
USkeletalMesh* MakeBodyMesh()
{
	// Transforms are relative to the parent, and parents are given by index in the order of
	// adding. ArmL has parent 2, Spine at (0, 0, 150), so its offset (50, 0, 0) puts it at (50, 0,
	// 150).
	USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
	Mesh->AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
	Mesh->AddBone(FName("Pelvis"), 0, FTransform(FVector(0.f, 0.f, 100.f)));
	Mesh->AddBone(FName("Spine"), 1, FTransform(FVector(0.f, 0.f, 50.f)));
	Mesh->AddBone(FName("Head"), 2, FTransform(FVector(0.f, 0.f, 50.f)));
	Mesh->AddBone(FName("ArmL"), 2, FTransform(FVector(50.f, 0.f, 0.f)));
	Mesh->AddBone(FName("HandL"), 4, FTransform(FVector(50.f, 0.f, 0.f)));
	return Mesh;
}

// Gives each test a component with the body mesh in its rest pose and an identity placement, so
// component space and world space agree until a test moves it.
struct FClosestBoneTest : testing::Test
{
	USkinnedMeshComponent* Body = nullptr;
	void SetUp() override
	{
		EnsureEngineStarted();
		Body = NewObject<USkinnedMeshComponent>();
		Body->SetSkeletalMesh(MakeBodyMesh());
	}
	void TearDown() override { SkinnedStrip::Destroy(Body); }
};
} // namespace

TEST_F(FClosestBoneTest, NamesTheParentEndOfTheNearestSegment)
{
	struct FCase
	{
		FVector Loc;
		TArray<FName> Ignore;
		// Null stands for no bone, which the check below turns into an empty FName.
		const char* Expected;
		FVector Out;
	};
	// The nearest point is clamped to the segment: (120, 0, 160) lies past the hand and gives
	// (100, 0, 150). With Pelvis ignored, (10, 0, 120) is 30 from the arm segment and about 31.6
	// from the one to the head, so the arm's wins, still named Spine. In the tie, both segments
	// are 25 away; bones are walked in index order and a later one must be strictly nearer to
	// replace an earlier one.
	const FCase Cases[] = {
		{FVector(10.f, 0.f, 120.f), {}, "Pelvis", FVector(0.f, 0.f, 120.f)},
		{FVector(0.f, 5.f, 300.f), {}, "Spine", FVector(0.f, 0.f, 200.f)},
		{FVector(120.f, 0.f, 160.f), {}, "ArmL", FVector(100.f, 0.f, 150.f)},
		// Below the pelvis only its segment up to the spine counts: Root is never returned.
		{FVector(0.f, 0.f, -40.f), {}, "Pelvis", FVector(0.f, 0.f, 100.f)},
		// Ignored names, compared as engine names, drop their segments.
		{FVector(10.f, 0.f, 120.f), {FName("pelvis")}, "Spine", FVector(10.f, 0.f, 150.f)},
		{FVector(120.f, 0.f, 160.f), {FName("ArmL"), FName("Spine")}, "Pelvis", FVector(0.f, 0.f, 150.f)},
		{FVector(0.f), {FName("ArmL"), FName("Spine"), FName("Pelvis")}, nullptr, FVector(-7.f)},
		// Equally near the Spine-Pelvis and ArmL-Spine segments: the earlier bone keeps it.
		{FVector(25.f, 0.f, 125.f), {}, "Pelvis", FVector(0.f, 0.f, 125.f)},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FName> Ignore = Case.Ignore;
		// The preset -7 shows that Out is left alone when no segment qualifies.
		FVector Out(-7.f);
		const FName Bone = Lib::GetClosestBone(Body, Ignore, Case.Loc, false, Out);
		EXPECT_EQ(Bone, Case.Expected ? FName(Case.Expected) : FName()) << Case.Loc.X << " " << Case.Loc.Z;
		ExpectNearVector(Out, Case.Out, 1e-3f);
	}
}

TEST_F(FClosestBoneTest, WorldLocationsGoThroughTheComponentTransform)
{
	// Rotation together with uneven scale makes the order of the transform steps matter. It also
	// changes which segment is nearest in world space, so the search has to run in component
	// space.
	const FTransform Placement(FRotator(20.f, 70.f, -10.f), FVector(300.f, -40.f, 25.f), FVector(2.f, 0.5f, 3.f));
	Body->SetWorldTransform(Placement);
	TArray<FName> Ignore;
	for (const FVector Local : {FVector(10.f, 0.f, 120.f), FVector(0.f, 5.f, 300.f), FVector(120.f, 0.f, 160.f)})
	{
		FVector LocalOut, WorldOut;
		const FName InComponent = Lib::GetClosestBone(Body, Ignore, Local, false, LocalOut);
		// The same point is given in world space. The name must agree, and the world result must
		// be the component-space result carried through the placement. The wider tolerance allows
		// for the way there and back.
		const FName InWorld = Lib::GetClosestBone(Body, Ignore, Placement.TransformPosition(Local), true, WorldOut);
		EXPECT_EQ(InWorld, InComponent);
		ExpectNearVector(WorldOut, Placement.TransformPosition(LocalOut), 1e-2f);
	}

	// No bone qualifies: the incoming Out is still carried into world space.
	TArray<FName> All = {FName("Pelvis"), FName("Spine"), FName("ArmL")};
	FVector Out(1.f, 0.f, 0.f);
	EXPECT_TRUE(Lib::GetClosestBone(Body, All, FVector(0.f), true, Out).IsNone());
	ExpectNearVector(Out, Placement.TransformPosition(FVector(1.f, 0.f, 0.f)), 1e-3f);
}

TEST_F(FClosestBoneTest, ABoneOnItsParentCountsFromItsOwnEnd)
{
	USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
	Mesh->AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
	Mesh->AddBone(FName("A"), 0, FTransform(FVector(0.f, 0.f, 10.f)));
	// B lies exactly on A, so the segment between them has no length and a projection onto it
	// would divide by zero. Its point must come from the bone itself.
	Mesh->AddBone(FName("B"), 1, FTransform::Identity);
	USkinnedMeshComponent* Stacked = NewObject<USkinnedMeshComponent>();
	Stacked->SetSkeletalMesh(Mesh);
	TArray<FName> Ignore;
	FVector Out;
	// The segment from A to Root would pass nearer, through the origin, but it ends at the root
	// and is not considered. That leaves B-A, named by its parent end A.
	EXPECT_EQ(Lib::GetClosestBone(Stacked, Ignore, FVector(3.f, 4.f, 0.f), false, Out), FName("A"));
	EXPECT_EQ(Out, FVector(0.f, 0.f, 10.f));
	SkinnedStrip::Destroy(Stacked);
}

TEST_F(FClosestBoneTest, BoneCountComesFromALiveMasterPoseComponent)
{
	// A master with three bones limits the walk to bones 0 .. 2 of the body: only Spine-Pelvis.
	USkeletalMesh* MasterMesh = NewObject<USkeletalMesh>();
	MasterMesh->AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
	MasterMesh->AddBone(FName("Pelvis"), 0, FTransform(FVector(0.f, 0.f, 100.f)));
	MasterMesh->AddBone(FName("Spine"), 1, FTransform(FVector(0.f, 0.f, 50.f)));
	USkinnedMeshComponent* Master = NewObject<USkinnedMeshComponent>();
	Master->SetSkeletalMesh(MasterMesh);
	// The master supplies the number of bones to walk, while the body still supplies the segments.
	// The point used below is nearest to the hand, bones 3 to 5 are cut off, and so the answer
	// falls back to Pelvis.
	Body->SetMasterPoseComponent(Master);
	TArray<FName> Ignore;
	FVector Out;
	EXPECT_EQ(Lib::GetClosestBone(Body, Ignore, FVector(120.f, 0.f, 160.f), false, Out), FName("Pelvis"));

	// Once the master is gone the body's own bones count again.
	SkinnedStrip::Destroy(Master);
	// The body is not told to drop its master, so it has to notice by itself that the component is
	// gone.
	EXPECT_EQ(Lib::GetClosestBone(Body, Ignore, FVector(120.f, 0.f, 160.f), false, Out), FName("ArmL"));
}

TEST(GetClosestBone, NoComponentOrAssetGivesNone)
{
	EnsureEngineStarted();
	TArray<FName> Ignore;
	FVector Out(5.f);
	// Without a component there is no transform, so Out stays as it was even though world space is
	// asked for.
	EXPECT_TRUE(Lib::GetClosestBone(nullptr, Ignore, FVector(0.f), true, Out).IsNone());
	EXPECT_EQ(Out, FVector(5.f));
	USkinnedMeshComponent* NoAsset = NewObject<USkinnedMeshComponent>();
	NoAsset->SetWorldLocation(FVector(0.f, 0.f, 10.f));
	EXPECT_TRUE(Lib::GetClosestBone(NoAsset, Ignore, FVector(0.f), false, Out).IsNone());
	EXPECT_EQ(Out, FVector(5.f));
	// With a component but no asset, the incoming Out is still taken from component to world
	// space: (5, 5, 5) plus the offset of 10 in Z. This changes Out, so it comes after the
	// component-space check.
	EXPECT_TRUE(Lib::GetClosestBone(NoAsset, Ignore, FVector(0.f), true, Out).IsNone());
	EXPECT_EQ(Out, FVector(5.f, 5.f, 15.f));
	// A point that is not a number is near nothing.
	USkinnedMeshComponent* Body = NewObject<USkinnedMeshComponent>();
	Body->SetSkeletalMesh(MakeBodyMesh());
	// Comparisons with NaN are false, so no segment ever counts as nearer.
	EXPECT_TRUE(Lib::GetClosestBone(Body, Ignore, FVector(NAN, 0.f, 0.f), false, Out).IsNone());
	SkinnedStrip::Destroy(Body);
	DestroyObject(NoAsset);
}

// ---- Through the call thunk ----

TEST(SkeletalByName, ComponentsAndCollapseRecordsPassThroughTheThunk)
{
	EnsureEngineStarted();
	USkeletalMeshComponent* Component = MakeLiftedStrip();
	UFunction* Closest = FindLibraryFunction("KorvikBPLibrary", "GetClosestBone");
	ASSERT_NE(Closest, nullptr);
	{
		// A skeletal component where a skinned one is asked for.
		FParamBlock Block(Closest);
		// The parameter is declared with the base class, and the block stores the pointer under
		// that type.
		Block.Param<USkinnedMeshComponent*>("Mesh") = Component;
		Block.Param<FVector>("Loc") = FVector(150.f, 0.f, 30.f);
		Block.Call();
		// The lifted segment ends at (100, 0, 30). The point at x = 150 is clamped to that end,
		// and the name is that of the segment's parent end.
		EXPECT_EQ(Block.Return<FName>(), FName("Hip"));
		ExpectNearVector(Block.Param<FVector>("Out"), FVector(100.f, 0.f, 30.f), 1e-3f);
	}
	UFunction* Collapse = FindLibraryFunction("KorvikBPLibrary", "CollapseVerts");
	ASSERT_NE(Collapse, nullptr);
	FParamBlock Block(Collapse);
	Block.Param<TArray<FVector>>("Verts") = Points({FVector(1.f)});
	Block.Param<TArray<FVector>>("StaticVerts") = Points({FVector(0.f)});
	Block.Param<FCollapseVerts>("CollapseData") = {Points({FVector(0.f)}), {1.f}, Points({FVector(3.f)})};
	Block.Call();
	// The new position comes back through the parameter block. The vertex itself, at (1, 1, 1), is
	// about 1.73 from the centre and outside radius 1; it moves because its rest position is at
	// the centre.
	EXPECT_EQ(Block.Param<TArray<FVector>>("Verts"), Points({FVector(3.f)}));
	EXPECT_EQ(Block.Param<FCollapseVerts>("CollapseData").Radii, (TArray<float>{1.f}));
	SkinnedStrip::Destroy(Component);
}

TEST(SkeletalHost, DemoSkeletalMeshBendsAtItsTip)
{
	EnsureEngineStarted();
	UFunction* Maker = FindLibraryFunction("KorvikHostLibrary", "NewDemoSkeletalMesh");
	ASSERT_NE(Maker, nullptr);
	FParamBlock Block(Maker);
	Block.Call();
	USkeletalMeshComponent* Demo = Block.Return<USkeletalMeshComponent*>();
	ASSERT_NE(Demo, nullptr);
	TArray<FVector> StaticVerts;
	// This read is taken before the tip is turned. It supplies the record that the later update
	// overwrites with the bent pose.
	FMeshData Rest = Lib::GetSkeletalMeshData(Demo, false, false, StaticVerts);
	ASSERT_EQ(Rest.Verts.Num(), 20);
	EXPECT_EQ(Rest.Tris.Num(), 48);
	// The middle argument is yaw, a turn about Z. Seen from the tip bone, the far corner (100, 10)
	// becomes (-10, 100). An unknown bone name or a null component returns false.
	EXPECT_TRUE(UKorvikHostLibrary::SetBoneLocalRotation(Demo, FName("Tip"), FRotator(0.f, 90.f, 0.f)));
	EXPECT_FALSE(UKorvikHostLibrary::SetBoneLocalRotation(Demo, FName("Nope"), FRotator(0.f, 90.f, 0.f)));
	EXPECT_FALSE(UKorvikHostLibrary::SetBoneLocalRotation(nullptr, FName("Tip"), FRotator(0.f, 90.f, 0.f)));
	TMap<int32, int32> Remap;
	Lib::UpdateMeshDataSkelVerts(Rest, Demo, StaticVerts, Remap);
	// The far end (200, 10) turns about the tip bone at (100, 0) to (90, 100); the base end stays.
	ExpectNearVector(Rest.Verts[19], FVector(90.f, 100.f, 0.f), 1e-3f);
	ExpectNearVector(Rest.Verts[0], FVector(0.f, -10.f, 0.f), 1e-3f);
	// The asset is reached through the component, so it is destroyed first.
	DestroyObject(Demo->GetSkeletalMesh());
	DestroyObject(Demo);
}

TEST(SkeletalRegistration, FlagsOfTheSkeletalOperations)
{
	for (const char* Name : {"GetSkeletalMeshData", "UpdateMeshDataSkelVerts", "UpdateSkelVerts", "CollapseVerts", "GetClosestBone"})
	{
		UFunction* Function = FindLibraryFunction("KorvikBPLibrary", Name);
		ASSERT_NE(Function, nullptr) << Name;
		// GetClosestBone is the one operation of the five registered as pure and with the defaults
		// flag. The comparison with bClosest also checks that the other four lack both flags.
		const bool bClosest = std::string(Name) == "GetClosestBone";
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable | FUNC_HasOutParms)) << Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_BlueprintPure), bClosest) << Name;
		EXPECT_EQ(Function->HasAnyFunctionFlags(FUNC_HasDefaults), bClosest) << Name;
	}
	// StaticVerts is a result for scripts; the collapse record is taken by value.
	UFunction* Read = FindLibraryFunction("KorvikBPLibrary", "GetSkeletalMeshData");
	const FProperty* StaticVerts = Read->FindPropertyByName(FName("StaticVerts"));
	// An out parameter without the reference flag appears to scripts as an output alone, although
	// a C++ caller's array is appended to.
	EXPECT_TRUE(StaticVerts->HasAnyPropertyFlags(CPF_OutParm));
	EXPECT_FALSE(StaticVerts->HasAnyPropertyFlags(CPF_ReferenceParm));
	const FProperty* Collapse = FindLibraryFunction("KorvikBPLibrary", "UpdateSkelVerts")->FindPropertyByName(FName("CollapseData"));
	EXPECT_FALSE(Collapse->HasAnyPropertyFlags(CPF_OutParm | CPF_ReferenceParm));
}
