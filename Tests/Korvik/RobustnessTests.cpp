// Bad input never crashes: every reflected operation, found through reflection, is called by name
// with hostile values made from each parameter's reflected type (empty and broken meshes, NaN and
// infinite numbers, indices that name nothing, short attribute arrays, unbound delegates, null and
// pending-kill objects). The finding is a crash, a sanitizer report or a failed check(); what the
// operations return is each topic's own test's business. Operations added later are covered
// without edits.
//
// Each operation gets the sane call, each parameter alone through its candidates, every pair of
// parameters together, rounds with every parameter hostile, and reference parameters bound to the
// storage of another parameter (or a field of one) as a script can do. A second round calls the
// operations that take names, objects, text or bytes again, now with the stores and shared objects
// as the first round left them and with packed bytes and text that the first round returned, cut
// short and spoilt.
//
// Nothing is skipped by name. Operations with a path-like string parameter get only folders inside
// a temporary folder of this test and harmless file names, and the whole run works from inside that
// folder, so a relative path never lands elsewhere. Background work that an operation starts is
// pumped to its end after each call.
#include "KorvikBPLibrary.h"
#include "KorvikHostileValues.h"
#include "KorvikTestHelpers.h"
#include "TempFolder.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
using namespace KorvikHostile;

// ---- the case being run, for the message when the process dies ----
char CurrentCase[2048] = "";
std::atomic<int64> CallStartedMs{0};

