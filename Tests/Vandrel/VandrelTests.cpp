// The host module: primary game module, project name, game mode, and the plane generator reached by
// name (it is private to its class).
#include "KorvikTestHelpers.h"
#include "VandrelFunc.h"
#include "VandrelGameModeBase.h"
#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// NaN compares unequal even to itself, so the expected NaN entries in the table need their own
// test. Infinities of the same sign pass the plain comparison, and so do 0 and -0.
bool Same(float A, float B) { return (std::isnan(A) && std::isnan(B)) || A == B; }

UFunction* PlaneFunction()
{
	// The engine has to be started before the lookup by name. Both lookups are checked here, so
	// callers use the result without a null test.
	EnsureEngineStarted();
	UClass* Class = FindClass(FString("VandrelFunc"));
	check(Class != nullptr);
	UFunction* Function = Class->FindFunctionByName(FName("GeneratePlaneFromBounds"));
	check(Function != nullptr);
	return Function;
}

FMeshData PlaneByName(const FVector& Center, const FVector& Extent)
{
	// Calls through reflection, with the parameters set by name. The result is copied out on
	// return, because the block that holds it ends with this function.
	FParamBlock Block(PlaneFunction());
	Block.Param<FVector>("Center") = Center;
	Block.Param<FVector>("Extent") = Extent;
	Block.Call();
	return Block.Return<FMeshData>();
}

struct FPlaneCase
{
	FVector Center;
	FVector Extent;
	// Corners in the order -X+Y, +X+Y, +X-Y, -X-Y around the centre, with UVs matching index by
	// index.
	FVector Verts[4];
	FVector2D UVs[4];
};

// With t = E.Y / E.X, the UVs are (0,0), (0,1), (t,1), (t,0) when E.Y > E.X, and (0,0), (1,0),
// (1,t), (0,t) otherwise. Extents (1,2) give t = 2 in the first layout. The comparison is signed,
// so (-1,-2) also has t = 2 but takes the second.
const FPlaneCase PlaneCases[] = {
	// Longer along Y: the first coordinate runs along Y up to t = E.Y / E.X.
	{FVector(0.f, 0.f, 0.f), FVector(1.f, 2.f, 0.f), {FVector(-1.f, 2.f, 0.f), FVector(1.f, 2.f, 0.f), FVector(1.f, -2.f, 0.f), FVector(-1.f, -2.f, 0.f)},
		{FVector2D(0.f, 0.f), FVector2D(0.f, 1.f), FVector2D(2.f, 1.f), FVector2D(2.f, 0.f)}},
	{FVector(0.f, 0.f, 0.f), FVector(2.f, 1.f, 0.f), {FVector(-2.f, 1.f, 0.f), FVector(2.f, 1.f, 0.f), FVector(2.f, -1.f, 0.f), FVector(-2.f, -1.f, 0.f)},
		{FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 0.5f), FVector2D(0.f, 0.5f)}},
	// Equal extents take the second layout.
	{FVector(3.f, 4.f, 5.f), FVector(1.f, 1.f, 0.f), {FVector(2.f, 5.f, 5.f), FVector(4.f, 5.f, 5.f), FVector(4.f, 3.f, 5.f), FVector(2.f, 3.f, 5.f)},
		{FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 1.f), FVector2D(0.f, 1.f)}},
	// A non-zero E.Z tilts the quad: the +Y edge E.Z above the centre, the -Y edge below.
	{FVector(0.f, 0.f, 10.f), FVector(1.f, 1.f, 5.f), {FVector(-1.f, 1.f, 15.f), FVector(1.f, 1.f, 15.f), FVector(1.f, -1.f, 5.f), FVector(-1.f, -1.f, 5.f)},
		{FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 1.f), FVector2D(0.f, 1.f)}},
	// Negative extents mirror the corners.
	{FVector(0.f, 0.f, 0.f), FVector(-1.f, -2.f, 0.f), {FVector(1.f, -2.f, 0.f), FVector(-1.f, -2.f, 0.f), FVector(-1.f, 2.f, 0.f), FVector(1.f, 2.f, 0.f)},
		{FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, 2.f), FVector2D(0.f, 2.f)}},
	// No validation: E.X = 0 gives an infinite ratio, and 0 / 0 a NaN one, straight into the UVs.
	{FVector(0.f, 0.f, 0.f), FVector(0.f, 1.f, 0.f), {FVector(0.f, 1.f, 0.f), FVector(0.f, 1.f, 0.f), FVector(0.f, -1.f, 0.f), FVector(0.f, -1.f, 0.f)},
		{FVector2D(0.f, 0.f), FVector2D(0.f, 1.f), FVector2D(Inf, 1.f), FVector2D(Inf, 0.f)}},
	{FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), {FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)},
		{FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, NaN), FVector2D(0.f, NaN)}},
	// A NaN extent fails the comparison: second layout.
	{FVector(0.f, 0.f, 0.f), FVector(NaN, 1.f, 0.f), {FVector(NaN, 1.f, 0.f), FVector(NaN, 1.f, 0.f), FVector(NaN, -1.f, 0.f), FVector(NaN, -1.f, 0.f)},
		{FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, NaN), FVector2D(0.f, NaN)}},
};

