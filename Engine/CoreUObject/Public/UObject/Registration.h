/*
 * Turns C++ types and signatures into reflected objects in two stages. During static
 * initialisation the registrar objects made by the macros at the end only queue closures; when
 * these run, they build classes, records, enumerations, signatures and functions and enter them in
 * tables keyed by type. CreateProperty is the shared step: it maps a C++ type to a property for
 * record fields, parameters and return values, and relies on the tables for the types it names.
 * When a function is called, its TThunk reads the arguments from the frame, using the properties
 * of the UFunction that the registrar stored in it.
 */
#pragma once
// Registration tables queued by static initialisation and built when the engine starts
// (ProcessNewlyLoadedUObjects). Each operation's call thunk is generated from its C++ signature.
#include "ScriptDelegates.h"
#include "Stack.h"
#include <tuple>
#include <utility>

namespace KorvikReflection
{
// ---- queue and lookup ----
using FBuilder = std::function<void()>;
// The values run from Enum as 0 to DelegateSignature as 4, which is not the building order
// described at QueueEntry, where classes come first.
enum class EEntryKind : uint8
{
	Enum,
	Struct,
	Class,
	Function,
	DelegateSignature
};
// Queues a builder; builders run in order of kind (classes, enumerations, records, delegate
// signatures, functions), then in order of queueing, except that a lookup by type builds its entry at
// once (a record field of a record type builds that record first).
void QueueEntry(EEntryKind Kind, std::type_index Type, FBuilder Builder);
bool IsStartupComplete();

void RegisterStructObject(std::type_index Type, UScriptStruct* Struct);
void RegisterEnumObject(std::type_index Type, UEnum* Enum);
void RegisterClassObject(std::type_index Type, UClass* Class);
void RegisterDelegateSignature(std::type_index Type, UFunction* Signature, const FString& CppName);

// CreateProperty reads members of the result at once, so a record type needs its registration
// before a field, parameter or return value can use it. The same holds for the enumeration and
// class lookups.
UScriptStruct* FindStructByType(std::type_index Type);
UEnum* FindEnumByType(std::type_index Type);
UClass* FindClassByType(std::type_index Type);
// CreateProperty passes OutCppName to get the C++ spelling that becomes the property's CppType.
UFunction* FindDelegateSignatureByType(std::type_index Type, FString* OutCppName = nullptr);

// Every delegate type gets a binder: a static function Bind(UObject* Object, FName FunctionName) that
// returns a delegate of that type bound to the object's function (unbound for a null object). Scripts
// make delegate values through them; the binders belong to no class, so no listing shows them.
void RegisterDelegateBinder(UFunction* Binder);
TArray<UFunction*> GetDelegateBinders();

[[noreturn]] void FatalRegistrationError(const FString& Message);

// Callers pass the static table of GetValueOps as Ops, which outlives the property, and afterwards
// fill in the link that belongs to Kind, such as Enum, Inner or Struct.
FProperty* NewProperty(FName Name, EPropertyKind Kind, const FValueOps& Ops, const FString& CppType, uint64 Flags);

template <typename T>
const FArrayOps& GetArrayOps()
{
	// T is the whole array type, not its element. The table is made on first use, so it does not
	// depend on the order of static initialisation, and its address stays valid for the properties
	// that keep it.
	static const FArrayOps Ops = {
		[](const void* Array) { return static_cast<const T*>(Array)->Num(); },
		[](void* Array, int32 Index) -> void* { return &(*static_cast<T*>(Array))[Index]; },
		[](void* Array, int32 Count) { static_cast<T*>(Array)->SetNum(Count); },
	};
	return Ops;
}

template <typename T>
const FMapOps& GetMapOps()
{
	// T is the whole map type. Num, the walk, Add and Empty work on untyped pointers, so the
	// caller must pass a map of exactly this type.
	static const FMapOps Ops = {
		[](const void* Map) { return static_cast<const T*>(Map)->Num(); },
		[](const void* Map, const std::function<void(const void*, const void*)>& Visit) {
			for (const auto& Pair : *static_cast<const T*>(Map))
			{
				// The visitor gets pointers into the map's own pairs, so it must not add or remove
				// pairs during the walk.
				Visit(&Pair.Key, &Pair.Value);
			}
		},
		[](void* Map, const void* Key, const void* Value) {
			using KeyType = std::remove_cvref_t<decltype(std::declval<typename T::ElementType>().Key)>;
			using ValueType = std::remove_cvref_t<decltype(std::declval<typename T::ElementType>().Value)>;
			// Key and Value must point to constructed objects of the map's exact key and value
			// types, since the casts cannot check them.
			static_cast<T*>(Map)->Add(*static_cast<const KeyType*>(Key), *static_cast<const ValueType*>(Value));
		},
		[](void* Map) { static_cast<T*>(Map)->Empty(); },
	};
	return Ops;
}

// Left undefined on purpose of the template: only the TMap form below has members, so another type
// fails to compile.
template <typename T>
struct TMapTypes;
template <typename K, typename V>
struct TMapTypes<TMap<K, V>>
{
	using KeyType = K;
	using ValueType = V;
};

// The reflected property for a value of C++ type T.
template <typename T>
FProperty* CreateProperty(FName Name, uint64 Flags)
{
	static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "CreateProperty takes a plain value type");
	// The branches go from exact types to categories. Containers and delegates are class types
	// too, so they must be tested before the last branch, which takes whatever is left as a
	// record.
	if constexpr (std::is_same_v<T, int32>)
	{
		return NewProperty(Name, EPropertyKind::Int, GetValueOps<T>(), FString("int32"), Flags);
	}
	else if constexpr (std::is_same_v<T, float>)
	{
		return NewProperty(Name, EPropertyKind::Float, GetValueOps<T>(), FString("float"), Flags);
	}
	else if constexpr (std::is_same_v<T, bool>)
	{
		return NewProperty(Name, EPropertyKind::Bool, GetValueOps<T>(), FString("bool"), Flags);
	}
	else if constexpr (std::is_same_v<T, uint8>)
	{
		return NewProperty(Name, EPropertyKind::Byte, GetValueOps<T>(), FString("uint8"), Flags);
	}
	else if constexpr (std::is_same_v<T, FName>)
	{
		return NewProperty(Name, EPropertyKind::Name, GetValueOps<T>(), FString("FName"), Flags);
	}
	else if constexpr (std::is_same_v<T, FString>)
	{
		return NewProperty(Name, EPropertyKind::Str, GetValueOps<T>(), FString("FString"), Flags);
	}
	else if constexpr (std::is_enum_v<T>)
	{
		// TParamHolder carries a by-value enumeration in a uint8, so a wider one would lose its
		// upper bits.
		static_assert(sizeof(T) == 1, "reflected enumerations are 8-bit");
		UEnum* Enum = FindEnumByType(typeid(T));
		FProperty* Property = NewProperty(Name, EPropertyKind::Enum, GetValueOps<T>(), Enum->CppType, Flags);
		Property->Enum = Enum;
		return Property;
	}
	else if constexpr (TIsTArray<T>::value)
	{
		// The element property shares the array's name and is passed no flags, though an element
		// of a record type still receives that record's ComputedPropertyFlags. Elements are
		// reached through ArrayOps, not through an offset.
		FProperty* Inner = CreateProperty<typename T::ElementType>(Name, 0);
		// SameType compares these spellings, so they must be built the same way everywhere. For
		// TArray<TArray<int32>> the innermost call gives "int32", the next "TArray<int32>" and the
		// outer one "TArray<TArray<int32>>".
		FProperty* Property = NewProperty(Name, EPropertyKind::Array, GetValueOps<T>(), FString("TArray<") + Inner->CppType + FString(">"), Flags);
		Property->Inner = Inner;
		Property->ArrayOps = &GetArrayOps<T>();
		return Property;
	}
	else if constexpr (TIsTMap<T>::value)
	{
		FProperty* Key = CreateProperty<typename TMapTypes<T>::KeyType>(Name, 0);
		FProperty* Value = CreateProperty<typename TMapTypes<T>::ValueType>(Name, 0);
		// The comma is followed by a space in the spelling: a map from FName to int32 becomes
		// "TMap<FName, int32>".
		FProperty* Property =
			NewProperty(Name, EPropertyKind::Map, GetValueOps<T>(), FString("TMap<") + Key->CppType + FString(", ") + Value->CppType + FString(">"), Flags);
		Property->KeyProp = Key;
		Property->ValueProp = Value;
		Property->MapOps = &GetMapOps<T>();
		return Property;
	}
	else if constexpr (std::is_pointer_v<T>)
	{
		using ObjectType = std::remove_cv_t<std::remove_pointer_t<T>>;
		static_assert(std::is_base_of_v<UObject, ObjectType>, "only object pointers are reflected");
		UClass* Class = ObjectType::StaticClass();
		// The const of the pointed-to type is already removed, so UObject* and const UObject* both
		// get the spelling "UObject*".
		FProperty* Property = NewProperty(Name, EPropertyKind::Object, GetValueOps<T>(), Class->CppName + FString("*"), Flags);
		Property->PropertyClass = Class;
		return Property;
	}
	else if constexpr (std::is_base_of_v<FDelegateTypeTag, T>)
	{
		FString CppName;
		// The signature must be registered before a property of the delegate type is made; the
		// delegate registrar depends on this for the return value of its own binder.
		UFunction* Signature = FindDelegateSignatureByType(typeid(T), &CppName);
		FProperty* Property = NewProperty(Name, EPropertyKind::Delegate, GetValueOps<T>(), CppName, Flags);
		Property->SignatureFunction = Signature;
		return Property;
	}
	else
	{
		// A type that no branch recognises, such as double, still compiles and arrives here, so a
		// missing registration shows up only when the lookup runs.
		UScriptStruct* Struct = FindStructByType(typeid(T));
		// ComputedPropertyFlags is set before the record is registered, so it is already complete
		// here even when the record's own fields are still being built.
		FProperty* Property = NewProperty(Name, EPropertyKind::Struct, GetValueOps<T>(), Struct->CppName, Flags | Struct->ComputedPropertyFlags);
		Property->Struct = Struct;
		return Property;
	}
}