int64 NowMs() { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void PrintCurrentCase()
{
	const char Prefix[] = "\n[robustness] the process died while calling: ";
	(void)!write(2, Prefix, sizeof(Prefix) - 1);
	(void)!write(2, CurrentCase, std::strlen(CurrentCase));
	(void)!write(2, "\n", 1);
}

void OnAbort(int Signal)
{
	PrintCurrentCase();
	std::signal(Signal, SIG_DFL);
	std::raise(Signal);
}

// Stops the run, naming the case, when one call takes far longer than any small input needs.
class FWatchdog
{
public:
	explicit FWatchdog(int64 LimitMs)
		: Thread([this, LimitMs] {
			  while (!bStop)
			  {
				  std::this_thread::sleep_for(std::chrono::milliseconds(50));
				  const int64 Started = CallStartedMs.load();
				  if (Started != 0 && NowMs() - Started > LimitMs)
				  {
					  std::fprintf(stderr, "\n[robustness] a call ran for more than %lld ms\n", static_cast<long long>(LimitMs));
					  PrintCurrentCase();
					  std::abort();
				  }
			  }
		  })
	{}
	~FWatchdog()
	{
		bStop = true;
		Thread.join();
	}

private:
	std::atomic<bool> bStop{false};
	std::thread Thread;
};

// Every function of every reflected class that the library and the host module register.
std::vector<UFunction*> OperationsUnderTest()
{
	std::vector<UFunction*> Functions;
	for (const char* ClassName : {"KorvikBPLibrary", "VandrelFunc"})
	{
		UClass* Class = FindClass(FString(ClassName));
		if (Class)
		{
			for (UFunction* Function : Class->Functions)
			{
				Functions.push_back(Function);
			}
		}
	}
	return Functions;
}

bool IsFileOperation(const UFunction* Function)
{
	for (const FProperty* Param : Function->ChildProperties)
	{
		if (IsFolderParameter(Param) || IsFileNameParameter(Param))
		{
			return true;
		}
	}
	return false;
}

// One reference parameter bound to the storage of another parameter, or of a field of a record
// parameter, as a script does when it passes the same variable twice (Append(M, M)) or a member of
// one (Rediscover(M, M.Verts)).
struct FAlias
{
	size_t Param = 0;
	size_t Target = 0;
	const FProperty* Member = nullptr;
};

// The choice of candidate for each parameter in one call, and any aliases.
struct FCase
{
	std::vector<size_t> Choice;
	std::vector<FAlias> Aliases;
};

bool IsReferenceParameter(const FProperty* Param)
{
	return Param->HasAnyPropertyFlags(CPF_OutParm | CPF_ReferenceParm) && !Param->HasAnyPropertyFlags(CPF_ReturnParm);
}

// Parameters that pick a code path or an element: indices, counts, switches, methods, names, objects.
bool IsDiscrete(const FProperty* Param)
{
	switch (Param->Kind)
	{
	case EPropertyKind::Int:
	case EPropertyKind::Bool:
	case EPropertyKind::Byte:
	case EPropertyKind::Enum:
	case EPropertyKind::Name:
	case EPropertyKind::Object:
		return true;
	default:
		return false;
	}
}

FCase With(const std::vector<size_t>& Baseline, std::initializer_list<std::pair<size_t, size_t>> Changes)
{
	FCase Case{Baseline, {}};
	for (const auto& [P, C] : Changes)
	{
		Case.Choice[P] = C;
	}
	return Case;
}

// The sane call, each parameter alone through its candidates, rounds in which every parameter is
// hostile at once, and each possible alias with the aliased storage through its candidates.
std::vector<FCase> SingleCases(const std::vector<const FProperty*>& Params, const std::vector<FCandidates>& Candidates)
{
	std::vector<FCase> Cases;
	const std::vector<size_t> Baseline(Params.size(), 0);
	Cases.push_back(With(Baseline, {}));
	size_t Longest = 1;
	for (size_t P = 0; P < Params.size(); ++P)
	{
		Longest = std::max(Longest, Candidates[P].size());
		for (size_t C = 1; C < Candidates[P].size(); ++C)
		{
			Cases.push_back(With(Baseline, {{P, C}}));
		}
	}
	for (size_t Round = 1; Round < Longest; ++Round)
	{
		FCase Case{Baseline, {}};
		for (size_t P = 0; P < Params.size(); ++P)
		{
			Case.Choice[P] = (Round + P) % Candidates[P].size();
		}
		Cases.push_back(Case);
	}
	for (size_t Q = 0; Q < Params.size(); ++Q)
	{
		if (!IsReferenceParameter(Params[Q]))
		{
			continue;
		}
		for (size_t P = 0; P < Params.size(); ++P)
		{
			std::vector<const FProperty*> Members;
			if (P != Q && Params[P]->SameType(Params[Q]))
			{
				Members.push_back(nullptr);
			}
			if (Params[P]->Kind == EPropertyKind::Struct && Params[P]->Struct)
			{
				for (const FProperty* Field : Params[P]->Struct->ChildProperties)
				{
					if (Field->SameType(Params[Q]))
					{
						Members.push_back(Field);
					}
				}
			}
			for (const FProperty* Member : Members)
			{
				for (size_t C = 0; C < Candidates[P].size(); ++C)
				{
					FCase Case = With(Baseline, {{P, C}});
					Case.Aliases.push_back({Q, P, Member});
					Cases.push_back(Case);
				}
			}
		}
	}
	return Cases;
}

// Two parameters through all their hostile candidates together (an index against a broken mesh, a
// count against a short array); with bDiscreteOnly, only pairs in which one parameter picks a path
// or an element.
std::vector<FCase> PairCases(const std::vector<const FProperty*>& Params, const std::vector<FCandidates>& Candidates, bool bDiscreteOnly)
{
	std::vector<FCase> Cases;
	const std::vector<size_t> Baseline(Params.size(), 0);
	for (size_t P = 0; P < Params.size(); ++P)
	{
		for (size_t Q = P + 1; Q < Params.size(); ++Q)
		{
			if (bDiscreteOnly && !IsDiscrete(Params[P]) && !IsDiscrete(Params[Q]))
			{
				continue;
			}
			for (size_t CP = 1; CP < Candidates[P].size(); ++CP)
			{
				for (size_t CQ = 1; CQ < Candidates[Q].size(); ++CQ)
				{
					Cases.push_back(With(Baseline, {{P, CP}, {Q, CQ}}));
				}
			}
		}
	}
	return Cases;
}

// Each method of each enumeration parameter against every pair of the other parameters (a loop
// method with a short loop and a huge amount).
std::vector<FCase> MethodTriples(const std::vector<const FProperty*>& Params, const std::vector<FCandidates>& Candidates)
{
	std::vector<FCase> Cases;
	for (size_t E = 0; E < Params.size(); ++E)
	{
		if (Params[E]->Kind != EPropertyKind::Enum)
		{
			continue;
		}
		for (size_t Method = 1; Method < Candidates[E].size(); ++Method)
		{
			std::vector<size_t> Baseline(Params.size(), 0);
			Baseline[E] = Method;
			for (size_t P = 0; P < Params.size(); ++P)
			{
				for (size_t Q = P + 1; Q < Params.size(); ++Q)
				{
					if (P == E || Q == E)
					{
						continue;
					}
					for (size_t CP = 1; CP < Candidates[P].size(); ++CP)
					{
						for (size_t CQ = 1; CQ < Candidates[Q].size(); ++CQ)
						{
							Cases.push_back(With(Baseline, {{P, CP}, {Q, CQ}}));
						}
					}
				}
			}
		}
	}
	return Cases;
}

// Works from inside a folder for the whole run, and comes back.
class FWorkingFolder
{
public:
	explicit FWorkingFolder(const std::filesystem::path& Path) : Previous(std::filesystem::current_path()) { std::filesystem::current_path(Path); }
	~FWorkingFolder() { std::filesystem::current_path(Previous); }

private:
	std::filesystem::path Previous;
};

// Calls through script code that names the block's own parameters as local variables, so that an
// aliased parameter reads the other parameter's storage exactly as a script variable would.
void CallThroughScript(UFunction* Function, FParamBlock& Block, const std::vector<const FProperty*>& Params, const std::vector<FAlias>& Aliases)
{
	TArray<uint8> Code;
	FScriptWriter Writer(Code);
	Writer.BeginCall(Function);
	for (size_t P = 0; P < Params.size(); ++P)
	{
		const FAlias* Alias = nullptr;
		for (const FAlias& Candidate : Aliases)
		{
			if (Candidate.Param == P)
			{
				Alias = &Candidate;
			}
		}
		if (!Alias)
		{
			Writer.LocalVariable(Params[P]);
		}
		else if (Alias->Member)
		{
			Writer.BeginMember(Alias->Member, Params[Alias->Target]);
			Writer.LocalVariable(Params[Alias->Target]);
		}
		else
		{
			Writer.LocalVariable(Params[Alias->Target]);
		}
	}
	Writer.EndCall();
	void* Result = Function->ReturnValueOffset != INDEX_NONE ? Block.GetMemory() + Function->ReturnValueOffset : nullptr;
	FFrame Frame(nullptr, Code.GetData(), Block.GetMemory());
	Frame.Step(nullptr, Result);
}

bool CanHoldMesh(const FProperty* Property, int32 Depth = 0)
{
	if (Depth > 4)
	{
		return false;
	}
	switch (Property->Kind)
	{
	case EPropertyKind::Struct:
		if (Property->CppType == FString("FMeshData"))
		{
			return true;
		}
		if (Property->Struct)
		{
			for (const FProperty* Field : Property->Struct->ChildProperties)
			{
				if (CanHoldMesh(Field, Depth + 1))
				{
					return true;
				}
			}
		}
		return false;
	case EPropertyKind::Array:
		return CanHoldMesh(Property->Inner, Depth + 1);
	case EPropertyKind::Map:
		return CanHoldMesh(Property->ValueProp, Depth + 1);
	default:
		return false;
	}
}

// Every mesh a value holds, found through its reflected type: the value itself, the fields of a
// record, the elements of an array, the values of a map.
void ForEachMesh(const FProperty* Property, const void* Address, const std::function<void(const FMeshData&)>& Visit)
{
	if (!CanHoldMesh(Property))
	{
		return;
	}
	switch (Property->Kind)
	{
	case EPropertyKind::Struct:
		if (Property->CppType == FString("FMeshData"))
		{
			Visit(*static_cast<const FMeshData*>(Address));
		}
		else if (Property->Struct)
		{
			for (const FProperty* Field : Property->Struct->ChildProperties)
			{
				ForEachMesh(Field, Field->ContainerPtrToValuePtr<void>(Address), Visit);
			}
		}
		break;
	case EPropertyKind::Array:
		for (int32 Index = 0; Index < Property->ArrayOps->Num(Address); ++Index)
		{
			ForEachMesh(Property->Inner, Property->ArrayOps->GetElement(const_cast<void*>(Address), Index), Visit);
		}
		break;
	case EPropertyKind::Map:
		Property->MapOps->ForEach(Address, [&](const void*, const void* Value) { ForEachMesh(Property->ValueProp, Value, Visit); });
		break;
	default:
		break;
	}
}

bool AllMeshesSound(const UFunction* Function, const uint8* Block, bool bOutputs)
{
	bool bSound = true;
	for (const FProperty* Param : Function->ChildProperties)
	{
		const bool bOutput = Param->HasAnyPropertyFlags(CPF_OutParm | CPF_ReturnParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm);
		if (bOutputs ? bOutput : !Param->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			ForEachMesh(
				Param, Param->ContainerPtrToValuePtr<void>(Block), [&](const FMeshData& Mesh) { bSound = bSound && KorvikMeshChecks::IsWellFormed(Mesh); });
		}
	}
	return bSound;
}

struct FRunState
{
	FCaseContext Context;
	bool bVerbose = false;
	bool bTimes = false;
	int32 Calls = 0;
	std::vector<std::string> Notes;
	bool bHarvest = true;
	std::vector<TArray<uint8>> HarvestedBytes;
	std::vector<FString> HarvestedText;
	// Calls that made a mesh with broken triangles out of meshes whose triangles were all sound.
	std::vector<std::string> BrokenResults;
};

// Keeps a few of the bytes and texts that operations returned, of different lengths, no more than
// three from one operation.
void Harvest(const UFunction* Function, uint8* Block, FRunState& State, int32& TakenHere)
{
	for (const FProperty* Param : Function->ChildProperties)
	{
		if (!Param->HasAnyPropertyFlags(CPF_OutParm | CPF_ReturnParm) || TakenHere >= 3)
		{
			continue;
		}
		const void* Address = Param->ContainerPtrToValuePtr<void>(Block);
		if (Param->CppType == FString("TArray<uint8>"))
		{
			const TArray<uint8>& Bytes = *static_cast<const TArray<uint8>*>(Address);
			bool bNew = Bytes.Num() > 0 && State.HarvestedBytes.size() < 5;
			for (const TArray<uint8>& Kept : State.HarvestedBytes)
			{
				bNew = bNew && Kept.Num() != Bytes.Num();
			}
			if (bNew)
			{
				State.HarvestedBytes.push_back(Bytes);
				++TakenHere;
			}
		}
		else if (Param->Kind == EPropertyKind::Str)
		{
			const FString& Text = *static_cast<const FString*>(Address);
			bool bNew = Text.Len() > 0 && State.HarvestedText.size() < 4;
			for (const FString& Kept : State.HarvestedText)
			{
				bNew = bNew && Kept.Len() != Text.Len();
			}
			if (bNew)
			{
				State.HarvestedText.push_back(Text);
				++TakenHere;
			}
		}
	}
}

// Pairs of parameters are where most calls go; an operation whose calls are slow (a boolean of two
// closed meshes) gets the pairs with a discrete parameter only, or none, and the pairs under each
// method only with the time left, so the run stays short however many operations there are.
constexpr double PairBudgetSeconds = 1.0;
constexpr double SlowCallSeconds = 0.05;

struct FOperationRun
{
	UFunction* Function;
	FRunState& State;
	std::vector<UObject*> Made;
	FCaseContext Context;
	std::vector<const FProperty*> Params;
	std::vector<FCandidates> Candidates;
	int32 Harvested = 0;
	// No mesh can come from bytes, text, files, stores or objects, so every mesh out is made from the
	// meshes in.
	bool bMeshesOnlyFromMeshes = true;

	FOperationRun(UFunction* InFunction, FRunState& InState) : Function(InFunction), State(InState), Context(InState.Context)
	{
		Context.bFileOperation = IsFileOperation(Function);
		Context.MadeObjects = &Made;
		if (!State.bHarvest)
		{
			Context.HarvestedBytes = &State.HarvestedBytes;
			Context.HarvestedText = &State.HarvestedText;
		}
		for (const FProperty* Param : Function->ChildProperties)
		{
			if (!Param->HasAnyPropertyFlags(CPF_ReturnParm))
			{
				Params.push_back(Param);
				Candidates.push_back(CandidatesFor(Param, Context));
				const EPropertyKind Kind = Param->Kind;
				if (Kind == EPropertyKind::Str || Kind == EPropertyKind::Name || Kind == EPropertyKind::Object || Param->CppType == FString("TArray<uint8>"))
				{
					bMeshesOnlyFromMeshes = false;
				}
			}
		}
	}

	// Stores and objects keep what earlier calls left; bytes and text get the harvest.
	bool ReachesWhatEarlierCallsLeft() const
	{
		for (const FProperty* Param : Params)
		{
			if (Param->Kind == EPropertyKind::Name || Param->Kind == EPropertyKind::Object || Param->Kind == EPropertyKind::Str ||
				Param->CppType == FString("TArray<uint8>"))
			{
				return true;
			}
		}
		return false;
	}

	std::string Describe(const FCase& Case) const
	{
		std::string Description = Function->GetName().ToUtf8() + "(";
		for (size_t P = 0; P < Params.size(); ++P)
		{
			std::string Label = Candidates[P][Case.Choice[P]].Label;
			for (const FAlias& Alias : Case.Aliases)
			{
				if (Alias.Param == P)
				{
					Label =
						"the storage of " + Params[Alias.Target]->GetName().ToUtf8() + (Alias.Member ? "." + Alias.Member->GetName().ToUtf8() : std::string());
				}
			}
			Description += (P ? ", " : "") + Params[P]->GetName().ToUtf8() + " = " + Label;
		}
		return Description + ")";
	}

	// Runs the cases; returns the seconds they took.
	double Run(const std::vector<FCase>& Cases, std::vector<double>* CaseSeconds = nullptr)
	{
		const int64 Started = NowMs();
		for (const FCase& Case : Cases)
		{
			const auto CaseStarted = std::chrono::steady_clock::now();
			std::snprintf(CurrentCase, sizeof(CurrentCase), "%s", Describe(Case).c_str());
			if (State.bVerbose)
			{
				std::fprintf(stderr, "%s\n", CurrentCase);
			}
			{
				FParamBlock Block(Function);
				for (size_t P = 0; P < Params.size(); ++P)
				{
					Candidates[P][Case.Choice[P]].Write(Params[P]->ContainerPtrToValuePtr<void>(Block.GetMemory()));
				}
				CallStartedMs = NowMs();
				if (Case.Aliases.empty())
				{
					const bool bSoundInput = bMeshesOnlyFromMeshes && AllMeshesSound(Function, Block.GetMemory(), false);
					Block.Call();
					if (bSoundInput && !AllMeshesSound(Function, Block.GetMemory(), true))
					{
						State.BrokenResults.push_back(CurrentCase);
					}
					if (State.bHarvest)
					{
						Harvest(Function, Block.GetMemory(), State, Harvested);
					}
				}
				else
				{
					CallThroughScript(Function, Block, Params, Case.Aliases);
				}
				// Background work the call started runs to its end before the next call.
				FEngineLoop::PumpUntilIdle(30.0);
				CallStartedMs = 0;
			}
			for (UObject* Object : Made)
			{
				DestroyObject(Object);
			}
			Made.clear();
			++State.Calls;
			if (CaseSeconds)
			{
				CaseSeconds->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - CaseStarted).count());
			}
		}
		const double Seconds = static_cast<double>(NowMs() - Started) / 1000.0;
		if (State.bTimes)
		{
			std::printf("[ robustness ] %-36s %6zu calls %8.3f s\n", Function->GetName().ToUtf8().c_str(), Cases.size(), Seconds);
		}
		return Seconds;
	}

	void RunFirstRound()
	{
		const std::vector<FCase> Singles = SingleCases(Params, Candidates);
		std::vector<double> Seconds;
		Run(Singles, &Seconds);
		// A value that alone makes a call slow (an amount that asks for millions of loop points) has
		// had its call; it is not combined further. The others give the expected cost of a call.
		std::set<std::pair<size_t, size_t>> Slow;
		double Total = 0.0;
		int32 Counted = 0;
		for (size_t Index = 0; Index < Singles.size(); ++Index)
		{
			const FCase& Case = Singles[Index];
			const size_t Changed = Params.size() - static_cast<size_t>(std::count(Case.Choice.begin(), Case.Choice.end(), size_t(0)));
			if (Seconds[Index] > SlowCallSeconds && Case.Aliases.empty() && Changed == 1)
			{
				for (size_t P = 0; P < Params.size(); ++P)
				{
					if (Case.Choice[P] != 0)
					{
						Slow.insert({P, Case.Choice[P]});
					}
				}
				continue;
			}
			Total += Seconds[Index];
			++Counted;
		}
		auto WithoutSlow = [&](std::vector<FCase> Cases) {
			std::erase_if(Cases, [&](const FCase& Case) {
				for (size_t P = 0; P < Params.size(); ++P)
				{
					if (Slow.count({P, Case.Choice[P]}))
					{
						return true;
					}
				}
				return false;
			});
			return Cases;
		};
		const double PerCall = Counted ? Total / Counted : 0.0;
		double Budget = PairBudgetSeconds;
		auto Affordable = [&](const std::vector<FCase>& Cases) { return PerCall * static_cast<double>(Cases.size()) <= Budget; };
		const std::string Name = Function->GetName().ToUtf8();
		const std::string Cost = std::to_string(static_cast<int64>(PerCall * 1e6)) + " us a call";
		std::vector<FCase> Pairs = WithoutSlow(PairCases(Params, Candidates, false));
		if (!Affordable(Pairs))
		{
			Pairs = WithoutSlow(PairCases(Params, Candidates, true));
			const bool bDiscreteAffordable = Affordable(Pairs);
			State.Notes.push_back(Name + ": " + Cost + ", so " +
				(bDiscreteAffordable ? "only pairs with an index, count, switch, method, name or object" : "no pairs of parameters"));
			if (!bDiscreteAffordable)
			{
				Pairs.clear();
			}
		}
		Budget -= Run(Pairs);
		const std::vector<FCase> Triples = WithoutSlow(MethodTriples(Params, Candidates));
		if (Affordable(Triples))
		{
			Run(Triples);
		}
		else
		{
			State.Notes.push_back(Name + ": " + Cost + ", so no pairs of parameters under each method");
		}
	}

	// A second round finds the stores and the shared objects as the first round left them.
	void RunSecondRound()
	{
		if (ReachesWhatEarlierCallsLeft())
		{
			Run(SingleCases(Params, Candidates));
		}
	}
};
} // namespace

