// The background boolean: job numbers, the job table, completions on the game thread.
#include "KorvikAsyncBooleanInternal.h"
#include "Async/TaskGraphInterfaces.h"
#include "EditingTestMeshes.h"
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <algorithm>

using namespace EditingTest;

// Tests the asynchronous mesh boolean by starting jobs on the game thread, letting the task graph
// drain, and then checking what reached a probe object. The probe's handler stores each delivered
// mesh with the name of the thread it ran on, so the two arrays grow in step and share indices.
// Nothing is delivered until WaitForJobs pumps the graph, which lets a test inspect the job table,
// change its inputs or destroy the target between the call and the completion. The fixture checks
// before each test that the job table, shared by the whole process, is empty.
class UAsyncBooleanProbe : public UObject
{
	KORVIK_DECLARE_CLASS(UAsyncBooleanProbe, UObject)
public:
	TArray<FMeshData> Received;
	TArray<FString> Threads;
	// When set, the handler starts another job from inside the completion.
	bool bStartAnotherJob = false;
	void OnBooleanDone(const FMeshData& out)
	{
		// Stored as a copy before any further job is started, so Received[0] is the first job's
		// mesh when the handler chains a second one.
		Received.Add(out);
		Threads.Add(GetCurrentThreadName());
		if (bStartAnotherJob)
		{
			// Cleared before the new job starts: its completion comes back to this same handler,
			// and a flag still set would start jobs without end.
			bStartAnotherJob = false;
			FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
			FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
			FAsyncBooleanDelegate Again;
			Again.BindUFunction(this, FName("OnBooleanDone"));
			UKorvikBPLibrary::AsyncMeshBoolean(0, A, FTransform(), B, FTransform(), BooleanType::E_Union, 0.f, Again);
		}
	}
};

// BindUFunction finds the handler by name, so the class and OnBooleanDone are registered here.
// Renaming the handler means changing the FName strings too, which the compiler does not check.
KORVIK_IMPLEMENT_CLASS(UAsyncBooleanProbe, "/Script/KorvikTests", nullptr)
KORVIK_FUNCTION(UAsyncBooleanProbe, OnBooleanDone, 0, "const FMeshData& out")

namespace
{
FAsyncBooleanDelegate BindTo(UAsyncBooleanProbe* Probe)
{
	FAsyncBooleanDelegate Delegate;
	Delegate.BindUFunction(Probe, FName("OnBooleanDone"));
	return Delegate;
}

// Returns once the background work and the completions queued for the game thread have both run,
// including jobs that a handler started meanwhile. Tests may therefore read the probe directly
// afterwards.
void WaitForJobs() { FTaskGraphInterface::Get().WaitUntilIdle(); }

bool TableIsEmpty() { return KorvikAsyncBooleanInternal::GetJobNumbers().IsEmpty(); }

// Each test starts from an idle graph and an empty table; the counter keeps counting across tests.
class AsyncBooleanTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EnsureEngineStarted();
		// Drains whatever an earlier test left running, as its entries could still be in the table
		// checked next.
		WaitForJobs();
		ASSERT_TRUE(TableIsEmpty());
		Probe = NewObject<UAsyncBooleanProbe>();
	}
	void TearDown() override
	{
		WaitForJobs();
		// Still null when the assertion in SetUp failed, because the probe is created after it and
		// TearDown runs all the same.
		if (Probe)
		{
			DestroyObject(Probe);
		}
	}
	UAsyncBooleanProbe* Probe = nullptr;
};

// Shifts a unit cube by half its edge on each axis. Against an unmoved one the overlap is 0.5 *
// 0.5 * 0.5 = 0.125 and the union 1 + 1 - 0.125 = 1.875.
const FTransform Moved(FQuat::Identity, FVector(0.5f, 0.5f, 0.5f));
} // namespace

TEST_F(AsyncBooleanTest, JobNumbersComeFromTheCounterOrTheCaller)
{
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	const int32 Start = KorvikAsyncBooleanInternal::GetCounter();
	// Type E_None leaves the entries in the table until the completion runs on the game thread,
	// so the numbers can be read before pumping.
	UKorvikBPLibrary::AsyncMeshBoolean(0, A, FTransform(), B, FTransform(), BooleanType::E_None, 0.f, BindTo(Probe));
	UKorvikBPLibrary::AsyncMeshBoolean(1000001, A, FTransform(), B, FTransform(), BooleanType::E_None, 0.f, BindTo(Probe));
	UKorvikBPLibrary::AsyncMeshBoolean(0, A, FTransform(), B, FTransform(), BooleanType::E_None, 0.f, BindTo(Probe));
	// Each job takes two numbers, its own and the next. The counter moves on by two even when the
	// caller supplies the number, so the second call skips Start + 2 and Start + 3 and the third
	// gets Start + 4 and Start + 5.
	EXPECT_EQ(KorvikAsyncBooleanInternal::GetCounter(), Start + 6);
	TArray<int32> Numbers = KorvikAsyncBooleanInternal::GetJobNumbers();
	std::sort(Numbers.begin(), Numbers.end());
	TArray<int32> Expected = {Start, Start + 1, Start + 4, Start + 5, 1000001, 1000002};
	std::sort(Expected.begin(), Expected.end());
	EXPECT_EQ(Numbers, Expected);
	EXPECT_TRUE(Probe->Received.IsEmpty()) << "never fires within the call";
	WaitForJobs();
	EXPECT_EQ(Probe->Received.Num(), 3);
	EXPECT_TRUE(TableIsEmpty());
}