// ---- records ----
template <typename T>
class TStructBuilder
{
public:
	explicit TStructBuilder(UScriptStruct* InStruct) : Struct(InStruct) {}
	template <typename M>
	TStructBuilder& Field(const char* Name, M T::*Member)
	{
		// A member pointer gives no offset by itself, so the offset is measured on a real object.
		// The record must therefore be default constructible. There is one probe for each pair of
		// record and member type, not one for each field.
		static const T Probe{};
		FProperty* Property = CreateProperty<M>(FName(Name), CPF_Edit | CPF_BlueprintVisible);
		// The distance in bytes from the start of the probe to the member. In a record of three
		// consecutive floats the third one gives 8.
		Property->Offset_Internal = static_cast<int32>(reinterpret_cast<const uint8*>(&(Probe.*Member)) - reinterpret_cast<const uint8*>(&Probe));
		// The record owns the property from here on. The order of the Field calls becomes the
		// order of ChildProperties, so it should follow the declaration.
		Struct->ChildProperties.Add(Property);
		return *this;
	}

private:
	UScriptStruct* Struct;
};

// Holds when GetTypeHash(Value) compiles and converts to uint32. A record without it gets no hash
// function, and UScriptStruct::GetStructTypeHash then returns 0 for every value.
template <typename T>
concept CHasTypeHash = requires(const T& Value)
{
	{
		GetTypeHash(Value)
		} -> std::convertible_to<uint32>;
};

