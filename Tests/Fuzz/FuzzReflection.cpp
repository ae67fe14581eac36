// Calls by name through reflection with meshes the fuzzer's bytes build: attribute arrays shorter
// or longer than Verts, Tris not a multiple of three, corners past Verts or negative, repeated and
// degenerate triangles, 1e30, NaN and infinite coordinates, and now and then a sheet of 200,000
// triangles with a few such faults. Every other parameter takes one of the shared hostile values of
// its type. Sound triangles in give sound triangles out.
#include "FuzzSupport.h"
#include "KorvikMeshChecks.h"
#include "KorvikBPLibrary.h"
#include "KorvikHostileValues.h"

namespace
{
using KorvikFuzz::FByteReader;

// Decides whether the large sheet is kept away from an operation. MakeMesh still builds small
// meshes for it, so the operation stays covered. The test for "Boolean" matches anywhere in the
// name, while the other two names must match exactly.
bool LargeKnownSlow(const UFunction* Function)
{
	if (KorvikFuzz::KnownSlowAllowed())
	{
		return false;
	}
	const std::string Name = Function->GetName().ToUtf8();
	return Name.find("Boolean") != std::string::npos || Name == "TriangulatePoly" || Name == "FillHoleLoop";
}

// The return value is skipped, so an operation that only returns a mesh does not qualify. An
// output parameter of one of these types does.
bool TakesMesh(const UFunction* Function)
{
	for (const FProperty* Param : Function->ChildProperties)
	{
		const std::string Type = Param->CppType.ToUtf8();
		if (!Param->HasAnyPropertyFlags(CPF_ReturnParm) && (Type == "FMeshData" || Type == "TArray<FMeshData>" || Type == "FMeshDataStorage"))
		{
			return true;
		}
	}
	return false;
}

const std::vector<UFunction*>& Operations()
{
	// Built on the first call and reused for later inputs, so reflection is searched once per
	// process.
	static const std::vector<UFunction*> Functions = KorvikFuzz::LibraryOperations(TakesMesh);
	return Functions;
}

// Picks 0 to 11 fold onto the first six options, so 12 of 19 picks give small whole numbers and
// most triangles keep a real shape. Picks 12 to 17 reach the other six: 12 gives 0.5, 13 gives
// 1e30 and 15 gives NaN. Pick 18 takes a float straight from the input.
float Coordinate(FByteReader& In)
{
	static const float Options[] = {0.f, 1.f, 2.f, -1.f, 5.f, 10.f, 0.5f, 1e30f, -1e30f, KorvikHostile::NaN, KorvikHostile::Inf, 1e-30f};
	const uint32_t Pick = In.Pick(19);
	if (Pick < 12)
	{
		return Options[Pick % 6];
	}
	return Pick == 18 ? In.RawFloat() : Options[Pick - 6];
}

// A sheet of 200 x 500 quads facing +Z, every attribute complete; built once.
const FMeshData& LargeSheet()
{
	static const FMeshData Sheet = KorvikTestShapes::WithAttributes(KorvikTestShapes::Grid(200, 500));
	return Sheet;
}

// Gives an attribute array a length that may disagree with Verts. With 8 vertices the five kinds
// give 8, 0, 4, 9 or 1 elements. Fill runs only for elements past the old length, so values
// already there are kept.
void ResizeAttribute(FByteReader& In, int32 NumVerts, auto& Array, auto Fill)
{
	const uint32_t Kind = In.Pick(5);
	const int32 Count = Kind == 0 ? NumVerts : Kind == 1 ? 0 : Kind == 2 ? NumVerts / 2 : Kind == 3 ? NumVerts + 1 : 1;
	const int32 Old = Array.Num();
	Array.SetNum(Count);
	for (int32 Index = Old; Index < Count; ++Index)
	{
		Array[Index] = Fill(Index);
	}
}

// bLarge is only ever set here, never cleared, so a caller that builds several meshes learns
// whether any of them was the large sheet.
FMeshData MakeMesh(FByteReader& In, bool& bLarge, bool bLargeAllowed)
{
	FMeshData Mesh;
	// The pick comes before the bLargeAllowed test, so it is drawn from the input whether or not
	// the operation may get the sheet.
	if (In.Pick(16) == 0 && bLargeAllowed)
	{
		// The large sheet, with a few corners and vertices spoilt and attributes cut.
		bLarge = true;
		Mesh = LargeSheet();
		for (int32 Edit = In.Pick(4); Edit > 0; --Edit)
		{
			// Picked anew for each edit against the current length, because the default case below
			// shortens Tris. At most three edits remove at most six corners, so the sheet never
			// runs out of them.
			const int32 Corner = static_cast<int32>(In.Pick(static_cast<uint32_t>(Mesh.Tris.Num())));
			switch (In.Pick(4))
			{
			case 0:
				// Adding 0 to 3 to the vertex count starts exactly one past the last valid index,
				// the nearest miss a bounds check can get wrong.
				Mesh.Tris[Corner] = Mesh.Verts.Num() + static_cast<int32>(In.Pick(4));
				break;
			case 1:
				Mesh.Tris[Corner] = -1;
				break;
			case 2:
			{
				// An earlier edit may have left the corner naming no vertex.
				const FVector Spoilt(Coordinate(In), Coordinate(In), Coordinate(In));
				if (Mesh.Verts.IsValidIndex(Mesh.Tris[Corner]))
				{
					Mesh.Verts[Mesh.Tris[Corner]] = Spoilt;
				}
				break;
			}
			default:
				Mesh.Tris.SetNum(Mesh.Tris.Num() - 1 - static_cast<int32>(In.Pick(2)));
				break;
			}
		}
		if (In.Bool())
		{
			Mesh.Normals.SetNum(Mesh.Normals.Num() / 2);
			Mesh.UVs.SetNum(In.Bool() ? 0 : 1);
		}
		return Mesh;
	}
	const int32 NumVerts = static_cast<int32>(In.Pick(16));
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		Mesh.Verts.Add(FVector(Coordinate(In), Coordinate(In), Coordinate(In)));
	}
	const int32 Triangles = static_cast<int32>(In.Pick(20));
	for (int32 Triangle = 0; Triangle < Triangles; ++Triangle)
	{
		// With vertices present, kinds 0 to 8 name a real one, 9 lands 0 to 2 past the end, 10
		// gives -1 and 11 the largest int32. Without vertices no index can be valid, and Kind - 4
		// spreads the corners from -4 to 7.
		auto Corner = [&]() -> int32 {
			const uint32_t Kind = In.Pick(12);
			if (Kind < 9 || NumVerts == 0)
			{
				return NumVerts > 0 ? static_cast<int32>(In.Pick(static_cast<uint32_t>(NumVerts))) : static_cast<int32>(Kind) - 4;
			}
			return Kind == 9 ? NumVerts + static_cast<int32>(In.Pick(3)) : Kind == 10 ? -1 : INT32_MAX;
		};
		const uint32_t Shape = In.Pick(8);
		const int32 Num = Mesh.Tris.Num();
		// With no earlier triangle to repeat, shape 0 falls through to the last branch and makes
		// an ordinary one.
		if (Shape == 0 && Num >= 3)
		{
			// The previous triangle again.
			Mesh.Tris.Append({Mesh.Tris[Num - 3], Mesh.Tris[Num - 2], Mesh.Tris[Num - 1]});
		}
		else if (Shape == 1)
		{
			const int32 A = Corner(), B = Corner();
			Mesh.Tris.Append({A, A, B}); // degenerate
		}
		else
		{
			Mesh.Tris.Append({Corner(), Corner(), Corner()});
		}
	}
	if (In.Pick(4) == 0)
	{
		Mesh.Tris.SetNum(Mesh.Tris.Num() + 1 + static_cast<int32>(In.Pick(2))); // a stray corner or two
	}
	ResizeAttribute(In, NumVerts, Mesh.Normals, [&](int32) { return FVector(Coordinate(In), Coordinate(In), Coordinate(In)); });
	ResizeAttribute(In, NumVerts, Mesh.UVs, [&](int32) { return FVector2D(Coordinate(In), Coordinate(In)); });
	ResizeAttribute(In, NumVerts, Mesh.Colors, [&](int32) { return FLinearColor(Coordinate(In), Coordinate(In), Coordinate(In), 1.f); });
	return Mesh;
}

