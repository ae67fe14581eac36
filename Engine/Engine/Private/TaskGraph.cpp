#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "EngineLoop.h"
#include <pthread.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using FTask = TUniqueFunction<void()>;

constexpr int32 MaxWorkerThreads = 4;
// The kernel keeps 15 characters of a thread name: the full name is ours, the short one the system's.
constexpr const char* WorkerNameFormat = "TaskGraphThreadHP %d";
constexpr const char* WorkerSystemNameFormat = "TaskGraphHP %d";

thread_local int32 GWorkerIndex = INDEX_NONE;

int32 ComputeNumWorkerThreads()
{
	const int32 Hardware = static_cast<int32>(std::thread::hardware_concurrency());
	return FMath::Clamp(Hardware, 1, MaxWorkerThreads);
}

// Never destroyed (it lives until the process ends), so a late call during static destruction still
// finds its lock; the workers are stopped by an exit handler instead, registered at first use and so
// run before the destructors of everything built at start-up, which running tasks may still use.
class FTaskGraph
{
public:
	void Queue(ENamedThreads Thread, FTask Task)
	{
		if (!Task)
		{
			return;
		}
		std::call_once(FirstUse, [this] { OnFirstUse(); });
		FTask Dropped; // released after the lock, as its captured state may queue tasks when destroyed
		{
			std::lock_guard<std::mutex> Guard(Lock);
			if (bStopping || bExited)
			{
				Dropped = std::move(Task);
			}
			else if (Thread == ENamedThreads::GameThread)
			{
				GameQueue.push_back(std::move(Task));
				StateChanged.notify_all();
			}
			else
			{
				StartWorkersLocked();
				WorkerQueue.push_back(std::move(Task));
				Wake.notify_one();
			}
		}
	}

	// Runs game-thread tasks on the calling game thread: every task when Unbounded, otherwise only as
	// many as were queued when it began (the engine loop's pump does a bounded amount of work per call).
	void ProcessGameThread(bool bUnbounded)
	{
		if (!IsInGameThread())
		{
			return;
		}
		size_t Limit = std::numeric_limits<size_t>::max();
		if (!bUnbounded)
		{
			std::lock_guard<std::mutex> Guard(Lock);
			Limit = GameQueue.size();
		}
		for (size_t Count = 0; Count < Limit; ++Count)
		{
			FTask Task;
			{
				std::lock_guard<std::mutex> Guard(Lock);
				if (GameQueue.empty())
				{
					break;
				}
				Task = std::move(GameQueue.front());
				GameQueue.pop_front();
				++GameRunning;
			}
			Task();
			Task.Reset();
			std::lock_guard<std::mutex> Guard(Lock);
			--GameRunning;
			StateChanged.notify_all();
		}
	}

	void WaitUntilIdle()
	{
		if (GWorkerIndex != INDEX_NONE)
		{
			return;
		}
		if (!IsInGameThread())
		{
			std::unique_lock<std::mutex> Guard(Lock);
			StateChanged.wait(Guard, [this] { return GameQueue.empty() && GameRunning == 0 && WorkersIdleLocked(); });
			return;
		}
		for (;;)
		{
			ProcessGameThread(true);
			std::unique_lock<std::mutex> Guard(Lock);
			// A game-thread task that waits here is itself running: only the queue counts.
			StateChanged.wait(Guard, [this] { return !GameQueue.empty() || WorkersIdleLocked(); });
			if (GameQueue.empty())
			{
				return;
			}
		}
	}

	void Shutdown()
	{
		if (GWorkerIndex != INDEX_NONE)
		{
			return;
		}
		std::lock_guard<std::mutex> ShutdownGuard(ShutdownLock);
		std::vector<std::thread> Finished;
		{
			std::lock_guard<std::mutex> Guard(Lock);
			bStopping = true;
			Finished = std::move(Workers);
			Workers.clear();
			Wake.notify_all();
		}
		// Running tasks finish; queued ones stay in the queues until they are dropped below.
		for (std::thread& Worker : Finished)
		{
			Worker.join();
		}
		std::deque<FTask> DroppedWorkerTasks;
		std::deque<FTask> DroppedGameTasks;
		{
			std::lock_guard<std::mutex> Guard(Lock);
			DroppedWorkerTasks.swap(WorkerQueue);
			DroppedGameTasks.swap(GameQueue);
			bStopping = false;
			StateChanged.notify_all();
		}
	}

	void ExitProcess()
	{
		{
			std::lock_guard<std::mutex> Guard(Lock);
			bExited = true;
		}
		Shutdown();
	}