UScriptStruct* NewScriptStruct(const char* ScriptName, const char* CppName, const char* PackageName, const FValueOps& Ops);
void FinishScriptStruct(UScriptStruct* Struct);

template <typename T>
struct TStructRegistrar
{
	TStructRegistrar(const char* ScriptName, const char* CppName, const char* PackageName, void (*Fields)(TStructBuilder<T>&))
	{
		// The closure runs after this constructor has returned and copies only the pointers, so
		// the names must be string literals or live as long. Fields is a plain function pointer,
		// so the lambda given to the macro cannot capture anything.
		QueueEntry(EEntryKind::Struct, typeid(T), [=] {
			UScriptStruct* Struct = NewScriptStruct(ScriptName, CppName, PackageName, GetValueOps<T>());
			FStructOpsInfo& Info = Struct->CppStructOps;
			// No record declares the no-destructor trait, so the engine runs every record's destructor,
			// even one that does nothing; triviality only shows in the computed property flags.
			Info.bHasDestructor = true;
			if constexpr (CHasTypeHash<T>)
			{
				Info.bHasGetTypeHash = true;
				Info.GetStructTypeHash = [](const void* Value) -> uint32 { return GetTypeHash(*static_cast<const T*>(Value)); };
			}
			// A trivially destructible record with a type hash gets both flags; one with a
			// destructor of its own and no hash gets neither.
			Struct->ComputedPropertyFlags = (std::is_trivially_destructible_v<T> ? uint64(CPF_NoDestructor) : uint64(0)) |
				(Info.bHasGetTypeHash ? uint64(CPF_HasGetValueTypeHash) : uint64(0));
			// Registered before its fields are built, so that a field which refers back to this
			// type, such as an array of the same record, has an entry to find.
			RegisterStructObject(typeid(T), Struct);
			TStructBuilder<T> Builder(Struct);
			Fields(Builder);
			// Must come last, when ChildProperties holds all the fields.
			FinishScriptStruct(Struct);
		});
	}
};

