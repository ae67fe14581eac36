/*
 * Starts and stops the engine under one process-wide flag and runs the registered idle sources
 * until none reports pending work. Exit drains that work before it shuts anything down.
 */
#include "EngineLoop.h"
#include "Async/TaskGraphInterfaces.h"
#include "GameFramework/GameModeBase.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include <chrono>
#include <mutex>
#include <thread>

KORVIK_IMPLEMENT_CLASS(UBlueprintFunctionLibrary, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(AActor, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(AGameModeBase, "/Script/Engine", "Game")

namespace
{
// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialization.
std::mutex& IdleLock()
{
	static std::mutex Lock;
	return Lock;
}
TArray<FEngineLoop::FIdleSource>& IdleSources()
{
	static TArray<FEngineLoop::FIdleSource> Sources;
	return Sources;
}
bool& Initialized()
{
	static bool bInitialized = false;
	return bInitialized;
}
} // namespace

void FEngineLoop::Init()
{
	if (Initialized())
	{
		return;
	}
	ProcessNewlyLoadedUObjects();
	FModuleManager::Get().LoadAllRegisteredModules();
	Initialized() = true;
}

void FEngineLoop::Exit()
{
	if (!Initialized())
	{
		return;
	}
	PumpUntilIdle();
	// The workers stop before the modules go, as their tasks may use them.
	FTaskGraphInterface::Get().Shutdown();
	FModuleManager::Get().UnloadAllModules();
	Initialized() = false;
}

bool FEngineLoop::IsInitialized() { return Initialized(); }

void FEngineLoop::RegisterIdleSource(FIdleSource Source)
{
	std::lock_guard<std::mutex> Guard(IdleLock());
	IdleSources().Add(std::move(Source));
}

bool FEngineLoop::PumpGameThread()
{
	TArray<FIdleSource> Sources;
	{
		std::lock_guard<std::mutex> Guard(IdleLock());
		// Copied under the lock but called outside it, so a source may register another without
		// deadlocking; the new one first runs on the next pump.
		Sources = IdleSources();
	}
	bool bPending = false;
	for (FIdleSource& Source : Sources)
	{
		// The |= does not short-circuit, so a pending source does not keep later ones from
		// running.
		bPending |= Source();
	}
	return bPending;
}

bool FEngineLoop::PumpUntilIdle(double TimeLimitSeconds)
{
	const double Start = FPlatformTime::Seconds();
	while (PumpGameThread())
	{
		// Checked only between passes: one pass runs even with a limit of 0, and a slow source can
		// overrun it.
		if (FPlatformTime::Seconds() - Start > TimeLimitSeconds)
		{
			return false;
		}
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	return true;
}
