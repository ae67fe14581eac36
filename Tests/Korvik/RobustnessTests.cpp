// Bad input never crashes: every reflected operation, found through reflection, is called by name
// with hostile values made from each parameter's reflected type (empty and broken meshes, NaN and
// infinite numbers, indices that name nothing, short attribute arrays, unbound delegates, null and
// pending-kill objects). The finding is a crash, a sanitizer report or a failed check(); what the
// operations return is each topic's own test's business. Operations added later are covered
// without edits.
//
// Each operation gets the sane call, each parameter alone through its candidates, every pair of
// parameters together, rounds with every parameter hostile, and reference parameters bound to the
// storage of another parameter (or a field of one) as a script can do. A second round calls the
// operations that take names, objects, text or bytes again, now with the stores and shared objects
// as the first round left them and with packed bytes and text that the first round returned, cut
// short and spoilt.
//
// Nothing is skipped by name. Operations with a path-like string parameter get only folders inside
// a temporary folder of this test and harmless file names, and the whole run works from inside that
// folder, so a relative path never lands elsewhere. Background work that an operation starts is
// pumped to its end after each call.
#include "KorvikBPLibrary.h"
#include "KorvikTestHelpers.h"
#include "TempFolder.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace
{
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// One hostile (or sane) value for a parameter: a label for messages and a routine that writes the
// value over a default-constructed value of the parameter's type.
struct FCandidate
{
	std::string Label;
	std::function<void(void* Dest)> Write;
};
using FCandidates = std::vector<FCandidate>;

template <typename T>
FCandidate Value(std::string Label, T V)
{
	return {std::move(Label), [V](void* Dest) { *static_cast<T*>(Dest) = V; }};
}

// ---- the case being run, for the message when the process dies ----
char CurrentCase[2048] = "";
std::atomic<int64> CallStartedMs{0};

int64 NowMs()
{
	return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PrintCurrentCase()
{
	const char Prefix[] = "\n[robustness] the process died while calling: ";
	(void)!write(2, Prefix, sizeof(Prefix) - 1);
	(void)!write(2, CurrentCase, std::strlen(CurrentCase));
	(void)!write(2, "\n", 1);
}

void OnAbort(int Signal)
{
	PrintCurrentCase();
	std::signal(Signal, SIG_DFL);
	std::raise(Signal);
}

// Stops the run, naming the case, when one call takes far longer than any small input needs.
class FWatchdog
{
public:
	explicit FWatchdog(int64 LimitMs) : Thread([this, LimitMs] {
		while (!bStop)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
			const int64 Started = CallStartedMs.load();
			if (Started != 0 && NowMs() - Started > LimitMs)
			{
				std::fprintf(stderr, "\n[robustness] a call ran for more than %lld ms\n", static_cast<long long>(LimitMs));
				PrintCurrentCase();
				std::abort();
			}
		}
	})
	{
	}
	~FWatchdog()
	{
		bStop = true;
		Thread.join();
	}

private:
	std::atomic<bool> bStop{false};
	std::thread Thread;
};

// ---- meshes ----
// 3 x 3 vertices, 8 triangles facing +Z, every attribute complete: an open sheet with a border.
FMeshData Grid()
{
	FMeshData Mesh = KorvikTestShapes::WithAttributes(KorvikTestShapes::Grid(2, 2, 10.f));
	for (int32 Vertex = 0; Vertex < Mesh.Verts.Num(); ++Vertex)
	{
		Mesh.UVs[Vertex] = FVector2D(Mesh.Verts[Vertex].X / 20.f, Mesh.Verts[Vertex].Y / 20.f);
		Mesh.Colors[Vertex] = FLinearColor(Mesh.UVs[Vertex].X, Mesh.UVs[Vertex].Y, 1.f, 1.f);
	}
	return Mesh;
}

// A closed box, corners shared, outward by the library's triangle orientation.
FMeshData Cube()
{
	FMeshData Mesh = KorvikTestShapes::WithAttributes(KorvikTestShapes::Box(FVector(-10.f, -10.f, -10.f), FVector(10.f, 10.f, 10.f), true));
	for (int32 Vertex = 0; Vertex < Mesh.Verts.Num(); ++Vertex)
	{
		Mesh.Normals[Vertex] = Mesh.Verts[Vertex].GetSafeNormal();
		Mesh.UVs[Vertex] = FVector2D(Mesh.Verts[Vertex].X > 0.f ? 1.f : 0.f, Mesh.Verts[Vertex].Y > 0.f ? 1.f : 0.f);
	}
	return Mesh;
}

FCandidates MeshCandidates()
{
	auto Mesh = [](std::string Label, std::function<void(FMeshData&)> Edit) {
		return FCandidate{Label, [Edit](void* Dest) {
			FMeshData& Data = *static_cast<FMeshData*>(Dest);
			Data = Grid();
			Edit(Data);
		}};
	};
	return {
		Mesh("grid", [](FMeshData&) {}),
		Mesh("empty", [](FMeshData& M) { M = FMeshData(); }),
		Mesh("cube", [](FMeshData& M) { M = Cube(); }),
		Mesh("NaN vertex", [](FMeshData& M) { M.Verts[4] = FVector(NaN, 0.f, NaN); }),
		Mesh("infinite vertices", [](FMeshData& M) {
			M.Verts[0] = FVector(Inf, -Inf, 0.f);
			M.Verts[8] = FVector(0.f, Inf, Inf);
		}),
		Mesh("huge vertices", [](FMeshData& M) {
			for (FVector& V : M.Verts)
			{
				V *= 1e30f;
			}
		}),
		Mesh("Tris naming no vertex", [](FMeshData& M) {
			M.Tris[1] = 99;
			M.Tris[5] = M.Verts.Num();
			M.Tris[9] = 1 << 20;
			M.Tris.Last() = 99;
		}),
		Mesh("negative Tris", [](FMeshData& M) {
			M.Tris[0] = -1;
			M.Tris[4] = -7;
			M.Tris[8] = -1;
			M.Tris.Last() = -7;
		}),
		Mesh("Tris not a multiple of three", [](FMeshData& M) { M.Tris.Append({0, 1}); }),
		Mesh("one stray Tris entry", [](FMeshData& M) { M.Tris = {2}; }),
		Mesh("short attributes", [](FMeshData& M) {
			M.Normals.SetNum(1);
			M.UVs.Empty();
			M.Colors.SetNum(2);
		}),
		Mesh("coincident vertices", [](FMeshData& M) {
			for (FVector& V : M.Verts)
			{
				V = FVector(1.f, 1.f, 1.f);
			}
		}),
		Mesh("vertices without triangles", [](FMeshData& M) { M.Tris.Empty(); }),
		Mesh("triangles without vertices", [](FMeshData& M) {
			M.Verts.Empty();
			M.Normals.Empty();
			M.UVs.Empty();
			M.Colors.Empty();
		}),
		Mesh("repeated corners", [](FMeshData& M) { M.Tris = {0, 0, 0, 1, 1, 2, 4, 4, 4}; }),
		Mesh("long attributes", [](FMeshData& M) {
			M.Normals.Add(FVector(NaN, 0.f, 0.f));
			M.UVs.Append({FVector2D(9.f, 9.f), FVector2D(Inf, 0.f)});
			M.Colors.Add(FLinearColor(2.f, -1.f, 0.f, 1.f));
		}),
		Mesh("two pieces", [](FMeshData& M) {
			const int32 Base = M.Verts.Num();
			const FMeshData Box = Cube();
			for (int32 I = 0; I < Box.Verts.Num(); ++I)
			{
				M.Verts.Add(Box.Verts[I] + FVector(50.f, 0.f, 0.f));
				M.Normals.Add(Box.Normals[I]);
				M.UVs.Add(Box.UVs[I]);
				M.Colors.Add(Box.Colors[I]);
			}
			for (int32 Corner : Box.Tris)
			{
				M.Tris.Add(Base + Corner);
			}
		}),
		Mesh("non-manifold edges", [](FMeshData& M) {
			// A third and fourth triangle on the edge 0-3, one of them turned over, and a repeated face.
			M.Verts.Add(FVector(0.f, 5.f, 10.f));
			M.Normals.Add(FVector(1.f, 0.f, 0.f));
			M.UVs.Add(FVector2D(0.f, 0.f));
			M.Colors.Add(FLinearColor(0.f, 0.f, 0.f, 1.f));
			M.Tris.Append({0, 3, 9, 3, 0, 9, 0, 3, 1});
		}),
		Mesh("bowtie", [](FMeshData& M) {
			// Two fans that share the single vertex 4 and nothing else: one border passes it twice.
			M.Tris = {0, 3, 4, 0, 4, 1, 4, 7, 8, 4, 8, 5};
		}),
		Mesh("stale NaN bounds", [](FMeshData& M) {
			M.BoundsMin = FVector(NaN, NaN, NaN);
			M.BoundsMax = FVector(-Inf, 0.f, Inf);
			M.BoundsRadius = -1.f;
			M.Time = NaN;
		}),
	};
}

// ---- values by type ----
struct FCaseContext
{
	bool bFileOperation = false;
	FString TempDir; // with a trailing "/"
	// Objects made for one call, destroyed after it.
	std::vector<UObject*>* MadeObjects = nullptr;
	// One object per class that lives through the whole run, so calls see what earlier calls left.
	std::vector<UObject*>* SharedObjects = nullptr;
	// Objects made once by a reflected maker (a function without parameters that returns an object,
	// such as the host's demo skeletal mesh), so operations also meet objects with real content.
	std::vector<std::pair<UFunction*, UObject*>>* MadeByMakers = nullptr;
	// Bytes and text that operations returned in the first round (packed meshes, their Base64), cut
	// short and corrupted as candidates of the second round.
	const std::vector<TArray<uint8>>* HarvestedBytes = nullptr;
	const std::vector<FString>* HarvestedText = nullptr;
};

bool NameContains(const FProperty* Property, std::initializer_list<const char*> Words)
{
	const std::string Name = Property->GetName().ToLower().ToUtf8();
	for (const char* Word : Words)
	{
		if (Name.find(Word) != std::string::npos)
		{
			return true;
		}
	}
	return false;
}

bool IsFolderParameter(const FProperty* Property) { return Property->Kind == EPropertyKind::Str && NameContains(Property, {"dir", "path", "folder"}); }
bool IsFileNameParameter(const FProperty* Property) { return Property->Kind == EPropertyKind::Str && NameContains(Property, {"file"}); }

FCandidates CandidatesFor(const FProperty* Property, const FCaseContext& Context, int32 Depth = 0);

// Every sample as it is, cut short at lengths spread over it, and with one place spoilt at positions
// spread over it (a flipped byte, a length field claiming two billion elements).
FCandidates BytesMutations(const std::vector<TArray<uint8>>& Samples)
{
	FCandidates Result;
	int32 SampleIndex = 0;
	for (const TArray<uint8>& Sample : Samples)
	{
		const std::string Name = "harvested bytes #" + std::to_string(SampleIndex++);
		const int32 Num = Sample.Num();
		const int32 Stride = FMath::Max(1, Num / 40);
		Result.push_back(Value(Name, Sample));
		for (int32 Length = 0; Length < Num; Length += Stride)
		{
			TArray<uint8> Cut = Sample;
			Cut.SetNum(Length);
			Result.push_back(Value(Name + " cut to " + std::to_string(Length), Cut));
		}
		for (int32 At = 0; At < Num; At += Stride)
		{
			TArray<uint8> Flipped = Sample;
			Flipped[At] ^= 0xFF;
			Result.push_back(Value(Name + " flipped at " + std::to_string(At), Flipped));
			TArray<uint8> Huge = Sample;
			for (int32 K = 0; K < 4 && At + K < Num; ++K)
			{
				Huge[At + K] = K == 3 ? 0x7F : 0xFF;
			}
			Result.push_back(Value(Name + " huge number at " + std::to_string(At), Huge));
		}
	}
	return Result;
}

FCandidates TextMutations(const std::vector<FString>& Samples)
{
	FCandidates Result;
	int32 SampleIndex = 0;
	for (const FString& Sample : Samples)
	{
		const std::string Name = "harvested text #" + std::to_string(SampleIndex++);
		const int32 Num = Sample.Len();
		const int32 Stride = FMath::Max(1, Num / 12);
		Result.push_back(Value(Name, Sample));
		for (int32 At = 0; At < Num; At += Stride)
		{
			Result.push_back(Value(Name + " cut to " + std::to_string(At), Sample.Left(At)));
			for (const char* Spoiler : {"!", "="})
			{
				Result.push_back(Value(Name + " spoilt at " + std::to_string(At), Sample.Left(At) + FString(Spoiler) + Sample.Mid(At + 1)));
			}
		}
	}
	return Result;
}

// Distinct sane elements for arrays: a square loop of points, distinct numbers, and so on.
FCandidates SaneSequence(const FProperty* Inner, const FCaseContext& Context)
{
	const std::string& Type = Inner->CppType.ToUtf8();
	if (Type == "FVector")
	{
		return {Value("p0", FVector(0.f, 0.f, 0.f)), Value("p1", FVector(10.f, 0.f, 0.f)), Value("p2", FVector(10.f, 10.f, 0.f)), Value("p3", FVector(0.f, 10.f, 0.f))};
	}
	if (Type == "FVector2D")
	{
		return {Value("p0", FVector2D(0.f, 0.f)), Value("p1", FVector2D(1.f, 0.f)), Value("p2", FVector2D(1.f, 1.f)), Value("p3", FVector2D(0.f, 1.f))};
	}
	if (Type == "FLinearColor")
	{
		return {Value("black", FLinearColor(0.f, 0.f, 0.f, 1.f)), Value("white", FLinearColor(1.f, 1.f, 1.f, 1.f)), Value("white", FLinearColor(1.f, 1.f, 1.f, 1.f)),
			Value("black", FLinearColor(0.f, 0.f, 0.f, 1.f))};
	}
	if (Inner->Kind == EPropertyKind::Int)
	{
		return {Value("0", int32(0)), Value("1", int32(1)), Value("2", int32(2)), Value("3", int32(3))};
	}
	if (Inner->Kind == EPropertyKind::Float)
	{
		return {Value("0", 0.f), Value("1", 1.f), Value("2", 2.f), Value("3", 3.f)};
	}
	if (Inner->Kind == EPropertyKind::Byte)
	{
		return {Value("0", uint8(0)), Value("1", uint8(1)), Value("2", uint8(2)), Value("3", uint8(3))};
	}
	FCandidates All = CandidatesFor(Inner, Context, 1);
	All.resize(std::min<size_t>(All.size(), 3));
	return All;
}

FCandidate ArrayOf(const FProperty* Array, std::string Label, FCandidates Elements)
{
	const FProperty* Inner = Array->Inner;
	const FArrayOps* Ops = Array->ArrayOps;
	return {std::move(Label), [Inner, Ops, Elements](void* Dest) {
		Ops->Resize(Dest, static_cast<int32>(Elements.size()));
		for (size_t Index = 0; Index < Elements.size(); ++Index)
		{
			Elements[Index].Write(Ops->GetElement(Dest, static_cast<int32>(Index)));
		}
		(void)Inner;
	}};
}

FCandidates ArrayCandidates(const FProperty* Array, const FCaseContext& Context, int32 Depth)
{
	const FCandidates Sane = SaneSequence(Array->Inner, Context);
	FCandidates Result = {ArrayOf(Array, "sane array", Sane), ArrayOf(Array, "empty array", {}), ArrayOf(Array, "one element", {Sane[0]})};
	if (Depth == 0)
	{
		// Every hostile element at once, between sane ones.
		FCandidates Mixed = Sane;
		for (const FCandidate& Element : CandidatesFor(Array->Inner, Context, Depth + 1))
		{
			Mixed.push_back(Element);
		}
		Result.push_back(ArrayOf(Array, "every kind of element", Mixed));
		// The same sane element over and over: coincident points, equal values.
		Result.push_back(ArrayOf(Array, "repeated element", {Sane[0], Sane[0], Sane[0], Sane[0]}));
		if (Array->CppType == FString("TArray<uint8>") && Context.HarvestedBytes)
		{
			for (FCandidate& Mutation : BytesMutations(*Context.HarvestedBytes))
			{
				Result.push_back(std::move(Mutation));
			}
		}
	}
	return Result;
}

FCandidates MapCandidates(const FProperty* Map, const FCaseContext& Context, int32 Depth)
{
	const FProperty* KeyProp = Map->KeyProp;
	const FProperty* ValueProp = Map->ValueProp;
	const FMapOps* Ops = Map->MapOps;
	auto MapOf = [=](std::string Label, FCandidates Keys, FCandidates Values) {
		return FCandidate{std::move(Label), [=](void* Dest) {
			Ops->Empty(Dest);
			const size_t Count = std::min(Keys.size(), Values.size());
			for (size_t Index = 0; Index < Count; ++Index)
			{
				alignas(16) uint8 KeyStorage[256];
				alignas(16) uint8 ValueStorage[256];
				check(KeyProp->GetSize() <= 256 && ValueProp->GetSize() <= 256);
				KeyProp->InitializeValue(KeyStorage);
				ValueProp->InitializeValue(ValueStorage);
				Keys[Index].Write(KeyStorage);
				Values[Index].Write(ValueStorage);
				Ops->Add(Dest, KeyStorage, ValueStorage);
				KeyProp->DestroyValue(KeyStorage);
				ValueProp->DestroyValue(ValueStorage);
			}
		}};
	};
	FCandidates Result = {MapOf("sane map", SaneSequence(KeyProp, Context), SaneSequence(ValueProp, Context)), MapOf("empty map", {}, {})};
	if (Depth == 0)
	{
		Result.push_back(MapOf("hostile map", CandidatesFor(KeyProp, Context, Depth + 1), CandidatesFor(ValueProp, Context, Depth + 1)));
	}
	return Result;
}

FCandidates StructCandidates(const FProperty* Property, const FCaseContext& Context, int32 Depth)
{
	const std::string Type = Property->CppType.ToUtf8();
	if (Type == "FVector")
	{
		return {Value("(3,4,1)", FVector(3.f, 4.f, 1.f)), Value("zero", FVector(0.f, 0.f, 0.f)), Value("(-1,-7,0.5)", FVector(-1.f, -7.f, 0.5f)),
			Value("(0,0,1)", FVector(0.f, 0.f, 1.f)), Value("NaN", FVector(NaN, NaN, NaN)), Value("+inf", FVector(Inf, Inf, Inf)),
			Value("mixed inf", FVector(-Inf, 0.f, Inf)), Value("1e30", FVector(1e30f, 1e30f, 1e30f))};
	}
	if (Type == "FVector2D")
	{
		return {Value("(0.5,0.5)", FVector2D(0.5f, 0.5f)), Value("zero", FVector2D(0.f, 0.f)), Value("(-1,-7)", FVector2D(-1.f, -7.f)), Value("NaN", FVector2D(NaN, NaN)),
			Value("+inf", FVector2D(Inf, -Inf)), Value("1e30", FVector2D(1e30f, 1e30f))};
	}
	if (Type == "FLinearColor")
	{
		return {Value("red", FLinearColor(1.f, 0.f, 0.f, 1.f)), Value("zero", FLinearColor(0.f, 0.f, 0.f, 0.f)), Value("out of range", FLinearColor(-1.f, 2.f, 0.5f, 1e30f)),
			Value("NaN", FLinearColor(NaN, NaN, NaN, NaN)), Value("+inf", FLinearColor(Inf, Inf, Inf, Inf))};
	}
	if (Type == "FRotator")
	{
		return {Value("(30,45,60)", FRotator(30.f, 45.f, 60.f)), Value("zero", FRotator(0.f, 0.f, 0.f)), Value("NaN", FRotator(NaN, NaN, NaN)),
			Value("+inf", FRotator(Inf, Inf, Inf)), Value("1e30", FRotator(1e30f, -1e30f, 1e30f))};
	}
	if (Type == "FTransform")
	{
		return {Value("identity", FTransform()), Value("turned", FTransform(FRotator(10.f, 20.f, 30.f), FVector(1.f, 2.f, 3.f), FVector(2.f, 0.5f, 1.f))),
			Value("zero scale", FTransform(FRotator(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f))),
			Value("NaN", FTransform(FRotator(NaN, 0.f, 0.f), FVector(NaN, NaN, NaN), FVector(NaN, 1.f, 1.f))),
			Value("+inf", FTransform(FRotator(0.f, 0.f, 0.f), FVector(Inf, 0.f, 0.f), FVector(Inf, Inf, Inf)))};
	}
	if (Type == "FBox")
	{
		return {Value("box", FBox(FVector(-1.f, -1.f, -1.f), FVector(1.f, 1.f, 1.f))), Value("invalid box", FBox()),
			Value("inside-out", FBox(FVector(1.f, 1.f, 1.f), FVector(-1.f, -1.f, -1.f))), Value("NaN", FBox(FVector(NaN, NaN, NaN), FVector(NaN, NaN, NaN)))};
	}
	if (Type == "FMeshData")
	{
		FCandidates All = MeshCandidates();
		if (Depth > 0)
		{
			All.resize(4); // inside collections: grid, empty, cube, NaN
		}
		return All;
	}
	if (Type == "FMeshDataStorage")
	{
		auto Storage = [](std::string Label, std::function<void(FMeshDataStorage&)> Fill) {
			return FCandidate{Label, [Fill](void* Dest) { Fill(*static_cast<FMeshDataStorage*>(Dest)); }};
		};
		return {
			Storage("grid and cube",
				[](FMeshDataStorage& S) {
					S.Array = {Grid(), Cube()};
					S.Map.Add(FName("Grid"), Grid());
					S.Name = FName("Robust");
				}),
			Storage("empty storage", [](FMeshDataStorage&) {}),
			Storage("every kind of mesh",
				[](FMeshDataStorage& S) {
					int32 Index = 0;
					for (const FCandidate& Mesh : MeshCandidates())
					{
						FMeshData Data;
						Mesh.Write(&Data);
						S.Map.Add(FName(("Mesh" + std::to_string(Index++)).c_str()), Data);
						S.Array.Add(std::move(Data));
					}
				}),
			Storage("stale NaN bounds",
				[](FMeshDataStorage& S) {
					S.Array = {Grid()};
					S.BoundsMin = FVector(NaN, NaN, NaN);
					S.BoundsRadius = -1.f;
				}),
		};
	}
	if (Type == "FCollapseVerts")
	{
		auto Collapse = [](std::string Label, std::function<void(FCollapseVerts&)> Fill) {
			return FCandidate{Label, [Fill](void* Dest) { Fill(*static_cast<FCollapseVerts*>(Dest)); }};
		};
		return {
			Collapse("one sphere",
				[](FCollapseVerts& C) {
					C.Locations = {FVector(0.f, 0.f, 0.f)};
					C.Radii = {15.f};
					C.CollapseTo = {FVector(1.f, 1.f, 1.f)};
				}),
			Collapse("no spheres", [](FCollapseVerts&) {}),
			Collapse("lengths disagree",
				[](FCollapseVerts& C) {
					C.Locations = {FVector(0.f, 0.f, 0.f), FVector(10.f, 0.f, 0.f), FVector(0.f, 10.f, 0.f)};
					C.Radii = {5.f};
				}),
			Collapse("NaN and negative",
				[](FCollapseVerts& C) {
					C.Locations = {FVector(NaN, 0.f, 0.f), FVector(0.f, 0.f, 0.f)};
					C.Radii = {NaN, -1.f};
					C.CollapseTo = {FVector(Inf, 0.f, 0.f), FVector(NaN, NaN, NaN)};
				}),
		};
	}
	if (Type == "FTriEdge")
	{
		return {Value("(0,1)", FTriEdge(0, 1)), Value("(1,0)", FTriEdge(1, 0)), Value("(0,0)", FTriEdge(0, 0)), Value("(-1,-7)", FTriEdge(-1, -7)), Value("(99,5)", FTriEdge(99, 5))};
	}
	if (Type == "FCoord")
	{
		return {Value("(1,2,0,0)", FCoord(1, 2, 0, 0)), Value("zero", FCoord(0, 0, 0, 0)), Value("(-1,-7,0,0)", FCoord(-1, -7, 0, 0)), Value("(5,5,5,5)", FCoord(5, 5, 5, 5)),
			Value("(-7,3,-1,2)", FCoord(-7, 3, -1, 2))};
	}
	// Any other record: its default, and its fields walked through their own candidates together.
	FCandidates Result = {{"default record", [](void*) {}}};
	const UScriptStruct* Struct = Property->Struct;
	if (Struct && Depth < 2)
	{
		std::vector<std::pair<const FProperty*, FCandidates>> Fields;
		size_t Longest = 0;
		for (const FProperty* Field : Struct->ChildProperties)
		{
			Fields.push_back({Field, CandidatesFor(Field, Context, Depth + 1)});
			Longest = std::max(Longest, Fields.back().second.size());
		}
		for (size_t Round = 0; Round < Longest; ++Round)
		{
			Result.push_back({"record fields #" + std::to_string(Round), [Fields, Round](void* Dest) {
				for (const auto& [Field, Candidates] : Fields)
				{
					if (!Candidates.empty())
					{
						Candidates[Round % Candidates.size()].Write(Field->ContainerPtrToValuePtr<void>(Dest));
					}
				}
			}});
		}
	}
	return Result;
}

FCandidates StringCandidates(const FProperty* Property, const FCaseContext& Context)
{
	// Nothing here contains a separator, so no string names a place outside the run's folder.
	if (Context.bFileOperation && IsFolderParameter(Property))
	{
		return {Value("temp folder", Context.TempDir), Value("missing folder", Context.TempDir + FString("missing-folder/")),
			Value("temp folder without separator", Context.TempDir.Left(Context.TempDir.Len() - 1))};
	}
	if (Context.bFileOperation && IsFileNameParameter(Property))
	{
		return {Value("plain name", FString("robust-plain.txt")), Value("empty name", FString("")), Value("odd name", FString("odd name %s #1.obj")),
			Value("non-ASCII name", FString(u"r\u00e9sum\u00e9-\u6f22.obj"))};
	}
	FString Odd;
	Odd += FString("%s%n%d {} \t\r\n");
	Odd += FString(u"\u00e9\u6f22\uffff");
	Odd.AppendChar(TCHAR(1));
	FCandidates Result = {Value("text", FString("robust")), Value("empty string", FString("")), Value("odd string", Odd), Value("number text", FString("-1e30")),
		Value("nan text", FString("nan")), Value("base64-like", FString("AAAA====AA==")), Value("obj-like", FString("v 1 2\nf 1 9 -4\nvt x\n"))};
	if (Context.HarvestedText)
	{
		for (FCandidate& Mutation : TextMutations(*Context.HarvestedText))
		{
			Result.push_back(std::move(Mutation));
		}
	}
	return Result;
}

// A function that makes an object from plain values alone: no object, reference or output
// parameter, so calling it with sane values makes a real object of its class.
bool IsSimpleMaker(const UFunction* Maker)
{
	for (const FProperty* Param : Maker->ChildProperties)
	{
		if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			continue;
		}
		if (Param->Kind == EPropertyKind::Object || Param->Kind == EPropertyKind::Delegate || Param->HasAnyPropertyFlags(CPF_OutParm | CPF_ReferenceParm))
		{
			return false;
		}
	}
	return true;
}

