// Operations that give up on a null component or a refused size say why in the library's log;
// ordinary empty input stays quiet.
#include "Components/ProceduralMeshComponent.h"
#include "Engine/TextureRenderTarget2D.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include "SkinnedMeshTestHelpers.h"
#include <functional>
#include <string>
#include <vector>

namespace
{
using Lib = UKorvikBPLibrary;

// One call and the text its warning must contain. The call is held back in a closure so that
// ExpectLogged can put its log observer in place before anything runs. The closures capture the
// test's locals by reference, so a table must not outlive them.
struct FGiveUpCase
{
	const char* Name;
	std::function<void()> Call;
	const char* Expected; // nullptr: nothing is logged
};

// A one-cell grid of four vertices carrying NumNormals normals: 4 matches the vertices, 0 is a
// mesh without normals, which stays quiet, and 2 is the mismatch that SoftenNormals and
// ScaleMeshDataByNormals must report.
FMeshData Square(int32 NumNormals)
{
	FMeshData Mesh = KorvikTestShapes::Grid(1, 1);
	Mesh.Normals.Init(FVector(0.f, 0.f, 1.f), NumNormals);
	return Mesh;
}

// Runs the call and checks that the library logs exactly one warning holding the expected text, or
// nothing at all (the engine layer may add its own lines).
void ExpectLogged(const FGiveUpCase& Case)
{
	struct FLine
	{
		std::string Category;
		ELogVerbosity Verbosity;
		std::string Text;
	};
	std::vector<FLine> Lines;
	// The observer writes into the local Lines, so the previous one has to be put back before this
	// function returns; otherwise later log lines would go into a dead vector.
	const KorvikLog::FObserver Previous = KorvikLog::SetObserver([&Lines](const char* Category, ELogVerbosity Verbosity, const std::string& Text) {
		if (std::string(Category) == "LogKorvik")
		{
			Lines.push_back({Category, Verbosity, Text});
		}
	});
	Case.Call();
	KorvikLog::SetObserver(Previous);
	if (!Case.Expected)
	{
		EXPECT_TRUE(Lines.empty()) << Case.Name << ": " << (Lines.empty() ? "" : Lines[0].Text);
		return;
	}
	// This guards the reads of Lines[0] below. A failed assertion returns from this function
	// alone, so the caller's loop still goes on to the next case.
	ASSERT_EQ(Lines.size(), 1u) << Case.Name;
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning) << Case.Name;
	EXPECT_NE(Lines[0].Text.find(Case.Expected), std::string::npos) << Case.Name << ": " << Lines[0].Text;
}
} // namespace

