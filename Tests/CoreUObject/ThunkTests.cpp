// The call thunk convention, exercised through real script code and through parameter blocks.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"

namespace
{
// Script variables: a block laid out by hand from properties.
struct FScriptLocals
{
	// Owned raw pointers: Add allocates them and the destructor deletes them, so a handle returned
	// by Add must not be used after this object is gone.
	TArray<FProperty*> Variables;
	FReflectedValues Values;
	// Points into the storage held by Values and stays null until Build, so both Get and a frame
	// over these variables need Build first.
	uint8* Memory = nullptr;
	int32 Size = 0;

	// Appends one variable and returns its property, which serves both as the operand for
	// LocalVariable and as the key for Get. Call it only before Build, because Build fixes the
	// block's size.
	template <typename T>
	FProperty* Add(const char* Name)
	{
		FProperty* Property = KorvikReflection::CreateProperty<T>(FName(Name), 0);
		const int32 Alignment = Property->GetMinAlignment();
		// Rounds the running size up to the type's alignment. With Size 13 and an alignment of 8,
		// (13 + 7) / 8 * 8 gives an offset of 16.
		Size = (Size + Alignment - 1) / Alignment * Alignment;
		Property->Offset_Internal = Size;
		Size += Property->GetSize();
		Variables.Add(Property);
		return Property;
	}
	// Creates the storage once every variable has been added; the offsets that Add assigned then
	// index into Memory.
	void Build()
	{
		Values = FReflectedValues(Variables, Size, 16);
		Memory = Values.GetData();
	}
	// The cast is unchecked: T has to be the type that was given to Add for this property.
	template <typename T>
	T& Get(FProperty* Property)
	{
		return *reinterpret_cast<T*>(Memory + Property->Offset_Internal);
	}
	~FScriptLocals()
	{
		// Dropped by hand before the loop, because Values was built from these properties and
		// members are otherwise destroyed only after the destructor body, when the properties
		// would already be deleted.
		Values = FReflectedValues();
		for (FProperty* Property : Variables)
		{
			delete Property;
		}
	}
};
} // namespace

// The mesh is passed as a script variable, so the bounds written by the operation must show up in
// Locals rather than in a copy.
TEST(CallThunk, ReferenceToVariableIsChangedInPlace)
{
	UFunction* AddToBounds = FindLibraryFunction("KorvikBPLibrary", "AddToBounds");
	ASSERT_NE(AddToBounds, nullptr);
	FScriptLocals Locals;
	FProperty* Mesh = Locals.Add<FMeshData>("Mesh");
	Locals.Build();
	const FVector Vert(5.f, 6.f, 7.f);
	TArray<uint8> Code;
	FScriptWriter Writer(Code);
	Writer.BeginCall(AddToBounds);
	Writer.LocalVariable(Mesh);
	FProperty* VectorType = KorvikReflection::CreateProperty<FVector>(FName("Lit"), 0);
	Writer.Literal(VectorType, &Vert);
	Writer.EndCall();
	// The frame gets the variable block as its locals, which is where the offset stored in the
	// Mesh property is applied.
	FFrame Frame(nullptr, Code.GetData(), Locals.Memory);
	Frame.Step(nullptr, nullptr);
	// Ending exactly at the end of the code shows that the call consumed both arguments and its
	// end marker, neither stopping short nor reading on.
	EXPECT_EQ(Frame.Code, Code.GetData() + Code.Num());
	EXPECT_EQ(Locals.Get<FMeshData>(Mesh).BoundsMax, Vert);
	// The box runs from the origin to Vert, so the radius is half its diagonal: sqrt(2.5² + 3² +
	// 3.5²) = sqrt(27.5), about 5.244.
	EXPECT_NEAR(Locals.Get<FMeshData>(Mesh).BoundsRadius, 5.244044f, 1e-5f);
	// Deleted only after the step, since the script code refers to this type while it runs.
	delete VectorType;
}

