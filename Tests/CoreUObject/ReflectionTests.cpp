// What the engine receives for the library: records with their operations and flags, enumerations
// with qualified names, the package with its delegate signature, the class and its functions.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include <string>

namespace
{
using KorvikTestCompare::ExpectSameCallerFieldsAndBounds;
// One expected row for a registered record. Size and alignment come from the C++ type itself, so a
// row needs editing only when the names, the reflected fields or the hash support change.
struct FRecordCase
{
	const char* ScriptName;
	const char* CppName;
	int32 Size;
	int32 Alignment;
	// Compared as one string, so a missing, extra, renamed or reordered field fails. The space
	// separates entries, which is why the types are written without spaces inside them.
	const char* Fields; // "Name:Type ..." in declaration order
	// Selects two expectations at once: whether the engine sees a hash operation, and which
	// computed property flags the record carries.
	bool bHash;
};

// The bounds members of FMeshData and FMeshDataStorage are absent from the lists. They count
// towards sizeof but are not reflected, so reflecting one of them would fail the field comparison.
const FRecordCase RecordCases[] = {
	{"MeshData", "FMeshData", sizeof(FMeshData), alignof(FMeshData),
		"Verts:TArray<FVector> Tris:TArray<int32> Normals:TArray<FVector> UVs:TArray<FVector2D> Colors:TArray<FLinearColor> Time:float Updated:bool", false},
	{"MeshDataStorage", "FMeshDataStorage", sizeof(FMeshDataStorage), alignof(FMeshDataStorage),
		"Array:TArray<FMeshData> Map:TMap<FName,FMeshData> Name:FName Time:float Updated:bool", false},
	{"CollapseVerts", "FCollapseVerts", sizeof(FCollapseVerts), alignof(FCollapseVerts),
		"Locations:TArray<FVector> Radii:TArray<float> CollapseTo:TArray<FVector>", false},
	{"TriEdge", "FTriEdge", sizeof(FTriEdge), alignof(FTriEdge), "A:int32 B:int32", true},
	{"Coord", "FCoord", sizeof(FCoord), alignof(FCoord), "X:int32 Y:int32 Z:int32 A:int32", true},
};

// Flattens the reflected fields into the notation of FRecordCase::Fields, in the order of
// ChildProperties. FTriEdge gives "A:int32 B:int32"; a record without fields gives an empty
// string.
std::string FieldList(const UStruct* Struct)
{
	std::string Text;
	for (const FProperty* Property : Struct->ChildProperties)
	{
		std::string Type = Property->CppType.ToUtf8();
		// Makes the result independent of spacing in the reflected type: "TMap<FName, FMeshData>"
		// and "TMap<FName,FMeshData>" both come out in the second form.
		std::erase(Type, ' ');
		Text += (Text.empty() ? "" : " ") + Property->GetName().ToUtf8() + ":" + Type;
	}
	return Text;
}

TEST(Records, AreRegisteredWithTheirOperationsAndFlags)
{
	// The lookups by name below rely on the started engine. The two tests that use only the
	// records' own C++ copy and move do without this call.
	EnsureEngineStarted();
	UPackage* Package = FindPackage(FString("/Script/Korvik"));
	ASSERT_NE(Package, nullptr);
	for (const FRecordCase& Case : RecordCases)
	{
		SCOPED_TRACE(Case.ScriptName);
		UScriptStruct* Struct = FindScriptStruct(FString(Case.ScriptName));
		// A failed ASSERT leaves the whole test function, so the records listed after a missing
		// one are not checked in that run.
		ASSERT_NE(Struct, nullptr);
		EXPECT_EQ(Struct->GetName().ToUtf8(), Case.ScriptName);
		EXPECT_EQ(Struct->CppName.ToUtf8(), Case.CppName);
		EXPECT_EQ(Struct->GetPackage(), Package);
		EXPECT_EQ(Struct->GetOuter(), Package);
		EXPECT_EQ(Struct->GetStructureSize(), Case.Size);
		EXPECT_EQ(Struct->MinAlignment, Case.Alignment);
		EXPECT_EQ(FieldList(Struct), Case.Fields);
		for (const FProperty* Field : Struct->ChildProperties)
		{
			EXPECT_TRUE(Field->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible)) << Field->GetName().ToUtf8();
		}

		const FStructOpsInfo& Ops = Struct->CppStructOps;
		EXPECT_FALSE(Ops.bHasZeroConstructor);
		EXPECT_FALSE(Ops.bHasNoopConstructor);
		EXPECT_TRUE(Ops.bHasDestructor) << "every record's destructor runs, even one that does nothing";
		EXPECT_FALSE(Ops.bIsPlainOldData);
		EXPECT_TRUE(Ops.bHasCopy);
		EXPECT_FALSE(Ops.bHasIdentical);
		EXPECT_EQ(Ops.bHasGetTypeHash, Case.bHash);
		EXPECT_FALSE(Ops.bHasSerializer || Ops.bHasStructuredSerializer || Ops.bHasExportTextItem || Ops.bHasImportTextItem ||
			Ops.bHasAddStructReferencedObjects || Ops.bHasPostSerialize || Ops.bHasPostScriptConstruct || Ops.bHasNetSerializer ||
			Ops.bHasSerializeFromMismatchedTag || Ops.bIsAbstract);
		// For the key records CPF_NoDestructor is expected together with bHasDestructor above. One
		// is a flag passed on to properties of the type, the other says that the record has a
		// destructor to run, so neither can be worked out from the other.
		EXPECT_EQ(Struct->ComputedPropertyFlags, Case.bHash ? (CPF_NoDestructor | CPF_HasGetValueTypeHash) : 0ull);
	}
}

