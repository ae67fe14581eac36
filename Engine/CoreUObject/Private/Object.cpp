/*
 * Implements the object table, the base object, the reflected type descriptions and the delegates
 * that call through them. Constructing an object claims a numbered slot in the shared table and
 * destroying it frees the slot; weak pointers store that number with a serial and so notice when
 * the object is gone. Calls by name go from an object to its class, up the chain of parents, and
 * then through ProcessEvent with a raw parameter block. Lookups of classes, structs, enums and
 * packages by name scan the lists kept by the registration code.
 */
#include "UObject/Registration.h"
#include <cstdlib>

namespace KorvikReflection
{
TArray<UClass*>& AllClasses();
TArray<UScriptStruct*>& AllStructs();
TArray<UEnum*>& AllEnums();
TArray<UPackage*>& AllPackages();
} // namespace KorvikReflection

// ---- object table ----

FUObjectArray& FUObjectArray::Get()
{
	static FUObjectArray* Array = new FUObjectArray(); // objects may outlive static destruction order
	return *Array;
}

void FUObjectArray::Add(UObject* Object)
{
	int32 Index;
	if (FreeIndices.Num() > 0)
	{
		Index = FreeIndices.Pop();
	}
	else
	{
		Index = Items.AddDefaulted();
	}
	Items[Index].Object = Object;
	// The serial changes on each add and remove, so a weak pointer that saved 5 for a slot no
	// longer matches once removal makes it 6 and reuse makes it 7.
	Items[Index].Serial += 1;
	Object->InternalIndex = Index;
}

void FUObjectArray::Remove(UObject* Object)
{
	const int32 Index = Object->InternalIndex;
	if (Items.IsValidIndex(Index) && Items[Index].Object == Object)
	{
		Items[Index].Object = nullptr;
		Items[Index].Serial += 1;
		FreeIndices.Add(Index);
	}
	Object->InternalIndex = INDEX_NONE;
}

UObject* FUObjectArray::GetObject(int32 Index) const { return Items.IsValidIndex(Index) ? Items[Index].Object : nullptr; }
int32 FUObjectArray::GetSerialNumber(int32 Index) const { return Items.IsValidIndex(Index) ? Items[Index].Serial : 0; }
// Counts slots, including those freed by Remove, so a walk from 0 to Num() - 1 must expect null
// from GetObject.
int32 FUObjectArray::Num() const { return Items.Num(); }

// ---- UObject ----

UObject::UObject() { FUObjectArray::Get().Add(this); }
// As the base destructor this runs last, so the table still lists the object while derived
// destructors work.
UObject::~UObject() { FUObjectArray::Get().Remove(this); }

// May be called again on a live object: start-up does so to fill in a class that did not exist
// earlier. All four fields are overwritten, so pass the old values for those that should stay. The
// table index is left alone.
void UObject::InitObjectInternals(UClass* InClass, UObject* InOuter, FName InName, uint32 InFlags)
{
	ClassPrivate = InClass;
	OuterPrivate = InOuter;
	NamePrivate = InName;
	FlagsPrivate = InFlags;
}

// Recurses to the outermost object first, so class Object in package /Script/CoreUObject gives
// "/Script/CoreUObject.Object".
FString UObject::GetPathName() const
{
	if (OuterPrivate)
	{
		return OuterPrivate->GetPathName() + FString(".") + GetName();
	}
	return GetName();
}

bool UObject::IsA(const UClass* Class) const { return ClassPrivate && Class && ClassPrivate->IsChildOf(Class); }

UFunction* UObject::FindFunction(FName Name) const { return ClassPrivate ? ClassPrivate->FindFunctionByName(Name) : nullptr; }

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	if (!Function || !Function->Func)
	{
		return;
	}
	// Parms is handed to the frame and also receives the return value, at ReturnValueOffset.
	// INDEX_NONE there means the function returns nothing and Result is null.
	FFrame Frame(this, nullptr, static_cast<uint8*>(Parms));
	void* Result = Function->ReturnValueOffset != INDEX_NONE ? static_cast<uint8*>(Parms) + Function->ReturnValueOffset : nullptr;
	Function->Invoke(this, Frame, Result);
}

UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, uint32 Flags)
{
	check(Class != nullptr);
	if (!Class->ClassConstructor)
	{
		KorvikLog::Write(LogCore, ELogVerbosity::Error, "class %s cannot be constructed", Class->GetName().ToUtf8().c_str());
		return nullptr;
	}
	UObject* Object = Class->ClassConstructor();
	if (Name.IsNone())
	{
		// One counter serves all classes, so unnamed objects get distinct numbers even across
		// classes: the first Actor may be number 1 and the next Pawn number 2.
		static int32 Counter = 0;
		Name = FName(Class->GetFName(), ++Counter);
	}
	// The constructor has already put the object in the table, but its class, outer, name and
	// flags are set only here, so constructors cannot rely on them.
	Object->InitObjectInternals(Class, Outer, Name, Flags);
	return Object;
}

