#pragma once
// What every fuzz target shares: the engine started once, a folder of its own for files, a reader
// that turns the fuzzer's bytes into choices, and a time budget per input. An input that runs past
// its budget is a finding like a crash: the watchdog names the stage and aborts, so the fuzzer keeps
// the input and the replay test fails.
#include "KorvikParamBlock.h"
#include "TempFolder.h"
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace KorvikFuzz
{
// Budgets are for the fuzzer's optimised build; the replay test in the unoptimised sanitizer build
// scales them with KORVIK_FUZZ_BUDGET_SCALE.
inline double BudgetScale()
{
	static const double Scale = [] {
		const char* Text = std::getenv("KORVIK_FUZZ_BUDGET_SCALE");
		const double Value = Text ? std::atof(Text) : 1.0;
		return Value > 0.0 ? Value : 1.0;
	}();
	return Scale;
}

class FWatchdog
{
public:
	static FWatchdog& Get()
	{
		static FWatchdog* Instance = new FWatchdog(); // never destroyed: its thread outlives main's statics
		return *Instance;
	}
	void Begin(double BudgetSeconds)
	{
		LimitMs = static_cast<int64_t>(BudgetSeconds * BudgetScale() * 1000.0);
		SetStage("start");
		StartedMs = NowMs();
	}
	void End() { StartedMs = 0; }
	void SetStage(const char* Stage) { std::snprintf(CurrentStage, sizeof(CurrentStage), "%s", Stage); }

private:
	FWatchdog()
	{
		std::thread([this] {
			for (;;)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
				const int64_t Started = StartedMs.load();
				if (Started != 0 && NowMs() - Started > LimitMs.load())
				{
					char Message[512];
					const int Length = std::snprintf(Message, sizeof(Message), "\n[fuzz] an input ran past its budget of %lld ms, in: %s\n",
						static_cast<long long>(LimitMs.load()), CurrentStage);
					(void)!write(2, Message, static_cast<size_t>(Length > 0 ? Length : 0));
					std::abort();
				}
			}
		}).detach();
	}
	static int64_t NowMs() { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
	std::atomic<int64_t> StartedMs{0};
	std::atomic<int64_t> LimitMs{0};
	char CurrentStage[256] = "";
};

// One input's budget, from construction to destruction.
class FBudget
{
public:
	explicit FBudget(double Seconds) { FWatchdog::Get().Begin(Seconds); }
	~FBudget() { FWatchdog::Get().End(); }
	void Stage(const char* Name) { FWatchdog::Get().SetStage(Name); }
	void Stage(const std::string& Name) { FWatchdog::Get().SetStage(Name.c_str()); }
};

// Inputs known to be slow, whose mends are under way, are kept out of the targets unless
// KORVIK_FUZZ_KNOWN_SLOW=1 (to replay Tests/Fuzz/known-slow/ once they are mended).
inline bool KnownSlowAllowed()
{
	static const bool bAllowed = std::getenv("KORVIK_FUZZ_KNOWN_SLOW") != nullptr;
	return bAllowed;
}

// The engine, once; warnings that hostile input rightly causes stay quiet.
inline void Start()
{
	static bool bStarted = [] {
		EnsureEngineStarted();
		KorvikLog::SetPrintVerbosity(ELogVerbosity::Fatal);
		return true;
	}();
	(void)bStarted;
}

// A folder for the target's files, removed at exit.
inline const FTempFolder& Folder()
{
	static FTempFolder Temp;
	return Temp;
}

// The operations of the library and the game module that Keep accepts, in registration order.
template <typename FKeep>
std::vector<UFunction*> LibraryOperations(FKeep&& Keep)
{
	std::vector<UFunction*> Result;
	for (const char* ClassName : {"KorvikBPLibrary", "VandrelFunc"})
	{
		if (UClass* Class = FindClass(FString(ClassName)))
		{
			for (UFunction* Function : Class->Functions)
			{
				if (Keep(Function))
				{
					Result.push_back(Function);
				}
			}
		}
	}
	return Result;
}

// A finding that is not a crash: a property the target checks did not hold.
[[noreturn]] inline void Fail(const char* What)
{
	std::fprintf(stderr, "\n[fuzz] %s\n", What);
	std::abort();
}

// Reads choices from the fuzzer's bytes; past the end every read gives zero, so any input is whole.
class FByteReader
{
public:
	FByteReader(const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize) {}
	bool Empty() const { return Pos >= Size; }
	size_t Remaining() const { return Pos < Size ? Size - Pos : 0; }
	uint8_t U8() { return Pos < Size ? Data[Pos++] : 0; }
	uint32_t U32()
	{
		uint32_t Value = 0;
		for (int Byte = 0; Byte < 4; ++Byte)
		{
			Value = (Value << 8) | U8();
		}
		return Value;
	}
	// A number below Count (0 when Count is 0).
	uint32_t Pick(uint32_t Count) { return Count ? (Count <= 256 ? U8() % Count : U32() % Count) : 0; }
	bool Bool() { return (U8() & 1) != 0; }
	float RawFloat()
	{
		const uint32_t Bits = U32();
		float Value;
		std::memcpy(&Value, &Bits, sizeof(Value));
		return Value;
	}

	// One of the functions, chosen so that a new function takes over only the inputs next to its
	// own place: each function sits at a 16-bit hash of its name, and two bytes pick the first
	// function at or after them. Kept corpora keep reaching the same functions as operations are added.
	template <typename FunctionType>
	FunctionType* PickFunction(const std::vector<FunctionType*>& Functions)
	{
		if (Functions.empty())
		{
			return nullptr;
		}
		const uint32_t Wanted = (static_cast<uint32_t>(U8()) << 8) | U8();
		FunctionType* Best = nullptr;
		uint32_t BestDistance = 0;
		for (FunctionType* Function : Functions)
		{
			uint32_t Hash = 2166136261u;
			for (char Char : Function->GetName().ToUtf8())
			{
				Hash = (Hash ^ static_cast<uint8_t>(Char)) * 16777619u;
			}
			const uint32_t Distance = ((Hash ^ (Hash >> 16)) - Wanted) & 0xFFFFu;
			if (!Best || Distance < BestDistance)
			{
				Best = Function;
				BestDistance = Distance;
			}
		}
		return Best;
	}

private:
	const uint8_t* Data;
	size_t Size;
	size_t Pos = 0;
};
} // namespace KorvikFuzz