TEST(Records, EngineHashIsTheKeysOwnHash)
{
	EnsureEngineStarted();
	UScriptStruct* TriEdge = FindScriptStruct(FString("TriEdge"));
	UScriptStruct* Coord = FindScriptStruct(FString("Coord"));
	const FTriEdge Edge(1, 2);
	const FCoord Cell(20000000, 3, -4, 1);
	// The literal pins the hash of the edge (1, 2), so a changed hash function fails here even
	// when both routes still agree. The FCoord line checks only that the engine's route reaches
	// GetTypeHash.
	EXPECT_EQ(TriEdge->GetStructTypeHash(&Edge), 435u);
	EXPECT_EQ(Coord->GetStructTypeHash(&Cell), GetTypeHash(Cell));
	// A record field or parameter of a key type carries the computed flags.
	FProperty* Property = KorvikReflection::CreateProperty<FTriEdge>(FName("Edge"), CPF_Parm);
	EXPECT_TRUE(Property->HasAllPropertyFlags(CPF_Parm | CPF_NoDestructor | CPF_HasGetValueTypeHash));
	// The property was created on its own and not added to a record or function, so the test
	// deletes it.
	delete Property;
}

TEST(Records, EngineCopyAndDefaultAreTheRecordOperations)
{
	EnsureEngineStarted();
	UScriptStruct* Struct = FindScriptStruct(FString("MeshData"));
	// Raw aligned bytes, so C++ neither constructs nor destroys the record. Made refers to a live
	// object only between InitializeStruct and DestroyStruct.
	alignas(FMeshData) unsigned char Raw[sizeof(FMeshData)];
	Struct->InitializeStruct(Raw);
	FMeshData& Made = *reinterpret_cast<FMeshData*>(Raw);
	EXPECT_EQ(Made.Verts.Num(), 0);
	// BoundsRadius is not a reflected field. Reading 0 here shows that initialisation covers the
	// whole C++ object and not just the listed properties.
	EXPECT_EQ(Made.BoundsRadius, 0.f);
	FMeshData Source;
	Source.Verts = {FVector(1.f, 2.f, 3.f)};
	Source.Time = 4.f;
	Source.Updated = true;
	Source.BoundsMax = FVector(1.f, 2.f, 3.f);
	Source.BoundsRadius = 2.f;
	// Has to carry the bounds as well, which a copy made field by field over the reflected
	// properties would leave behind.
	Struct->CopyScriptStruct(Raw, &Source);
	EXPECT_EQ(Made.Verts, Source.Verts);
	EXPECT_EQ(Made.Time, 4.f);
	EXPECT_TRUE(Made.Updated);
	EXPECT_EQ(Made.BoundsMax, Source.BoundsMax);
	EXPECT_EQ(Made.BoundsRadius, 2.f);
	Source.Verts[0].X = 9.f;
	EXPECT_EQ(Made.Verts[0].X, 1.f) << "the copy is deep";
	// Must stay last: it ends the life of the record in Raw, and with it the use of Made. Without
	// it the copied vertex array would leak, as no destructor runs for a byte buffer.
	Struct->DestroyStruct(Raw);
}