class PlaneFromBounds : public testing::TestWithParam<FPlaneCase>
{};

TEST_P(PlaneFromBounds, BuildsTheQuad)
{
	const FPlaneCase& Case = GetParam();
	const FMeshData Plane = PlaneByName(Case.Center, Case.Extent);
	// The counts are asserted, not just expected, because the loop below indexes both arrays up to
	// 3.
	ASSERT_EQ(Plane.Verts.Num(), 4);
	ASSERT_EQ(Plane.UVs.Num(), 4);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_TRUE(Same(Plane.Verts[Index].X, Case.Verts[Index].X) && Same(Plane.Verts[Index].Y, Case.Verts[Index].Y) &&
			Same(Plane.Verts[Index].Z, Case.Verts[Index].Z))
			<< "vertex " << Index;
		EXPECT_TRUE(Same(Plane.UVs[Index].X, Case.UVs[Index].X) && Same(Plane.UVs[Index].Y, Case.UVs[Index].Y))
			<< "UV " << Index << " = (" << Plane.UVs[Index].X << ", " << Plane.UVs[Index].Y << ")";
	}
	// Both triangles share the diagonal from corner 0 to corner 2 and run in the same direction.
	// This order holds for mirrored extents too.
	EXPECT_EQ(Plane.Tris, (TArray<int32>{0, 1, 2, 0, 2, 3}));
	TArray<FVector> Up;
	Up.Init(FVector(0.f, 0.f, 1.f), 4);
	EXPECT_EQ(Plane.Normals, Up) << "also when the quad is tilted";
	EXPECT_EQ(Plane.Colors.Num(), 0);
	EXPECT_EQ(Plane.Time, 0.f);
	EXPECT_FALSE(Plane.Updated);
	EXPECT_EQ(Plane.BoundsRadius, 0.f);
	EXPECT_EQ(Plane.BoundsMin, FVector::ZeroVector);
	EXPECT_EQ(Plane.BoundsMax, FVector::ZeroVector);
	// The native path gives the same record.
	const FMeshData Native = FVandrelFuncAccess::GeneratePlaneFromBounds(Case.Center, Case.Extent);
	EXPECT_EQ(Native.Tris, Plane.Tris);
	EXPECT_EQ(Native.Verts.Num(), 4);
}

// Each table row becomes its own numbered test, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Boxes, PlaneFromBounds, testing::ValuesIn(PlaneCases));

