// The task graph: named workers, the game-thread queue and its pumps, waiting, shut-down.
#include "Async/Async.h"
#include "KorvikTestHelpers.h"
#include <pthread.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string SystemThreadName()
{
	char Name[32] = {};
	pthread_getname_np(pthread_self(), Name, sizeof(Name));
	return Name;
}

// Counts how often the state a task captured is released, to see each task released exactly once.
struct FReleaseProbe
{
	std::atomic<int32>* Released;
	explicit FReleaseProbe(std::atomic<int32>& InReleased) : Released(&InReleased) {}
	FReleaseProbe(FReleaseProbe&& Other) noexcept : Released(Other.Released) { Other.Released = nullptr; }
	FReleaseProbe(const FReleaseProbe&) = delete;
	~FReleaseProbe()
	{
		if (Released)
		{
			++*Released;
		}
	}
};

void SpinUntil(const std::atomic<bool>& Flag)
{
	while (!Flag)
	{
		std::this_thread::yield();
	}
}

class TaskGraphTest : public testing::Test
{
protected:
	void SetUp() override { EnsureEngineStarted(); }
	void TearDown() override
	{
		FTaskGraphInterface::Get().WaitUntilIdle();
		EXPECT_FALSE(FTaskGraphInterface::Get().HasPendingWork());
	}
};
} // namespace

TEST_F(TaskGraphTest, WorkerTasksRunOnNamedHighPriorityWorkers)
{
	const int32 NumWorkers = FTaskGraphInterface::Get().GetNumWorkerThreads();
	EXPECT_GE(NumWorkers, 1);
	EXPECT_LE(NumWorkers, 4);
	for (ENamedThreads Thread : {ENamedThreads::AnyHiPriThreadNormalTask, ENamedThreads::AnyThread})
	{
		struct FSeen
		{
			std::string SystemName;
			FString FullName;
			bool bGameThread = true;
			bool bWorker = false;
		};
		auto Seen = std::make_shared<FSeen>();
		AsyncTask(Thread, [Seen] {
			Seen->SystemName = SystemThreadName();
			Seen->FullName = GetCurrentThreadName();
			Seen->bGameThread = IsInGameThread();
			Seen->bWorker = IsInTaskGraphWorkerThread();
		});
		FTaskGraphInterface::Get().WaitUntilIdle();
		EXPECT_TRUE(FTaskGraphInterface::Get().IsRunning());
		EXPECT_FALSE(Seen->bGameThread);
		EXPECT_TRUE(Seen->bWorker);
		int32 Index = -1;
		ASSERT_EQ(std::sscanf(Seen->SystemName.c_str(), "TaskGraphHP %d", &Index), 1) << Seen->SystemName;
		EXPECT_GE(Index, 0);
		EXPECT_LT(Index, NumWorkers);
		// The full name is longer than the kernel's 15 characters; the system's name is its short form.
		EXPECT_EQ(Seen->FullName.ToUtf8(), "TaskGraphThreadHP " + std::to_string(Index));
	}
	EXPECT_TRUE(IsInGameThread());
	EXPECT_FALSE(IsInTaskGraphWorkerThread());
	EXPECT_EQ(GetCurrentThreadName().ToUtf8(), "GameThread");
	bool bOtherIsGame = true;
	std::thread Other([&] { bOtherIsGame = IsInGameThread(); });
	Other.join();
	EXPECT_FALSE(bOtherIsGame);
}

TEST_F(TaskGraphTest, GameThreadTasksRunOnlyWhenTheGameThreadPumps)
{
	const std::thread::id GameThreadId = std::this_thread::get_id();
	std::atomic<int32> Ran{0};
	std::atomic<bool> bRanElsewhere{false};
	std::atomic<bool> bQueuedFromWorker{false};
	auto Completion = [&] {
		bRanElsewhere = bRanElsewhere || std::this_thread::get_id() != GameThreadId;
		++Ran;
	};
	AsyncTask(ENamedThreads::GameThread, Completion); // from the game thread: still not run in place
	AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&] {
		AsyncTask(ENamedThreads::GameThread, Completion);
		bQueuedFromWorker = true;
	});
	SpinUntil(bQueuedFromWorker);
	EXPECT_EQ(Ran, 0);

	// Pumping from a thread that is not the game thread runs nothing.
	std::thread Other([] { FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread); });
	Other.join();
	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::AnyHiPriThreadNormalTask);
	EXPECT_EQ(Ran, 0);
	EXPECT_TRUE(FTaskGraphInterface::Get().HasPendingWork());

	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
	EXPECT_EQ(Ran, 2);
	EXPECT_FALSE(bRanElsewhere);
}