TEST(CallThunk, ReferenceToLiteralGoesThroughTemporary)
{
	UFunction* AddToBounds = FindLibraryFunction("KorvikBPLibrary", "AddToBounds");
	FProperty* MeshType = KorvikReflection::CreateProperty<FMeshData>(FName("Lit"), 0);
	FProperty* VectorType = KorvikReflection::CreateProperty<FVector>(FName("Lit"), 0);
	const FMeshData LiteralMesh;
	const FVector Vert(1.f, 2.f, 3.f);
	TArray<uint8> Code;
	FScriptWriter Writer(Code);
	Writer.BeginCall(AddToBounds);
	Writer.Literal(MeshType, &LiteralMesh);
	Writer.Literal(VectorType, &Vert);
	Writer.EndCall();
	// No locals are needed: both arguments are literals, so nothing in the code looks up a
	// variable.
	FFrame Frame(nullptr, Code.GetData(), nullptr);
	Frame.Step(nullptr, nullptr);
	EXPECT_EQ(LiteralMesh.BoundsRadius, 0.f) << "the literal itself must never be written";
	delete MeshType;
	delete VectorType;
}

// The return slot is filled with junk before the call. A lookup that finds nothing must still
// leave a default record there, not merge with or skip over the old contents.
TEST(CallThunk, ResultSlotIsReplacedCompletely)
{
	UFunction* Retrieve = FindLibraryFunction("KorvikBPLibrary", "RetrieveMeshData");
	FParamBlock Block(Retrieve);
	Block.Param<FName>("Name") = FName("NeverStoredName");
	// This reference is taken before the call and read after it, so the result has to be written
	// at the same address.
	FMeshData& Result = Block.Return<FMeshData>();
	Result.Verts.Add(FVector(1.f, 1.f, 1.f));
	Result.BoundsRadius = 3.f;
	Block.Call();
	EXPECT_FALSE(Block.Param<bool>("Found"));
	EXPECT_EQ(Result.Verts.Num(), 0);
	EXPECT_EQ(Result.BoundsRadius, 0.f);
}

TEST(CallThunk, NonZeroBooleanPatternArrivesAsTrue)
{
	UFunction* Calc = FindLibraryFunction("KorvikBPLibrary", "CalcMeshDataBounds");
	FParamBlock Block(Calc);
	FMeshData& Mesh = Block.Param<FMeshData>("Data");
	Mesh.Verts.Add(FVector(2.f, 0.f, 0.f));
	Mesh.BoundsRadius = 99.f; // fresh: only a forced recomputation changes it
	uint8 Pattern = 0x40;
	// Copied as a raw byte because assigning through the bool would turn any non-zero value into 1
	// and lose the pattern under test.
	std::memcpy(&Block.Param<bool>("Force"), &Pattern, 1);
	Block.Call();
	// The box spans the origin and (2, 0, 0), so half its diagonal is 1. A result of 99 would mean
	// that Force arrived as false.
	EXPECT_EQ(Mesh.BoundsRadius, 1.f);
}

