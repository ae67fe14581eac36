/*
 * Defines the flag sets that describe reflected functions, properties, classes and objects, and
 * the macro that gives a class its reflection members. Flags in a set are single bits, combined
 * with bitwise or and tested with bitwise and, so a new flag needs a bit that its set does not use
 * yet. KORVIK_DECLARE_CLASS only declares StaticClass, so a class using it needs a definition
 * elsewhere, and it leaves the class body in public access.
 */
#pragma once
#include "CoreTypes.h"

// Function flags, with the engine's bit values.
enum EFunctionFlags : uint32
{
	FUNC_None = 0x00000000,
	FUNC_Final = 0x00000001,
	FUNC_RequiredAPI = 0x00000002,
	FUNC_BlueprintAuthorityOnly = 0x00000004,
	FUNC_BlueprintCosmetic = 0x00000008,
	FUNC_Net = 0x00000040,
	FUNC_NetReliable = 0x00000080,
	FUNC_NetRequest = 0x00000100,
	FUNC_Exec = 0x00000200,
	FUNC_Native = 0x00000400,
	FUNC_Event = 0x00000800,
	FUNC_NetResponse = 0x00001000,
	FUNC_Static = 0x00002000,
	FUNC_NetMulticast = 0x00004000,
	FUNC_UbergraphFunction = 0x00008000,
	FUNC_MulticastDelegate = 0x00010000,
	FUNC_Public = 0x00020000,
	FUNC_Private = 0x00040000,
	FUNC_Protected = 0x00080000,
	FUNC_Delegate = 0x00100000,
	FUNC_NetServer = 0x00200000,
	FUNC_HasOutParms = 0x00400000,
	FUNC_HasDefaults = 0x00800000,
	FUNC_NetClient = 0x01000000,
	FUNC_DLLImport = 0x02000000,
	FUNC_BlueprintCallable = 0x04000000,
	FUNC_BlueprintEvent = 0x08000000,
	FUNC_BlueprintPure = 0x10000000,
	FUNC_EditorOnly = 0x20000000,
	FUNC_Const = 0x40000000,
	// The top bit of 32: the enum's uint32 base is what lets it be held as a positive value.
	FUNC_NetValidate = 0x80000000,
};

// Property flags, with the engine's bit values.
enum EPropertyFlags : uint64
{
	CPF_None = 0,
	CPF_Edit = 0x0000000000000001ull,
	CPF_ConstParm = 0x0000000000000002ull,
	CPF_BlueprintVisible = 0x0000000000000004ull,
	CPF_Parm = 0x0000000000000080ull,
	CPF_OutParm = 0x0000000000000100ull,
	CPF_ZeroConstructor = 0x0000000000000200ull,
	// Flags add up on one property: 0x80, 0x100 and 0x400 together give 0x580, a parameter that is
	// an output and the return value.
	CPF_ReturnParm = 0x0000000000000400ull,
	CPF_IsPlainOldData = 0x0000000040000000ull,
	CPF_ReferenceParm = 0x0000000008000000ull,
	CPF_NoDestructor = 0x0000001000000000ull,
	// Bit 51, out of reach of 32 bits, so property flags must be kept in a uint64 throughout.
	CPF_HasGetValueTypeHash = 0x0008000000000000ull,
};

enum EClassFlags : uint32
{
	CLASS_None = 0,
	CLASS_Abstract = 0x00000001u,
	CLASS_Native = 0x00000080u,
	CLASS_Intrinsic = 0x10000000u,
	CLASS_Constructed = 0x20000000u,
};

enum EObjectFlags : uint32
{
	RF_NoFlags = 0,
	RF_Public = 0x00000001,
	RF_Standalone = 0x00000002,
	RF_Transient = 0x00000040,
	RF_ClassDefaultObject = 0x00000010,
};

// Plain alternatives rather than bits, so they are compared and not combined.
enum class EEnumCppForm : uint8
{
	Regular,
	Namespaced,
	EnumClass
};

class UClass;

// In a class body: the class's base and its reflected class object.
#define KORVIK_DECLARE_CLASS(TClass, TSuperClass)                                                                                                              \
public:                                                                                                                                                        \
	using Super = TSuperClass;                                                                                                                                 \
	using ThisClass = TClass;                                                                                                                                  \
	static UClass* StaticClass();
