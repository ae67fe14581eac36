/*
 * Evaluates script code one expression at a time and feeds arguments to native functions. Step
 * reads a token and its operands, recursing for nested expressions; a value comes back as a copy
 * in Result, a storage location through MostRecentPropertyAddress, which the next step may
 * overwrite. The StepCompiledIn pair fetches one argument per call, in parameter order, and
 * FinishParameters closes the list. When Code is null, the same calls use a ready parameter block
 * at Locals instead.
 */
#include "UObject/Stack.h"

void* FFrame::AllocateScratch(const FProperty* Type) { return Scratch.emplace_back(Type).GetData(); }

// Looks at the coming token without consuming it. The three tokens listed leave an address even
// when stepped with a null Result, so callers can avoid a copy.
bool FFrame::NextIsAddressable() const { return Code && (*Code == EX_LocalVariable || *Code == EX_StructMemberContext || *Code == EX_ArrayGetByRef); }

void FFrame::Step(UObject* Context, void* Result)
{
	check(Code != nullptr);
	const EExprToken Token = static_cast<EExprToken>(*Code++);
	switch (Token)
	{
	case EX_LocalVariable:
	{
		FProperty* Variable = ReadCode<FProperty*>();
		uint8* Address = Locals + Variable->Offset_Internal;
		MostRecentPropertyAddress = Address;
		if (Result)
		{
			Variable->CopyCompleteValue(Result, Address);
		}
		break;
	}
	case EX_StructMemberContext:
	{
		FProperty* Member = ReadCode<FProperty*>();
		FProperty* StructType = ReadCode<FProperty*>();
		uint8* Base;
		// An addressable struct is stepped without a result, so Base points into the real storage
		// and a write through the member reaches it. Other expressions are evaluated into scratch
		// of the struct's type.
		if (NextIsAddressable())
		{
			MostRecentPropertyAddress = nullptr;
			Step(Context, nullptr);
			Base = MostRecentPropertyAddress;
		}
		else
		{
			Base = static_cast<uint8*>(AllocateScratch(StructType));
			Step(Context, Base);
		}
		uint8* Address = Base + Member->Offset_Internal;
		MostRecentPropertyAddress = Address;
		if (Result)
		{
			Member->CopyCompleteValue(Result, Address);
		}
		break;
	}
	case EX_ArrayGetByRef:
	{
		FProperty* ArrayType = ReadCode<FProperty*>();
		uint8* ArrayAddress;
		if (NextIsAddressable())
		{
			MostRecentPropertyAddress = nullptr;
			Step(Context, nullptr);
			ArrayAddress = MostRecentPropertyAddress;
		}
		else
		{
			ArrayAddress = static_cast<uint8*>(AllocateScratch(ArrayType));
			Step(Context, ArrayAddress);
		}
		int32 Index = 0;
		Step(Context, &Index);
		// Counted after the index expression has run, since that may be a call that changes the
		// array. ArrayAddress was saved earlier because stepping the index overwrites
		// MostRecentPropertyAddress.
		const int32 Count = ArrayType->ArrayOps->Num(ArrayAddress);
		uint8* Address;
		if (Index >= 0 && Index < Count)
		{
			Address = static_cast<uint8*>(ArrayType->ArrayOps->GetElement(ArrayAddress, Index));
		}
		else
		{
			// Reading past the end yields a default value and an error for the host to report.
			RuntimeError = FString("Attempted to access index ") + FString::FromInt(Index) + FString(" from array of length ") + FString::FromInt(Count);
			// With index 5 and length 3, a write through this address lands in scratch and leaves
			// the array alone.
			Address = static_cast<uint8*>(AllocateScratch(ArrayType->Inner));
		}
		MostRecentPropertyAddress = Address;
		if (Result)
		{
			ArrayType->Inner->CopyCompleteValue(Result, Address);
		}
		break;
	}
	case EX_Literal:
	{
		FProperty* Type = ReadCode<FProperty*>();
		const void* Value = ReadCode<const void*>();
		if (Result)
		{
			Type->CopyCompleteValue(Result, Value);
		}
		MostRecentPropertyAddress = nullptr;
		break;
	}
	case EX_CallMath:
	{
		UFunction* Function = ReadCode<UFunction*>();
		void* ReturnSlot = Result;
		FProperty* ReturnProperty = Function->GetReturnProperty();
		if (!ReturnSlot && ReturnProperty)
		{
			ReturnSlot = AllocateScratch(ReturnProperty);
		}
		UObject* Target = Function->OwnerClass ? Function->OwnerClass->GetDefaultObject() : Context;
		Function->Invoke(Target, *this, ReturnSlot);
		// A call's value is not storage of the caller's.
		MostRecentPropertyAddress = nullptr;
		break;
	}
	default:
		checkf(false, "unknown script code token");
	}
}

void FFrame::StepCompiledIn(void* Result, const FProperty* Param)
{
	if (Code)
	{
		Step(Object, Result);
		return;
	}
	uint8* Address = Locals + Param->Offset_Internal;
	Param->CopyCompleteValue(Result, Address);
	MostRecentPropertyAddress = Address;
}

void* FFrame::StepCompiledInRef(void* Temporary, const FProperty* Param)
{
	// Cleared first so that an address from an earlier step is not returned: a literal or a call
	// leaves it null, and the caller then gets Temporary.
	MostRecentPropertyAddress = nullptr;
	if (Code)
	{
		if (NextIsAddressable())
		{
			Step(Object, nullptr);
		}
		else
		{
			Step(Object, Temporary);
		}
		return MostRecentPropertyAddress ? static_cast<void*>(MostRecentPropertyAddress) : Temporary;
	}
	// Parameter-block mode: the block's own storage receives what the operation writes.
	uint8* Address = Locals + Param->Offset_Internal;
	MostRecentPropertyAddress = Address;
	return Address;
}

void FFrame::FinishParameters()
{
	if (Code)
	{
		checkf(*Code == EX_EndFunctionParms, "call arguments do not match the function's parameters");
		++Code;
	}
}
