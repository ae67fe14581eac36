#pragma once
// UObject and the reflected types: packages, classes, records (script structs), enumerations,
// functions and properties.
#include "CoreMinimal.h"
#include "ObjectMacros.h"
#include <functional>
#include <typeindex>

class UClass;
class UPackage;
class UFunction;
class UScriptStruct;
class UEnum;
struct FFrame;

using FNativeFuncPtr = void (*)(class UObject* Context, FFrame& Stack, void* Result);

// Type-erased value operations of one C++ type.
struct FValueOps
{
	int32 Size;
	int32 Alignment;
	void (*Construct)(void* Dest);
	void (*Destruct)(void* Dest);
	void (*Copy)(void* Dest, const void* Src);
};

template <typename T>
const FValueOps& GetValueOps()
{
	static const FValueOps Ops = {
		static_cast<int32>(sizeof(T)),
		static_cast<int32>(alignof(T)),
		[](void* Dest) { new (Dest) T(); },
		[](void* Dest) { static_cast<T*>(Dest)->~T(); },
		[](void* Dest, const void* Src) {
			if constexpr (std::is_same_v<T, bool>)
			{
				// Raw byte copy: a block may hold any non-zero pattern for true.
				__builtin_memcpy(Dest, Src, 1);
			}
			else
			{
				*static_cast<T*>(Dest) = *static_cast<const T*>(Src);
			}
		},
	};
	return Ops;
}

enum class EPropertyKind : uint8
{
	Int,
	Float,
	Bool,
	Byte,
	Enum,
	Name,
	Str,
	Struct,
	Array,
	Map,
	Object,
	Delegate,
};

struct FArrayOps
{
	int32 (*Num)(const void* Array);
	void* (*GetElement)(void* Array, int32 Index);
	void (*Resize)(void* Array, int32 Count);
};

struct FMapOps
{
	int32 (*Num)(const void* Map);
	// Walks the pairs in slot order.
	void (*ForEach)(const void* Map, const std::function<void(const void* Key, const void* Value)>& Visit);
	void (*Add)(void* Map, const void* Key, const void* Value);
	void (*Empty)(void* Map);
};

// A reflected field, parameter or inner type. One class for every kind; the kind says which of the
// type links is set.
class FProperty
{
public:
	FName Name;
	EPropertyKind Kind = EPropertyKind::Int;
	uint64 PropertyFlags = 0;
	int32 Offset_Internal = 0;
	const FValueOps* Ops = nullptr;
	FString CppType; // the C++ spelling of the value type: "FVector", "TArray<int32>", "UObject*"

	UEnum* Enum = nullptr; // Enum
	UScriptStruct* Struct = nullptr; // Struct
	FProperty* Inner = nullptr; // Array
	FProperty* KeyProp = nullptr; // Map
	FProperty* ValueProp = nullptr; // Map
	UClass* PropertyClass = nullptr; // Object
	UFunction* SignatureFunction = nullptr; // Delegate
	const FArrayOps* ArrayOps = nullptr;
	const FMapOps* MapOps = nullptr;
	FString DefaultValueText; // script default of a parameter, as written at registration

	~FProperty();

	int32 GetSize() const { return Ops->Size; }
	int32 GetMinAlignment() const { return Ops->Alignment; }
	FName GetFName() const { return Name; }
	FString GetName() const { return Name.ToString(); }
	bool HasAnyPropertyFlags(uint64 Flags) const { return (PropertyFlags & Flags) != 0; }
	bool HasAllPropertyFlags(uint64 Flags) const { return (PropertyFlags & Flags) == Flags; }
	template <typename T = void>
	T* ContainerPtrToValuePtr(void* Container) const
	{
		return reinterpret_cast<T*>(static_cast<uint8*>(Container) + Offset_Internal);
	}
	template <typename T = void>
	const T* ContainerPtrToValuePtr(const void* Container) const
	{
		return reinterpret_cast<const T*>(static_cast<const uint8*>(Container) + Offset_Internal);
	}

	void InitializeValue(void* Dest) const { Ops->Construct(Dest); }
	void DestroyValue(void* Dest) const { Ops->Destruct(Dest); }
	void CopyCompleteValue(void* Dest, const void* Src) const
	{
		if (Dest != Src)
		{
			Ops->Copy(Dest, Src);
		}
	}
	bool SameType(const FProperty* Other) const { return Other && CppType == Other->CppType; }
	// "T Name", "T& Name", "T& Name [out]", "const T& Name" as a parameter; "T Name" as a field.
	FString GetParameterNotation() const;
};

