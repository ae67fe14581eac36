/*
 * Collects registrations of reflected types and functions and turns them into the runtime
 * descriptions that the object system looks up. QueueEntry stores a builder under a kind and a C++
 * type; ProcessNewlyLoadedUObjects later runs the builders kind by kind, sorts the function lists
 * and fills in missing class pointers. A lookup by C++ type that comes early runs the needed
 * builder on the spot. The state lives in one process-wide registry, and a mismatch between a
 * declaration and its C++ signature aborts the program.
 */
#include "UObject/Registration.h"
#include <algorithm>
#include <map>
#include <mutex>

namespace KorvikReflection
{
namespace
{
struct FEntry
{
	EEntryKind Kind;
	std::type_index Type;
	FBuilder Builder;
	bool bBuilt = false;
};

struct FDelegateEntry
{
	UFunction* Signature = nullptr;
	FString CppName;
};

struct FRegistry
{
	// Entries are held by pointer so that one being run stays valid if its builder queues more and
	// the vector reallocates.
	std::vector<FEntry*> Entries;
	std::map<std::type_index, UScriptStruct*> Structs;
	std::map<std::type_index, UEnum*> Enums;
	std::map<std::type_index, UClass*> Classes;
	std::map<std::type_index, FDelegateEntry> Delegates;
	TArray<UFunction*> DelegateBinders;
	TArray<UPackage*> Packages;
	TArray<UClass*> AllClasses;
	TArray<UScriptStruct*> AllStructs;
	TArray<UEnum*> AllEnums;
	bool bStartupComplete = false;
	// Recursive because builders run with the lock held, and a builder that looks up another type
	// takes it again on the same thread.
	std::recursive_mutex Lock;