// ---- enumerations ----
UEnum* NewEnum(const char* Name, const char* PackageName, std::initializer_list<std::pair<const char*, int64>> Values);

template <typename E>
struct TEnumRegistrar
{
	TEnumRegistrar(const char* Name, const char* PackageName, std::initializer_list<std::pair<const char*, int64>> Values)
	{
		// The array behind an initializer list ends with the full expression that made it, while
		// the closure runs later. The pairs are therefore copied into an array that the closure
		// owns; the texts they point to are not copied.
		TArray<std::pair<const char*, int64>> Copy;
		for (const auto& Value : Values)
		{
			Copy.Add(Value);
		}
		QueueEntry(EEntryKind::Enum, typeid(E), [=] {
			std::initializer_list<std::pair<const char*, int64>> Empty{};
			// Passes no values, because the loop below adds the names from the copy.
			UEnum* Enum = NewEnum(Name, PackageName, Empty);
			for (const auto& Value : Copy)
			{
				// Names are stored qualified: "E_X" of AxisEnum becomes "AxisEnum::E_X".
				Enum->Names.Add({FName(FString(Name) + FString("::") + FString(Value.first)), Value.second});
			}
			// One more than the largest value, and never below 0. Values 0, 1 and 2 give 3; an
			// empty list, or one with only negative values, gives 0.
			int64 MaxValue = 0;
			for (const auto& Value : Copy)
			{
				MaxValue = FMath::Max(MaxValue, Value.second + 1);
			}
			// Added last, after the declared names, so NumEnums() counts it too: three declared
			// values give four entries.
			Enum->Names.Add({FName(FString(Name) + FString("::") + FString(Name) + FString("_MAX")), MaxValue});
			RegisterEnumObject(typeid(E), Enum);
		});
	}
};

// ---- classes ----
UClass* NewClass(const char* CppName, const char* PackageName, UClass* Super, const char* ConfigName, uint32 ClassFlags);

template <typename T>
struct TClassRegistrar
{
	TClassRegistrar(const char* CppName, const char* PackageName, const char* ConfigName, uint32 ClassFlags)
	{
		QueueEntry(EEntryKind::Class, typeid(T), [=] {
			UClass* Super = nullptr;
			// A root class names itself as Super, as UObject does. Without this test its builder
			// would look up the class it is still building.
			if constexpr (!std::is_same_v<typename T::Super, T>)
			{
				// Asks for the parent's entry, so the parent has to be built before NewClass can
				// link to it.
				Super = T::Super::StaticClass();
			}
			UClass* Class = NewClass(CppName, PackageName, Super, ConfigName, ClassFlags);
			// An abstract class, or one without a default constructor, gets no ClassConstructor
			// from here, as new T() would not compile for it.
			if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
			{
				Class->ClassConstructor = [] { return static_cast<UObject*>(new T()); };
			}
			RegisterClassObject(typeid(T), Class);
		});
	}
};

// ---- functions and thunks ----

// How one parameter is read from the frame (the call thunk convention).
template <typename Arg>
struct TParamHolder
{
	using ValueType = std::remove_cv_t<Arg>;
	// Booleans travel as 32-bit words and enumerations as their 8-bit value.
	using StorageType = std::conditional_t<std::is_same_v<ValueType, bool>, uint32, std::conditional_t<std::is_enum_v<ValueType>, uint8, ValueType>>;
	// The braces matter: StepCompiledIn needs constructed storage, and a bool copied as one byte
	// into the 32-bit word must find the other three bytes zero.
	StorageType Temporary{};
	void Read(FFrame& Stack, const FProperty* Param) { Stack.StepCompiledIn(&Temporary, Param); }
	ValueType Get() const
	{
		if constexpr (std::is_same_v<ValueType, bool>)
		{
			// Any non-zero pattern counts as true, so a byte of 2 reads as true as well.
			return Temporary != 0;
		}
		else if constexpr (std::is_enum_v<ValueType>)
		{
			return static_cast<ValueType>(Temporary);
		}
		else
		{
			return Temporary; // a copy: changes inside the operation never reach the temporary
		}
	}
};