TEST_F(TaskGraphTest, GameThreadTasksRunInQueueOrderAndLateOnesInTheSameCall)
{
	std::vector<int32> Order;
	for (int32 Index = 0; Index < 100; ++Index)
	{
		AsyncTask(ENamedThreads::GameThread, [&Order, Index] {
			Order.push_back(Index);
			if (Index == 0)
			{
				// Queued while the queue is being run: runs in the same call, after the ones before it.
				AsyncTask(ENamedThreads::GameThread, [&Order] { Order.push_back(100); });
			}
		});
	}
	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
	ASSERT_EQ(Order.size(), 101u);
	for (int32 Index = 0; Index <= 100; ++Index)
	{
		EXPECT_EQ(Order[static_cast<size_t>(Index)], Index);
	}
}

TEST_F(TaskGraphTest, ThousandsOfTasksFromSeveralThreadsAllComplete)
{
	constexpr int32 NumProducers = 4;
	constexpr int32 TasksPerProducer = 2000;
	const std::thread::id GameThreadId = std::this_thread::get_id();
	std::atomic<int32> WorkerRuns{0};
	std::atomic<int32> NestedRuns{0};
	std::atomic<int32> Released{0};
	int32 GameRuns = 0; // only the game thread touches it
	bool bGameRanElsewhere = false;

	std::vector<std::thread> Producers;
	for (int32 Producer = 0; Producer < NumProducers; ++Producer)
	{
		Producers.emplace_back([&] {
			for (int32 Index = 0; Index < TasksPerProducer; ++Index)
			{
				AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&, Index, Probe = FReleaseProbe(Released)] {
					++WorkerRuns;
					if (Index % 10 == 0)
					{
						AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&] { ++NestedRuns; });
					}
					AsyncTask(ENamedThreads::GameThread, [&] {
						bGameRanElsewhere = bGameRanElsewhere || std::this_thread::get_id() != GameThreadId;
						++GameRuns;
					});
				});
			}
		});
	}
	for (std::thread& Producer : Producers)
	{
		Producer.join();
	}
	FTaskGraphInterface::Get().WaitUntilIdle();
	EXPECT_EQ(WorkerRuns, NumProducers * TasksPerProducer);
	EXPECT_EQ(NestedRuns, NumProducers * TasksPerProducer / 10);
	EXPECT_EQ(Released, NumProducers * TasksPerProducer);
	EXPECT_EQ(GameRuns, NumProducers * TasksPerProducer);
	EXPECT_FALSE(bGameRanElsewhere);
	EXPECT_FALSE(FTaskGraphInterface::Get().HasPendingWork());
}

// Worker -> game thread -> worker ... for Hops steps, then Done.
static void QueueChain(int32 Hops, std::atomic<int32>& Steps, std::atomic<bool>& Done)
{
	if (Hops == 0)
	{
		Done = true;
		return;
	}
	const ENamedThreads Thread = Hops % 2 == 0 ? ENamedThreads::AnyHiPriThreadNormalTask : ENamedThreads::GameThread;
	AsyncTask(Thread, [Hops, &Steps, &Done] {
		const bool bOnGameThread = IsInGameThread();
		EXPECT_EQ(bOnGameThread, Hops % 2 == 1);
		++Steps;
		QueueChain(Hops - 1, Steps, Done);
	});
}

TEST_F(TaskGraphTest, WaitUntilIdleReturnsWithEverythingDone)
{
	std::atomic<int32> Steps{0};
	std::atomic<bool> Done{false};
	QueueChain(40, Steps, Done);
	FTaskGraphInterface::Get().WaitUntilIdle();
	EXPECT_TRUE(Done);
	EXPECT_EQ(Steps, 40);
	EXPECT_FALSE(FTaskGraphInterface::Get().HasPendingWork());

	// Inside a game-thread task it waits for everything but that task; on a worker it returns at once.
	std::atomic<bool> bInnerDone{false};
	bool bSeenInsideGameTask = false;
	AsyncTask(ENamedThreads::GameThread, [&] {
		AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&] {
			FTaskGraphInterface::Get().WaitUntilIdle();
			AsyncTask(ENamedThreads::GameThread, [&] { bInnerDone = true; });
		});
		FTaskGraphInterface::Get().WaitUntilIdle();
		bSeenInsideGameTask = bInnerDone;
	});
	FTaskGraphInterface::Get().WaitUntilIdle();
	EXPECT_TRUE(bSeenInsideGameTask);

	// Off the game thread it waits until the game thread has pumped.
	std::atomic<bool> bGameTaskRan{false};
	AsyncTask(ENamedThreads::GameThread, [&] { bGameTaskRan = true; });
	bool bRanWhenWaiterReturned = false;
	std::thread Waiter([&] {
		FTaskGraphInterface::Get().WaitUntilIdle();
		bRanWhenWaiterReturned = bGameTaskRan;
	});
	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
	Waiter.join();
	EXPECT_TRUE(bRanWhenWaiterReturned);
}