TEST_F(AsyncBooleanTest, NoneDeliversTheFirstMeshAsItWasAtTheCall)
{
	FMeshData A = Decorated(Cube(FVector(0.f, 0.f, 0.f), 1.f), 3.5f);
	const FMeshData AtCall = A;
	FMeshData B = Cube(FVector(4.f, 0.f, 0.f), 1.f);
	UKorvikBPLibrary::AsyncMeshBoolean(0, A, Moved, B, FTransform(), BooleanType::E_None, 0.f, BindTo(Probe));
	A.Verts.Empty(); // the job works on its copy
	WaitForJobs();
	ASSERT_EQ(Probe->Received.Num(), 1);
	const FMeshData& Got = Probe->Received[0];
	// E_None ignores the transform: Moved was passed for this mesh, yet the vertices come back
	// unshifted.
	EXPECT_TRUE(SameArrays(Got, AtCall));
	EXPECT_EQ(Got.Time, 3.5f);
	EXPECT_TRUE(Got.Updated);
	EXPECT_EQ(Got.BoundsRadius, AtCall.BoundsRadius);
	EXPECT_EQ(Probe->Threads[0], FString("GameThread"));
}

TEST_F(AsyncBooleanTest, OtherTypesDeliverTheCombinedSoupOnTheGameThread)
{
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	const BooleanType Types[] = {
		BooleanType::E_Union, BooleanType::E_Intersection, BooleanType::E_Difference, BooleanType::E_TrimInside, BooleanType::E_TrimOutside};
	for (BooleanType Type : Types)
	{
		UKorvikBPLibrary::AsyncMeshBoolean(0, A, FTransform(), B, Moved, Type, 0.f, BindTo(Probe));
	}
	WaitForJobs();
	ASSERT_EQ(Probe->Received.Num(), 5);
	EXPECT_TRUE(TableIsEmpty());
	// Completions may arrive in any order; each equals the direct boolean of its type.
	for (BooleanType Type : Types)
	{
		const FMeshData Direct = UKorvikBPLibrary::MeshBoolean(A, FTransform(), B, Moved, Type, 0.f, 0.f);
		const bool bFound = std::any_of(Probe->Received.begin(), Probe->Received.end(), [&](const FMeshData& Got) { return SameArrays(Got, Direct); });
		EXPECT_TRUE(bFound) << static_cast<int>(Type);
	}
	for (int32 i = 0; i < Probe->Received.Num(); ++i)
	{
		// A computed result starts with fresh metadata, unlike E_None, which hands back the Time
		// and Updated of its input.
		EXPECT_EQ(Probe->Received[i].Time, 0.f);
		EXPECT_FALSE(Probe->Received[i].Updated);
		EXPECT_EQ(Probe->Threads[i], FString("GameThread"));
	}
}

TEST_F(AsyncBooleanTest, SharedExplicitIdsLetTheLaterCopyWin)
{
	FMeshData First = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData Later = Cube(FVector(0.f, 0.f, 0.f), 2.f);
	FMeshData B = Cube(FVector(50.f, 0.f, 0.f), 1.f);
	UAsyncBooleanProbe* Second = NewObject<UAsyncBooleanProbe>();
	// Two E_None jobs under 40 before either completion runs: the first completion fires with
	// the later copy and removes the entries; the second finds nothing.
	UKorvikBPLibrary::AsyncMeshBoolean(40, First, FTransform(), B, FTransform(), BooleanType::E_None, 0.f, BindTo(Probe));
	UKorvikBPLibrary::AsyncMeshBoolean(40, Later, FTransform(), B, FTransform(), BooleanType::E_None, 0.f, BindTo(Second));
	WaitForJobs();
	// Either completion may run first, so the single delivery can land on either probe and only
	// the sum is fixed.
	ASSERT_EQ(Probe->Received.Num() + Second->Received.Num(), 1);
	const FMeshData& Got = Probe->Received.Num() == 1 ? Probe->Received[0] : Second->Received[0];
	// The cubes differ in edge length, 1 against 2, so the arrays show which copy was delivered.
	EXPECT_TRUE(SameArrays(Got, Later));
	EXPECT_TRUE(TableIsEmpty());
	DestroyObject(Second);
}