FCandidates ObjectCandidates(const FProperty* Property, const FCaseContext& Context)
{
	FCandidates Result = {Value<UObject*>("null object", nullptr)};
	UClass* Class = Property->PropertyClass;
	if (Class && Class->ClassConstructor && Context.MadeObjects && Context.SharedObjects)
	{
		std::vector<UObject*>* Made = Context.MadeObjects;
		Result.push_back({"fresh object", [Class, Made](void* Dest) {
			UObject* Object = StaticConstructObject(Class, nullptr, NAME_None);
			Made->push_back(Object);
			*static_cast<UObject**>(Dest) = Object;
		}});
		std::vector<UObject*>* Shared = Context.SharedObjects;
		Result.push_back({"shared object", [Class, Shared](void* Dest) {
			UObject* Object = nullptr;
			for (UObject* Existing : *Shared)
			{
				Object = Existing->GetClass() == Class ? Existing : Object;
			}
			if (!Object)
			{
				Object = StaticConstructObject(Class, nullptr, NAME_None);
				Shared->push_back(Object);
			}
			*static_cast<UObject**>(Dest) = Object;
		}});
		if (std::vector<std::pair<UFunction*, UObject*>>* Makers = Context.MadeByMakers)
		{
			for (UClass* Owner : GetAllClasses())
			{
				for (UFunction* Maker : Owner->Functions)
				{
					const FProperty* Return = Maker->GetReturnProperty();
					if (!Return || Return->Kind != EPropertyKind::Object || !Return->PropertyClass || !Return->PropertyClass->IsChildOf(Class) || !IsSimpleMaker(Maker))
					{
						continue;
					}
					// A maker with parameters (points, a placement) gets the first, sane value of each.
					FCaseContext MakerContext = Context;
					MakerContext.MadeByMakers = nullptr;
					Result.push_back({"made by " + Maker->GetName().ToUtf8(), [Maker, Makers, MakerContext](void* Dest) {
						UObject* Object = nullptr;
						for (const auto& [Known, Existing] : *Makers)
						{
							Object = Known == Maker ? Existing : Object;
						}
						if (!Object)
						{
							FParamBlock Block(Maker);
							for (const FProperty* Param : Maker->ChildProperties)
							{
								if (!Param->HasAnyPropertyFlags(CPF_ReturnParm))
								{
									CandidatesFor(Param, MakerContext).front().Write(Param->ContainerPtrToValuePtr<void>(Block.GetMemory()));
								}
							}
							Block.Call();
							Object = Block.Return<UObject*>();
							Makers->push_back({Maker, Object});
						}
						*static_cast<UObject**>(Dest) = Object;
					}});
				}
			}
		}
		Result.push_back({"pending-kill object", [Class, Made](void* Dest) {
			UObject* Object = StaticConstructObject(Class, nullptr, NAME_None);
			Object->MarkPendingKill();
			Made->push_back(Object);
			*static_cast<UObject**>(Dest) = Object;
		}});
	}
	return Result;
}