// Operations that only exist to watch the thunk: what each parameter holds on entry, and whether
// changes made inside reach the caller.
class UThunkProbeLibrary : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UThunkProbeLibrary, UBlueprintFunctionLibrary)
public:
	// Statics carry observations out of the operations, since edits to by-value parameters are
	// lost on return. They outlive a call, so a test reads them right after the call it is
	// checking.
	static inline FString MapWalkInside;
	static inline FMeshData OutSeenOnEntry;

	// Changes its by-value record, map and string; returns the record's vertex count on entry.
	static int32 EditByValue(FMeshData Data, TMap<FTriEdge, FTriEdge> Map, FString Text)
	{
		const int32 Count = Data.Verts.Num();
		Data.Verts.Empty();
		Data.Time = -1.f;
		// The copy keeps the caller's free slots: this key lands where the caller's next one would.
		Map.Add(FTriEdge(100, 100), FTriEdge(0, 0));
		// Cleared first so that a second call does not append to the walk of the previous one.
		MapWalkInside.Empty();
		for (const auto& Pair : Map)
		{
			MapWalkInside += FString::FromInt(Pair.Key.A) + FString(" ");
		}
		Text += FString("!");
		return Count;
	}
	// Records what its output-only parameter held on entry, then writes it.
	static void ReadOutOnEntry(FMeshData& Out)
	{
		// The copy has to come before the write below, or it would record the new contents instead
		// of those on entry.
		OutSeenOnEntry = Out;
		Out.Verts = {FVector(9.f, 9.f, 9.f)};
	}
	// Returns its count, then clears the caller's record.
	static int32 CountAndClear(FMeshData& Data)
	{
		// Counted before the clear, so the result tells what arrived while the caller's record
		// tells whether the reference was real.
		const int32 Count = Data.Verts.Num();
		Data.Verts.Empty();
		return Count;
	}
	// Packs both arguments into one number so that a single result checks them both: a count of 6
	// with 4 vertices gives 604.
	static int32 Combine(int32 Count, FMeshData Data) { return Count * 100 + Data.Verts.Num(); }
	static int32 ConstRefCount(const FMeshData& Data) { return Data.Verts.Num(); }
	static FMeshData MakeMesh(int32 NumVerts)
	{
		FMeshData Mesh;
		// A negative count is clamped to zero and yields an empty mesh.
		Mesh.Verts.Init(FVector(1.f, 2.f, 3.f), NumVerts > 0 ? NumVerts : 0);
		return Mesh;
	}
	static int32 BoolAsWord(bool Value) { return Value ? 1 : 0; }
};

KORVIK_IMPLEMENT_CLASS(UThunkProbeLibrary, "/Script/KorvikTests", nullptr)
KORVIK_FUNCTION(UThunkProbeLibrary, EditByValue, 0, "FMeshData Data, TMap<FTriEdge, FTriEdge> Map, FString Text")
KORVIK_FUNCTION(UThunkProbeLibrary, ReadOutOnEntry, 0, "FMeshData& Out [out]")
KORVIK_FUNCTION(UThunkProbeLibrary, CountAndClear, 0, "FMeshData& Data")
KORVIK_FUNCTION(UThunkProbeLibrary, Combine, 0, "int32 Count, FMeshData Data")
KORVIK_FUNCTION(UThunkProbeLibrary, ConstRefCount, 0, "const FMeshData& Data")
KORVIK_FUNCTION(UThunkProbeLibrary, MakeMesh, 0, "int32 NumVerts")
KORVIK_FUNCTION(UThunkProbeLibrary, BoolAsWord, 0, "bool Value")

