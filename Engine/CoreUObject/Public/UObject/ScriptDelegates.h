/*
 * Keeps a call target as a weak object and a function name, and calls it through reflection with a
 * block of parameters. The macro adds a typed delegate on top, whose Execute packs the argument
 * into a local struct and passes its address to ProcessDelegate. Binding compares no parameter
 * lists, so the bound function must take parameters laid out like that struct.
 */
#pragma once
// Dynamic delegates: a weak object and the name of one of its reflected functions.
#include "WeakObjectPtr.h"

class FScriptDelegate
{
public:
	void BindUFunction(UObject* Object, FName FunctionName)
	{
		// The reference is weak, so a delegate does not keep its target alive. Binding again
		// replaces the earlier target, and the name is stored without looking it up.
		BoundObject = Object;
		BoundFunctionName = FunctionName;
	}
	void Unbind()
	{
		BoundObject.Reset();
		BoundFunctionName = NAME_None;
	}
	// Bound to a live object that has the function.
	bool IsBound() const;
	// Resolves the weak reference on each call, so the result can become null between two calls
	// once the object is destroyed.
	UObject* GetUObject() const { return BoundObject.Get(); }
	FName GetFunctionName() const { return BoundFunctionName; }
	// Calls the function with a parameter block; does nothing when unbound or the object is gone.
	bool ProcessDelegate(void* Parms) const;
	// Both parts must match: the same object with two different function names gives unequal
	// delegates.
	bool operator==(const FScriptDelegate& Other) const { return BoundObject == Other.BoundObject && BoundFunctionName == Other.BoundFunctionName; }

private:
	FWeakObjectPtr BoundObject;
	FName BoundFunctionName;
};

// Marks a delegate type for reflection; its signature is registered with KORVIK_DELEGATE_SIGNATURE.
struct FDelegateTypeTag
{};

// SignatureType keeps the parameter type as written, so registration still sees a const reference
// as one. The block holds a plain copy instead, with reference and const removed, so what the
// bound function writes to its parameter stays in Parms and does not reach the caller's variable.
// Execute may be called on an unbound delegate and then does nothing; ExecuteIfBound also tells
// the caller whether there was a target, by testing IsBound before the call.
#define DECLARE_DYNAMIC_DELEGATE_OneParam(DelegateName, Param1Type, Param1Name)                                                                                \
	struct DelegateName : FScriptDelegate, FDelegateTypeTag                                                                                                    \
	{                                                                                                                                                          \
		using SignatureType = void(Param1Type);                                                                                                                \
		void Execute(Param1Type Param1Name) const                                                                                                              \
		{                                                                                                                                                      \
			struct FParms                                                                                                                                      \
			{                                                                                                                                                  \
				std::remove_cvref_t<Param1Type> Param1Name;                                                                                                    \
			} Parms{Param1Name};                                                                                                                               \
			ProcessDelegate(&Parms);                                                                                                                           \
		}                                                                                                                                                      \
		bool ExecuteIfBound(Param1Type Param1Name) const                                                                                                       \
		{                                                                                                                                                      \
			if (!IsBound())                                                                                                                                    \
			{                                                                                                                                                  \
				return false;                                                                                                                                  \
			}                                                                                                                                                  \
			Execute(Param1Name);                                                                                                                               \
			return true;                                                                                                                                       \
		}                                                                                                                                                      \
	};