FCandidates CandidatesFor(const FProperty* Property, const FCaseContext& Context, int32 Depth)
{
	switch (Property->Kind)
	{
	case EPropertyKind::Int:
	{
		FCandidates Result;
		for (int32 V : {2, -7, -1, 0, 1, 3, 5})
		{
			Result.push_back(Value(std::to_string(V), V));
		}
		return Result;
	}
	case EPropertyKind::Float:
		return {Value("0.5", 0.5f), Value("0", 0.f), Value("-1", -1.f), Value("1", 1.f), Value("NaN", NaN), Value("+inf", Inf), Value("1e30", 1e30f), Value("1e-30", 1e-30f)};
	case EPropertyKind::Bool:
		return {Value("false", false), Value("true", true)};
	case EPropertyKind::Byte:
		return {Value("1", uint8(1)), Value("0", uint8(0)), Value("255", uint8(255))};
	case EPropertyKind::Enum:
	{
		// The first enumerator that does something comes first, as the sane value: "E_None" picks
		// no method and would make every other case trivial.
		FCandidates Result;
		const UEnum* Enum = Property->Enum;
		size_t Sane = 0;
		for (int32 Index = 0; Index + 1 < Enum->NumEnums(); ++Index) // the last entry is the "_MAX" marker
		{
			const std::string Name = Enum->GetNameByIndex(Index).ToString().ToUtf8();
			const bool bNone = Name.size() >= 4 && Name.compare(Name.size() - 4, 4, "None") == 0;
			if (bNone && Sane == Result.size())
			{
				++Sane;
			}
			Result.push_back(Value(Name, static_cast<uint8>(Enum->GetValueByIndex(Index))));
		}
		if (Sane < Result.size())
		{
			std::rotate(Result.begin(), Result.begin() + static_cast<std::ptrdiff_t>(Sane), Result.end());
		}
		return Result;
	}
	case EPropertyKind::Name:
		return {Value("RobustName", FName("RobustName")), Value("None", FName())};
	case EPropertyKind::Str:
		return StringCandidates(Property, Context);
	case EPropertyKind::Struct:
		return StructCandidates(Property, Context, Depth);
	case EPropertyKind::Array:
		return ArrayCandidates(Property, Context, Depth);
	case EPropertyKind::Map:
		return MapCandidates(Property, Context, Depth);
	case EPropertyKind::Object:
		return ObjectCandidates(Property, Context);
	case EPropertyKind::Delegate:
		return {{"unbound delegate", [](void*) {}}};
	}
	return {{"default", [](void*) {}}};
}

