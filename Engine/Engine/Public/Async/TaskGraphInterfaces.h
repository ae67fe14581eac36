#pragma once
// The task graph: a pool of high-priority worker threads ("TaskGraphThreadHP 0", 1, ...) and a
// queue of work for the game thread, which the host pumps. Each task runs exactly once and owns
// what it captured (move-only), releasing it when it has run.
#include "CoreMinimal.h"
#include <memory>
#include <type_traits>
#include <utility>

namespace ENamedThreads
{
enum Type : int32
{
	// The thread that loaded the engine layer and pumps its queue.
	GameThread = 0,
	// Any worker thread.
	AnyThread = 1,
	// Any worker of the high-priority set, at normal task priority.
	AnyHiPriThreadNormalTask = 2,
};
}

// A move-only callable with no parameters and no result.
class FTaskFunction
{
public:
	FTaskFunction() = default;
	template <typename FunctorType, typename = std::enable_if_t<!std::is_same_v<std::decay_t<FunctorType>, FTaskFunction>>>
	FTaskFunction(FunctorType&& Functor) : Callable(new TCallable<std::decay_t<FunctorType>>(std::forward<FunctorType>(Functor)))
	{
	}
	FTaskFunction(FTaskFunction&&) noexcept = default;
	FTaskFunction& operator=(FTaskFunction&&) noexcept = default;
	FTaskFunction(const FTaskFunction&) = delete;
	FTaskFunction& operator=(const FTaskFunction&) = delete;

	explicit operator bool() const { return static_cast<bool>(Callable); }
	void operator()() { Callable->Call(); }

private:
	struct ICallable
	{
		virtual ~ICallable() = default;
		virtual void Call() = 0;
	};
	template <typename FunctorType>
	struct TCallable final : ICallable
	{
		template <typename ArgType>
		explicit TCallable(ArgType&& InFunctor) : Functor(std::forward<ArgType>(InFunctor)) {}
		void Call() override { Functor(); }
		FunctorType Functor;
	};
	std::unique_ptr<ICallable> Callable;
};

class FTaskGraphInterface
{
public:
	// Created on first use; at process exit the workers finish the task they are running and
	// stop, and tasks that never started are released without running.
	static FTaskGraphInterface& Get();
	static bool IsRunning();

	// Runs Task once: on a worker for AnyThread and AnyHiPriThreadNormalTask, or on the game thread
	// the next time it pumps. Safe to call from any thread.
	virtual void QueueTask(FTaskFunction Task, ENamedThreads::Type Thread) = 0;
	// Game thread: runs the game-thread tasks queued so far (not those they queue); their count.
	virtual int32 ProcessGameThreadTasks() = 0;
	// Work queued or running anywhere.
	virtual bool HasPendingWork() const = 0;
	// Game thread: pumps the queue until no work is queued or running anywhere; false when the time
	// limit passes first.
	virtual bool WaitUntilIdle(double TimeLimitSeconds = 600.0) = 0;
	virtual int32 GetNumWorkerThreads() const = 0;

	// The engine's name of the calling thread: "GameThread", "TaskGraphThreadHP 0", ... or empty.
	static FString GetCurrentThreadName();

	virtual ~FTaskGraphInterface() = default;
};

// Starts Function once on the given thread (see FTaskGraphInterface::QueueTask).
void AsyncTask(ENamedThreads::Type Thread, FTaskFunction Function);

// True on the game thread: the thread that loaded the engine layer.
bool IsInGameThread();