// Gives the seven reflected fields and the five bounds fields values that differ from the
// defaults, so a field lost in a copy shows up. BoundsMin is (-1, -1, -1) while the smallest
// vertex is (1, 2, 3): bounds recomputed from Verts would not match the stored ones.
FMeshData MeshWithEverything()
{
	FMeshData Mesh;
	Mesh.Verts = {FVector(1.f, 2.f, 3.f), FVector(4.f, 5.f, 6.f), FVector(7.f, 8.f, 9.f)};
	Mesh.Tris = {0, 1, 2};
	Mesh.Normals = {FVector(0.f, 0.f, 1.f)};
	Mesh.UVs = {FVector2D(0.5f, 0.25f)};
	Mesh.Colors = {FLinearColor(1.f, 0.f, 0.f, 1.f)};
	Mesh.Time = 1.5f;
	Mesh.Updated = true;
	Mesh.BoundsMin = FVector(-1.f, -1.f, -1.f);
	Mesh.BoundsMax = FVector(7.f, 8.f, 9.f);
	Mesh.BoundsSize = FVector(8.f, 9.f, 10.f);
	Mesh.BoundsCenter = FVector(3.f, 3.5f, 4.f);
	Mesh.BoundsRadius = 7.7f;
	return Mesh;
}

TEST(Records, MeshCopyIsDeepAndMoveKeepsTheSourcesFields)
{
	const FMeshData Original = MeshWithEverything();
	FMeshData Copied(Original);
	EXPECT_EQ(Copied.Verts, Original.Verts);
	EXPECT_EQ(Copied.Tris, Original.Tris);
	EXPECT_EQ(Copied.Normals, Original.Normals);
	EXPECT_EQ(Copied.UVs, Original.UVs);
	EXPECT_EQ(Copied.Colors, Original.Colors);
	ExpectSameCallerFieldsAndBounds(Copied, Original);

	FMeshData Assigned;
	// The target starts with a vertex of its own, so the assignment has to replace the array and
	// not append to it.
	Assigned.Verts = {FVector(0.f, 0.f, 0.f)};
	Assigned = Original;
	EXPECT_EQ(Assigned.Verts, Original.Verts);
	ExpectSameCallerFieldsAndBounds(Assigned, Original);
	FMeshData& Self = Assigned;
	// Both sides are the same object. An assignment that emptied its arrays before copying would
	// lose the data here.
	Assigned = Self;
	EXPECT_EQ(Assigned.Verts, Original.Verts) << "assigning a record to itself leaves its arrays";

	FMeshData Source = MeshWithEverything();
	FMeshData Moved(std::move(Source));
	EXPECT_EQ(Moved.Verts, Original.Verts);
	// Counts cannot be negative, so a sum of 0 means that each of the five arrays is empty. The
	// next line expects the opposite of the plain fields: a move leaves them in the source.
	EXPECT_EQ(Source.Verts.Num() + Source.Tris.Num() + Source.Normals.Num() + Source.UVs.Num() + Source.Colors.Num(), 0);
	ExpectSameCallerFieldsAndBounds(Source, Original);
	ExpectSameCallerFieldsAndBounds(Moved, Original);

	FMeshData Target = MeshWithEverything();
	// Target now holds four vertices against three in the source, so leftovers from before the
	// move assignment would be noticed.
	Target.Verts.Add(FVector(1.f, 1.f, 1.f));
	FMeshData Again = MeshWithEverything();
	Target = std::move(Again);
	EXPECT_EQ(Target.Verts, Original.Verts);
	EXPECT_EQ(Again.Verts.Num(), 0);
	ExpectSameCallerFieldsAndBounds(Again, Original);

	const FMeshData Default;
	EXPECT_EQ(Default.Time, 0.f);
	EXPECT_FALSE(Default.Updated);
	EXPECT_EQ(Default.BoundsRadius, 0.f);
	EXPECT_EQ(Default.BoundsMin, FVector::ZeroVector);
}