// Every function of every reflected class that the library and the host module register.
std::vector<UFunction*> OperationsUnderTest()
{
	std::vector<UFunction*> Functions;
	for (const char* ClassName : {"KorvikBPLibrary", "VandrelFunc"})
	{
		UClass* Class = FindClass(FString(ClassName));
		if (Class)
		{
			for (UFunction* Function : Class->Functions)
			{
				Functions.push_back(Function);
			}
		}
	}
	return Functions;
}

bool IsFileOperation(const UFunction* Function)
{
	for (const FProperty* Param : Function->ChildProperties)
	{
		if (IsFolderParameter(Param) || IsFileNameParameter(Param))
		{
			return true;
		}
	}
	return false;
}

// One reference parameter bound to the storage of another parameter, or of a field of a record
// parameter, as a script does when it passes the same variable twice (Append(M, M)) or a member of
// one (Rediscover(M, M.Verts)).
struct FAlias
{
	size_t Param = 0;
	size_t Target = 0;
	const FProperty* Member = nullptr;
};

// The choice of candidate for each parameter in one call, and any aliases.
struct FCase
{
	std::vector<size_t> Choice;
	std::vector<FAlias> Aliases;
};

bool IsReferenceParameter(const FProperty* Param) { return Param->HasAnyPropertyFlags(CPF_OutParm | CPF_ReferenceParm) && !Param->HasAnyPropertyFlags(CPF_ReturnParm); }