TEST_F(AsyncBooleanTest, DestroyedTargetIsNotFiredAndTheTableIsCleared)
{
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	UAsyncBooleanProbe* Doomed = NewObject<UAsyncBooleanProbe>();
	// Can be asked after the destruction whether the object is gone, which the raw pointer cannot.
	TWeakObjectPtr<UAsyncBooleanProbe> Weak(Doomed);
	UKorvikBPLibrary::AsyncMeshBoolean(0, A, FTransform(), B, Moved, BooleanType::E_None, 0.f, BindTo(Doomed));
	UKorvikBPLibrary::AsyncMeshBoolean(0, A, FTransform(), B, Moved, BooleanType::E_Union, 0.f, BindTo(Doomed));
	// Both completions need the game thread, which this test occupies until WaitForJobs, so the
	// target is gone before either can fire.
	DestroyObject(Doomed);
	WaitForJobs();
	EXPECT_EQ(Weak.Get(), nullptr);
	EXPECT_TRUE(TableIsEmpty());
	// An unbound delegate: the work runs, nothing fires.
	UKorvikBPLibrary::AsyncMeshBoolean(0, A, FTransform(), B, Moved, BooleanType::E_Union, 0.f, FAsyncBooleanDelegate());
	WaitForJobs();
	EXPECT_TRUE(TableIsEmpty());
}

TEST_F(AsyncBooleanTest, HandlerMayStartAnotherJob)
{
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	Probe->bStartAnotherJob = true;
	UKorvikBPLibrary::AsyncMeshBoolean(0, A, FTransform(), B, Moved, BooleanType::E_Intersection, 0.f, BindTo(Probe));
	WaitForJobs();
	ASSERT_EQ(Probe->Received.Num(), 2);
	// The first job intersects the cube with its shifted copy, giving 0.125. The chained one
	// unites two coincident unit cubes, giving 1.0 rather than 2.0.
	EXPECT_NEAR(SignedVolume(Probe->Received[0]), 0.125, 1e-5);
	EXPECT_NEAR(SignedVolume(Probe->Received[1]), 1.0, 1e-5);
}

TEST_F(AsyncBooleanTest, BadInputAndCounterWrap)
{
	// The largest job number's partner is the smallest one: no overflow, and it completes.
	FMeshData A = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	FMeshData B = Cube(FVector(0.f, 0.f, 0.f), 1.f);
	UKorvikBPLibrary::AsyncMeshBoolean(2147483647, A, FTransform(), B, Moved, BooleanType::E_None, 0.f, BindTo(Probe));
	WaitForJobs();
	EXPECT_EQ(Probe->Received.Num(), 1);
	EXPECT_TRUE(TableIsEmpty());
	for (FMeshData Bad : BadMeshes())
	{
		UKorvikBPLibrary::AsyncMeshBoolean(0, Bad, FTransform(), B, Moved, BooleanType::E_Difference, NaN(), BindTo(Probe));
		// Value 9 lies outside the enumeration, and the tolerance is negative. Such a job must
		// still complete and fire its delegate.
		UKorvikBPLibrary::AsyncMeshBoolean(0, B, FTransform(), Bad, Moved, static_cast<BooleanType>(9), -1.f, BindTo(Probe));
	}
	WaitForJobs();
	// One delivery from the largest job number plus two for each bad mesh; ten bad meshes would
	// make 21.
	EXPECT_EQ(Probe->Received.Num(), 1 + 2 * BadMeshes().Num());
	for (const FMeshData& Got : Probe->Received)
	{
		EXPECT_TRUE(IsWellFormed(Got));
	}
}

TEST_F(AsyncBooleanTest, CalledByNameWithTheDelegateCopied)
{
	UFunction* Function = FindLibraryFunction("KorvikBPLibrary", "AsyncMeshBoolean");
	ASSERT_NE(Function, nullptr);
	{
		FParamBlock Block(Function);
		Block.Param<FMeshData>("MeshA") = Cube(FVector(0.f, 0.f, 0.f), 1.f);
		Block.Param<FMeshData>("MeshB") = Cube(FVector(0.f, 0.f, 0.f), 1.f);
		Block.Param<FTransform>("TransformB") = Moved;
		Block.Param<BooleanType>("Type") = BooleanType::E_Union;
		// The block holds its own delegate and meshes, which die with it at the end of this scope,
		// so the job has to run on copies.
		Block.Param<FAsyncBooleanDelegate>("Completed") = BindTo(Probe);
		Block.Call();
	} // the parameter block is gone before the job completes
	WaitForJobs();
	ASSERT_EQ(Probe->Received.Num(), 1);
	EXPECT_NEAR(SignedVolume(Probe->Received[0]), 1.875, 1e-5);
}