TEST(GiveUpWarnings, NullComponentsAreNamed)
{
	EnsureEngineStarted();
	UProceduralMeshComponent* Killed = NewObject<UProceduralMeshComponent>();
	// Not null but marked for destruction: ProceduralMeshFromMeshData must answer it with the same
	// text as a null pointer.
	Killed->MarkPendingKill();
	UTextureRenderTarget2D* NoResource = NewObject<UTextureRenderTarget2D>();
	// The size is set by hand without an Init call, so the target claims 4 x 4 pixels but has no
	// resource to read them from.
	NoResource->SizeX = 4;
	NoResource->SizeY = 4;
	USkeletalMeshComponent* NoAsset = NewObject<USkeletalMeshComponent>();
	FMeshData Mesh = Square(4);
	FMeshDataStorage Storage;
	TArray<FVector> Verts;
	TArray<FLinearColor> Pixels;
	TMap<int32, int32> Remap;
	TArray<FName> Ignore;
	FVector Out;
	// The two UpdateSkelVerts rows fix which problem is named when both components are unusable: a
	// null procedural component is reported ahead of the missing mesh, while the pending-kill
	// component in the same place gives the missing-mesh text.
	const FGiveUpCase Cases[] = {
		{"pixels, no target", [&] { Lib::GetPixelsAsLinearColor(nullptr, Pixels); }, "GetPixelsAsLinearColor: no render target"},
		{"pixels, no resource", [&] { Lib::GetPixelsAsLinearColor(NoResource, Pixels); }, "GetPixelsAsLinearColor: the render target has no render resource"},
		{"section, null", [&] { Lib::ProceduralMeshFromMeshData(nullptr, Mesh, 0, false); }, "ProceduralMeshFromMeshData: no procedural mesh component"},
		{"section, pending kill", [&] { Lib::ProceduralMeshFromMeshData(Killed, Mesh, 0, false); }, "ProceduralMeshFromMeshData: no procedural mesh component"},
		{"sections, null", [&] { Lib::ProceduralMeshFromMeshDataStorage(nullptr, Storage, 0, false); }, "ProceduralMeshFromMeshDataStorage: no procedural"},
		{"read section, null", [&] { Lib::GetProcMeshSectionData(nullptr, Mesh, 0); }, "GetProcMeshSectionData: no procedural mesh component"},
		{"read all, null", [&] { Lib::GetProcMeshAllData(nullptr, Storage); }, "GetProcMeshAllData: no procedural mesh component"},
		{"collision, null", [&] { Lib::SetUseComplexAsSimpleCollision(nullptr, true); }, "SetUseComplexAsSimpleCollision: no procedural mesh component"},
		{"skeletal, null", [&] { Lib::GetSkeletalMeshData(nullptr, false, false, Verts); }, "GetSkeletalMeshData: no skeletal mesh component"},
		{"skeletal, no asset", [&] { Lib::GetSkeletalMeshData(NoAsset, false, false, Verts); }, "GetSkeletalMeshData: the skeletal mesh component has no mesh"},
		{"skeletal update, null", [&] { Lib::UpdateMeshDataSkelVerts(Mesh, nullptr, Verts, Remap); }, "UpdateMeshDataSkelVerts: no skeletal mesh component"},
		{"section update, no proc", [&] { Lib::UpdateSkelVerts(nullptr, NoAsset, Verts, FCollapseVerts(), Remap); },
			"UpdateSkelVerts: no procedural mesh component"},
		{"section update, no asset", [&] { Lib::UpdateSkelVerts(Killed, NoAsset, Verts, FCollapseVerts(), Remap); },
			"UpdateSkelVerts: the skeletal mesh component has no mesh"},
		{"closest bone, null", [&] { Lib::GetClosestBone(nullptr, Ignore, FVector(0.f), false, Out); }, "GetClosestBone: no skinned mesh component"},
	};
	for (const FGiveUpCase& Case : Cases)
	{
		ExpectLogged(Case);
	}
	// The closures above use these objects, so they are destroyed only after the last case has
	// run.
	DestroyObject(NoAsset);
	DestroyObject(NoResource);
	DestroyObject(Killed);
}