void DestroyObject(UObject* Object)
{
	if (Object)
	{
		// Marked first so that weak pointers return null by default while the destructor chain is
		// still running and the table slot is still filled.
		Object->MarkPendingKill();
		delete Object;
	}
}

// ---- reflected types ----

FProperty::~FProperty()
{
	delete Inner;
	delete KeyProp;
	delete ValueProp;
}

FString FProperty::GetParameterNotation() const
{
	const FString NameText = GetName();
	if (HasAnyPropertyFlags(CPF_ReturnParm))
	{
		return CppType;
	}
	// Const is tested before out because a constant reference parameter carries both flags. The
	// results look like "const FString& Name", "int32& Count" for an in-out reference and "int32&
	// Count [out]" for output only.
	if (HasAnyPropertyFlags(CPF_ConstParm))
	{
		return FString("const ") + CppType + FString("& ") + NameText;
	}
	if (HasAnyPropertyFlags(CPF_OutParm))
	{
		return CppType + FString("& ") + NameText + (HasAnyPropertyFlags(CPF_ReferenceParm) ? FString() : FString(" [out]"));
	}
	return CppType + FString(" ") + NameText;
}

UStruct::~UStruct()
{
	for (FProperty* Property : ChildProperties)
	{
		delete Property;
	}
}

FProperty* UStruct::FindPropertyByName(FName Name) const
{
	// Starts at the most derived struct, so a property there hides one of the same name in a
	// parent.
	for (const UStruct* Struct = this; Struct; Struct = Struct->SuperStruct)
	{
		for (FProperty* Property : Struct->ChildProperties)
		{
			if (Property->Name == Name)
			{
				return Property;
			}
		}
	}
	return nullptr;
}

int64 UEnum::GetValueByNameString(const FString& Name) const
{
	for (const auto& Entry : Names)
	{
		const FString Full = Entry.Key.ToString();
		const int32 Separator = Full.Find(FString("::"));
		// Entries are stored as "EColor::Red"; both that and the short "Red" are accepted. With
		// the separator at 6, Mid(8) yields "Red".
		const FString Short = Separator == INDEX_NONE ? Full : Full.Mid(Separator + 2);
		if (Full.Equals(Name, true) || Short.Equals(Name, true))
		{
			return Entry.Value;
		}
	}
	return INDEX_NONE;
}

FString UEnum::GetNameStringByValue(int64 Value) const
{
	for (const auto& Entry : Names)
	{
		if (Entry.Value == Value)
		{
			const FString Full = Entry.Key.ToString();
			const int32 Separator = Full.Find(FString("::"));
			return Separator == INDEX_NONE ? Full : Full.Mid(Separator + 2);
		}
	}
	return FString();
}

int64 UEnum::GetMaxEnumValue() const { return Names.Num() > 0 ? Names.Last().Value : 0; }

FProperty* UFunction::GetReturnProperty() const
{
	for (FProperty* Property : ChildProperties)
	{
		if (Property->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			return Property;
		}
	}
	return nullptr;
}

void UFunction::InitializeParms(void* Parms) const
{
	// ChildProperties includes the return value, so its slot is constructed too. Pair this with
	// DestroyParms on the same block, or values that own memory leak.
	for (FProperty* Property : ChildProperties)
	{
		Property->InitializeValue(Property->ContainerPtrToValuePtr(Parms));
	}
}

void UFunction::DestroyParms(void* Parms) const
{
	for (FProperty* Property : ChildProperties)
	{
		Property->DestroyValue(Property->ContainerPtrToValuePtr(Parms));
	}
}

FString UFunction::FunctionFlagsToText(uint32 Flags)
{
	// Words appear in table order, whatever the bit order, and bits without a row are dropped:
	// Public with Native gives "Native Public".
	static const std::pair<uint32, const char*> Words[] = {
		{FUNC_Final, "Final"},
		{FUNC_Native, "Native"},
		{FUNC_Static, "Static"},
		{FUNC_Public, "Public"},
		{FUNC_Private, "Private"},
		{FUNC_Protected, "Protected"},
		{FUNC_Delegate, "Delegate"},
		{FUNC_BlueprintCallable, "BlueprintCallable"},
		{FUNC_BlueprintPure, "BlueprintPure"},
		{FUNC_HasOutParms, "HasOutParms"},
		{FUNC_HasDefaults, "HasDefaults"},
	};
	FString Text;
	for (const auto& Word : Words)
	{
		if (Flags & Word.first)
		{
			if (!Text.IsEmpty())
			{
				Text += FString(" ");
			}
			Text += FString(Word.second);
		}
	}
	return Text;
}

