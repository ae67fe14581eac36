// The call thunk convention, exercised through real script code and through parameter blocks.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"

namespace
{
// Script variables: a block laid out by hand from properties.
struct FScriptLocals
{
	TArray<FProperty*> Variables;
	uint8* Memory = nullptr;
	int32 Size = 0;

	template <typename T>
	FProperty* Add(const char* Name)
	{
		FProperty* Property = KorvikReflection::CreateProperty<T>(FName(Name), 0);
		const int32 Alignment = Property->GetMinAlignment();
		Size = (Size + Alignment - 1) / Alignment * Alignment;
		Property->Offset_Internal = Size;
		Size += Property->GetSize();
		Variables.Add(Property);
		return Property;
	}
	void Build()
	{
		Memory = static_cast<uint8*>(std::aligned_alloc(16, static_cast<size_t>((Size + 31) / 16 * 16)));
		for (FProperty* Property : Variables)
		{
			Property->InitializeValue(Memory + Property->Offset_Internal);
		}
	}
	template <typename T>
	T& Get(FProperty* Property) { return *reinterpret_cast<T*>(Memory + Property->Offset_Internal); }
	~FScriptLocals()
	{
		for (FProperty* Property : Variables)
		{
			if (Memory)
			{
				Property->DestroyValue(Memory + Property->Offset_Internal);
			}
			delete Property;
		}
		std::free(Memory);
	}
};
} // namespace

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
	FFrame Frame(nullptr, nullptr, Code.GetData(), Locals.Memory);
	Frame.Step(nullptr, nullptr);
	EXPECT_EQ(Frame.Code, Code.GetData() + Code.Num());
	EXPECT_EQ(Locals.Get<FMeshData>(Mesh).BoundsMax, Vert);
	EXPECT_NEAR(Locals.Get<FMeshData>(Mesh).BoundsRadius, 5.244044f, 1e-5f);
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
	FFrame Frame(nullptr, nullptr, Code.GetData(), nullptr);
	Frame.Step(nullptr, nullptr);
	EXPECT_EQ(LiteralMesh.BoundsRadius, 0.f) << "the literal itself must never be written";
	delete MeshType;
	delete VectorType;
}

TEST(CallThunk, ResultSlotIsReplacedCompletely)
{
	UFunction* Retrieve = FindLibraryFunction("KorvikBPLibrary", "RetrieveMeshData");
	FParamBlock Block(Retrieve);
	Block.Param<FName>("Name") = FName("NeverStoredName");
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
	std::memcpy(&Block.Param<bool>("Force"), &Pattern, 1);
	Block.Call();
	EXPECT_EQ(Mesh.BoundsRadius, 1.f);
}
