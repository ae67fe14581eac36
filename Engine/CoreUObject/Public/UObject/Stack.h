#pragma once
// The script machine. A frame either runs script code (a byte stream of expressions) or, with no code,
// reads parameters from a ready block (the parameter-block mode used by ProcessEvent and call by name).
#include "ReflectedValues.h"
#include "UObjectBase.h"
#include <vector>

// Expression tokens of the script code. Pointers and integers follow a token in native byte order.
enum EExprToken : uint8
{
	EX_LocalVariable = 0x00, // FProperty* (offset into the frame's locals)
	EX_StructMemberContext = 0x01, // FProperty* Member, FProperty* StructType, expression
	EX_ArrayGetByRef = 0x02, // FProperty* ArrayType, array expression, int32 index expression
	EX_Literal = 0x03, // FProperty* Type, const void* Value
	EX_CallMath = 0x04, // UFunction*, argument expressions, EX_EndFunctionParms
	EX_EndFunctionParms = 0x05,
	EX_Max
};

struct FFrame
{
	UObject* Object = nullptr; // the context that calls made from this frame run in
	uint8* Code = nullptr; // null: parameter-block mode
	uint8* Locals = nullptr; // the script's variables, or the parameter block
	uint8* MostRecentPropertyAddress = nullptr;
	// A runtime error (an array index out of range) noticed while evaluating; the host reports it.
	FString RuntimeError;

	FFrame(UObject* InObject, uint8* InCode, uint8* InLocals) : Object(InObject), Code(InCode), Locals(InLocals) {}
	FFrame(const FFrame&) = delete;
	FFrame& operator=(const FFrame&) = delete;

	// Evaluates the next expression. Variables and members set MostRecentPropertyAddress; the value is
	// copied into Result when Result is not null.
	void Step(UObject* Context, void* Result);
	// Reads one by-value parameter of type Param into Result (already constructed).
	void StepCompiledIn(void* Result, const FProperty* Param);
	// Reads one reference parameter: clears the most recent address, steps, and returns the caller's
	// storage when the argument left an address there, otherwise Temporary holding the value.
	void* StepCompiledInRef(void* Temporary, const FProperty* Param);
	// Steps over the end-of-parameters mark after the last parameter, when there is code.
	void FinishParameters();

	template <typename T>
	T ReadCode()
	{
		T Value;
		__builtin_memcpy(&Value, Code, sizeof(T));
		Code += sizeof(T);
		return Value;
	}
	// Storage that lives until the frame ends (for array reads out of range, rvalue members).
	void* AllocateScratch(const FProperty* Type);

	// True when the next token reads as a storage location.
	bool NextIsAddressable() const;

private:
	std::vector<FReflectedValues> Scratch;
};

// Writes script code.
class FScriptWriter
{
public:
	TArray<uint8>& Bytes;
	explicit FScriptWriter(TArray<uint8>& InBytes) : Bytes(InBytes) {}
	void Token(EExprToken Token) { Bytes.Add(static_cast<uint8>(Token)); }
	template <typename T>
	void Raw(const T& Value)
	{
		const int32 At = Bytes.AddUninitialized(static_cast<int32>(sizeof(T)));
		__builtin_memcpy(Bytes.GetData() + At, &Value, sizeof(T));
	}
	void LocalVariable(const FProperty* Variable)
	{
		Token(EX_LocalVariable);
		Raw(Variable);
	}
	void Literal(const FProperty* Type, const void* Value)
	{
		Token(EX_Literal);
		Raw(Type);
		Raw(Value);
	}
	void BeginCall(const UFunction* Function)
	{
		Token(EX_CallMath);
		Raw(Function);
	}
	void EndCall() { Token(EX_EndFunctionParms); }
	void BeginMember(const FProperty* Member, const FProperty* StructType)
	{
		Token(EX_StructMemberContext);
		Raw(Member);
		Raw(StructType);
	}
	void BeginArrayElement(const FProperty* ArrayType)
	{
		Token(EX_ArrayGetByRef);
		Raw(ArrayType);
	}
};