	static FRegistry& Get()
	{
		static FRegistry* Registry = new FRegistry(); // lives for the whole process
		return *Registry;
	}
};

void RunEntry(FEntry* Entry)
{
	if (!Entry->bBuilt)
	{
		// Set before the call, so a lookup that comes back to this entry from inside its own
		// builder does not start it a second time.
		Entry->bBuilt = true;
		Entry->Builder();
	}
}

void BuildEntry(EEntryKind Kind, std::type_index Type)
{
	FRegistry& Registry = FRegistry::Get();
	// Walks by index and rereads the size, because a builder may append entries, which would
	// invalidate iterators.
	for (size_t Index = 0; Index < Registry.Entries.size(); ++Index)
	{
		FEntry* Entry = Registry.Entries[Index];
		if (Entry->Kind == Kind && Entry->Type == Type)
		{
			RunEntry(Entry);
		}
	}
}

// Removes spaces and tabs so that "const FString &" and "const FString&" compare equal.
FString NormaliseType(const FString& Text)
{
	FString Out;
	for (TCHAR Char : Text.GetStd())
	{
		if (Char != u' ' && Char != u'\t')
		{
			Out += Char;
		}
	}
	return Out;
}
} // namespace

void QueueEntry(EEntryKind Kind, std::type_index Type, FBuilder Builder)
{
	FRegistry& Registry = FRegistry::Get();
	std::lock_guard<std::recursive_mutex> Guard(Registry.Lock);
	Registry.Entries.push_back(new FEntry{Kind, Type, std::move(Builder)});
}

bool IsStartupComplete() { return FRegistry::Get().bStartupComplete; }

// Does not return. FindRegistered depends on that, since it would otherwise read through an end
// iterator.
void FatalRegistrationError(const FString& Message)
{
	std::fprintf(stderr, "Reflection error: %s\n", Message.ToUtf8().c_str());
	std::fflush(stderr);
	std::abort();
}

void RegisterStructObject(std::type_index Type, UScriptStruct* Struct)
{
	FRegistry::Get().Structs.insert_or_assign(Type, Struct);
	FRegistry::Get().AllStructs.Add(Struct);
}
void RegisterEnumObject(std::type_index Type, UEnum* Enum)
{
	FRegistry::Get().Enums.insert_or_assign(Type, Enum);
	FRegistry::Get().AllEnums.Add(Enum);
}
void RegisterClassObject(std::type_index Type, UClass* Class)
{
	FRegistry::Get().Classes.insert_or_assign(Type, Class);
	FRegistry::Get().AllClasses.Add(Class);
}
void RegisterDelegateSignature(std::type_index Type, UFunction* Signature, const FString& CppName)
{
	FRegistry::Get().Delegates.insert_or_assign(Type, FDelegateEntry{Signature, CppName});
}

namespace
{
// The object registered for a C++ type, building its queued entry first when a lookup comes before
// the start-up pass reached it. A type that was never registered stops the program.
template <typename TValue>
const TValue& FindRegistered(std::map<std::type_index, TValue>& Registered, EEntryKind Kind, std::type_index Type, const char* What)
{
	FRegistry& Registry = FRegistry::Get();
	std::lock_guard<std::recursive_mutex> Guard(Registry.Lock);
	auto Found = Registered.find(Type);
	if (Found == Registered.end())
	{
		BuildEntry(Kind, Type);
		Found = Registered.find(Type);
		if (Found == Registered.end())
		{
			FatalRegistrationError(FString("no ") + FString(What) + FString(" is registered for C++ type ") + FString(Type.name()));
		}
	}
	return Found->second;
}
} // namespace

UScriptStruct* FindStructByType(std::type_index Type) { return FindRegistered(FRegistry::Get().Structs, EEntryKind::Struct, Type, "record"); }
UEnum* FindEnumByType(std::type_index Type) { return FindRegistered(FRegistry::Get().Enums, EEntryKind::Enum, Type, "enumeration"); }
UClass* FindClassByType(std::type_index Type) { return FindRegistered(FRegistry::Get().Classes, EEntryKind::Class, Type, "class"); }

UFunction* FindDelegateSignatureByType(std::type_index Type, FString* OutCppName)
{
	const FDelegateEntry& Entry = FindRegistered(FRegistry::Get().Delegates, EEntryKind::DelegateSignature, Type, "delegate signature");
	if (OutCppName)
	{
		*OutCppName = Entry.CppName;
	}
	return Entry.Signature;
}

void RegisterDelegateBinder(UFunction* Binder)
{
	FRegistry& Registry = FRegistry::Get();
	std::lock_guard<std::recursive_mutex> Guard(Registry.Lock);
	Registry.DelegateBinders.Add(Binder);
}

TArray<UFunction*> GetDelegateBinders()
{
	FRegistry& Registry = FRegistry::Get();
	std::lock_guard<std::recursive_mutex> Guard(Registry.Lock);
	return Registry.DelegateBinders;
}

FProperty* NewProperty(FName Name, EPropertyKind Kind, const FValueOps& Ops, const FString& CppType, uint64 Flags)
{
	FProperty* Property = new FProperty();
	Property->Name = Name;
	Property->Kind = Kind;
	// Only the address is stored, so the operations table must outlive the property. The offset is
	// left for whoever places the property.
	Property->Ops = &Ops;
	Property->CppType = CppType;
	Property->PropertyFlags = Flags;
	return Property;
}

namespace
{
UPackage* PackageFor(const char* PackageName) { return FindOrCreatePackage(FString(PackageName)); }
} // namespace

UScriptStruct* NewScriptStruct(const char* ScriptName, const char* CppName, const char* PackageName, const FValueOps& Ops)
{
	UScriptStruct* Struct = new UScriptStruct();
	UPackage* Package = PackageFor(PackageName);
	Struct->InitObjectInternals(UScriptStruct::StaticClass(), Package, FName(ScriptName), RF_Public);
	Struct->Package = Package;
	Struct->CppName = FString(CppName);
	Struct->CppStructOps.Ops = &Ops;
	// Size and alignment come from the C++ type's operations, not from the fields, so
	// FinishScriptStruct can check the fields against them.
	Struct->PropertiesSize = Ops.Size;
	Struct->MinAlignment = Ops.Alignment;
	return Struct;
}

void FinishScriptStruct(UScriptStruct* Struct)
{
	for (FProperty* Property : Struct->ChildProperties)
	{
		// In a 12-byte record, a 4-byte field at offset 8 ends at 12 and passes; at offset 12 it
		// would end at 16 and stop the program. A negative offset is rejected as well.
		if (Property->Offset_Internal < 0 || Property->Offset_Internal + Property->GetSize() > Struct->PropertiesSize)
		{
			FatalRegistrationError(FString("field ") + Property->GetName() + FString(" lies outside record ") + Struct->GetName());
		}
	}
}

UEnum* NewEnum(const char* Name, const char* PackageName, std::initializer_list<std::pair<const char*, int64>> Values)
{
	UEnum* Enum = new UEnum();
	UPackage* Package = PackageFor(PackageName);
	Enum->InitObjectInternals(UEnum::StaticClass(), Package, FName(Name), RF_Public);
	Enum->Package = Package;
	Enum->CppType = FString(Name);
	Enum->CppForm = EEnumCppForm::EnumClass;
	for (const auto& Value : Values)
	{
		Enum->Names.Add({FName(FString(Name) + FString("::") + FString(Value.first)), Value.second});
	}
	return Enum;
}

UClass* NewClass(const char* CppName, const char* PackageName, UClass* Super, const char* ConfigName, uint32 ClassFlags)
{
	UClass* Class = new UClass();
	UPackage* Package = PackageFor(PackageName);
	FString ScriptName(CppName);
	// The script name drops the engine's one-letter prefix.
	if (ScriptName.Len() > 1 && (ScriptName[0] == u'U' || ScriptName[0] == u'A'))
	{
		// "AActor" becomes "Actor" and "UObject" becomes "Object"; the C++ name is kept whole in
		// CppName.
		ScriptName = ScriptName.Mid(1);
	}
	// The class of classes may not exist yet while the intrinsic classes are built.
	Class->InitObjectInternals(nullptr, Package, FName(ScriptName), RF_Public);
	Class->Package = Package;
	Class->CppName = FString(CppName);
	Class->SuperStruct = Super;
	Class->ClassFlags = ClassFlags | CLASS_Constructed;
	if (ConfigName && *ConfigName)
	{
		Class->ClassConfigName = FName(ConfigName);
	}
	else
	{
		// The parent's config name is copied now, so the parent must already be set up. A root
		// class without a name gets "Engine".
		Class->ClassConfigName = Super ? Super->ClassConfigName : FName("Engine");
	}
	return Class;
}

// Splits the declared text at top-level commas, then takes default, [out] mark, name and type from
// each piece. "int32 Count = 5, TArray<int32>& Ids [out]" yields Count of type int32 with default
// "5", and Ids of type TArray<int32>& marked out-only.
TArray<FDeclaredParam> ParseParamList(const char* FunctionName, const char* ParamList)
{
	TArray<FDeclaredParam> Result;
	const std::string Text = ParamList ? ParamList : "";
	std::vector<std::string> Pieces;
	// Bracket depth keeps the comma in "TMap<int32, FString>" from splitting the parameter.
	int Depth = 0;
	std::string Current;
	for (char Char : Text)
	{
		if (Char == '(' || Char == '<' || Char == '[')
		{
			++Depth;
		}
		else if (Char == ')' || Char == '>' || Char == ']')
		{
			--Depth;
		}
		if (Char == ',' && Depth == 0)
		{
			Pieces.push_back(Current);
			Current.clear();
			continue;
		}
		Current += Char;
	}
	if (Current.find_first_not_of(" \t") != std::string::npos)
	{
		Pieces.push_back(Current);
	}
	for (std::string Piece : Pieces)
	{
		FDeclaredParam Param;
		// A default value follows the first top-level "=".
		int PieceDepth = 0;
		for (size_t Index = 0; Index < Piece.size(); ++Index)
		{
			const char Char = Piece[Index];
			PieceDepth += (Char == '(' || Char == '<' || Char == '[') ? 1 : ((Char == ')' || Char == '>' || Char == ']') ? -1 : 0);
			if (Char == '=' && PieceDepth == 0)
			{
				Param.bHasDefault = true;
				Param.DefaultText = FString(Piece.substr(Index + 1)).TrimStartAndEnd();
				Piece = Piece.substr(0, Index);
				break;
			}
		}
		// Runs after the default is cut off, so the mark must stand before the "=".
		const size_t OutMark = Piece.find("[out]");
		if (OutMark != std::string::npos)
		{
			Param.bOutOnly = true;
			Piece.erase(OutMark, 5);
		}
		const FString Trimmed = FString(Piece).TrimStartAndEnd();
		// The name is the run of identifier characters at the end: in "const FString& Name" the
		// scan stops at the space, leaving "const FString&" as the type.
		int32 NameStart = Trimmed.Len();
		while (NameStart > 0)
		{
			const TCHAR Char = Trimmed[NameStart - 1];
			const bool bIdentifier = (Char >= u'a' && Char <= u'z') || (Char >= u'A' && Char <= u'Z') || (Char >= u'0' && Char <= u'9') || Char == u'_';
			if (!bIdentifier)
			{
				break;
			}
			--NameStart;
		}
		Param.Name = Trimmed.Mid(NameStart);
		Param.Type = Trimmed.Left(NameStart).TrimStartAndEnd();
		if (Param.Name.IsEmpty() || Param.Type.IsEmpty())
		{
			FatalRegistrationError(FString(FunctionName) + FString(": cannot read parameter '") + FString(Piece) + FString("'"));
		}
		Result.Add(Param);
	}
	return Result;
}

// Checks the declared parameters against those taken from the C++ signature, lays them out in one
// parameter block and records the result as a UFunction. Callers of ProcessEvent must supply a
// block with this layout.
UFunction* BuildFunction(UObject* Outer, UClass* OwnerClass, const char* Name, uint32 Flags, const char* ParamList, const TArray<FParamSignature>& Params,
	FProperty* (*CreateReturn)(FName, uint64), FNativeFuncPtr Thunk)
{
	const FString FunctionName(Name);
	const TArray<FDeclaredParam> Declared = ParseParamList(Name, ParamList);
	if (Declared.Num() != Params.Num())
	{
		FatalRegistrationError(FunctionName + FString(" declares ") + FString::FromInt(Declared.Num()) + FString(" parameters but its C++ signature has ") +
			FString::FromInt(Params.Num()));
	}
	UFunction* Function = new UFunction();
	Function->InitObjectInternals(UFunction::StaticClass(), Outer, FName(Name), RF_Public);
	Function->CppName = FunctionName;
	Function->OwnerClass = OwnerClass;
	int32 Offset = 0;
	int32 MaxAlignment = 1;
	bool bAnyOut = false;
	bool bAnyDefault = false;
	auto Place = [&](FProperty* Property) {
		const int32 Alignment = Property->GetMinAlignment();
		// Rounds up to the next aligned offset: after a one-byte value at 0, a 4-byte aligned one
		// goes to (1 + 3) / 4 * 4 = 4.
		Offset = (Offset + Alignment - 1) / Alignment * Alignment;
		Property->Offset_Internal = Offset;
		Offset += Property->GetSize();
		MaxAlignment = FMath::Max(MaxAlignment, Alignment);
		Function->ChildProperties.Add(Property);
	};
	for (int32 Index = 0; Index < Params.Num(); ++Index)
	{
		const FDeclaredParam& Decl = Declared[Index];
		const FParamSignature& Sig = Params[Index];
		uint64 PropertyFlags = CPF_Parm;
		if (Sig.Passing == EParamPassing::Reference)
		{
			// A plain reference passes data both ways; an [out] one lacks CPF_ReferenceParm, which
			// is how GetParameterNotation tells them apart.
			PropertyFlags |= CPF_OutParm | (Decl.bOutOnly ? uint64(0) : uint64(CPF_ReferenceParm));
		}
		else if (Decl.bOutOnly)
		{
			FatalRegistrationError(
				FunctionName + FString(": parameter ") + Decl.Name + FString(" is declared [out] but is not a non-constant reference in C++"));
		}
		if (Sig.Passing == EParamPassing::ConstReference)
		{
			// Constant references also count as out parameters, so one of them is enough to set
			// FUNC_HasOutParms below.
			PropertyFlags |= CPF_ConstParm | CPF_OutParm | CPF_ReferenceParm;
		}
		FProperty* Property = Sig.Create(FName(Decl.Name), PropertyFlags);
		// The const and reference parts are rebuilt from how the parameter is passed, because
		// CppType holds the bare type.
		FString Expected = Property->CppType;
		if (Sig.Passing == EParamPassing::ConstReference)
		{
			Expected = FString("const ") + Expected + FString("&");
		}
		else if (Sig.Passing == EParamPassing::Reference)
		{
			Expected += FString("&");
		}
		if (NormaliseType(Expected) != NormaliseType(Decl.Type))
		{
			FatalRegistrationError(FunctionName + FString(": parameter ") + Decl.Name + FString(" is declared as '") + Decl.Type +
				FString("' but its C++ type is '") + Expected + FString("'"));
		}
		Property->DefaultValueText = Decl.DefaultText;
		bAnyDefault |= Decl.bHasDefault;
		bAnyOut |= (PropertyFlags & CPF_OutParm) != 0;
		Place(Property);
	}
	if (CreateReturn)
	{
		// Placed last, after the parameters. It does not touch bAnyOut, so a return value alone
		// does not set FUNC_HasOutParms.
		FProperty* ReturnProperty = CreateReturn(FName("ReturnValue"), CPF_Parm | CPF_OutParm | CPF_ReturnParm);
		Place(ReturnProperty);
		Function->ReturnValueOffset = ReturnProperty->Offset_Internal;
	}
	if (bAnyDefault && !(Flags & FUNC_HasDefaults))
	{
		FatalRegistrationError(FunctionName + FString(" gives default values but is not flagged HasDefaults"));
	}
	if (bAnyOut)
	{
		Flags |= FUNC_HasOutParms;
	}
	Function->FunctionFlags = Flags;
	Function->NumParms = static_cast<uint8>(Function->ChildProperties.Num());
	// Padded to the strictest alignment: 9 bytes with alignment 8 become 16. No parameters and no
	// return value give 0.
	Function->ParmsSize = (Offset + MaxAlignment - 1) / MaxAlignment * MaxAlignment;
	Function->PropertiesSize = Function->ParmsSize;
	Function->MinAlignment = MaxAlignment;
	Function->Func = Thunk;
	return Function;
}

void AddFunctionToClass(UClass* Class, UFunction* Function)
{
	// Only this class is checked, so a function may reuse a parent's name and hide it in
	// FindFunctionByName.
	if (Class->FuncMap.Contains(Function->GetFName()))
	{
		FatalRegistrationError(Class->GetName() + FString(" registers ") + Function->GetName() + FString(" twice"));
	}
	Class->Functions.Add(Function);
	Class->FuncMap.Add(Function->GetFName(), Function);
	Class->AddNativeFunction(Function->GetFName(), Function->Func);
}

TArray<UClass*>& AllClasses() { return FRegistry::Get().AllClasses; }
TArray<UScriptStruct*>& AllStructs() { return FRegistry::Get().AllStructs; }
TArray<UEnum*>& AllEnums() { return FRegistry::Get().AllEnums; }
TArray<UPackage*>& AllPackages() { return FRegistry::Get().Packages; }

void MarkStartupComplete() { FRegistry::Get().bStartupComplete = true; }

void BuildAllQueued()
{
	FRegistry& Registry = FRegistry::Get();
	std::lock_guard<std::recursive_mutex> Guard(Registry.Lock);
	// Functions come last, when the types their parameters name are already built; a kind needed
	// out of turn is built by FindRegistered.
	for (EEntryKind Kind : {EEntryKind::Class, EEntryKind::Enum, EEntryKind::Struct, EEntryKind::DelegateSignature, EEntryKind::Function})
	{
		for (size_t Index = 0; Index < Registry.Entries.size(); ++Index)
		{
			if (Registry.Entries[Index]->Kind == Kind)
			{
				RunEntry(Registry.Entries[Index]);
			}
		}
	}
}
} // namespace KorvikReflection

void ProcessNewlyLoadedUObjects()
{
	using namespace KorvikReflection;
	BuildAllQueued();
	// Lower-casing makes the order independent of letter case and of registration order.
	auto ByName = [](const auto* A, const auto* B) { return A->GetName().ToLower() < B->GetName().ToLower(); };
	for (UClass* Class : AllClasses())
	{
		Class->Functions.Sort(ByName);
		Class->NativeFunctionLookupTable.Sort([](const auto& A, const auto& B) { return A.Key.ToString().ToLower() < B.Key.ToString().ToLower(); });
	}
	// Objects made while the class of their kind was still being built get it now.
	for (UClass* Class : AllClasses())
	{
		if (!Class->GetClass())
		{
			Class->InitObjectInternals(UClass::StaticClass(), Class->GetOuter(), Class->GetFName(), Class->GetFlags());
		}
	}
	for (UPackage* Package : AllPackages())
	{
		if (!Package->GetClass())
		{
			Package->InitObjectInternals(UPackage::StaticClass(), nullptr, Package->GetFName(), Package->GetFlags());
		}
	}
	// Set last: until now FindOrCreatePackage made packages without a class, which the loop above
	// completes; from here on it sets the class itself.
	MarkStartupComplete();
}