namespace
{
using FEdgeMap = TMap<FTriEdge, FTriEdge>;

// Starts the engine before the lookup, and stops at the check if the name is not a registered
// probe.
UFunction* Probe(const char* Name)
{
	EnsureEngineStarted();
	UFunction* Function = UThunkProbeLibrary::StaticClass()->FindFunctionByName(FName(Name));
	check(Function != nullptr);
	return Function;
}

// Owns the literal types that script code points at.
struct FLiterals
{
	// These must outlive every run of code that uses them, so tests declare the holder ahead of
	// the frames.
	TArray<FProperty*> Types;
	// Each call creates a new property, even for a type already requested, and the holder keeps
	// ownership of it.
	template <typename T>
	FProperty* Type()
	{
		Types.Add(KorvikReflection::CreateProperty<T>(FName("Lit"), 0));
		return Types.Last();
	}
	~FLiterals()
	{
		for (FProperty* Type : Types)
		{
			delete Type;
		}
	}
};

FEdgeMap MapWithFreeSlot()
{
	FEdgeMap Map;
	for (int32 Key = 1; Key <= 3; ++Key)
	{
		Map.Add(FTriEdge(Key, Key), FTriEdge(Key, -1));
	}
	// Removing the middle key leaves a hole between 1 and 3. The next key added fills it, so
	// adding 100 makes a walk read 1, 100, 3 instead of 1, 3, 100.
	Map.Remove(FTriEdge(2, 2));
	return Map;
}

// Covers a struct, a map and a string, each edited inside the operation, first from script
// variables and then from a parameter block.
TEST(CallThunk, ByValueArgumentsChangedInsideLeaveTheCallersUnchanged)
{
	UFunction* EditByValue = Probe("EditByValue");
	FScriptLocals Locals;
	FProperty* Mesh = Locals.Add<FMeshData>("Mesh");
	FProperty* Map = Locals.Add<FEdgeMap>("Map");
	FProperty* Text = Locals.Add<FString>("Text");
	Locals.Build();
	Locals.Get<FMeshData>(Mesh).Verts = {FVector(1.f, 1.f, 1.f), FVector(2.f, 2.f, 2.f)};
	Locals.Get<FMeshData>(Mesh).Time = 4.f;
	Locals.Get<FEdgeMap>(Map) = MapWithFreeSlot();
	Locals.Get<FString>(Text) = FString("text");

	TArray<uint8> Code;
	FScriptWriter Writer(Code);
	Writer.BeginCall(EditByValue);
	Writer.LocalVariable(Mesh);
	Writer.LocalVariable(Map);
	Writer.LocalVariable(Text);
	Writer.EndCall();
	FFrame Frame(nullptr, Code.GetData(), Locals.Memory);
	// Starts at a value the probe cannot return, so a call that leaves the result unwritten fails
	// the check.
	int32 Result = -1;
	Frame.Step(nullptr, &Result);
	EXPECT_EQ(Result, 2);
	EXPECT_EQ(Locals.Get<FMeshData>(Mesh).Verts.Num(), 2);
	EXPECT_EQ(Locals.Get<FMeshData>(Mesh).Time, 4.f);
	EXPECT_EQ(Locals.Get<FEdgeMap>(Map).Num(), 2);
	EXPECT_EQ(Locals.Get<FString>(Text).ToUtf8(), "text");
	EXPECT_EQ(UThunkProbeLibrary::MapWalkInside.ToUtf8(), "1 100 3 ") << "the by-value map keeps the caller's slot layout and free slots";

	// The same through a parameter block: the block's values stay as they were.
	FParamBlock Block(EditByValue);
	Block.Param<FMeshData>("Data").Verts = {FVector(0.f, 0.f, 0.f)};
	Block.Param<FEdgeMap>("Map") = MapWithFreeSlot();
	Block.Call();
	// The block's record holds one vertex, unlike the two in the script run, so a stale result
	// would be noticed.
	EXPECT_EQ(Block.Return<int32>(), 1);
	EXPECT_EQ(Block.Param<FMeshData>("Data").Verts.Num(), 1);
	EXPECT_EQ(Block.Param<FEdgeMap>("Map").Num(), 2);
	EXPECT_EQ(UThunkProbeLibrary::MapWalkInside.ToUtf8(), "1 100 3 ");
}

// An output parameter is bound to the caller's storage as it stands and is not reset first. The
// first half shows this with a probe, the second with an operation that depends on it.
TEST(CallThunk, OutputOnlyParameterSeesTheStorageOnEntry)
{
	// Script code: the variable's contents reach the operation.
	UFunction* ReadOut = Probe("ReadOutOnEntry");
	FScriptLocals Locals;
	FProperty* Mesh = Locals.Add<FMeshData>("Mesh");
	Locals.Build();
	Locals.Get<FMeshData>(Mesh).Verts = {FVector(1.f, 0.f, 0.f), FVector(2.f, 0.f, 0.f)};
	TArray<uint8> Code;
	FScriptWriter Writer(Code);
	Writer.BeginCall(ReadOut);
	Writer.LocalVariable(Mesh);
	Writer.EndCall();
	FFrame Frame(nullptr, Code.GetData(), Locals.Memory);
	Frame.Step(nullptr, nullptr);
	EXPECT_EQ(UThunkProbeLibrary::OutSeenOnEntry.Verts.Num(), 2);
	// The two old vertices are gone and the one written inside is present, so reading and writing
	// went to the same variable.
	EXPECT_EQ(Locals.Get<FMeshData>(Mesh).Verts, (TArray<FVector>{FVector(9.f, 9.f, 9.f)}));

	// AddToBounds extends the cache that the referenced record already holds.
	UFunction* AddToBounds = FindLibraryFunction("KorvikBPLibrary", "AddToBounds");
	FParamBlock Block(AddToBounds);
	FMeshData& Data = Block.Param<FMeshData>("Data");
	// The record has no vertices, only cached bounds, so the expected box can come only from what
	// the cache held on entry. The radius set below is sqrt(3), half the diagonal of this box.
	Data.BoundsMin = FVector(-1.f, -1.f, -1.f);
	Data.BoundsMax = FVector(1.f, 1.f, 1.f);
	Data.BoundsRadius = 1.7320508f;
	Block.Param<FVector>("Vert") = FVector(3.f, 0.f, -2.f);
	Block.Call();
	// Vert (3, 0, -2) lowers only the minimum Z and raises only the maximum X. The size is then
	// (4, 2, 3) and the centre (1, 0, -0.5).
	EXPECT_EQ(Data.BoundsMin, FVector(-1.f, -1.f, -2.f));
	EXPECT_EQ(Data.BoundsMax, FVector(3.f, 1.f, 1.f));
	EXPECT_EQ(Data.BoundsSize, FVector(4.f, 2.f, 3.f));
	EXPECT_EQ(Data.BoundsCenter, FVector(1.f, 0.f, -0.5f));
}

TEST(CallThunk, ParametersAreReadInDeclarationOrder)
{
	// Combine(CountAndClear(Mesh), Mesh): the second argument is read after the first one cleared it.
	UFunction* Combine = Probe("Combine");
	UFunction* CountAndClear = Probe("CountAndClear");
	FScriptLocals Locals;
	FProperty* Mesh = Locals.Add<FMeshData>("Mesh");
	Locals.Build();
	Locals.Get<FMeshData>(Mesh).Verts.Init(FVector(1.f, 1.f, 1.f), 3);
	TArray<uint8> Code;
	FScriptWriter Writer(Code);
	Writer.BeginCall(Combine);
	// A nested call is written where the argument would stand, with its own end marker, and its
	// result becomes Count.
	Writer.BeginCall(CountAndClear);
	Writer.LocalVariable(Mesh);
	Writer.EndCall();
	Writer.LocalVariable(Mesh);
	Writer.EndCall();
	FFrame Frame(nullptr, Code.GetData(), Locals.Memory);
	int32 Result = -1;
	Frame.Step(nullptr, &Result);
	// The first argument yields 3 and empties the mesh, so the result is 3 * 100 + 0. Copying the
	// mesh before that call would give 303.
	EXPECT_EQ(Result, 300);
	EXPECT_EQ(Frame.Code, Code.GetData() + Code.Num());
}

// A call's result has no variable behind it, so a reference parameter needs a temporary to bind
// to, even when the operation modifies it as CountAndClear does.
TEST(CallThunk, CallResultsAsArgumentsGoThroughTemporaries)
{
	UFunction* CountAndClear = Probe("CountAndClear");
	UFunction* ConstRefCount = Probe("ConstRefCount");
	UFunction* Combine = Probe("Combine");
	UFunction* MakeMesh = Probe("MakeMesh");
	FLiterals Literals;
	FProperty* IntType = Literals.Type<int32>();
	const int32 Four = 4, Five = 5, Six = 6;
	struct FCase
	{
		// The operation that receives the mesh from MakeMesh; Count is the vertex count passed to
		// MakeMesh.
		UFunction* Outer;
		const int32* Count;
		int32 Expected;
	};
	// Reference, constant reference and by-value parameters all accept another call's result.
	const FCase Cases[] = {{CountAndClear, &Four, 4}, {ConstRefCount, &Five, 5}};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Code;
		FScriptWriter Writer(Code);
		Writer.BeginCall(Case.Outer);
		Writer.BeginCall(MakeMesh);
		Writer.Literal(IntType, Case.Count);
		Writer.EndCall();
		// Two end markers in a row: the first closes MakeMesh, the second the outer call.
		Writer.EndCall();
		FFrame Frame(nullptr, Code.GetData(), nullptr);
		int32 Result = -1;
		Frame.Step(nullptr, &Result);
		EXPECT_EQ(Result, Case.Expected) << Case.Outer->GetName().ToUtf8();
	}
	TArray<uint8> Code;
	FScriptWriter Writer(Code);
	// Mixes a plain literal with a nested call: 6 * 100 + 4 vertices gives 604.
	Writer.BeginCall(Combine);
	Writer.Literal(IntType, &Six);
	Writer.BeginCall(MakeMesh);
	Writer.Literal(IntType, &Four);
	Writer.EndCall();
	Writer.EndCall();
	FFrame Frame(nullptr, Code.GetData(), nullptr);
	int32 Result = -1;
	Frame.Step(nullptr, &Result);
	EXPECT_EQ(Result, 604);
}