// Parameters that pick a code path or an element: indices, counts, switches, methods, names, objects.
bool IsDiscrete(const FProperty* Param)
{
	switch (Param->Kind)
	{
	case EPropertyKind::Int:
	case EPropertyKind::Bool:
	case EPropertyKind::Byte:
	case EPropertyKind::Enum:
	case EPropertyKind::Name:
	case EPropertyKind::Object:
		return true;
	default:
		return false;
	}
}

FCase With(const std::vector<size_t>& Baseline, std::initializer_list<std::pair<size_t, size_t>> Changes)
{
	FCase Case{Baseline, {}};
	for (const auto& [P, C] : Changes)
	{
		Case.Choice[P] = C;
	}
	return Case;
}

// The sane call, each parameter alone through its candidates, rounds in which every parameter is
// hostile at once, and each possible alias with the aliased storage through its candidates.
std::vector<FCase> SingleCases(const std::vector<const FProperty*>& Params, const std::vector<FCandidates>& Candidates)
{
	std::vector<FCase> Cases;
	const std::vector<size_t> Baseline(Params.size(), 0);
	Cases.push_back(With(Baseline, {}));
	size_t Longest = 1;
	for (size_t P = 0; P < Params.size(); ++P)
	{
		Longest = std::max(Longest, Candidates[P].size());
		for (size_t C = 1; C < Candidates[P].size(); ++C)
		{
			Cases.push_back(With(Baseline, {{P, C}}));
		}
	}
	for (size_t Round = 1; Round < Longest; ++Round)
	{
		FCase Case{Baseline, {}};
		for (size_t P = 0; P < Params.size(); ++P)
		{
			Case.Choice[P] = (Round + P) % Candidates[P].size();
		}
		Cases.push_back(Case);
	}
	for (size_t Q = 0; Q < Params.size(); ++Q)
	{
		if (!IsReferenceParameter(Params[Q]))
		{
			continue;
		}
		for (size_t P = 0; P < Params.size(); ++P)
		{
			std::vector<const FProperty*> Members;
			if (P != Q && Params[P]->SameType(Params[Q]))
			{
				Members.push_back(nullptr);
			}
			if (Params[P]->Kind == EPropertyKind::Struct && Params[P]->Struct)
			{
				for (const FProperty* Field : Params[P]->Struct->ChildProperties)
				{
					if (Field->SameType(Params[Q]))
					{
						Members.push_back(Field);
					}
				}
			}
			for (const FProperty* Member : Members)
			{
				for (size_t C = 0; C < Candidates[P].size(); ++C)
				{
					FCase Case = With(Baseline, {{P, C}});
					Case.Aliases.push_back({Q, P, Member});
					Cases.push_back(Case);
				}
			}
		}
	}
	return Cases;
}

