// The background boolean: the call stores copies of both meshes under a job number, a task-graph
// worker combines them, and a game-thread completion fires the caller's delegate with the result.
#include "Async/Async.h"
#include "KorvikAsyncBooleanInternal.h"
#include "KorvikBPLibrary.h"
#include "KorvikDynamicMesh.h"
#include <mutex>
#include <utility>

namespace
{
// Process-wide, guarded by one lock that is never held while meshes are converted or combined or
// while a delegate fires.
std::mutex AsyncBooleanJobsLock;
TMap<int32, FMeshData> AsyncBooleanJobs;
int32 AsyncBooleanCounter = 0;

// Job numbers wrap around at the 32-bit limit (n + 1 of the largest number is the smallest).
int32 WrappingAdd(int32 Value, uint32 Step) { return static_cast<int32>(static_cast<uint32>(Value) + Step); }

bool FireAsyncBooleanDelegate(const FAsyncBooleanDelegate& Delegate, const FMeshData& Record) { return Delegate.ExecuteIfBound(Record); }

// E_None: the stored copy of the first mesh goes back to the caller as it was.
void FinishAsyncBoolean(const FAsyncBooleanDelegate& Completed, int32 JobNumber)
{
	FMeshData Record;
	bool bTaken = false;
	{
		std::lock_guard<std::mutex> Guard(AsyncBooleanJobsLock);
		if (FMeshData* Found = AsyncBooleanJobs.Find(JobNumber))
		{
			Record = std::move(*Found);
			bTaken = true;
			AsyncBooleanJobs.Remove(JobNumber);
			AsyncBooleanJobs.Remove(WrappingAdd(JobNumber, 1));
		}
	}
	if (bTaken)
	{
		FireAsyncBooleanDelegate(Completed, Record);
	}
}

void DeliverAsyncBooleanResult(const FAsyncBooleanDelegate& Completed, const FMeshData& Result) { FireAsyncBooleanDelegate(Completed, Result); }

struct FAsyncBooleanTask
{
	FTransform TransformA;
	FTransform TransformB;
	BooleanType Type = BooleanType::E_None;
	int32 JobNumber = 0;
	float Tol = 0.f;
	FAsyncBooleanDelegate Completed;
};

void RunAsyncBooleanTask(FAsyncBooleanTask& Task)
{
	FMeshData MeshA;
	FMeshData MeshB;
	{
		std::lock_guard<std::mutex> Guard(AsyncBooleanJobsLock);
		const int32 First = Task.JobNumber;
		const int32 Second = WrappingAdd(First, 1);
		FMeshData* FoundA = AsyncBooleanJobs.Find(First);
		FMeshData* FoundB = AsyncBooleanJobs.Find(Second);
		if (!FoundA || !FoundB)
		{
			return; // another job took or replaced the entries: this one never completes
		}
		if (Task.Type == BooleanType::E_None)
		{
			AsyncTask(ENamedThreads::GameThread, [Completed = std::move(Task.Completed), First]() { FinishAsyncBoolean(Completed, First); });
			return;
		}
		MeshA = std::move(*FoundA);
		MeshB = std::move(*FoundB);
		AsyncBooleanJobs.Remove(First);
		AsyncBooleanJobs.Remove(Second);
	}
	// This operation has no winding parameter: the threshold is always the fallback 0.1.
	FMeshData Result = KorvikDynamicMesh::CombineMeshes(MeshA, Task.TransformA, MeshB, Task.TransformB, Task.Type, Task.Tol, 0.f);
	AsyncTask(
		ENamedThreads::GameThread, [Completed = std::move(Task.Completed), Result = std::move(Result)]() { DeliverAsyncBooleanResult(Completed, Result); });
}
} // namespace

void UKorvikBPLibrary::AsyncMeshBoolean(
	int32 ID, FMeshData& MeshA, FTransform TransformA, FMeshData& MeshB, FTransform TransformB, BooleanType Type, float Tol, FAsyncBooleanDelegate Completed)
{
	FAsyncBooleanTask Task;
	{
		std::lock_guard<std::mutex> Guard(AsyncBooleanJobsLock);
		Task.JobNumber = ID != 0 ? ID : AsyncBooleanCounter;
		AsyncBooleanJobs.Add(Task.JobNumber, MeshA);
		AsyncBooleanJobs.Add(WrappingAdd(Task.JobNumber, 1), MeshB);
		AsyncBooleanCounter = WrappingAdd(AsyncBooleanCounter, 2);
	}
	Task.TransformA = TransformA;
	Task.TransformB = TransformB;
	Task.Type = Type;
	Task.Tol = Tol;
	Task.Completed = std::move(Completed);
	AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [Task = std::move(Task)]() mutable { RunAsyncBooleanTask(Task); });
}

namespace KorvikAsyncBooleanInternal
{
int32 GetCounter()
{
	std::lock_guard<std::mutex> Guard(AsyncBooleanJobsLock);
	return AsyncBooleanCounter;
}

TArray<int32> GetJobNumbers()
{
	std::lock_guard<std::mutex> Guard(AsyncBooleanJobsLock);
	TArray<int32> Numbers;
	for (const auto& Pair : AsyncBooleanJobs)
	{
		Numbers.Add(Pair.Key);
	}
	return Numbers;
}
} // namespace KorvikAsyncBooleanInternal

KORVIK_FUNCTION(UKorvikBPLibrary, AsyncMeshBoolean, FUNC_HasDefaults,
	"int32 ID = 0, FMeshData& MeshA, FTransform TransformA, FMeshData& MeshB, FTransform TransformB, BooleanType Type = BooleanType::E_Union, float Tol = 0, "
	"FAsyncBooleanDelegate Completed")
