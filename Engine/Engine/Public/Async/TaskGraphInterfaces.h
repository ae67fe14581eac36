#pragma once
// The task graph: a small pool of high-priority worker threads and a game-thread queue.
//
// - Workers: min(4, hardware threads) threads, at least one, named "TaskGraphThreadHP 0",
//   "TaskGraphThreadHP 1", ... They start with the first queued task and take tasks from one
//   normal-priority queue, first in first out; several tasks run at once on different workers.
//   The kernel keeps at most 15 characters of a thread's name, so the name the operating system shows
//   (pthread_getname_np, top, gdb) is the short form "TaskGraphHP N"; GetCurrentThreadName() gives
//   the full name.
// - The game thread is the process's main thread (the one that runs main(), starts the engine and
//   pumps it). Game-thread tasks wait in a queue, first in first out, until the game thread pumps
//   it: ProcessThreadUntilIdle(GameThread), WaitUntilIdle() or FEngineLoop::PumpUntilIdle(). They
//   never run inside the call that queues them, not even when it is made on the game thread.
// - Shut-down (FEngineLoop::Exit, Shutdown(), process exit): tasks that are running finish; tasks
//   still queued, for the workers or the game thread, are released without running (FEngineLoop::Exit
//   pumps until idle first, so there nothing is left to drop). Tasks queued while the graph stops are
//   released without running too; a task queued after it has stopped starts it again.
#include "CoreMinimal.h"
#include <memory>
#include <type_traits>
#include <utility>

// A move-only callable: unlike std::function it can hold lambdas that capture move-only state, and it
// releases what it captured when it is destroyed.
template <typename Signature>
class TUniqueFunction;

template <typename Ret, typename... Args>
class TUniqueFunction<Ret(Args...)>
{
public:
	TUniqueFunction() = default;
	TUniqueFunction(std::nullptr_t) {}
	template <typename Functor,
		typename = std::enable_if_t<!std::is_same_v<std::decay_t<Functor>, TUniqueFunction> && std::is_invocable_r_v<Ret, std::decay_t<Functor>&, Args...>>>
	TUniqueFunction(Functor&& Function) : Callable(std::make_unique<TCallable<std::decay_t<Functor>>>(std::forward<Functor>(Function)))
	{}
	TUniqueFunction(TUniqueFunction&&) noexcept = default;
	TUniqueFunction& operator=(TUniqueFunction&&) noexcept = default;
	TUniqueFunction(const TUniqueFunction&) = delete;
	TUniqueFunction& operator=(const TUniqueFunction&) = delete;

	Ret operator()(Args... Arguments) const
	{
		check(Callable != nullptr);
		return Callable->Call(std::forward<Args>(Arguments)...);
	}
	explicit operator bool() const { return Callable != nullptr; }
	bool IsSet() const { return Callable != nullptr; }
	void Reset() { Callable.reset(); }

private:
	struct FCallableBase
	{
		virtual ~FCallableBase() = default;
		virtual Ret Call(Args... Arguments) = 0;
	};
	template <typename Functor>
	struct TCallable final : FCallableBase
	{
		template <typename InFunctor>
		explicit TCallable(InFunctor&& InFunction) : Function(std::forward<InFunctor>(InFunction))
		{}
		Ret Call(Args... Arguments) override { return static_cast<Ret>(Function(std::forward<Args>(Arguments)...)); }
		Functor Function;
	};
	std::unique_ptr<FCallableBase> Callable;
};

enum class ENamedThreads : uint8
{
	// Any worker (the same workers and queue as AnyHiPriThreadNormalTask).
	AnyThread,
	// Queued until the game thread pumps.
	GameThread,
	// Any worker of the high-priority set, at normal task priority.
	AnyHiPriThreadNormalTask,
};

class FTaskGraphInterface
{
public:
	static FTaskGraphInterface& Get();

	// Queues Task for Thread; an empty task is ignored.
	void QueueTask(ENamedThreads Thread, TUniqueFunction<void()> Task);

	// On the game thread with GameThread: runs game-thread tasks until the queue is empty, on the calling
	// thread, in the order they were queued. A task queued while this runs (by a running task or by a
	// worker) runs in the same call, so a task that always queues another keeps it from returning.
	// Anywhere else it does nothing: game-thread tasks run only on the game thread, and workers take their
	// tasks themselves.
	void ProcessThreadUntilIdle(ENamedThreads Thread);

	// Blocks until no task is queued or running anywhere. On the game thread it pumps the game-thread
	// queue meanwhile, so a worker task that queues a game-thread completion finishes; called inside a
	// game-thread task it does not wait for that task itself. On another thread it waits for the game
	// thread to pump. On a worker it returns at once, as it would wait for its own task.
	void WaitUntilIdle();

	// Stops the workers (see the top of this file); the next queued task starts them again. Does nothing
	// on a worker, which cannot wait for itself.
	void Shutdown();

	bool IsRunning() const;
	// The number of workers the graph runs when it is started.
	int32 GetNumWorkerThreads() const;
	// True when tasks are queued for either queue or running on a worker.
	bool HasPendingWork() const;

	FTaskGraphInterface(const FTaskGraphInterface&) = delete;
	FTaskGraphInterface& operator=(const FTaskGraphInterface&) = delete;

private:
	FTaskGraphInterface() = default;
};

// True on the game thread: the process's main thread.
bool IsInGameThread();
// True on a worker of the task graph.
bool IsInTaskGraphWorkerThread();
// The engine's name of the calling thread ("TaskGraphThreadHP 2" on a worker, "GameThread" on the game
// thread), or the operating system's name of any other thread.
FString GetCurrentThreadName();