// Two parameters through all their hostile candidates together (an index against a broken mesh, a
// count against a short array); with bDiscreteOnly, only pairs in which one parameter picks a path
// or an element.
std::vector<FCase> PairCases(const std::vector<const FProperty*>& Params, const std::vector<FCandidates>& Candidates, bool bDiscreteOnly)
{
	std::vector<FCase> Cases;
	const std::vector<size_t> Baseline(Params.size(), 0);
	for (size_t P = 0; P < Params.size(); ++P)
	{
		for (size_t Q = P + 1; Q < Params.size(); ++Q)
		{
			if (bDiscreteOnly && !IsDiscrete(Params[P]) && !IsDiscrete(Params[Q]))
			{
				continue;
			}
			for (size_t CP = 1; CP < Candidates[P].size(); ++CP)
			{
				for (size_t CQ = 1; CQ < Candidates[Q].size(); ++CQ)
				{
					Cases.push_back(With(Baseline, {{P, CP}, {Q, CQ}}));
				}
			}
		}
	}
	return Cases;
}

// Each method of each enumeration parameter against every pair of the other parameters (a loop
// method with a short loop and a huge amount).
std::vector<FCase> MethodTriples(const std::vector<const FProperty*>& Params, const std::vector<FCandidates>& Candidates)
{
	std::vector<FCase> Cases;
	for (size_t E = 0; E < Params.size(); ++E)
	{
		if (Params[E]->Kind != EPropertyKind::Enum)
		{
			continue;
		}
		for (size_t Method = 1; Method < Candidates[E].size(); ++Method)
		{
			std::vector<size_t> Baseline(Params.size(), 0);
			Baseline[E] = Method;
			for (size_t P = 0; P < Params.size(); ++P)
			{
				for (size_t Q = P + 1; Q < Params.size(); ++Q)
				{
					if (P == E || Q == E)
					{
						continue;
					}
					for (size_t CP = 1; CP < Candidates[P].size(); ++CP)
					{
						for (size_t CQ = 1; CQ < Candidates[Q].size(); ++CQ)
						{
							Cases.push_back(With(Baseline, {{P, CP}, {Q, CQ}}));
						}
					}
				}
			}
		}
	}
	return Cases;
}

// Works from inside a folder for the whole run, and comes back.
class FWorkingFolder
{
public:
	explicit FWorkingFolder(const std::filesystem::path& Path) : Previous(std::filesystem::current_path()) { std::filesystem::current_path(Path); }
	~FWorkingFolder() { std::filesystem::current_path(Previous); }

private:
	std::filesystem::path Previous;
};

// Calls through script code that names the block's own parameters as local variables, so that an
// aliased parameter reads the other parameter's storage exactly as a script variable would.
void CallThroughScript(UFunction* Function, FParamBlock& Block, const std::vector<const FProperty*>& Params, const std::vector<FAlias>& Aliases)
{
	TArray<uint8> Code;
	FScriptWriter Writer(Code);
	Writer.BeginCall(Function);
	for (size_t P = 0; P < Params.size(); ++P)
	{
		const FAlias* Alias = nullptr;
		for (const FAlias& Candidate : Aliases)
		{
			if (Candidate.Param == P)
			{
				Alias = &Candidate;
			}
		}
		if (!Alias)
		{
			Writer.LocalVariable(Params[P]);
		}
		else if (Alias->Member)
		{
			Writer.BeginMember(Alias->Member, Params[Alias->Target]);
			Writer.LocalVariable(Params[Alias->Target]);
		}
		else
		{
			Writer.LocalVariable(Params[Alias->Target]);
		}
	}
	Writer.EndCall();
	void* Result = Function->ReturnValueOffset != INDEX_NONE ? Block.GetMemory() + Function->ReturnValueOffset : nullptr;
	FFrame Frame(nullptr, Code.GetData(), Block.GetMemory());
	Frame.Step(nullptr, Result);
}

bool CanHoldMesh(const FProperty* Property, int32 Depth = 0)
{
	if (Depth > 4)
	{
		return false;
	}
	switch (Property->Kind)
	{
	case EPropertyKind::Struct:
		if (Property->CppType == FString("FMeshData"))
		{
			return true;
		}
		if (Property->Struct)
		{
			for (const FProperty* Field : Property->Struct->ChildProperties)
			{
				if (CanHoldMesh(Field, Depth + 1))
				{
					return true;
				}
			}
		}
		return false;
	case EPropertyKind::Array:
		return CanHoldMesh(Property->Inner, Depth + 1);
	case EPropertyKind::Map:
		return CanHoldMesh(Property->ValueProp, Depth + 1);
	default:
		return false;
	}
}

// Every mesh a value holds, found through its reflected type: the value itself, the fields of a
// record, the elements of an array, the values of a map.
void ForEachMesh(const FProperty* Property, const void* Address, const std::function<void(const FMeshData&)>& Visit)
{
	if (!CanHoldMesh(Property))
	{
		return;
	}
	switch (Property->Kind)
	{
	case EPropertyKind::Struct:
		if (Property->CppType == FString("FMeshData"))
		{
			Visit(*static_cast<const FMeshData*>(Address));
		}
		else if (Property->Struct)
		{
			for (const FProperty* Field : Property->Struct->ChildProperties)
			{
				ForEachMesh(Field, Field->ContainerPtrToValuePtr<void>(Address), Visit);
			}
		}
		break;
	case EPropertyKind::Array:
		for (int32 Index = 0; Index < Property->ArrayOps->Num(Address); ++Index)
		{
			ForEachMesh(Property->Inner, Property->ArrayOps->GetElement(const_cast<void*>(Address), Index), Visit);
		}
		break;
	case EPropertyKind::Map:
		Property->MapOps->ForEach(Address, [&](const void*, const void* Value) { ForEachMesh(Property->ValueProp, Value, Visit); });
		break;
	default:
		break;
	}
}