TEST(Records, StorageCopyKeepsTheMapLayout)
{
	const FMeshDataStorage Default;
	EXPECT_TRUE(Default.Name.IsNone());
	EXPECT_EQ(Default.Array.Num() + Default.Map.Num(), 0);
	EXPECT_EQ(Default.BoundsRadius, 0.f);

	FMeshDataStorage Storage;
	Storage.Array = {MeshWithEverything(), FMeshData()};
	for (const char* Name : {"a", "b", "c", "d"})
	{
		Storage.Map.Add(FName(Name), MeshWithEverything());
	}
	// The order of removal matters. a, b, c, d occupy slots 0 to 3; removing a and then c frees
	// slot 0 and then slot 2, and the slot freed last is reused first.
	Storage.Map.Remove(FName("a"));
	Storage.Map.Remove(FName("c"));
	Storage.Name = FName("Pieces");
	Storage.Time = 3.f;
	Storage.Updated = true;
	Storage.BoundsRadius = 2.f;

	FMeshDataStorage Copy(Storage);
	FMeshDataStorage Assigned;
	// An entry that the source lacks; it must be gone after the assignment, or the key list below
	// would contain z.
	Assigned.Map.Add(FName("z"), FMeshData());
	Assigned = Storage;
	for (FMeshDataStorage* Target : {&Copy, &Assigned})
	{
		EXPECT_EQ(Target->Array.Num(), 2);
		EXPECT_EQ(Target->Array[0].Verts, Storage.Array[0].Verts);
		EXPECT_EQ(Target->Name, FName("Pieces"));
		EXPECT_EQ(Target->Time, 3.f);
		EXPECT_TRUE(Target->Updated);
		EXPECT_EQ(Target->BoundsRadius, 2.f);
		// e takes slot 2 and f takes slot 0, so the walk gives f, b, e, d. A copy that packed the
		// map would give b, d, e, f. The additions go to the copies, leaving Storage with b and d
		// for the move below.
		Target->Map.Add(FName("e"), FMeshData());
		Target->Map.Add(FName("f"), FMeshData());
		TArray<FName> Keys;
		Target->Map.GetKeys(Keys);
		EXPECT_EQ(Keys, (TArray<FName>{FName("f"), FName("b"), FName("e"), FName("d")})) << "freed slots reused in the source's order";
	}

	FMeshDataStorage Moved(std::move(Storage));
	EXPECT_EQ(Storage.Array.Num() + Storage.Map.Num(), 0);
	EXPECT_EQ(Moved.Map.Num(), 2);
	EXPECT_EQ(Storage.Name, FName("Pieces"));
	EXPECT_EQ(Storage.BoundsRadius, 2.f);
}

struct FEnumCase
{
	const char* Name;
	TArray<const char*> Values; // in value order from 0
};