template <typename T>
struct TParamHolder<T&>
{
	// Used when the argument has no storage of its own. Changes the function makes then stay here
	// and are lost when the holder is destroyed.
	std::remove_const_t<T> Temporary{};
	// Null until Read has run, so Get must come after it. It may point at Temporary in this same
	// holder, so the holder must not be copied or moved between the two calls.
	T* Reference = nullptr;
	void Read(FFrame& Stack, const FProperty* Param) { Reference = static_cast<T*>(Stack.StepCompiledInRef(&Temporary, Param)); }
	T& Get() const { return *Reference; }
};

template <typename T>
void StoreResult(void* Result, T&& Value)
{
	// A null Result means the caller drops the value. Otherwise Result must already hold a
	// constructed object, because the value is assigned and not constructed in place.
	if (Result)
	{
		*static_cast<std::remove_cvref_t<T>*>(Result) = std::move(Value);
	}
}

template <auto Fn>
struct TThunk;

template <typename R, typename... Args, R (*Fn)(Args...)>
struct TThunk<Fn>
{
	// One pointer for each native function, set by its registrar. Run takes the parameter
	// properties from it, so it must be set before the first call.
	static inline UFunction* Function = nullptr;

	static void Exec(UObject* Context, FFrame& Stack, void* Result)
	{
		// The holders live until the call has returned, which keeps reference parameters that
		// point at their temporaries valid.
		std::tuple<TParamHolder<Args>...> Holders;
		Run(Stack, Result, Holders, std::index_sequence_for<Args...>{});
	}

	template <size_t... I>
	static void Run(FFrame& Stack, void* Result, std::tuple<TParamHolder<Args>...>& Holders, std::index_sequence<I...>)
	{
		// The comma fold reads the parameters strictly in declaration order.
		(std::get<I>(Holders).Read(Stack, Function->ChildProperties[static_cast<int32>(I)]), ...);
		// Done before the call, so that the frame is already past its arguments when the native
		// function runs.
		Stack.FinishParameters();
		if constexpr (std::is_void_v<R>)
		{
			// C++ leaves the evaluation order of call arguments open. That does no harm here,
			// because the frame was read beforehand and each Get touches only its own holder.
			Fn(std::get<I>(Holders).Get()...);
		}
		else
		{
			StoreResult(Result, Fn(std::get<I>(Holders).Get()...));
		}
	}
};

// Matches non-const member functions only; a const member function has a different pointer type
// and finds no TThunk.
template <typename C, typename R, typename... Args, R (C::*Fn)(Args...)>
struct TThunk<Fn>
{
	static inline UFunction* Function = nullptr;

	static void Exec(UObject* Context, FFrame& Stack, void* Result)
	{
		std::tuple<TParamHolder<Args>...> Holders;
		// The cast does not check the type: Context must be a C or derived from it. A null context
		// stays null and is caught by the check in Run.
		Run(static_cast<C*>(Context), Stack, Result, Holders, std::index_sequence_for<Args...>{});
	}

	template <size_t... I>
	static void Run(C* Object, FFrame& Stack, void* Result, std::tuple<TParamHolder<Args>...>& Holders, std::index_sequence<I...>)
	{
		(std::get<I>(Holders).Read(Stack, Function->ChildProperties[static_cast<int32>(I)]), ...);
		Stack.FinishParameters();
		check(Object != nullptr);
		if constexpr (std::is_void_v<R>)
		{
			(Object->*Fn)(std::get<I>(Holders).Get()...);
		}
		else
		{
			StoreResult(Result, (Object->*Fn)(std::get<I>(Holders).Get()...));
		}
	}
};

// The declared parameter list: "FMeshData& Data [out], FVector Vert = (0, 0, 0)".
struct FDeclaredParam
{
	FString Type;
	FString Name;
	bool bOutOnly = false;
	FString DefaultText;
	// Keeps a parameter whose default text is empty apart from one that has no default.
	bool bHasDefault = false;
};
TArray<FDeclaredParam> ParseParamList(const char* FunctionName, const char* ParamList);

enum class EParamPassing : uint8
{
	Value,
	Reference,
	ConstReference
};