TEST_F(TaskGraphTest, EngineLoopPumpDrivesAWorkerToGameThreadChain)
{
	std::atomic<int32> Steps{0};
	std::atomic<bool> Done{false};
	QueueChain(12, Steps, Done);
	EXPECT_TRUE(FEngineLoop::PumpUntilIdle());
	EXPECT_TRUE(Done);
	EXPECT_EQ(Steps, 12);

	// A busy worker counts as pending work for the engine loop.
	std::atomic<bool> bStarted{false};
	std::atomic<bool> bRelease{false};
	AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&] {
		bStarted = true;
		SpinUntil(bRelease);
	});
	SpinUntil(bStarted);
	EXPECT_TRUE(FEngineLoop::PumpGameThread());
	bRelease = true;
	EXPECT_TRUE(FEngineLoop::PumpUntilIdle());
	EXPECT_FALSE(FEngineLoop::PumpGameThread());
}

TEST_F(TaskGraphTest, RepeatedStartAndStopIsSafe)
{
	for (int32 Round = 0; Round < 20; ++Round)
	{
		std::atomic<int32> Ran{0};
		std::atomic<int32> Released{0};
		std::atomic<bool> bStarted{false};
		std::atomic<bool> bFinished{false};
		std::atomic<bool> bCompletionRan{false};
		// A task that is running at shut-down finishes; the completion it queues is dropped.
		AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&] {
			bStarted = true;
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
			AsyncTask(ENamedThreads::GameThread, [&] { bCompletionRan = true; });
			bFinished = true;
		});
		constexpr int32 NumTasks = 200;
		for (int32 Index = 0; Index < NumTasks; ++Index)
		{
			const ENamedThreads Thread = Index % 2 == 0 ? ENamedThreads::GameThread : ENamedThreads::AnyHiPriThreadNormalTask;
			AsyncTask(Thread, [&, Probe = FReleaseProbe(Released)] { ++Ran; });
		}
		SpinUntil(bStarted);
		FTaskGraphInterface::Get().Shutdown();
		EXPECT_FALSE(FTaskGraphInterface::Get().IsRunning());
		EXPECT_TRUE(bFinished);
		EXPECT_FALSE(FTaskGraphInterface::Get().HasPendingWork());
		// Queued tasks ran or were dropped; either way each was released exactly once.
		EXPECT_EQ(Released, NumTasks);
		EXPECT_LE(Ran, NumTasks / 2); // game-thread tasks were never pumped, so all of them were dropped
		FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
		EXPECT_FALSE(bCompletionRan);
		FTaskGraphInterface::Get().Shutdown(); // stopping a stopped graph does nothing

		// The next task starts the graph again.
		std::atomic<bool> bAfterRestart{false};
		AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&] { bAfterRestart = true; });
		EXPECT_TRUE(FTaskGraphInterface::Get().IsRunning());
		FTaskGraphInterface::Get().WaitUntilIdle();
		EXPECT_TRUE(bAfterRestart);
	}
}

// Each case runs in a fresh process; a hang, a leak (LeakSanitizer) or a crash fails it.
TEST(TaskGraphShutdownTest, EngineExitAndProcessExitStopTheWorkersCleanly)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			FEngineLoop::Init();
			std::atomic<int32> Steps{0};
			std::atomic<bool> Done{false};
			QueueChain(9, Steps, Done);
			FEngineLoop::Exit(); // pumps until idle, then stops the workers
			const bool bClean = Done && Steps == 9 && !FTaskGraphInterface::Get().IsRunning();
			std::exit(bClean ? 0 : 1);
		},
		testing::ExitedWithCode(0), "");
	EXPECT_EXIT(
		{
			// Exit without the engine loop's shut-down, with work queued everywhere and a worker busy.
			std::atomic<bool> bStarted{false};
			for (int32 Index = 0; Index < 1000; ++Index)
			{
				AsyncTask(ENamedThreads::AnyHiPriThreadNormalTask, [&bStarted, Data = std::make_unique<std::vector<int32>>(64, Index)] {
					bStarted = true;
					std::this_thread::sleep_for(std::chrono::microseconds(50));
					AsyncTask(ENamedThreads::GameThread, [Copy = *Data] { (void)Copy; });
				});
				AsyncTask(ENamedThreads::GameThread, [Data = std::make_unique<std::vector<int32>>(64, Index)] { (void)Data; });
			}
			SpinUntil(bStarted);
			std::exit(0);
		},
		testing::ExitedWithCode(0), "");
}