TEST(Enumerations, HaveQualifiedNamesAndEightBitValues)
{
	EnsureEngineStarted();
	// A value equals its position in the list, so the order here is part of the expectation:
	// E_None is 3 in AxisEnum but 0 in BooleanType.
	const FEnumCase Cases[] = {
		{"AxisEnum", {"E_X", "E_Y", "E_Z", "E_None"}},
		{"BooleanType", {"E_None", "E_Union", "E_Intersection", "E_Difference", "E_TrimInside", "E_TrimOutside", "E_NewGroupInside", "E_NewGroupOutside"}},
		{"ColorChannelEnum", {"E_R", "E_G", "E_B", "E_A", "E_None"}},
		{"InterpolationTypeEnum", {"E_None", "E_Nearest", "E_Linear"}},
		{"LoopPreProcessType", {"E_None", "E_Uniform", "E_SubDivide", "E_Reduce", "E_RemoveColinear"}},
		{"StripSide", {"E_LeftSided", "E_Centered", "E_RightSided"}},
	};
	UPackage* Package = FindPackage(FString("/Script/Korvik"));
	for (const FEnumCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		UEnum* Enum = FindEnum(FString(Case.Name));
		ASSERT_NE(Enum, nullptr);
		EXPECT_EQ(Enum->GetOuter(), Package);
		EXPECT_EQ(Enum->CppForm, EEnumCppForm::EnumClass);
		// The values of its own, then the engine's "_MAX" entry.
		ASSERT_EQ(Enum->NumEnums(), Case.Values.Num() + 1);
		for (int32 Index = 0; Index < Case.Values.Num(); ++Index)
		{
			const std::string Qualified = std::string(Case.Name) + "::" + Case.Values[Index];
			EXPECT_EQ(Enum->GetNameByIndex(Index).ToString().ToUtf8(), Qualified);
			EXPECT_EQ(Enum->GetValueByIndex(Index), Index);
			// Lookup has to work with the qualified name and, on the next line, with the short
			// one. The way back from a value gives the short name.
			EXPECT_EQ(Enum->GetValueByNameString(FString(Qualified.c_str())), Index);
			EXPECT_EQ(Enum->GetValueByNameString(FString(Case.Values[Index])), Index);
			EXPECT_EQ(Enum->GetNameStringByValue(Index).ToUtf8(), Case.Values[Index]);
		}
		// The extra entry follows the last real value. AxisEnum has four values, so index 4 is
		// "AxisEnum::AxisEnum_MAX", and the highest value is 4 and not 3.
		EXPECT_EQ(Enum->GetNameByIndex(Case.Values.Num()).ToString().ToUtf8(), std::string(Case.Name) + "::" + Case.Name + "_MAX");
		EXPECT_EQ(Enum->GetMaxEnumValue(), Case.Values.Num());
		EXPECT_EQ(Enum->GetValueByNameString(FString("E_Nonexistent")), INDEX_NONE);
	}
	static_assert(sizeof(AxisEnum) == 1 && sizeof(BooleanType) == 1 && sizeof(ColorChannelEnum) == 1 && sizeof(InterpolationTypeEnum) == 1 &&
		sizeof(LoopPreProcessType) == 1 && sizeof(StripSide) == 1);
	FProperty* Property = KorvikReflection::CreateProperty<BooleanType>(FName("Type"), CPF_Parm);
	EXPECT_EQ(Property->Kind, EPropertyKind::Enum);
	EXPECT_EQ(Property->Enum, FindEnum(FString("BooleanType")));
	EXPECT_EQ(Property->GetSize(), 1);
	delete Property;
}