template <typename Arg>
constexpr EParamPassing PassingOf()
{
	if constexpr (std::is_lvalue_reference_v<Arg>)
	{
		// The const belongs to the type referred to, so the reference is removed before the test.
		// const FVector& gives ConstReference, FVector& gives Reference, and plain FVector gives
		// Value below.
		return std::is_const_v<std::remove_reference_t<Arg>> ? EParamPassing::ConstReference : EParamPassing::Reference;
	}
	else
	{
		return EParamPassing::Value;
	}
}

struct FParamSignature
{
	EParamPassing Passing;
	// A plain function pointer lets BuildFunction, which is not a template, create a property of
	// the right C++ type under the name from the declared list.
	FProperty* (*Create)(FName Name, uint64 Flags);
};

template <typename Arg>
FParamSignature MakeParamSignature()
{
	// Nothing is looked up yet; the type tables are needed only when Create is called.
	return {PassingOf<Arg>(), [](FName Name, uint64 Flags) { return CreateProperty<std::remove_cvref_t<Arg>>(Name, Flags); }};
}

// Builds a function object: checks the declared list against the C++ signature, lays out the
// parameters, derives HasOutParms, and stops the program with a clear message on any disagreement.
UFunction* BuildFunction(UObject* Outer, UClass* OwnerClass, const char* Name, uint32 Flags, const char* ParamList, const TArray<FParamSignature>& Params,
	FProperty* (*CreateReturn)(FName, uint64), FNativeFuncPtr Thunk);

template <typename R>
FProperty* (*ReturnCreator())(FName, uint64)
{
	if constexpr (std::is_void_v<R>)
	{
		// Null stands for a function without a return value.
		return nullptr;
	}
	else
	{
		return [](FName Name, uint64 Flags) { return CreateProperty<std::remove_cvref_t<R>>(Name, Flags); };
	}
}

template <typename Signature>
struct TSignatureInfo;
template <typename R, typename... Args>
struct TSignatureInfo<R (*)(Args...)>
{
	using ReturnType = R;
	// A braced list is evaluated from left to right, so the entries keep the order of the
	// parameters and can be matched with the declared list by position.
	static TArray<FParamSignature> Params() { return {MakeParamSignature<Args>()...}; }
};
template <typename C, typename R, typename... Args>
struct TSignatureInfo<R (C::*)(Args...)>
{
	using ReturnType = R;
	static TArray<FParamSignature> Params() { return {MakeParamSignature<Args>()...}; }
};
// The form for a plain function type, as in the SignatureType of a delegate, which is not a
// pointer.
template <typename R, typename... Args>
struct TSignatureInfo<R(Args...)>
{
	using ReturnType = R;
	static TArray<FParamSignature> Params() { return {MakeParamSignature<Args>()...}; }
};

void AddFunctionToClass(UClass* Class, UFunction* Function);

template <auto Fn>
struct TFunctionRegistrar
{
	TFunctionRegistrar(std::type_index ClassType, const char* Name, uint32 Flags, const char* ParamList)
	{
		QueueEntry(EEntryKind::Function, ClassType, [=] {
			UClass* Class = FindClassByType(ClassType);
			using Info = TSignatureInfo<decltype(Fn)>;
			uint32 AllFlags = Flags | FUNC_Final | FUNC_Native | FUNC_BlueprintCallable;
			// The address of a static member function is an ordinary function pointer, so the C++
			// type alone decides FUNC_Static. It also selects the TThunk form that ignores the
			// context.
			if constexpr (!std::is_member_function_pointer_v<decltype(Fn)>)
			{
				AllFlags |= FUNC_Static;
			}
			// Public is the default only when no other access was given: Flags of 0 gains
			// FUNC_Public, while FUNC_Private stays as it is.
			if (!(AllFlags & (FUNC_Private | FUNC_Protected)))
			{
				AllFlags |= FUNC_Public;
			}
			UFunction* Function =
				BuildFunction(Class, Class, Name, AllFlags, ParamList, Info::Params(), ReturnCreator<typename Info::ReturnType>(), &TThunk<Fn>::Exec);
			// Set before the function joins its class, so that nobody can find it there while its
			// thunk still lacks the parameter properties.
			TThunk<Fn>::Function = Function;
			AddFunctionToClass(Class, Function);
		});
	}
};

