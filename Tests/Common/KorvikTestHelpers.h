#pragma once
// Shared by the test programs: starts the engine layer once and calls functions by name.
#include "EngineLoop.h"
#include "KorvikTestCompare.h"
#include "KorvikTestShapes.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using KorvikTestCompare::ExpectNearVector;
using KorvikTestShapes::SignedVolume;

// Starts the engine layer (reflection, modules) once for the whole test program.
inline void EnsureEngineStarted()
{
	static bool bStarted = [] {
		FEngineLoop::Init();
		return true;
	}();
	(void)bStarted;
}

// A parameter block for one function, built and destroyed with the function's own parameter list.
class FParamBlock
{
public:
	explicit FParamBlock(UFunction* InFunction) : Function(InFunction)
	{
		const size_t Alignment = 16;
		const size_t Size = (static_cast<size_t>(FMath::Max(Function->ParmsSize, 1)) + Alignment - 1) / Alignment * Alignment;
		Memory = static_cast<uint8*>(std::aligned_alloc(Alignment, Size));
		std::memset(Memory, 0, Size);
		Function->InitializeParms(Memory);
	}
	~FParamBlock()
	{
		Function->DestroyParms(Memory);
		std::free(Memory);
	}
	FParamBlock(const FParamBlock&) = delete;
	FParamBlock& operator=(const FParamBlock&) = delete;

	template <typename T>
	T& Param(const char* Name)
	{
		FProperty* Property = Function->FindPropertyByName(FName(Name));
		check(Property != nullptr);
		return *Property->ContainerPtrToValuePtr<T>(Memory);
	}
	template <typename T>
	T& Return()
	{
		check(Function->ReturnValueOffset != INDEX_NONE);
		return *reinterpret_cast<T*>(Memory + Function->ReturnValueOffset);
	}
	void Call(UObject* Target = nullptr)
	{
		UObject* Object = Target ? Target : Function->OwnerClass->GetDefaultObject();
		Object->ProcessEvent(Function, Memory);
	}
	uint8* GetMemory() { return Memory; }

private:
	UFunction* Function;
	uint8* Memory;
};

// Collects the log lines written while it lives.
struct FLogCapture
{
	std::vector<std::string> Lines;
	KorvikLog::FObserver Previous;
	FLogCapture()
	{
		Previous = KorvikLog::SetObserver([this](const char*, ELogVerbosity, const std::string& Line) { Lines.push_back(Line); });
	}
	~FLogCapture() { KorvikLog::SetObserver(Previous); }
	bool Contains(const char* Text) const
	{
		for (const std::string& Line : Lines)
		{
			if (Line.find(Text) != std::string::npos)
			{
				return true;
			}
		}
		return false;
	}
};

inline UFunction* FindLibraryFunction(const char* ClassName, const char* FunctionName)
{
	EnsureEngineStarted();
	UClass* Class = FindClass(FString(ClassName));
	return Class ? Class->FindFunctionByName(FName(FunctionName)) : nullptr;
}