class UObject
{
public:
	UObject();
	virtual ~UObject();
	UObject(const UObject&) = delete;
	UObject& operator=(const UObject&) = delete;

	KORVIK_DECLARE_CLASS(UObject, UObject)

	UClass* GetClass() const { return ClassPrivate; }
	UObject* GetOuter() const { return OuterPrivate; }
	FName GetFName() const { return NamePrivate; }
	FString GetName() const { return NamePrivate.ToString(); }
	FString GetPathName() const;
	uint32 GetFlags() const { return FlagsPrivate; }
	int32 GetUniqueID() const { return InternalIndex; }
	bool IsA(const UClass* Class) const;
	template <typename T>
	bool IsA() const
	{
		return IsA(T::StaticClass());
	}

	bool IsPendingKill() const { return bPendingKill; }
	virtual void MarkPendingKill() { bPendingKill = true; }
	void ClearPendingKill() { bPendingKill = false; }

	UFunction* FindFunction(FName Name) const;
	// Calls a reflected function with a block holding its parameters (the parameter-block mode of the
	// script machine); outputs and the return value are written back into the block.
	virtual void ProcessEvent(UFunction* Function, void* Parms);

	// Object system internals.
	void InitObjectInternals(UClass* InClass, UObject* InOuter, FName InName, uint32 InFlags);

private:
	UClass* ClassPrivate = nullptr;
	UObject* OuterPrivate = nullptr;
	FName NamePrivate;
	uint32 FlagsPrivate = 0;
	int32 InternalIndex = INDEX_NONE;
	bool bPendingKill = false;
	friend class FUObjectArray;
};

class UField : public UObject
{
	KORVIK_DECLARE_CLASS(UField, UObject)
	UPackage* GetPackage() const { return Package; }
	UPackage* Package = nullptr;
};

class UStruct : public UField
{
	KORVIK_DECLARE_CLASS(UStruct, UField)
	~UStruct() override;
	UStruct* SuperStruct = nullptr;
	TArray<FProperty*> ChildProperties; // owned, in declaration order
	int32 PropertiesSize = 0;
	int32 MinAlignment = 1;
	FString CppName;
	FProperty* FindPropertyByName(FName Name) const;
};

// Record operations the engine holds for a native record.
struct FStructOpsInfo
{
	const FValueOps* Ops = nullptr;
	bool bHasZeroConstructor = false;
	bool bHasNoopConstructor = false;
	bool bHasDestructor = true;
	bool bIsPlainOldData = false;
	bool bHasCopy = true;
	bool bHasIdentical = false;
	bool bHasGetTypeHash = false;
	bool bHasSerializer = false;
	bool bHasStructuredSerializer = false;
	bool bHasExportTextItem = false;
	bool bHasImportTextItem = false;
	bool bHasAddStructReferencedObjects = false;
	bool bHasPostSerialize = false;
	bool bHasPostScriptConstruct = false;
	bool bHasNetSerializer = false;
	bool bHasSerializeFromMismatchedTag = false;
	bool bIsAbstract = false;
	uint32 (*GetStructTypeHash)(const void* Value) = nullptr;
};

class UScriptStruct : public UStruct
{
	KORVIK_DECLARE_CLASS(UScriptStruct, UStruct)
	FStructOpsInfo CppStructOps;
	// Flags that every property of this record type receives.
	uint64 ComputedPropertyFlags = 0;
	int32 GetStructureSize() const { return PropertiesSize; }
	uint32 GetStructTypeHash(const void* Value) const { return CppStructOps.GetStructTypeHash ? CppStructOps.GetStructTypeHash(Value) : 0; }
	void InitializeStruct(void* Dest) const { CppStructOps.Ops->Construct(Dest); }
	void DestroyStruct(void* Dest) const { CppStructOps.Ops->Destruct(Dest); }
	void CopyScriptStruct(void* Dest, const void* Src) const { CppStructOps.Ops->Copy(Dest, Src); }
};

class UEnum : public UField
{
	KORVIK_DECLARE_CLASS(UEnum, UField)
	FString CppType;
	EEnumCppForm CppForm = EEnumCppForm::EnumClass;
	// Qualified names ("AxisEnum::E_X") with their values, the engine's "_MAX" entry last.
	TArray<TPair<FName, int64>> Names;