FString UFunction::GetSignatureText() const
{
	// A function without an owner class is shown under its outer's name. A full line reads
	// "Actor.SetCount(int32 Count) -> void  [Native Public]".
	FString Text = (OwnerClass ? OwnerClass->GetName() : (GetOuter() ? GetOuter()->GetName() : FString())) + FString(".") + GetName() + FString("(");
	bool bFirst = true;
	FString Result("void");
	for (FProperty* Property : ChildProperties)
	{
		if (Property->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			Result = Property->CppType;
			continue;
		}
		if (!bFirst)
		{
			Text += FString(", ");
		}
		bFirst = false;
		Text += Property->GetParameterNotation();
	}
	return Text + FString(") -> ") + Result + FString("  [") + FunctionFlagsToText(FunctionFlags) + FString("]");
}

bool UClass::IsChildOf(const UClass* Other) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		if (Class == Other)
		{
			return true;
		}
	}
	return false;
}

UFunction* UClass::FindFunctionByName(FName Name, bool bIncludeSuper) const
{
	// The nearest class wins, so an override hides the parent's function; with bIncludeSuper false
	// the loop stops after this class.
	for (const UClass* Class = this; Class; Class = bIncludeSuper ? Class->GetSuperClass() : nullptr)
	{
		if (UFunction* const* Found = Class->FuncMap.Find(Name))
		{
			return *Found;
		}
	}
	return nullptr;
}

FNativeFuncPtr UClass::FindNativeFunction(FName Name) const
{
	for (const auto& Entry : NativeFunctionLookupTable)
	{
		if (Entry.Key == Name)
		{
			return Entry.Value;
		}
	}
	return nullptr;
}

void UClass::AddNativeFunction(FName Name, FNativeFuncPtr Func) { NativeFunctionLookupTable.Add({Name, Func}); }

UObject* UClass::GetDefaultObject()
{
	if (!DefaultObject && ClassConstructor)
	{
		// Made on first request and kept. It bypasses StaticConstructObject, so it gets the fixed
		// name "Default__Actor" for class Actor and RF_ClassDefaultObject. A class without a
		// constructor yields null.
		DefaultObject = ClassConstructor();
		DefaultObject->InitObjectInternals(this, GetOuter(), FName(FString("Default__") + GetName()), RF_ClassDefaultObject);
	}
	return DefaultObject;
}

UPackage* FindPackage(const FString& Name)
{
	for (UPackage* Package : KorvikReflection::AllPackages())
	{
		if (Package->GetName().Equals(Name, true))
		{
			return Package;
		}
	}
	return nullptr;
}

UPackage* FindOrCreatePackage(const FString& Name)
{
	if (UPackage* Existing = FindPackage(Name))
	{
		return Existing;
	}
	UPackage* Package = new UPackage();
	// The package class is attached once the intrinsic classes exist.
	Package->InitObjectInternals(KorvikReflection::IsStartupComplete() ? UPackage::StaticClass() : nullptr, nullptr, FName(Name), RF_Public);
	KorvikReflection::AllPackages().Add(Package);
	return Package;
}

UClass* FindClass(const FString& Name)
{
	for (UClass* Class : KorvikReflection::AllClasses())
	{
		if (Class->GetName().Equals(Name, true) || Class->CppName.Equals(Name, true))
		{
			return Class;
		}
	}
	return nullptr;
}

UScriptStruct* FindScriptStruct(const FString& Name)
{
	for (UScriptStruct* Struct : KorvikReflection::AllStructs())
	{
		if (Struct->GetName().Equals(Name, true) || Struct->CppName.Equals(Name, true))
		{
			return Struct;
		}
	}
	return nullptr;
}

UEnum* FindEnum(const FString& Name)
{
	for (UEnum* Enum : KorvikReflection::AllEnums())
	{
		if (Enum->GetName().Equals(Name, true))
		{
			return Enum;
		}
	}
	return nullptr;
}

TArray<UClass*> GetAllClasses() { return KorvikReflection::AllClasses(); }
TArray<UEnum*> GetAllEnums() { return KorvikReflection::AllEnums(); }

// ---- weak pointers and delegates ----

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* Object)
{
	if (Object && Object->GetUniqueID() != INDEX_NONE)
	{
		// Index and serial are saved together; the pointer itself is not kept, so Get need not
		// dereference an object that may be gone.
		ObjectIndex = Object->GetUniqueID();
		ObjectSerialNumber = FUObjectArray::Get().GetSerialNumber(ObjectIndex);
	}
	else
	{
		ObjectIndex = INDEX_NONE;
		ObjectSerialNumber = 0;
	}
	return *this;
}

