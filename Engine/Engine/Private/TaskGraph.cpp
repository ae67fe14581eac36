#include "Async/TaskGraphInterfaces.h"
#include "EngineLoop.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The engine layer is loaded by the program's main thread, which is the game thread.
const std::thread::id GGameThreadId = std::this_thread::get_id();
thread_local std::string GWorkerName;
// Constant-initialised, so the idle source can ask it at any time, also after the pool is gone.
std::atomic<bool> GTaskGraphRunning{false};

class FTaskGraph final : public FTaskGraphInterface
{
public:
	FTaskGraph()
	{
		const int32 Hardware = static_cast<int32>(std::thread::hardware_concurrency());
		const int32 NumWorkers = std::clamp(Hardware - 1, 2, 4);
		for (int32 Index = 0; Index < NumWorkers; ++Index)
		{
			Workers.emplace_back([this, Index] { RunWorker(Index); });
		}
		GTaskGraphRunning = true;
	}

	~FTaskGraph() override
	{
		GTaskGraphRunning = false;
		{
			std::lock_guard<std::mutex> Guard(Lock);
			bStopping = true;
		}
		WorkerWake.notify_all();
		for (std::thread& Worker : Workers)
		{
			Worker.join();
		}
		// Tasks that never ran are released here, on the thread that ends the process.
		std::lock_guard<std::mutex> Guard(Lock);
		WorkerQueue.clear();
		GameQueue.clear();
	}

	void QueueTask(FTaskFunction Task, ENamedThreads::Type Thread) override
	{
		if (!Task)
		{
			return;
		}
		{
			std::lock_guard<std::mutex> Guard(Lock);
			if (bStopping)
			{
				return;
			}
			if (Thread == ENamedThreads::GameThread)
			{
				GameQueue.push_back(std::move(Task));
			}
			else
			{
				WorkerQueue.push_back(std::move(Task));
				++InFlight;
			}
		}
		if (Thread == ENamedThreads::GameThread)
		{
			Progress.notify_all();
		}
		else
		{
			WorkerWake.notify_one();
		}
	}

	int32 ProcessGameThreadTasks() override
	{
		std::deque<FTaskFunction> Batch;
		{
			std::lock_guard<std::mutex> Guard(Lock);
			Batch.swap(GameQueue);
		}
		int32 Count = 0;
		for (FTaskFunction& Task : Batch)
		{
			Task();
			Task = FTaskFunction(); // release what it captured before the next one runs
			++Count;
		}
		return Count;
	}

	bool HasPendingWork() const override
	{
		std::lock_guard<std::mutex> Guard(Lock);
		return InFlight > 0 || !GameQueue.empty();
	}

	bool WaitUntilIdle(double TimeLimitSeconds) override
	{
		const double Seconds = TimeLimitSeconds > 0.0 ? std::min(TimeLimitSeconds, 1e7) : 0.0;
		const std::chrono::steady_clock::time_point Deadline =
			std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(Seconds));
		while (true)
		{
			ProcessGameThreadTasks();
			if (!WaitForProgress(Deadline))
			{
				return false;
			}
			if (!HasPendingWork())
			{
				return true;
			}
		}
	}

	// Waits until the game thread has something to run or nothing is in flight (or the deadline);
	// false once the deadline has passed.
	bool WaitForProgress(std::chrono::steady_clock::time_point Deadline)
	{
		std::unique_lock<std::mutex> Guard(Lock);
		Progress.wait_until(Guard, std::min(Deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)),
			[this] { return !GameQueue.empty() || InFlight == 0; });
		return std::chrono::steady_clock::now() < Deadline || (GameQueue.empty() && InFlight == 0);
	}

	int32 GetNumWorkerThreads() const override { return static_cast<int32>(Workers.size()); }

private:
	void RunWorker(int32 Index)
	{
		char Name[32];
		std::snprintf(Name, sizeof(Name), "TaskGraphThreadHP %d", Index);
		GWorkerName = Name;
		// The system keeps 15 characters of a thread name.
		char ShortName[16];
		std::snprintf(ShortName, sizeof(ShortName), "TaskGraphHP %d", Index);
		pthread_setname_np(pthread_self(), ShortName);
		while (true)
		{
			FTaskFunction Task;
			{
				std::unique_lock<std::mutex> Guard(Lock);
				WorkerWake.wait(Guard, [this] { return bStopping || !WorkerQueue.empty(); });
				if (bStopping)
				{
					return;
				}
				Task = std::move(WorkerQueue.front());
				WorkerQueue.pop_front();
			}
			Task();
			Task = FTaskFunction();
			{
				std::lock_guard<std::mutex> Guard(Lock);
				--InFlight;
			}
			Progress.notify_all();
		}
	}

	mutable std::mutex Lock;
	std::condition_variable WorkerWake;
	std::condition_variable Progress;
	std::deque<FTaskFunction> WorkerQueue;
	std::deque<FTaskFunction> GameQueue;
	int32 InFlight = 0; // queued for or running on a worker
	bool bStopping = false;
	std::vector<std::thread> Workers;
};

// The host's pump drives the game-thread queue: a bounded batch each time, and a short wait for
// the workers while nothing is ready, so pumping until idle does not spin.
struct FRegisterTaskGraphIdleSource
{
	FRegisterTaskGraphIdleSource()
	{
		FEngineLoop::RegisterIdleSource([]() -> bool {
			if (!GTaskGraphRunning)
			{
				return false;
			}
			FTaskGraph& Graph = static_cast<FTaskGraph&>(FTaskGraphInterface::Get());
			Graph.ProcessGameThreadTasks();
			if (!Graph.HasPendingWork())
			{
				return false;
			}
			Graph.WaitForProgress(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
			return true;
		});
	}
} GRegisterTaskGraphIdleSource;
} // namespace

FTaskGraphInterface& FTaskGraphInterface::Get()
{
	// Made on first use, so it is destroyed before every object that existed before it: the
	// workers stop before the state their tasks use goes away.
	static FTaskGraph Graph;
	return Graph;
}

bool FTaskGraphInterface::IsRunning() { return GTaskGraphRunning; }

FString FTaskGraphInterface::GetCurrentThreadName()
{
	if (IsInGameThread())
	{
		return FString("GameThread");
	}
	return FString(GWorkerName.c_str());
}

void AsyncTask(ENamedThreads::Type Thread, FTaskFunction Function)
{
	FTaskGraphInterface::Get().QueueTask(std::move(Function), Thread);
}

bool IsInGameThread() { return std::this_thread::get_id() == GGameThreadId; }