TEST(Package, OwnsTheDelegateSignatureAsItsOnlySingleton)
{
	EnsureEngineStarted();
	UPackage* Package = FindPackage(FString("/Script/Korvik"));
	ASSERT_NE(Package, nullptr);
	EXPECT_EQ(Package->GetClass(), UPackage::StaticClass());
	// Asserted before Singletons[0] is read; an exact count also fails when a second singleton is
	// added to the package.
	ASSERT_EQ(Package->Singletons.Num(), 1);
	// Cast gives null when the object is of another class, which the next line turns into a
	// failure before the pointer is used.
	UFunction* Signature = Cast<UFunction>(Package->Singletons[0]);
	ASSERT_NE(Signature, nullptr);
	EXPECT_EQ(Signature->GetName().ToUtf8(), "AsyncBooleanDelegate__DelegateSignature");
	EXPECT_EQ(Signature->GetOuter(), Package) << "the signature belongs to the package, not to the class";
	EXPECT_EQ(Signature->OwnerClass, nullptr);
	EXPECT_EQ(Signature->FunctionFlags, static_cast<uint32>(FUNC_Public | FUNC_Delegate | FUNC_BlueprintCallable));
	ASSERT_EQ(Signature->ChildProperties.Num(), 1);
	const FProperty* Out = Signature->ChildProperties[0];
	EXPECT_EQ(Out->GetName().ToUtf8(), "out");
	// A const reference parameter is still marked as an out parameter; CPF_ConstParm is what sets
	// it apart from one the callee may write.
	EXPECT_EQ(Out->PropertyFlags, static_cast<uint64>(CPF_ConstParm | CPF_Parm | CPF_OutParm | CPF_ReferenceParm));
	EXPECT_EQ(Out->Struct, FindScriptStruct(FString("MeshData")));
	EXPECT_EQ(Signature->GetReturnProperty(), nullptr);
	EXPECT_EQ(UKorvikBPLibrary::StaticClass()->FindFunctionByName(FName("AsyncBooleanDelegate__DelegateSignature")), nullptr);
	// A delegate parameter refers to this signature.
	FProperty* Property = KorvikReflection::CreateProperty<FAsyncBooleanDelegate>(FName("Completed"), CPF_Parm);
	EXPECT_EQ(Property->Kind, EPropertyKind::Delegate);
	EXPECT_EQ(Property->SignatureFunction, Signature);
	EXPECT_EQ(Property->CppType.ToUtf8(), "FAsyncBooleanDelegate");
	delete Property;
}

TEST(LibraryClass, IsAFunctionLibraryInTheKorvikPackage)
{
	EnsureEngineStarted();
	UClass* Class = UKorvikBPLibrary::StaticClass();
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(FindClass(FString("KorvikBPLibrary")), Class);
	EXPECT_EQ(Class->GetName().ToUtf8(), "KorvikBPLibrary");
	EXPECT_EQ(Class->GetSuperClass(), UBlueprintFunctionLibrary::StaticClass());
	EXPECT_EQ(Class->GetOuter(), FindPackage(FString("/Script/Korvik")));
	EXPECT_EQ(Class->ClassConfigName, FName("Engine"));
	EXPECT_FALSE(Class->ClassFlags & CLASS_Abstract);
	EXPECT_EQ(Class->ChildProperties.Num(), 0);
	ASSERT_GT(Class->Functions.Num(), 0);
	// Both tables run in alphabetical order, and each name finds its own thunk.
	ASSERT_EQ(Class->NativeFunctionLookupTable.Num(), Class->Functions.Num());
	for (int32 Index = 0; Index < Class->Functions.Num(); ++Index)
	{
		UFunction* Function = Class->Functions[Index];
		if (Index > 0)
		{
			// Strictly less on lower-case names, so two functions whose names differ only in case
			// would fail as well as a wrong order.
			EXPECT_LT(Class->Functions[Index - 1]->GetName().ToLower().GetStd(), Function->GetName().ToLower().GetStd());
		}
		EXPECT_EQ(Class->NativeFunctionLookupTable[Index].Key, Function->GetFName());
		EXPECT_EQ(Class->FindNativeFunction(Function->GetFName()), Function->Func);
		EXPECT_EQ(Function->GetOuter(), Class);
		// Asks for these flags as a minimum. Others, such as BlueprintPure or HasOutParms, vary by
		// function and are compared in the next test.
		EXPECT_TRUE(Function->HasAllFunctionFlags(FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable))
			<< Function->GetName().ToUtf8();
	}
}

