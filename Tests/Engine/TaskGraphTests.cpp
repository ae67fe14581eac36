// The task graph: high-priority workers, the game-thread queue and waiting until idle.
#include "Async/TaskGraphInterfaces.h"
#include "EngineLoop.h"
#include "KorvikTestHelpers.h"
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace
{
TEST(TaskGraph, WorkersAreNamedAndCompletionsRunOnTheGameThread)
{
	EnsureEngineStarted();
	FTaskGraphInterface& Graph = FTaskGraphInterface::Get();
	ASSERT_GE(Graph.GetNumWorkerThreads(), 2);
	EXPECT_TRUE(IsInGameThread());
	EXPECT_EQ(FTaskGraphInterface::GetCurrentThreadName(), FString("GameThread"));

	std::mutex Lock;
	std::set<std::string> WorkerNames;
	std::atomic<int32> GameThreadRuns{0};
	std::atomic<int32> WrongThread{0};
	const int32 NumTasks = 64;
	for (int32 i = 0; i < NumTasks; ++i)
	{
		AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&] {
			if (IsInGameThread())
			{
				++WrongThread;
			}
			{
				std::lock_guard<std::mutex> Guard(Lock);
				WorkerNames.insert(FTaskGraphInterface::GetCurrentThreadName().ToUtf8());
			}
			AsyncTask(ENamedThreads::GameThread, [&] {
				if (!IsInGameThread())
				{
					++WrongThread;
				}
				++GameThreadRuns;
			});
		});
	}
	EXPECT_TRUE(Graph.WaitUntilIdle(60.0));
	EXPECT_EQ(GameThreadRuns.load(), NumTasks);
	EXPECT_EQ(WrongThread.load(), 0);
	EXPECT_FALSE(Graph.HasPendingWork());
	for (const std::string& Name : WorkerNames)
	{
		EXPECT_EQ(Name.rfind("TaskGraphThreadHP ", 0), 0u) << Name;
	}
}

TEST(TaskGraph, GameThreadWorkWaitsForThePumpAndRunsOnce)
{
	EnsureEngineStarted();
	FTaskGraphInterface& Graph = FTaskGraphInterface::Get();
	int32 Runs = 0;
	AsyncTask(ENamedThreads::GameThread, [&] { ++Runs; });
	EXPECT_EQ(Runs, 0) << "queued, not run within the call";
	EXPECT_TRUE(Graph.HasPendingWork());
	// The host's pump reaches the same queue.
	while (FEngineLoop::PumpGameThread())
	{
	}
	EXPECT_EQ(Runs, 1);
	EXPECT_EQ(Graph.ProcessGameThreadTasks(), 0);
	EXPECT_EQ(Runs, 1);
}

TEST(TaskGraph, CapturedStateIsMovedAndReleasedAfterTheRun)
{
	EnsureEngineStarted();
	auto Shared = std::make_shared<int32>(5);
	std::weak_ptr<int32> Watch = Shared;
	std::unique_ptr<int32> MoveOnly = std::make_unique<int32>(9);
	std::atomic<int32> Seen{0};
	AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [Shared = std::move(Shared), MoveOnly = std::move(MoveOnly), &Seen] { Seen = *Shared + *MoveOnly; });
	ASSERT_TRUE(FTaskGraphInterface::Get().WaitUntilIdle(60.0));
	EXPECT_EQ(Seen.load(), 14);
	EXPECT_TRUE(Watch.expired());
}

TEST(TaskGraph, WaitUntilIdleGivesUpAtItsTimeLimit)
{
	EnsureEngineStarted();
	std::atomic<bool> Release{false};
	AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&] {
		while (!Release)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	});
	EXPECT_FALSE(FTaskGraphInterface::Get().WaitUntilIdle(0.05));
	Release = true;
	EXPECT_TRUE(FTaskGraphInterface::Get().WaitUntilIdle(60.0));
}
} // namespace