TEST(PlaneFromBoundsCall, ResultSlotIsReplacedAndFunctionIsPrivate)
{
	UFunction* Function = PlaneFunction();
	EXPECT_EQ(Function->GetSignatureText().ToUtf8(),
		"VandrelFunc.GeneratePlaneFromBounds(FVector Center, FVector Extent) -> FMeshData  [Final Native Static Private BlueprintCallable HasDefaults]");
	// The test is for any of the three flags, so one expectation rules out a pure, a public and an
	// out-parameter function.
	EXPECT_FALSE(Function->HasAnyFunctionFlags(FUNC_BlueprintPure | FUNC_Public | FUNC_HasOutParms));
	FParamBlock Block(Function);
	// A reference into the block, so it shows what the call leaves there. It is filled first with
	// nine vertices, a colour and non-zero numbers: appending would give 13 vertices, and a field
	// the function skipped would keep its old value.
	FMeshData& Slot = Block.Return<FMeshData>();
	Slot.Verts.Init(FVector(7.f, 7.f, 7.f), 9);
	Slot.Colors.Add(FLinearColor(1.f, 1.f, 1.f, 1.f));
	Slot.Time = 3.f;
	Slot.BoundsRadius = 4.f;
	Block.Param<FVector>("Extent") = FVector(1.f, 1.f, 0.f);
	Block.Call();
	EXPECT_EQ(Slot.Verts.Num(), 4);
	EXPECT_EQ(Slot.Colors.Num(), 0);
	EXPECT_EQ(Slot.Time, 0.f);
	EXPECT_EQ(Slot.BoundsRadius, 0.f);
	EXPECT_EQ(Block.Param<FVector>("Extent"), FVector(1.f, 1.f, 0.f)) << "by-value parameters are not written back";
}

TEST(HostModule, IsThePrimaryGameModuleOfProjectVandrel)
{
	EnsureEngineStarted();
	EXPECT_EQ(FApp::GetProjectName().ToUtf8(), "Vandrel");
	FModuleManager& Manager = FModuleManager::Get();
	EXPECT_EQ(Manager.GetPrimaryGameModuleName(), FName("Vandrel"));
	IModuleInterface* Module = Manager.GetModule(FName("Vandrel"));
	// The pointer is used in the lines below, so the test has to stop here if the module is not
	// loaded.
	ASSERT_NE(Module, nullptr);
	EXPECT_TRUE(Module->IsGameModule());
	EXPECT_TRUE(Module->SupportsDynamicReloading());
	EXPECT_TRUE(Module->SupportsAutomaticShutdown());
	// Checks the concrete type behind the interface: the module must be the engine's default game
	// module or derive from it.
	EXPECT_NE(dynamic_cast<FDefaultGameModuleImpl*>(Module), nullptr);
}

TEST(HostModule, ClassesLiveInTheVandrelPackage)
{
	EnsureEngineStarted();
	UPackage* Package = FindPackage(FString("/Script/Vandrel"));
	ASSERT_NE(Package, nullptr);

	UClass* GameMode = AVandrelGameModeBase::StaticClass();
	// Reflected names leave out the C++ prefix, here the A and below the U, so lookups by name
	// must leave it out too.
	EXPECT_EQ(GameMode->GetName().ToUtf8(), "VandrelGameModeBase");
	EXPECT_EQ(GameMode->GetOuter(), Package);
	EXPECT_EQ(GameMode->GetSuperClass(), AGameModeBase::StaticClass());
	EXPECT_EQ(GameMode->ClassConfigName, FName("Game"));
	// The game mode declares no reflected properties or functions of its own. Adding one means
	// changing these two counts.
	EXPECT_EQ(GameMode->ChildProperties.Num(), 0);
	EXPECT_EQ(GameMode->Functions.Num(), 0);
	AVandrelGameModeBase* Mode = NewObject<AVandrelGameModeBase>();
	ASSERT_NE(Mode, nullptr);
	EXPECT_TRUE(Mode->IsA<AGameModeBase>());
	// The object was created only for the type check and is destroyed explicitly, so it does not
	// outlive the test.
	DestroyObject(Mode);

	UClass* Func = UVandrelFunc::StaticClass();
	EXPECT_EQ(Func->GetName().ToUtf8(), "VandrelFunc");
	EXPECT_EQ(Func->GetOuter(), Package);
	EXPECT_EQ(Func->GetSuperClass(), UBlueprintFunctionLibrary::StaticClass());
	EXPECT_EQ(Func->ClassConfigName, FName("Engine"));
	ASSERT_EQ(Func->Functions.Num(), 1);
	EXPECT_EQ(Func->NativeFunctionLookupTable.Num(), 1);
	// The class's native table and the reflected function must hold the same pointer, so that a
	// lookup through either one reaches the same code.
	EXPECT_EQ(Func->FindNativeFunction(FName("GeneratePlaneFromBounds")), PlaneFunction()->Func);
}
} // namespace