// Whole triangles whose corners name vertices of the mesh.
bool TrianglesNameVertices(const FMeshData& Mesh)
{
	if (Mesh.Tris.Num() % 3 != 0)
	{
		return false;
	}
	for (int32 Corner : Mesh.Tris)
	{
		if (Corner < 0 || Corner >= Mesh.Verts.Num())
		{
			return false;
		}
	}
	return true;
}

bool AllMeshesSound(const UFunction* Function, const uint8* Block, bool bOutputs)
{
	bool bSound = true;
	for (const FProperty* Param : Function->ChildProperties)
	{
		const bool bOutput = Param->HasAnyPropertyFlags(CPF_OutParm | CPF_ReturnParm) && !Param->HasAnyPropertyFlags(CPF_ConstParm);
		if (bOutputs ? bOutput : !Param->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			ForEachMesh(Param, Param->ContainerPtrToValuePtr<void>(Block), [&](const FMeshData& Mesh) { bSound = bSound && TrianglesNameVertices(Mesh); });
		}
	}
	return bSound;
}

struct FRunState
{
	FCaseContext Context;
	bool bVerbose = false;
	bool bTimes = false;
	int32 Calls = 0;
	std::vector<std::string> Notes;
	bool bHarvest = true;
	std::vector<TArray<uint8>> HarvestedBytes;
	std::vector<FString> HarvestedText;
	// Calls that made a mesh with broken triangles out of meshes whose triangles were all sound.
	std::vector<std::string> BrokenResults;
};

// Keeps a few of the bytes and texts that operations returned, of different lengths, no more than
// three from one operation.
void Harvest(const UFunction* Function, uint8* Block, FRunState& State, int32& TakenHere)
{
	for (const FProperty* Param : Function->ChildProperties)
	{
		if (!Param->HasAnyPropertyFlags(CPF_OutParm | CPF_ReturnParm) || TakenHere >= 3)
		{
			continue;
		}
		const void* Address = Param->ContainerPtrToValuePtr<void>(Block);
		if (Param->CppType == FString("TArray<uint8>"))
		{
			const TArray<uint8>& Bytes = *static_cast<const TArray<uint8>*>(Address);
			bool bNew = Bytes.Num() > 0 && State.HarvestedBytes.size() < 5;
			for (const TArray<uint8>& Kept : State.HarvestedBytes)
			{
				bNew = bNew && Kept.Num() != Bytes.Num();
			}
			if (bNew)
			{
				State.HarvestedBytes.push_back(Bytes);
				++TakenHere;
			}
		}
		else if (Param->Kind == EPropertyKind::Str)
		{
			const FString& Text = *static_cast<const FString*>(Address);
			bool bNew = Text.Len() > 0 && State.HarvestedText.size() < 4;
			for (const FString& Kept : State.HarvestedText)
			{
				bNew = bNew && Kept.Len() != Text.Len();
			}
			if (bNew)
			{
				State.HarvestedText.push_back(Text);
				++TakenHere;
			}
		}
	}
}

// Pairs of parameters are where most calls go; an operation whose calls are slow (a boolean of two
// closed meshes) gets the pairs with a discrete parameter only, or none, and the pairs under each
// method only with the time left, so the run stays short however many operations there are.
constexpr double PairBudgetSeconds = 1.0;
constexpr double SlowCallSeconds = 0.05;

struct FOperationRun
{
	UFunction* Function;
	FRunState& State;
	std::vector<UObject*> Made;
	FCaseContext Context;
	std::vector<const FProperty*> Params;
	std::vector<FCandidates> Candidates;
	int32 Harvested = 0;
	// No mesh can come from bytes, text, files, stores or objects, so every mesh out is made from the
	// meshes in.
	bool bMeshesOnlyFromMeshes = true;

	FOperationRun(UFunction* InFunction, FRunState& InState) : Function(InFunction), State(InState), Context(InState.Context)
	{
		Context.bFileOperation = IsFileOperation(Function);
		Context.MadeObjects = &Made;
		if (!State.bHarvest)
		{
			Context.HarvestedBytes = &State.HarvestedBytes;
			Context.HarvestedText = &State.HarvestedText;
		}
		for (const FProperty* Param : Function->ChildProperties)
		{
			if (!Param->HasAnyPropertyFlags(CPF_ReturnParm))
			{
				Params.push_back(Param);
				Candidates.push_back(CandidatesFor(Param, Context));
				const EPropertyKind Kind = Param->Kind;
				if (Kind == EPropertyKind::Str || Kind == EPropertyKind::Name || Kind == EPropertyKind::Object || Param->CppType == FString("TArray<uint8>"))
				{
					bMeshesOnlyFromMeshes = false;
				}
			}
		}
	}

	// Stores and objects keep what earlier calls left; bytes and text get the harvest.
	bool ReachesWhatEarlierCallsLeft() const
	{
		for (const FProperty* Param : Params)
		{
			if (Param->Kind == EPropertyKind::Name || Param->Kind == EPropertyKind::Object || Param->Kind == EPropertyKind::Str ||
				Param->CppType == FString("TArray<uint8>"))
			{
				return true;
			}
		}
		return false;
	}

	std::string Describe(const FCase& Case) const
	{
		std::string Description = Function->GetName().ToUtf8() + "(";
		for (size_t P = 0; P < Params.size(); ++P)
		{
			std::string Label = Candidates[P][Case.Choice[P]].Label;
			for (const FAlias& Alias : Case.Aliases)
			{
				if (Alias.Param == P)
				{
					Label = "the storage of " + Params[Alias.Target]->GetName().ToUtf8() + (Alias.Member ? "." + Alias.Member->GetName().ToUtf8() : std::string());
				}
			}
			Description += (P ? ", " : "") + Params[P]->GetName().ToUtf8() + " = " + Label;
		}
		return Description + ")";
	}