// The reference is reached through a chain of expressions, from variable to member to element, and
// must still lead to the original element and not to a copy.
TEST(CallThunk, ReferenceToAnElementOfAMemberReachesTheCallersVariable)
{
	EnsureEngineStarted();
	UFunction* Clear = FindLibraryFunction("KorvikBPLibrary", "ClearMeshData");
	UScriptStruct* StorageStruct = FindScriptStruct(FString("MeshDataStorage"));
	FProperty* ArrayMember = StorageStruct->FindPropertyByName(FName("Array"));
	FLiterals Literals;
	FProperty* IntType = Literals.Type<int32>();
	FScriptLocals Locals;
	FProperty* Storage = Locals.Add<FMeshDataStorage>("Storage");
	Locals.Build();
	// Stays valid through both runs, since the variable block is not rebuilt after this point.
	FMeshDataStorage& Value = Locals.Get<FMeshDataStorage>(Storage);
	Value.Array.SetNum(2);
	Value.Array[0].Verts.Init(FVector(1.f, 1.f, 1.f), 2);
	Value.Array[1].Verts.Init(FVector(1.f, 1.f, 1.f), 3);
	Value.Array[1].BoundsRadius = 5.f;

	// ClearMeshData(Storage.Array[Index]) for an index in range and one beyond the end.
	for (const int32 Index : {1, 7})
	{
		TArray<uint8> Code;
		FScriptWriter Writer(Code);
		Writer.BeginCall(Clear);
		// Written from the outside in: the element expression wraps the member expression, which
		// wraps the variable, and the index literal follows the array it applies to.
		Writer.BeginArrayElement(ArrayMember);
		Writer.BeginMember(ArrayMember, Storage);
		Writer.LocalVariable(Storage);
		Writer.Literal(IntType, &Index);
		Writer.EndCall();
		FFrame Frame(nullptr, Code.GetData(), Locals.Memory);
		Frame.Step(nullptr, nullptr);
		// Index 1 must run without an error, while 7 is past the two elements and must set one.
		EXPECT_EQ(Frame.RuntimeError.IsEmpty(), Index == 1) << Frame.RuntimeError.ToUtf8();
	}
	// The out-of-range run must not grow the array, and element 0 keeps its vertices, so only the
	// indexed element was affected.
	EXPECT_EQ(Value.Array.Num(), 2);
	EXPECT_EQ(Value.Array[0].Verts.Num(), 2);
	EXPECT_EQ(Value.Array[1].Verts.Num(), 0) << "the element itself was cleared";
	EXPECT_EQ(Value.Array[1].BoundsRadius, 0.f);
}