TEST(Robustness, EveryOperationSurvivesHostileInput)
{
	EnsureEngineStarted();
	FTempFolder Temp;
	FRunState State;
	// KORVIK_ROBUSTNESS_VERBOSE=1 prints every call before it is made; KORVIK_ROBUSTNESS_TIMES=1 the
	// time each operation took.
	State.bVerbose = std::getenv("KORVIK_ROBUSTNESS_VERBOSE") != nullptr;
	State.bTimes = std::getenv("KORVIK_ROBUSTNESS_TIMES") != nullptr;
	State.Context.TempDir = Temp.Dir();
	std::vector<UObject*> Shared;
	State.Context.SharedObjects = &Shared;
	std::vector<std::pair<UFunction*, UObject*>> MadeByMakers;
	State.Context.MadeByMakers = &MadeByMakers;
	const std::vector<UFunction*> Functions = OperationsUnderTest();
	ASSERT_FALSE(Functions.empty());

	auto PreviousAbort = std::signal(SIGABRT, OnAbort);
#if defined(__SANITIZE_ADDRESS__)
	__asan_set_death_callback(&PrintCurrentCase);
#endif
	// The warnings that hostile input rightly causes would bury the output.
	KorvikLog::SetPrintVerbosity(ELogVerbosity::Error);
	{
		FWorkingFolder InsideTemp(Temp.GetPath());
		FWatchdog Watchdog(20000);
		for (UFunction* Function : Functions)
		{
			FOperationRun(Function, State).RunFirstRound();
		}
		// An operation that reads a component or a store after another filled it with a broken mesh,
		// and packed bytes and text that other operations made, cut short and spoilt.
		State.bHarvest = false;
		for (UFunction* Function : Functions)
		{
			FOperationRun(Function, State).RunSecondRound();
		}
	}
	KorvikLog::SetPrintVerbosity(ELogVerbosity::Warning);
	std::snprintf(CurrentCase, sizeof(CurrentCase), "(destroying the shared objects)");
	for (UObject* Object : Shared)
	{
		DestroyObject(Object);
	}
	for (const auto& [Maker, Object] : MadeByMakers)
	{
		if (Object)
		{
			DestroyObject(Object);
		}
	}
#if defined(__SANITIZE_ADDRESS__)
	__asan_set_death_callback(nullptr);
#endif
	std::signal(SIGABRT, PreviousAbort);
	std::printf("[ robustness ] %d calls over %d operations\n", State.Calls, static_cast<int32>(Functions.size()));
	for (const std::string& Note : State.Notes)
	{
		std::printf("[ robustness ] %s\n", Note.c_str());
	}
	EXPECT_FALSE(std::filesystem::exists("robust-plain.txt")) << "a file landed outside the run's folder";
	// Sound meshes in give sound meshes out: no operation may corrupt a mesh it was given or build
	// triangles that name vertices it does not have.
	EXPECT_TRUE(State.BrokenResults.empty()) << State.BrokenResults.size()
											 << " calls made broken triangles, the first: " << (State.BrokenResults.empty() ? "" : State.BrokenResults.front());
	for (size_t Index = 0; Index < State.BrokenResults.size() && Index < 20; ++Index)
	{
		std::printf("[ broken   ] %s\n", State.BrokenResults[Index].c_str());
	}
}