// Objects handed to calls, kept across inputs. The candidate code reaches these lists through the
// pointers in the case context. Only Made is destroyed and emptied after each input; the other two
// carry over.
struct FObjects
{
	std::vector<UObject*> Made;
	std::vector<UObject*> Shared;
	std::vector<std::pair<UFunction*, UObject*>> ByMakers;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KorvikFuzz::Start();
	static FObjects* Objects = new FObjects(); // lives as long as the engine does
	// "name:Function\n" in front picks the operation by name; otherwise the first two bytes do.
	const std::vector<UFunction*>& Functions = Operations();
	UFunction* Function = nullptr;
	// Only the first 80 bytes are searched, so a name can have at most 74 characters between the
	// prefix and the line break.
	const std::string Head(reinterpret_cast<const char*>(Data), std::min<size_t>(Size, 80));
	const size_t LineEnd = Head.find('\n');
	if (Head.rfind("name:", 0) == 0 && LineEnd != std::string::npos)
	{
		for (UFunction* Candidate : Functions)
		{
			// For "name:WeldMeshData\n" the line break is at 17, so 12 characters are compared.
			// The loop does not stop at a match, so the last operation of that name wins.
			Function = Candidate->GetName().ToUtf8() == Head.substr(5, LineEnd - 5) ? Candidate : Function;
		}
		// The header is dropped only when the name matched. Otherwise its bytes stay in the input
		// and help pick the operation.
		if (Function)
		{
			Data += LineEnd + 1;
			Size -= LineEnd + 1;
		}
	}
	FByteReader In(Data, Size);
	if (!Function)
	{
		Function = In.PickFunction(Functions);
	}