// Feeds raw bytes that are not ordinary bool values through both routes. Any non-zero byte, such
// as 0x80, has to reach the operation as a normal true and come back as exactly 1.
TEST(CallThunk, BooleanIsReadAsAWord)
{
	UFunction* BoolAsWord = Probe("BoolAsWord");
	FLiterals Literals;
	FProperty* BoolType = Literals.Type<bool>();
	for (const uint8 Pattern : {uint8(0), uint8(1), uint8(2), uint8(0x80), uint8(0xff)})
	{
		// Script literal.
		TArray<uint8> Code;
		FScriptWriter Writer(Code);
		Writer.BeginCall(BoolAsWord);
		// The literal's data is the raw byte itself, so the pattern enters the script code without
		// passing through a bool.
		Writer.Literal(BoolType, &Pattern);
		Writer.EndCall();
		FFrame Frame(nullptr, Code.GetData(), nullptr);
		int32 Result = -1;
		Frame.Step(nullptr, &Result);
		EXPECT_EQ(Result, Pattern != 0 ? 1 : 0) << int(Pattern);
		// Parameter block.
		FParamBlock Block(BoolAsWord);
		// A byte copy again, for the same reason: a bool assignment would normalise the pattern.
		std::memcpy(&Block.Param<bool>("Value"), &Pattern, 1);
		Block.Call();
		EXPECT_EQ(Block.Return<int32>(), Pattern != 0 ? 1 : 0) << int(Pattern);
	}
}