UObject* FWeakObjectPtr::Get(bool bEvenIfPendingKill) const
{
	// The serial is compared before the slot is read, since a reused slot holds a different
	// object. Pending kill is a second test, for objects still in the table.
	if (ObjectIndex == INDEX_NONE || FUObjectArray::Get().GetSerialNumber(ObjectIndex) != ObjectSerialNumber)
	{
		return nullptr;
	}
	UObject* Object = FUObjectArray::Get().GetObject(ObjectIndex);
	if (Object && !bEvenIfPendingKill && Object->IsPendingKill())
	{
		return nullptr;
	}
	return Object;
}

bool FScriptDelegate::IsBound() const
{
	UObject* Object = BoundObject.Get();
	return Object && Object->FindFunction(BoundFunctionName) != nullptr;
}

bool FScriptDelegate::ProcessDelegate(void* Parms) const
{
	UObject* Object = BoundObject.Get();
	if (!Object)
	{
		return false;
	}
	UFunction* Function = Object->FindFunction(BoundFunctionName);
	if (!Function)
	{
		return false;
	}
	// True means the call was handed to ProcessEvent, which does nothing if the function has no
	// native pointer.
	Object->ProcessEvent(Function, Parms);
	return true;
}

// ---- the object system's own classes ----
KORVIK_IMPLEMENT_CLASS(UObject, "/Script/CoreUObject", "Engine")
KORVIK_IMPLEMENT_CLASS(UField, "/Script/CoreUObject", nullptr)
KORVIK_IMPLEMENT_CLASS(UStruct, "/Script/CoreUObject", nullptr)
KORVIK_IMPLEMENT_CLASS(UScriptStruct, "/Script/CoreUObject", nullptr)
KORVIK_IMPLEMENT_CLASS(UEnum, "/Script/CoreUObject", nullptr)
KORVIK_IMPLEMENT_CLASS(UFunction, "/Script/CoreUObject", nullptr)
KORVIK_IMPLEMENT_CLASS(UClass, "/Script/CoreUObject", nullptr)
KORVIK_IMPLEMENT_CLASS(UPackage, "/Script/CoreUObject", nullptr)

// The engine's value types, reflected so scripts can read their members.
KORVIK_STRUCT(FVector, "Vector", "/Script/CoreUObject", [](auto& B) { B.Field("X", &FVector::X).Field("Y", &FVector::Y).Field("Z", &FVector::Z); })
KORVIK_STRUCT(FVector2D, "Vector2D", "/Script/CoreUObject", [](auto& B) { B.Field("X", &FVector2D::X).Field("Y", &FVector2D::Y); })
KORVIK_STRUCT(FIntPoint, "IntPoint", "/Script/CoreUObject", [](auto& B) { B.Field("X", &FIntPoint::X).Field("Y", &FIntPoint::Y); })
KORVIK_STRUCT(FLinearColor, "LinearColor", "/Script/CoreUObject",
	[](auto& B) { B.Field("R", &FLinearColor::R).Field("G", &FLinearColor::G).Field("B", &FLinearColor::B).Field("A", &FLinearColor::A); })
KORVIK_STRUCT(
	FColor, "Color", "/Script/CoreUObject", [](auto& B) { B.Field("B", &FColor::B).Field("G", &FColor::G).Field("R", &FColor::R).Field("A", &FColor::A); })
KORVIK_STRUCT(
	FRotator, "Rotator", "/Script/CoreUObject", [](auto& B) { B.Field("Pitch", &FRotator::Pitch).Field("Yaw", &FRotator::Yaw).Field("Roll", &FRotator::Roll); })
KORVIK_STRUCT(FQuat, "Quat", "/Script/CoreUObject", [](auto& B) { B.Field("X", &FQuat::X).Field("Y", &FQuat::Y).Field("Z", &FQuat::Z).Field("W", &FQuat::W); })
KORVIK_STRUCT(FTransform, "Transform", "/Script/CoreUObject",
	[](auto& B) { B.Field("Rotation", &FTransform::Rotation).Field("Translation", &FTransform::Translation).Field("Scale3D", &FTransform::Scale3D); })
KORVIK_STRUCT(FBox, "Box", "/Script/CoreUObject", [](auto& B) { B.Field("Min", &FBox::Min).Field("Max", &FBox::Max).Field("IsValid", &FBox::IsValid); })
KORVIK_STRUCT(FMatrix, "Matrix", "/Script/CoreUObject", [](auto&) {})
