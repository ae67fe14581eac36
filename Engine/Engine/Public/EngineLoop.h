#pragma once
// Start-up, the game-thread pump and shut-down of the engine layer, as the host drives them.
#include "CoreUObject.h"
#include <functional>

struct FEngineLoop
{
	// Builds the reflected types, checks every function's reflection against its C++ signature (done
	// while building) and loads every registered module.
	static void Init();
	// Unloads the modules in reverse order.
	static void Exit();
	// A source of game-thread work: a function that does a bounded amount of pending work and reports
	// whether any work is still pending or in flight. The task graph registers one.
	using FIdleSource = std::function<bool()>;
	static void RegisterIdleSource(FIdleSource Source);
	// Runs every source once; true while any reports pending work.
	static bool PumpGameThread();
	// Pumps until no source reports work (or the time limit in seconds passes); false on time-out.
	static bool PumpUntilIdle(double TimeLimitSeconds = 600.0);
	static bool IsInitialized();
};