TEST(CallThunk, ParameterBlockReferencesAreTheBlocksOwnStorage)
{
	// GetBounds is pure for scripts, yet it refreshes the stale cache of the record in the block.
	UFunction* GetBounds = FindLibraryFunction("KorvikBPLibrary", "GetBounds");
	FParamBlock Block(GetBounds);
	FMeshData& Data = Block.Param<FMeshData>("Data");
	Data.Verts = {FVector(-2.f, 3.f, 1.f), FVector(4.f, -1.f, 2.f)};
	// Filled with a value outside the expected box, so the check below proves that the output was
	// written.
	Block.Param<FVector>("Min") = FVector(100.f, 100.f, 100.f);
	Block.Call();
	// Both vertices have a positive Z, yet the minimum Z is 0 because the box also takes in the
	// origin.
	EXPECT_EQ(Block.Param<FVector>("Min"), FVector(-2.f, -1.f, 0.f));
	EXPECT_EQ(Block.Param<FVector>("Max"), FVector(4.f, 3.f, 2.f));
	// Data refers to the record inside the block, so a non-zero radius shows that the refresh
	// happened there and not in a temporary.
	EXPECT_GT(Data.BoundsRadius, 0.f);

	// Stored and retrieved through blocks: the Found output is written into the block.
	UFunction* Store = FindLibraryFunction("KorvikBPLibrary", "StoreMeshData");
	UFunction* Retrieve = FindLibraryFunction("KorvikBPLibrary", "RetrieveMeshData");
	FParamBlock StoreBlock(Store);
	StoreBlock.Param<FName>("Name") = FName("ThunkBlockMesh");
	StoreBlock.Param<FMeshData>("Data") = Data;
	StoreBlock.Call();
	FParamBlock RetrieveBlock(Retrieve);
	// Spelled in lower case on purpose: names compare without regard to case, so this finds the
	// mesh stored as ThunkBlockMesh.
	RetrieveBlock.Param<FName>("Name") = FName("thunkblockmesh");
	RetrieveBlock.Call();
	EXPECT_TRUE(RetrieveBlock.Param<bool>("Found"));
	EXPECT_EQ(RetrieveBlock.Return<FMeshData>().Verts, Data.Verts);
	// The refreshed radius was copied into the store along with the vertices, so it must come back
	// unchanged.
	EXPECT_EQ(RetrieveBlock.Return<FMeshData>().BoundsRadius, Data.BoundsRadius);
}
} // namespace