// Every operation of the bounds and stores topics as a script sees it: parameter kinds in
// declaration order, result, and flags.
TEST(LibraryClass, BoundsAndStoresOperationsHaveTheirSignaturesAndFlags)
{
	EnsureEngineStarted();
	const char* const Common = "Final Native Static Public BlueprintCallable";
	// A reference without [out], such as Data of CalcMeshDataBounds, still makes the function
	// HasOutParms. The two spaces before the bracket belong to the compared text.
	const std::pair<const char*, const char*> Expected[] = {
		{"AddToBounds", "(FMeshData& Data [out], FVector Vert) -> void  [%s HasOutParms HasDefaults]"},
		{"CalcMeshDataBounds", "(FMeshData& Data, bool Force) -> void  [%s HasOutParms]"},
		{"CalcStorageBounds", "(FMeshDataStorage& Data, bool Force) -> void  [%s HasOutParms]"},
		{"GetBounds", "(FMeshData& Data, FVector& Min [out], FVector& Max [out]) -> void  [%s BlueprintPure HasOutParms HasDefaults]"},
		{"GetBoundsExtent",
			"(FMeshData& Data, FVector& Center [out], FVector& Extent [out], float& Radius [out]) -> void  [%s BlueprintPure HasOutParms HasDefaults]"},
		{"GetStorageBounds", "(FMeshDataStorage& Data, FVector& Min [out], FVector& Max [out]) -> void  [%s BlueprintPure HasOutParms HasDefaults]"},
		{"GetStorageBoundsExtent",
			"(FMeshDataStorage& Data, FVector& Center [out], FVector& Extent [out], float& Radius [out]) -> void  [%s BlueprintPure HasOutParms HasDefaults]"},
		{"StoreMeshData", "(FName Name, FMeshData& Data) -> void  [%s HasOutParms]"},
		{"StoreMeshStorage", "(FName Name, FMeshDataStorage& Data) -> void  [%s HasOutParms]"},
		{"RetrieveMeshData", "(FName Name, bool& Found [out]) -> FMeshData  [%s HasOutParms]"},
		{"RetrieveMeshStorage", "(FName Name, bool& Found [out]) -> FMeshDataStorage  [%s HasOutParms]"},
		{"RemoveMeshData", "(FName Name) -> void  [%s]"},
		{"RemoveMeshStorage", "(FName Name) -> void  [%s]"},
		{"ClearMeshData", "(FMeshData& Data) -> void  [%s HasOutParms]"},
		{"Now", "() -> float  [%s BlueprintPure]"},
	};
	for (const auto& [Name, Shape] : Expected)
	{
		UFunction* Function = FindLibraryFunction("KorvikBPLibrary", Name);
		ASSERT_NE(Function, nullptr) << Name;
		std::string Text = Shape;
		// Every row needs its %s: without it find returns npos and replace throws. Now becomes
		// "KorvikBPLibrary.Now() -> float  [Final Native Static Public BlueprintCallable
		// BlueprintPure]".
		Text.replace(Text.find("%s"), 2, Common);
		EXPECT_EQ(Function->GetSignatureText().ToUtf8(), std::string("KorvikBPLibrary.") + Name + Text);
	}
	// The reflected flags behind the notation.
	UFunction* GetBounds = FindLibraryFunction("KorvikBPLibrary", "GetBounds");
	// The mask limits the comparison to four flags. Data carries CPF_ReferenceParm and prints
	// without [out]; Min, checked next, lacks that flag and prints with it.
	EXPECT_EQ(GetBounds->ChildProperties[0]->PropertyFlags & (CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm),
		CPF_Parm | CPF_OutParm | CPF_ReferenceParm);
	EXPECT_EQ(GetBounds->ChildProperties[1]->PropertyFlags & (CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm), CPF_Parm | CPF_OutParm);
	UFunction* Retrieve = FindLibraryFunction("KorvikBPLibrary", "RetrieveMeshData");
	EXPECT_EQ(Retrieve->ChildProperties[0]->PropertyFlags & (CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm), CPF_Parm);
	EXPECT_TRUE(Retrieve->GetReturnProperty()->HasAllPropertyFlags(CPF_Parm | CPF_OutParm | CPF_ReturnParm));
	// The return value counts as a parameter: Name, Found and the FMeshData result make 3.
	EXPECT_EQ(Retrieve->NumParms, 3);
}
} // namespace