template <typename D>
D BindDelegate(UObject* Object, FName FunctionName)
{
	D Delegate;
	if (Object)
	{
		// Does not look whether the object has such a function; IsBound answers that later.
		Delegate.BindUFunction(Object, FunctionName);
	}
	return Delegate;
}

template <typename D>
struct TDelegateSignatureRegistrar
{
	TDelegateSignatureRegistrar(const char* DelegateName, const char* CppName, const char* PackageName, const char* ParamList)
	{
		QueueEntry(EEntryKind::DelegateSignature, typeid(D), [=] {
			using Info = TSignatureInfo<typename D::SignatureType>;
			UPackage* Package = FindOrCreatePackage(FString(PackageName));
			const FString SignatureName = FString(DelegateName) + FString("__DelegateSignature");
			const std::string SignatureNameUtf8 = SignatureName.ToUtf8();
			// A signature only describes parameters and is not called itself, so it has no owner
			// class and no thunk.
			UFunction* Signature = BuildFunction(Package, nullptr, SignatureNameUtf8.c_str(), FUNC_Public | FUNC_Delegate | FUNC_BlueprintCallable, ParamList,
				Info::Params(), ReturnCreator<typename Info::ReturnType>(), nullptr);
			// The signature's flags are exactly those given, whatever its parameters.
			Signature->FunctionFlags = FUNC_Public | FUNC_Delegate | FUNC_BlueprintCallable;
			Package->Singletons.Add(Signature);
			// Must precede the binder: its return type is D, and creating that property looks up
			// this signature.
			RegisterDelegateSignature(typeid(D), Signature, FString(CppName));
			UFunction* Binder =
				BuildFunction(Package, nullptr, "Bind", FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public, "UObject* Object, FName FunctionName",
					TSignatureInfo<decltype(&BindDelegate<D>)>::Params(), ReturnCreator<D>(), &TThunk<&BindDelegate<D>>::Exec);
			// The binder runs through the same thunk as other static functions and needs its
			// parameter properties in the same way.
			TThunk<&BindDelegate<D>>::Function = Binder;
			RegisterDelegateBinder(Binder);
		});
	}
};
} // namespace KorvikReflection

// Builds every queued reflected object (records, enumerations, classes, functions, packages) and binds
// each class's native function table. Safe to call more than once.
void ProcessNewlyLoadedUObjects();

// In one source file: queues the class for registration in a package.
#define KORVIK_IMPLEMENT_CLASS(TClass, PackageName, ConfigName)                                                                                                \
	UClass* TClass::StaticClass() { return KorvikReflection::FindClassByType(typeid(TClass)); }                                                                \
	static KorvikReflection::TClassRegistrar<TClass> ClassRegistrar_##TClass(#TClass, PackageName, ConfigName, CLASS_Native);

// TStruct becomes part of a variable name, so it must be a plain identifier without a namespace.
// Its spelling is also used as the record's CppName.
#define KORVIK_STRUCT(TStruct, ScriptName, PackageName, FieldsLambda)                                                                                          \
	static KorvikReflection::TStructRegistrar<TStruct> StructRegistrar_##TStruct(ScriptName, #TStruct, PackageName, FieldsLambda);

// The values are pairs in braces, such as {"E_X", 0}, {"E_Y", 1}; the variable arguments carry
// their commas through.
#define KORVIK_ENUM(TEnum, PackageName, ...) static KorvikReflection::TEnumRegistrar<TEnum> EnumRegistrar_##TEnum(#TEnum, PackageName, {__VA_ARGS__});

// Registers a reflected function of TClass: its name, its script flags beyond the ones every operation
// has (BlueprintPure, HasDefaults, Private), and its parameter list as declared
// ("FMeshData& Data [out], FVector Vert = (0, 0, 0)"), which must agree with the C++ signature.
#define KORVIK_FUNCTION(TClass, FunctionName, Flags, ParamList)                                                                                                \
	static KorvikReflection::TFunctionRegistrar<&TClass::FunctionName> FunctionRegistrar_##TClass##_##FunctionName(                                            \
		typeid(TClass), #FunctionName, Flags, ParamList);

#define KORVIK_DELEGATE_SIGNATURE(TDelegate, DelegateName, PackageName, ParamList)                                                                             \
	static KorvikReflection::TDelegateSignatureRegistrar<TDelegate> DelegateRegistrar_##TDelegate(DelegateName, #TDelegate, PackageName, ParamList);