	int32 NumEnums() const { return Names.Num(); }
	int64 GetValueByIndex(int32 Index) const { return Names[Index].Value; }
	FName GetNameByIndex(int32 Index) const { return Names[Index].Key; }
	// Accepts the qualified or the short name; INDEX_NONE when absent.
	int64 GetValueByNameString(const FString& Name) const;
	FString GetNameStringByValue(int64 Value) const;
	int64 GetMaxEnumValue() const;
};

class UFunction : public UStruct
{
	KORVIK_DECLARE_CLASS(UFunction, UStruct)
	uint32 FunctionFlags = 0;
	uint8 NumParms = 0;
	int32 ParmsSize = 0;
	int32 ReturnValueOffset = INDEX_NONE;
	FNativeFuncPtr Func = nullptr;
	UClass* OwnerClass = nullptr;

	bool HasAnyFunctionFlags(uint32 Flags) const { return (FunctionFlags & Flags) != 0; }
	bool HasAllFunctionFlags(uint32 Flags) const { return (FunctionFlags & Flags) == Flags; }
	FProperty* GetReturnProperty() const;
	void Invoke(UObject* Context, FFrame& Stack, void* Result) const { Func(Context, Stack, Result); }
	// Builds a parameter block (every parameter in its default state) and destroys one.
	void InitializeParms(void* Parms) const;
	void DestroyParms(void* Parms) const;
	// "Class.Name(params) -> Result  [Flags]".
	FString GetSignatureText() const;
	static FString FunctionFlagsToText(uint32 Flags);
};

class UClass : public UStruct
{
	KORVIK_DECLARE_CLASS(UClass, UStruct)
	uint32 ClassFlags = 0;
	FName ClassConfigName;
	std::function<UObject*()> ClassConstructor;
	TArray<UFunction*> Functions; // alphabetical by name
	TMap<FName, UFunction*> FuncMap;
	TArray<TPair<FName, FNativeFuncPtr>> NativeFunctionLookupTable;

	UClass* GetSuperClass() const { return static_cast<UClass*>(SuperStruct); }
	bool IsChildOf(const UClass* Other) const;
	UFunction* FindFunctionByName(FName Name, bool bIncludeSuper = true) const;
	FNativeFuncPtr FindNativeFunction(FName Name) const;
	void AddNativeFunction(FName Name, FNativeFuncPtr Func);
	// The class default object, made on first use (static functions are called on it).
	UObject* GetDefaultObject();
	UObject* DefaultObject = nullptr;
};

class UPackage : public UObject
{
	KORVIK_DECLARE_CLASS(UPackage, UObject)
	// Objects the package builds with itself (its delegate signatures).
	TArray<UObject*> Singletons;
};

// The global object table: owns every object, gives weak pointers their serial numbers.
class FUObjectArray
{
public:
	static FUObjectArray& Get();
	void Add(UObject* Object);
	void Remove(UObject* Object);
	UObject* GetObject(int32 Index) const;
	int32 GetSerialNumber(int32 Index) const;
	int32 Num() const;

private:
	struct FItem
	{
		UObject* Object = nullptr;
		int32 Serial = 0;
	};
	TArray<FItem> Items;
	TArray<int32> FreeIndices;
};

// Creates an object of Class (which must be T or derived from it).
UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, uint32 Flags = RF_NoFlags);
template <typename T>
T* NewObject(UObject* Outer = nullptr, FName Name = NAME_None, uint32 Flags = RF_NoFlags)
{
	return static_cast<T*>(StaticConstructObject(T::StaticClass(), Outer, Name, Flags));
}
template <typename T>
T* NewObject(UObject* Outer, UClass* Class, FName Name = NAME_None, uint32 Flags = RF_NoFlags)
{
	return static_cast<T*>(StaticConstructObject(Class, Outer, Name, Flags));
}
// Destroys an object now: weak pointers to it stop resolving.
void DestroyObject(UObject* Object);

template <typename T>
T* Cast(UObject* Object)
{
	return Object && Object->IsA(T::StaticClass()) ? static_cast<T*>(Object) : nullptr;
}

// A usable object: not null and not pending kill.
inline bool IsValid(const UObject* Object) { return Object && !Object->IsPendingKill(); }

UPackage* FindOrCreatePackage(const FString& Name);
UPackage* FindPackage(const FString& Name);
UClass* FindClass(const FString& Name);
UScriptStruct* FindScriptStruct(const FString& Name);
UEnum* FindEnum(const FString& Name);
// Every function reflected by any class, for listing.
TArray<UClass*> GetAllClasses();
TArray<UEnum*> GetAllEnums();