TEST(GiveUpWarnings, RefusedSizesSayWhatDidNotFitAndEmptyInputStaysQuiet)
{
	EnsureEngineStarted();
	UProceduralMeshComponent* Proc = NewObject<UProceduralMeshComponent>();
	// Kept apart from Proc because the section-number case writes to it. Proc has to stay without
	// sections for the rows that look for section 0, for section 7 and for all sections.
	UProceduralMeshComponent* FarSections = NewObject<UProceduralMeshComponent>();
	USkeletalMeshComponent* Strip = SkinnedStrip::MakeComponent();
	TArray<FVector> StaticVerts;
	// Verts below is copied from this result, so the strip's ten vertices give the 10 in the
	// CollapseVerts text.
	FMeshData Rest = Lib::GetSkeletalMeshData(Strip, false, false, StaticVerts);
	FMeshDataStorage Three;
	Three.Array = {Square(4), Square(4), Square(4)};
	FMeshData Bare = Square(0), Short = Square(2), Empty;
	TArray<FVector> Verts = Rest.Verts;
	TMap<int32, int32> Remap;
	// Two locations and two targets but only one radius; the lists must be equally long for the
	// call to go ahead.
	const FCollapseVerts Mismatched{{FVector(0.f), FVector(1.f)}, {1.f}, {FVector(0.f), FVector(1.f)}};
	TArray<FVector> Loop = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
	TArray<FVector> Rim;
	UTextureRenderTarget2D* Huge = NewObject<UTextureRenderTarget2D>();
	// Four vertices and six indices a pixel: 8192 x 8192 = 67108864 pixels make the 268435456
	// vertices and 402653184 indices quoted in the expected text.
	Huge->SizeX = 8192;
	Huge->SizeY = 8192;
	// The first disk has rings of 1 + 1 points, so 100000000 rings give 200000000 vertices, the
	// centre not counted. Its indices are 3 for the innermost ring and 12 for each of the other
	// 99999999, 1199999991 in all. In the section-number row, records 0 and 1 take numbers
	// 2147483646 and 2147483647, and record 2 would pass int32. Rows run in order and share their
	// inputs: Three is handed over as an output only after the row that needs its three records.
	const FGiveUpCase Cases[] = {
		{"disk, a hundred million rings", [&] { Lib::GenerateDisk(1, -1.f, 100000000, Rim); },
			"GenerateDisk: rings not built: 200000000 vertices and 1199999991 indices are beyond the size limit"},
		{"disk, 340M vertices", [&] { Lib::GenerateDisk(20000, 1.f, 17000, Rim); }, "GenerateDisk: rings not built"},
		{"billboard past the size limit", [&] { Lib::GenerateBillboard(nullptr, Huge, nullptr, 1.f); },
			"GenerateBillboard: quads not built: 268435456 vertices and 402653184 indices are beyond the size limit"},
		{"soften, short normals", [&] { Lib::SoftenNormals(Short, 1.f, 1.f); }, "SoftenNormals: 2 normals for 4 vertices"},
		{"scale, short normals", [&] { Lib::ScaleMeshDataByNormals(Short, 1.f); }, "ScaleMeshDataByNormals: 2 normals for 4 vertices"},
		{"collapse, radii short", [&] { Lib::CollapseVerts(nullptr, Verts, StaticVerts, Mismatched); }, "CollapseVerts: 2 locations need as many radii (1)"},
		{"collapse, rest positions short",
			[&] {
				TArray<FVector> NoRest;
				Lib::CollapseVerts(nullptr, Verts, NoRest, {{FVector(0.f)}, {1.f}, {FVector(0.f)}});
			},
			"CollapseVerts: 1 locations need as many radii (1) and targets (1), and 10 vertices as many rest positions (0)"},
		{"sections past the last number", [&] { Lib::ProceduralMeshFromMeshDataStorage(FarSections, Three, 2147483646, false); },
			"section numbers end at 2147483647; records from 2 on are not written"},
		{"section update, no section 0", [&] { Lib::UpdateSkelVerts(Proc, Strip, StaticVerts, FCollapseVerts(), Remap); },
			"UpdateSkelVerts: the procedural mesh component has no section 0"},
		// Ordinary input that has nothing to do.
		{"soften, no normals", [&] { Lib::SoftenNormals(Bare, 1.f, 1.f); }, nullptr},
		{"scale, no normals", [&] { Lib::ScaleMeshDataByNormals(Bare, 1.f); }, nullptr},
		{"scale, empty mesh", [&] { Lib::ScaleMeshDataByNormals(Empty, 1.f); }, nullptr},
		{"collapse, no spheres", [&] { Lib::CollapseVerts(nullptr, Verts, StaticVerts, FCollapseVerts()); }, nullptr},
		{"split an ordinary loop", [&] { Lib::PreProcessLoop(Loop, LoopPreProcessType::E_Uniform, 4.f); }, nullptr},
		{"read a missing section", [&] { Lib::GetProcMeshSectionData(Proc, Empty, 7); }, nullptr},
		{"read an empty component", [&] { Lib::GetProcMeshAllData(Proc, Three); }, nullptr},
		{"an ordinary disk", [&] { Lib::GenerateDisk(16, 1.f, 4, Rim); }, nullptr},
	};
	for (const FGiveUpCase& Case : Cases)
	{
		ExpectLogged(Case);
	}
	DestroyObject(Huge);
	SkinnedStrip::Destroy(Strip);
	DestroyObject(FarSections);
	DestroyObject(Proc);
}

TEST(GiveUpWarnings, ReachTheLogThroughACallByName)
{
	// No parameter is set, so the call runs on the block's initial values, and the component must
	// arrive as null for the warning to appear.
	FParamBlock Block(FindLibraryFunction("KorvikBPLibrary", "GetProcMeshAllData"));
	FLogCapture Log;
	Block.Call();
	EXPECT_TRUE(Log.Contains("GetProcMeshAllData: no procedural mesh component"));
}