	KorvikHostile::FCaseContext Context;
	Context.TempDir = KorvikFuzz::Folder().Dir();
	Context.MadeObjects = &Objects->Made;
	Context.SharedObjects = &Objects->Shared;
	Context.MadeByMakers = &Objects->ByMakers;
	// Needs a full pass before any value is chosen: a folder or file name late in the list must
	// already count when candidates for earlier parameters are requested.
	for (const FProperty* Param : Function->ChildProperties)
	{
		Context.bFileOperation = Context.bFileOperation || KorvikHostile::IsFolderParameter(Param) || KorvikHostile::IsFileNameParameter(Param);
	}

	bool bLarge = false;
	bool bSoundIn = true;
	bool bMeshesFromMeshesOnly = true;
	std::string Description = Function->GetName().ToUtf8() + "(";
	{
		// The block has its own scope, so it is gone before the made objects are destroyed below.
		FParamBlock Block(Function);
		for (const FProperty* Param : Function->ChildProperties)
		{
			if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
			{
				continue;
			}
			void* Address = Param->ContainerPtrToValuePtr<void>(Block.GetMemory());
			const std::string Type = Param->CppType.ToUtf8();
			const EPropertyKind Kind = Param->Kind;
			// Such a parameter can bring in a mesh from a file, packed data or an object, whose
			// triangles bSoundIn knows nothing about. The check on the results is then skipped.
			if (Kind == EPropertyKind::Str || Kind == EPropertyKind::Name || Kind == EPropertyKind::Object || Type == "TArray<uint8>")
			{
				bMeshesFromMeshesOnly = false;
			}
			// Matters only for arrays of meshes: a pure output array is left to the shared
			// candidates. A single mesh or a storage is filled even as an output, and its faults
			// also clear bSoundIn.
			const bool bOutput = Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm | CPF_ReferenceParm);
			if (Type == "FMeshData")
			{
				FMeshData& Mesh = *static_cast<FMeshData*>(Address);
				Mesh = MakeMesh(In, bLarge, !LargeKnownSlow(Function));
				bSoundIn = bSoundIn && KorvikMeshChecks::IsWellFormed(Mesh);
				Description +=
					Param->GetName().ToUtf8() + "=mesh(" + std::to_string(Mesh.Verts.Num()) + " verts, " + std::to_string(Mesh.Tris.Num()) + " corners) ";
			}
			else if (Type == "TArray<FMeshData>" && !bOutput)
			{
				TArray<FMeshData>& Meshes = *static_cast<TArray<FMeshData>*>(Address);
				for (int32 Count = In.Pick(4); Count > 0; --Count)
				{
					Meshes.Add(MakeMesh(In, bLarge, !LargeKnownSlow(Function)));
					bSoundIn = bSoundIn && KorvikMeshChecks::IsWellFormed(Meshes.Last());
				}
				Description += Param->GetName().ToUtf8() + "=" + std::to_string(Meshes.Num()) + " meshes ";
			}
			else if (Type == "FMeshDataStorage")
			{
				FMeshDataStorage& Storage = *static_cast<FMeshDataStorage*>(Address);
				for (int32 Count = In.Pick(4); Count > 0; --Count)
				{
					Storage.Array.Add(MakeMesh(In, bLarge, !LargeKnownSlow(Function)));
					bSoundIn = bSoundIn && KorvikMeshChecks::IsWellFormed(Storage.Array.Last());
				}
				if (In.Bool())
				{
					Storage.Map.Add(FName("Fuzz"), MakeMesh(In, bLarge, !LargeKnownSlow(Function)));
					bSoundIn = bSoundIn && KorvikMeshChecks::IsWellFormed(*Storage.Map.Find(FName("Fuzz")));
				}
				Description += Param->GetName().ToUtf8() + "=storage ";
			}
			else
			{
				// With no candidates the parameter keeps what the block gave it.
				const KorvikHostile::FCandidates Candidates = KorvikHostile::CandidatesFor(Param, Context);
				if (!Candidates.empty())
				{
					const uint32_t Count = static_cast<uint32_t>(Candidates.size());
					const KorvikHostile::FCandidate& Candidate = Candidates[In.Pick(Count)];
					Candidate.Write(Address);
					Description += Param->GetName().ToUtf8() + "=" + Candidate.Label + " ";
				}
			}
		}
		Description += ")";
		// Created only now, because bLarge is settled once all parameters are built.
		KorvikFuzz::FBudget Budget(bLarge ? 20.0 : 3.0);
		Budget.Stage(Description);
		Block.Call();
		// Background work the call started runs to its end within the budget.
		FEngineLoop::PumpUntilIdle(60.0);
		if (bSoundIn && bMeshesFromMeshesOnly)
		{
			for (const FProperty* Param : Function->ChildProperties)
			{
				// Unlike bOutput above, this includes the return value and meshes changed in
				// place. Only single meshes are checked, not arrays or storages.
				const bool bOut = Param->HasAnyPropertyFlags(CPF_OutParm | CPF_ReturnParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm);
				if (bOut && Param->CppType == FString("FMeshData") &&
					!KorvikMeshChecks::IsWellFormed(*Param->ContainerPtrToValuePtr<FMeshData>(Block.GetMemory())))
				{
					KorvikFuzz::Fail(("sound meshes in gave broken triangles out: " + Description).c_str());
				}
			}
		}
	}
	for (UObject* Object : Objects->Made)
	{
		DestroyObject(Object);
	}
	// The list outlives this input, so without clearing it the next one would destroy the same
	// objects again.
	Objects->Made.clear();
	return 0;
}