	bool IsRunning() const
	{
		std::lock_guard<std::mutex> Guard(Lock);
		return !Workers.empty();
	}

	bool HasPendingWork() const
	{
		std::lock_guard<std::mutex> Guard(Lock);
		return !GameQueue.empty() || !WorkersIdleLocked();
	}

	const int32 NumWorkerThreads = ComputeNumWorkerThreads();

private:
	void OnFirstUse()
	{
		FEngineLoop::RegisterIdleSource([this] {
			ProcessGameThread(false);
			return HasPendingWork();
		});
		std::atexit([] { TaskGraphForExit().ExitProcess(); });
	}

	static FTaskGraph& TaskGraphForExit();

	void StartWorkersLocked()
	{
		if (!Workers.empty())
		{
			return;
		}
		Workers.reserve(static_cast<size_t>(NumWorkerThreads));
		for (int32 Index = 0; Index < NumWorkerThreads; ++Index)
		{
			Workers.emplace_back([this, Index] { RunWorker(Index); });
		}
	}

	bool WorkersIdleLocked() const { return WorkerQueue.empty() && WorkersRunning == 0; }

	void RunWorker(int32 Index)
	{
		GWorkerIndex = Index;
		char SystemName[16];
		std::snprintf(SystemName, sizeof(SystemName), WorkerSystemNameFormat, Index);
		pthread_setname_np(pthread_self(), SystemName);

		std::unique_lock<std::mutex> Guard(Lock);
		for (;;)
		{
			Wake.wait(Guard, [this] { return bStopping || !WorkerQueue.empty(); });
			if (bStopping)
			{
				break;
			}
			FTask Task = std::move(WorkerQueue.front());
			WorkerQueue.pop_front();
			++WorkersRunning;
			Guard.unlock();
			Task();
			Task.Reset();
			Guard.lock();
			--WorkersRunning;
			StateChanged.notify_all();
		}
	}

	mutable std::mutex Lock;
	std::mutex ShutdownLock;
	std::once_flag FirstUse;
	std::condition_variable Wake; // workers: a task was queued, or the graph stops
	std::condition_variable StateChanged; // waiters: a task finished or a game-thread task was queued
	std::deque<FTask> WorkerQueue;
	std::deque<FTask> GameQueue;
	std::vector<std::thread> Workers;
	int32 WorkersRunning = 0;
	int32 GameRunning = 0;
	bool bStopping = false;
	bool bExited = false;
};

FTaskGraph& TaskGraph()
{
	static FTaskGraph* const Instance = new FTaskGraph;
	return *Instance;
}

FTaskGraph& FTaskGraph::TaskGraphForExit() { return TaskGraph(); }
} // namespace

FTaskGraphInterface& FTaskGraphInterface::Get()
{
	static FTaskGraphInterface Interface;
	return Interface;
}

void FTaskGraphInterface::QueueTask(ENamedThreads Thread, TUniqueFunction<void()> Task) { TaskGraph().Queue(Thread, std::move(Task)); }

void FTaskGraphInterface::ProcessThreadUntilIdle(ENamedThreads Thread)
{
	if (Thread == ENamedThreads::GameThread)
	{
		TaskGraph().ProcessGameThread(true);
	}
}

void FTaskGraphInterface::WaitUntilIdle() { TaskGraph().WaitUntilIdle(); }
void FTaskGraphInterface::Shutdown() { TaskGraph().Shutdown(); }
bool FTaskGraphInterface::IsRunning() const { return TaskGraph().IsRunning(); }
int32 FTaskGraphInterface::GetNumWorkerThreads() const { return TaskGraph().NumWorkerThreads; }
bool FTaskGraphInterface::HasPendingWork() const { return TaskGraph().HasPendingWork(); }

void AsyncTask(ENamedThreads Thread, TUniqueFunction<void()> Function) { TaskGraph().Queue(Thread, std::move(Function)); }

bool IsInGameThread()
{
	thread_local const bool bIsMainThread = gettid() == getpid();
	return bIsMainThread;
}

bool IsInTaskGraphWorkerThread() { return GWorkerIndex != INDEX_NONE; }

FString GetCurrentThreadName()
{
	char Name[64];
	if (GWorkerIndex != INDEX_NONE)
	{
		std::snprintf(Name, sizeof(Name), WorkerNameFormat, GWorkerIndex);
		return FString(Name);
	}
	if (IsInGameThread())
	{
		return FString("GameThread");
	}
	if (pthread_getname_np(pthread_self(), Name, sizeof(Name)) != 0)
	{
		Name[0] = '\0';
	}
	return FString(Name);
}