	// Runs the cases; returns the seconds they took.
	double Run(const std::vector<FCase>& Cases, std::vector<double>* CaseSeconds = nullptr)
	{
		const int64 Started = NowMs();
		for (const FCase& Case : Cases)
		{
			const auto CaseStarted = std::chrono::steady_clock::now();
			std::snprintf(CurrentCase, sizeof(CurrentCase), "%s", Describe(Case).c_str());
			if (State.bVerbose)
			{
				std::fprintf(stderr, "%s\n", CurrentCase);
			}
			{
				FParamBlock Block(Function);
				for (size_t P = 0; P < Params.size(); ++P)
				{
					Candidates[P][Case.Choice[P]].Write(Params[P]->ContainerPtrToValuePtr<void>(Block.GetMemory()));
				}
				CallStartedMs = NowMs();
				if (Case.Aliases.empty())
				{
					const bool bSoundInput = bMeshesOnlyFromMeshes && AllMeshesSound(Function, Block.GetMemory(), false);
					Block.Call();
					if (bSoundInput && !AllMeshesSound(Function, Block.GetMemory(), true))
					{
						State.BrokenResults.push_back(CurrentCase);
					}
					if (State.bHarvest)
					{
						Harvest(Function, Block.GetMemory(), State, Harvested);
					}
				}
				else
				{
					CallThroughScript(Function, Block, Params, Case.Aliases);
				}
				// Background work the call started runs to its end before the next call.
				FEngineLoop::PumpUntilIdle(30.0);
				CallStartedMs = 0;
			}
			for (UObject* Object : Made)
			{
				DestroyObject(Object);
			}
			Made.clear();
			++State.Calls;
			if (CaseSeconds)
			{
				CaseSeconds->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - CaseStarted).count());
			}
		}
		const double Seconds = static_cast<double>(NowMs() - Started) / 1000.0;
		if (State.bTimes)
		{
			std::printf("[ robustness ] %-36s %6zu calls %8.3f s\n", Function->GetName().ToUtf8().c_str(), Cases.size(), Seconds);
		}
		return Seconds;
	}

	void RunFirstRound()
	{
		const std::vector<FCase> Singles = SingleCases(Params, Candidates);
		std::vector<double> Seconds;
		Run(Singles, &Seconds);
		// A value that alone makes a call slow (an amount that asks for millions of loop points) has
		// had its call; it is not combined further. The others give the expected cost of a call.
		std::set<std::pair<size_t, size_t>> Slow;
		double Total = 0.0;
		int32 Counted = 0;
		for (size_t Index = 0; Index < Singles.size(); ++Index)
		{
			const FCase& Case = Singles[Index];
			const size_t Changed = Params.size() - static_cast<size_t>(std::count(Case.Choice.begin(), Case.Choice.end(), size_t(0)));
			if (Seconds[Index] > SlowCallSeconds && Case.Aliases.empty() && Changed == 1)
			{
				for (size_t P = 0; P < Params.size(); ++P)
				{
					if (Case.Choice[P] != 0)
					{
						Slow.insert({P, Case.Choice[P]});
					}
				}
				continue;
			}
			Total += Seconds[Index];
			++Counted;
		}
		auto WithoutSlow = [&](std::vector<FCase> Cases) {
			std::erase_if(Cases, [&](const FCase& Case) {
				for (size_t P = 0; P < Params.size(); ++P)
				{
					if (Slow.count({P, Case.Choice[P]}))
					{
						return true;
					}
				}
				return false;
			});
			return Cases;
		};
		const double PerCall = Counted ? Total / Counted : 0.0;
		double Budget = PairBudgetSeconds;
		auto Affordable = [&](const std::vector<FCase>& Cases) { return PerCall * static_cast<double>(Cases.size()) <= Budget; };
		const std::string Name = Function->GetName().ToUtf8();
		const std::string Cost = std::to_string(static_cast<int64>(PerCall * 1e6)) + " us a call";
		std::vector<FCase> Pairs = WithoutSlow(PairCases(Params, Candidates, false));
		if (!Affordable(Pairs))
		{
			Pairs = WithoutSlow(PairCases(Params, Candidates, true));
			const bool bDiscreteAffordable = Affordable(Pairs);
			State.Notes.push_back(Name + ": " + Cost + ", so " + (bDiscreteAffordable ? "only pairs with an index, count, switch, method, name or object" : "no pairs of parameters"));
			if (!bDiscreteAffordable)
			{
				Pairs.clear();
			}
		}
		Budget -= Run(Pairs);
		const std::vector<FCase> Triples = WithoutSlow(MethodTriples(Params, Candidates));
		if (Affordable(Triples))
		{
			Run(Triples);
		}
		else
		{
			State.Notes.push_back(Name + ": " + Cost + ", so no pairs of parameters under each method");
		}
	}

	// A second round finds the stores and the shared objects as the first round left them.
	void RunSecondRound()
	{
		if (ReachesWhatEarlierCallsLeft())
		{
			Run(SingleCases(Params, Candidates));
		}
	}
};
} // namespace

TEST(Robustness, EveryOperationSurvivesHostileInput)
{
	EnsureEngineStarted();
	FTempFolder Temp;
	FRunState State;
	// KORVIK_ROBUSTNESS_VERBOSE=1 prints every call before it is made; KORVIK_ROBUSTNESS_TIMES=1 the
	// time each operation took.
	State.bVerbose = std::getenv("KORVIK_ROBUSTNESS_VERBOSE") != nullptr;
	State.bTimes = std::getenv("KORVIK_ROBUSTNESS_TIMES") != nullptr;
	State.Context.TempDir = Temp.Dir();
	std::vector<UObject*> Shared;
	State.Context.SharedObjects = &Shared;
	std::vector<std::pair<UFunction*, UObject*>> MadeByMakers;
	State.Context.MadeByMakers = &MadeByMakers;
	const std::vector<UFunction*> Functions = OperationsUnderTest();
	ASSERT_FALSE(Functions.empty());

	auto PreviousAbort = std::signal(SIGABRT, OnAbort);
#if defined(__SANITIZE_ADDRESS__)
	__asan_set_death_callback(&PrintCurrentCase);
#endif
	// The warnings that hostile input rightly causes would bury the output.
	KorvikLog::SetPrintVerbosity(ELogVerbosity::Error);
	{
		FWorkingFolder InsideTemp(Temp.GetPath());
		FWatchdog Watchdog(20000);
		for (UFunction* Function : Functions)
		{
			FOperationRun(Function, State).RunFirstRound();
		}
		// An operation that reads a component or a store after another filled it with a broken mesh,
		// and packed bytes and text that other operations made, cut short and spoilt.
		State.bHarvest = false;
		for (UFunction* Function : Functions)
		{
			FOperationRun(Function, State).RunSecondRound();
		}
	}
	KorvikLog::SetPrintVerbosity(ELogVerbosity::Warning);
	std::snprintf(CurrentCase, sizeof(CurrentCase), "(destroying the shared objects)");
	for (UObject* Object : Shared)
	{
		DestroyObject(Object);
	}
	for (const auto& [Maker, Object] : MadeByMakers)
	{
		if (Object)
		{
			DestroyObject(Object);
		}
	}
#if defined(__SANITIZE_ADDRESS__)
	__asan_set_death_callback(nullptr);
#endif
	std::signal(SIGABRT, PreviousAbort);
	std::printf("[ robustness ] %d calls over %d operations\n", State.Calls, static_cast<int32>(Functions.size()));
	for (const std::string& Note : State.Notes)
	{
		std::printf("[ robustness ] %s\n", Note.c_str());
	}
	EXPECT_FALSE(std::filesystem::exists("robust-plain.txt")) << "a file landed outside the run's folder";
	// Sound meshes in give sound meshes out: no operation may corrupt a mesh it was given or build
	// triangles that name vertices it does not have.
	EXPECT_TRUE(State.BrokenResults.empty()) << State.BrokenResults.size() << " calls made broken triangles, the first: " << (State.BrokenResults.empty() ? "" : State.BrokenResults.front());
	for (size_t Index = 0; Index < State.BrokenResults.size() && Index < 20; ++Index)
	{
		std::printf("[ broken   ] %s\n", State.BrokenResults[Index].c_str());
	}
}
