/*
 * Turns a reflected property into a list of labelled routines, each writing one value into memory
 * that already holds a constructed value of that type. CandidatesFor picks by kind and comes back
 * to itself through arrays, maps and records, with Depth limiting how far nested lists grow. Order
 * inside a list matters, because single-element arrays and maker arguments take the front entry.
 * FCaseContext holds pointers to object pools and harvested samples; object routines use the pools
 * when they are run, not when the list is built, so what it points to must outlive the candidates.
 */
#pragma once
// Hostile and sane values for any reflected parameter type, written over a default-constructed value:
// broken meshes (empty, NaN, infinite and huge vertices, triangles naming no vertex, short attribute
// arrays, non-manifold and bowtie shapes), NaN and infinite numbers, indices that name nothing,
// unbound delegates, null and pending-kill objects. The robustness sweep and the fuzz targets share
// them.
#include "KorvikBPLibrary.h"
#include "KorvikParamBlock.h"
#include "KorvikTestShapes.h"
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace KorvikHostile
{
inline const float NaN = std::numeric_limits<float>::quiet_NaN();
inline const float Inf = std::numeric_limits<float>::infinity();

// One hostile (or sane) value for a parameter: a label for messages and a routine that writes the
// value over a default-constructed value of the parameter's type.
struct FCandidate
{
	std::string Label;
	// Dest must be constructed beforehand: a routine assigns to the value or edits it in place,
	// and some, such as "default record", leave it untouched.
	std::function<void(void* Dest)> Write;
};
using FCandidates = std::vector<FCandidate>;

// V is captured by copy, so the candidate outlives its source and can be written repeatedly. T
// must be exactly the type stored at Dest, since the cast from void* checks nothing; that is why
// callers spell out int32(0) or uint8(0).
template <typename T>
inline FCandidate Value(std::string Label, T V)
{
	return {std::move(Label), [V](void* Dest) { *static_cast<T*>(Dest) = V; }};
}

// ---- meshes ----
// 3 x 3 vertices, 8 triangles facing +Z, every attribute complete: an open sheet with a border.
inline FMeshData Grid()
{
	FMeshData Mesh = KorvikTestShapes::WithAttributes(KorvikTestShapes::Grid(2, 2, 10.f));
	for (int32 Vertex = 0; Vertex < Mesh.Verts.Num(); ++Vertex)
	{
		// Two cells of 10 units make the sheet 20 wide, so a vertex at X = 10 gets U = 0.5.
		// Writing by index relies on WithAttributes having sized UVs and Colors to the vertex
		// count.
		Mesh.UVs[Vertex] = FVector2D(Mesh.Verts[Vertex].X / 20.f, Mesh.Verts[Vertex].Y / 20.f);
		Mesh.Colors[Vertex] = FLinearColor(Mesh.UVs[Vertex].X, Mesh.UVs[Vertex].Y, 1.f, 1.f);
	}
	return Mesh;
}

// A closed box, corners shared, outward by the library's triangle orientation.
inline FMeshData Cube()
{
	FMeshData Mesh = KorvikTestShapes::WithAttributes(KorvikTestShapes::Box(FVector(-10.f, -10.f, -10.f), FVector(10.f, 10.f, 10.f), true));
	for (int32 Vertex = 0; Vertex < Mesh.Verts.Num(); ++Vertex)
	{
		// The box is centred on the origin, so a corner's own direction points outward: (10, 10,
		// 10) gives about 0.577 on each axis, one smooth normal for the three faces that share it.
		Mesh.Normals[Vertex] = Mesh.Verts[Vertex].GetSafeNormal();
		// Z plays no part, so corners above one another share a UV: (10, -10, 10) and (10, -10,
		// -10) both get (1, 0).
		Mesh.UVs[Vertex] = FVector2D(Mesh.Verts[Vertex].X > 0.f ? 1.f : 0.f, Mesh.Verts[Vertex].Y > 0.f ? 1.f : 0.f);
	}
	return Mesh;
}

// Every entry starts from a fresh Grid, so an edit can count on 9 vertices and 24 Tris entries.
// Keep the first four in place: StructCandidates cuts the list to them inside collections.
inline FCandidates MeshCandidates()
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
		Mesh("infinite vertices",
			[](FMeshData& M) {
				// Y now spans -Inf to Inf, so a centre taken as (min + max) / 2 becomes NaN
				// although no NaN is stored in the mesh.
				M.Verts[0] = FVector(Inf, -Inf, 0.f);
				M.Verts[8] = FVector(0.f, Inf, Inf);
			}),
		Mesh("huge vertices",
			[](FMeshData& M) {
				for (FVector& V : M.Verts)
				{
					// The coordinates stay finite, but a coordinate of 10 becomes 1e31 and its
					// square, 1e62, overflows a float to infinity.
					V *= 1e30f;
				}
			}),
		Mesh("Tris naming no vertex",
			[](FMeshData& M) {
				// The spoilt entries lie in triangles 0, 1, 3 and 7. Verts.Num() is 9, the first
				// index out of range, and catches a bound that is off by one; 1 << 20 lies far
				// beyond the array.
				M.Tris[1] = 99;
				M.Tris[5] = M.Verts.Num();
				M.Tris[9] = 1 << 20;
				M.Tris.Last() = 99;
			}),
		Mesh("negative Tris",
			[](FMeshData& M) {
				// Entries 0, 4 and 8 are the first, second and third corner of their triangles, so
				// a check that looks at one corner alone does not catch them all.
				M.Tris[0] = -1;
				M.Tris[4] = -7;
				M.Tris[8] = -1;
				M.Tris.Last() = -7;
			}),
		Mesh("Tris not a multiple of three",
			[](FMeshData& M) {
				M.Tris.Append({0, 1});
			}),
		Mesh("one stray Tris entry", [](FMeshData& M) { M.Tris = {2}; }),
		Mesh("short attributes",
			[](FMeshData& M) {
				// The lengths become 1, 0 and 2 against 9 vertices. They differ from each other,
				// so testing one array says nothing about the rest.
				M.Normals.SetNum(1);
				M.UVs.Empty();
				M.Colors.SetNum(2);
			}),
		Mesh("coincident vertices",
			[](FMeshData& M) {
				for (FVector& V : M.Verts)
				{
					// Every triangle shrinks to zero area, so a face normal computed from its
					// edges has no length to divide by.
					V = FVector(1.f, 1.f, 1.f);
				}
			}),
		Mesh("vertices without triangles", [](FMeshData& M) { M.Tris.Empty(); }),
		Mesh("triangles without vertices",
			[](FMeshData& M) {
				M.Verts.Empty();
				M.Normals.Empty();
				M.UVs.Empty();
				M.Colors.Empty();
			}),
		Mesh("repeated corners",
			[](FMeshData& M) {
				// Two triangles collapse to a point and the middle one to the edge 1-2, while
				// every index stays in range.
				M.Tris = {0, 0, 0, 1, 1, 2, 4, 4, 4};
			}),
		Mesh("long attributes",
			[](FMeshData& M) {
				// There are now 10 normals, 11 UVs and 10 colours for 9 vertices. The surplus
				// holds NaN, infinite or out-of-range numbers, so code that walks an attribute
				// array by its own length picks them up.
				M.Normals.Add(FVector(NaN, 0.f, 0.f));
				M.UVs.Append({FVector2D(9.f, 9.f), FVector2D(Inf, 0.f)});
				M.Colors.Add(FLinearColor(2.f, -1.f, 0.f, 1.f));
			}),
		Mesh("two pieces",
			[](FMeshData& M) {
				// Must be read before the loop grows Verts. It is 9 here, so the box's corner 0
				// becomes index 9 in the joined mesh.
				const int32 Base = M.Verts.Num();
				const FMeshData Box = Cube();
				for (int32 I = 0; I < Box.Verts.Num(); ++I)
				{
					// The shift puts the box at X 40 to 60, clear of the 20-unit sheet, so the two
					// pieces share neither vertices nor positions.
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
		Mesh("non-manifold edges",
			[](FMeshData& M) {
				// A third and fourth triangle on the edge 0-3, one of them turned over, and a repeated face.
				M.Verts.Add(FVector(0.f, 5.f, 10.f));
				// One entry goes to each attribute array, which keeps them all at 10 like Verts;
				// the new vertex is index 9 and only the connectivity is unusual.
				M.Normals.Add(FVector(1.f, 0.f, 0.f));
				M.UVs.Add(FVector2D(0.f, 0.f));
				M.Colors.Add(FLinearColor(0.f, 0.f, 0.f, 1.f));
				M.Tris.Append({0, 3, 9, 3, 0, 9, 0, 3, 1});
			}),
		Mesh("bowtie",
			[](FMeshData& M) {
				// Two fans that share the single vertex 4 and nothing else: one border passes it twice.
				M.Tris = {0, 3, 4, 0, 4, 1, 4, 7, 8, 4, 8, 5};
			}),
		Mesh("stale NaN bounds",
			[](FMeshData& M) {
				// The vertices stay sound and only the stored fields are wrong, so trouble shows
				// where code trusts these fields instead of measuring Verts.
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
	// Switches folder and file-name strings on in StringCandidates. While it is false, a string
	// parameter gets the general text values whatever its name is.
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

// The property's name is lowercased first, so Words must be lowercase. A match anywhere in the
// name counts: "OutputDir" contains "dir".
inline bool NameContains(const FProperty* Property, std::initializer_list<const char*> Words)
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

inline bool IsFolderParameter(const FProperty* Property) { return Property->Kind == EPropertyKind::Str && NameContains(Property, {"dir", "path", "folder"}); }
// StringCandidates asks IsFolderParameter first, so a name that fits both, such as "FilePath", is
// treated as a folder.
inline bool IsFileNameParameter(const FProperty* Property) { return Property->Kind == EPropertyKind::Str && NameContains(Property, {"file"}); }

// Declared ahead because the array, map and record builders call it before its definition. Depth 0
// means the parameter itself; each level of nesting adds one.
inline FCandidates CandidatesFor(const FProperty* Property, const FCaseContext& Context, int32 Depth = 0);

// Every sample as it is, cut short at lengths spread over it, and with one place spoilt at positions
// spread over it (a flipped byte, a length field claiming two billion elements).
inline FCandidates BytesMutations(const std::vector<TArray<uint8>>& Samples)
{
	FCandidates Result;
	int32 SampleIndex = 0;
	for (const TArray<uint8>& Sample : Samples)
	{
		const std::string Name = "harvested bytes #" + std::to_string(SampleIndex++);
		const int32 Num = Sample.Num();
		// Limits the work on long samples, and the lower bound of 1 keeps the loops advancing on
		// short ones. A 400-byte sample gets stride 10: 40 cuts, 40 flips and 40 huge numbers, 121
		// candidates with the sample itself. An empty sample yields only itself.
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
			// Inverting all eight bits changes the byte whatever it held.
			Flipped[At] ^= 0xFF;
			Result.push_back(Value(Name + " flipped at " + std::to_string(At), Flipped));
			TArray<uint8> Huge = Sample;
			for (int32 K = 0; K < 4 && At + K < Num; ++K)
			{
				// FF FF FF 7F reads as 2147483647, the largest int32, in little-endian order.
				// Within three bytes of the end the pattern is cut short rather than growing the
				// array.
				Huge[At + K] = K == 3 ? 0x7F : 0xFF;
			}
			Result.push_back(Value(Name + " huge number at " + std::to_string(At), Huge));
		}
	}
	return Result;
}

inline FCandidates TextMutations(const std::vector<FString>& Samples)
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
				// The spoiler replaces one character, so the length stays the same: "AAAA" spoilt
				// at 1 becomes "A!AA". "!" is outside the Base64 alphabet, while "=" is padding
				// that belongs only at the end.
				Result.push_back(Value(Name + " spoilt at " + std::to_string(At), Sample.Left(At) + FString(Spoiler) + Sample.Mid(At + 1)));
			}
		}
	}
	return Result;
}

// Distinct sane elements for arrays: a square loop of points, distinct numbers, and so on.
inline FCandidates SaneSequence(const FProperty* Inner, const FCaseContext& Context)
{
	const std::string& Type = Inner->CppType.ToUtf8();
	// The branches for known types each return four elements, so parallel array parameters agree
	// in length and the integers 0 to 3 can serve as indices into the four points.
	if (Type == "FVector")
	{
		return {Value("p0", FVector(0.f, 0.f, 0.f)), Value("p1", FVector(10.f, 0.f, 0.f)), Value("p2", FVector(10.f, 10.f, 0.f)),
			Value("p3", FVector(0.f, 10.f, 0.f))};
	}
	if (Type == "FVector2D")
	{
		return {Value("p0", FVector2D(0.f, 0.f)), Value("p1", FVector2D(1.f, 0.f)), Value("p2", FVector2D(1.f, 1.f)), Value("p3", FVector2D(0.f, 1.f))};
	}
	if (Type == "FLinearColor")
	{
		return {Value("black", FLinearColor(0.f, 0.f, 0.f, 1.f)), Value("white", FLinearColor(1.f, 1.f, 1.f, 1.f)),
			Value("white", FLinearColor(1.f, 1.f, 1.f, 1.f)), Value("black", FLinearColor(0.f, 0.f, 0.f, 1.f))};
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
	// The minimum matters: resizing a shorter list up to 3 would add candidates with an empty
	// Write, and calling one throws.
	All.resize(std::min<size_t>(All.size(), 3));
	return All;
}

inline FCandidate ArrayOf(const FProperty* Array, std::string Label, FCandidates Elements)
{
	const FProperty* Inner = Array->Inner;
	const FArrayOps* Ops = Array->ArrayOps;
	return {std::move(Label), [Inner, Ops, Elements](void* Dest) {
				// Sizing comes first because the element routines assign into existing elements.
				// With no Elements this leaves an empty array. Ops is borrowed from the property,
				// which must outlive the candidate.
				Ops->Resize(Dest, static_cast<int32>(Elements.size()));
				for (size_t Index = 0; Index < Elements.size(); ++Index)
				{
					Elements[Index].Write(Ops->GetElement(Dest, static_cast<int32>(Index)));
				}
				(void)Inner;
			}};
}

inline FCandidates ArrayCandidates(const FProperty* Array, const FCaseContext& Context, int32 Depth)
{
	const FCandidates Sane = SaneSequence(Array->Inner, Context);
	// Sane[0] is read here, so SaneSequence has to return at least one element for the inner type.
	FCandidates Result = {ArrayOf(Array, "sane array", Sane), ArrayOf(Array, "empty array", {}), ArrayOf(Array, "one element", {Sane[0]})};
	// Nested arrays stop at the three short forms above, which keeps lists of lists from
	// multiplying.
	if (Depth == 0)
	{
		// Every hostile element at once, between sane ones.
		FCandidates Mixed = Sane;
		// These follow the sane elements in the same array: for FVector, 4 sane and 8 further
		// values make 12 elements.
		for (const FCandidate& Element : CandidatesFor(Array->Inner, Context, Depth + 1))
		{
			Mixed.push_back(Element);
		}
		Result.push_back(ArrayOf(Array, "every kind of element", Mixed));
		// The same sane element over and over: coincident points, equal values.
		Result.push_back(ArrayOf(Array, "repeated element", {Sane[0], Sane[0], Sane[0], Sane[0]}));
		// These candidates replace the whole array instead of single elements, so the type must be
		// exactly TArray<uint8>, the type their routines assign to.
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

inline FCandidates MapCandidates(const FProperty* Map, const FCaseContext& Context, int32 Depth)
{
	const FProperty* KeyProp = Map->KeyProp;
	const FProperty* ValueProp = Map->ValueProp;
	const FMapOps* Ops = Map->MapOps;
	auto MapOf = [=](std::string Label, FCandidates Keys, FCandidates Values) {
		return FCandidate{std::move(Label), [=](void* Dest) {
							  Ops->Empty(Dest);
							  // Keys and values are paired by position and the longer list is cut:
							  // 7 integer keys with 2 bool values give at most 2 entries.
							  const size_t Count = std::min(Keys.size(), Values.size());
							  for (size_t Index = 0; Index < Count; ++Index)
							  {
								  alignas(16) uint8 KeyStorage[256];
								  alignas(16) uint8 ValueStorage[256];
								  // The buffers have a fixed size, so a larger key or value type
								  // must be stopped before InitializeValue writes past them.
								  check(KeyProp->GetSize() <= 256 && ValueProp->GetSize() <= 256);
								  // The buffers are raw bytes: construct before Write, which
								  // assigns, and destroy after Add. Both happen on each pass, so
								  // strings or arrays inside an entry are neither leaked nor
								  // carried into the next one.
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
		// Float keys include NaN here, which compares unequal to every key, itself included.
		Result.push_back(MapOf("hostile map", CandidatesFor(KeyProp, Context, Depth + 1), CandidatesFor(ValueProp, Context, Depth + 1)));
	}
	return Result;
}

inline FCandidates StructCandidates(const FProperty* Property, const FCaseContext& Context, int32 Depth)
{
	// The types named below get hand-picked values; any other record falls through to the walk
	// over its fields, which needs only reflection. Each name must agree with the C++ type its
	// branch writes.
	const std::string Type = Property->CppType.ToUtf8();
	if (Type == "FVector")
	{
		return {Value("(3,4,1)", FVector(3.f, 4.f, 1.f)), Value("zero", FVector(0.f, 0.f, 0.f)), Value("(-1,-7,0.5)", FVector(-1.f, -7.f, 0.5f)),
			Value("(0,0,1)", FVector(0.f, 0.f, 1.f)), Value("NaN", FVector(NaN, NaN, NaN)), Value("+inf", FVector(Inf, Inf, Inf)),
			Value("mixed inf", FVector(-Inf, 0.f, Inf)), Value("1e30", FVector(1e30f, 1e30f, 1e30f))};
	}
	if (Type == "FVector2D")
	{
		return {Value("(0.5,0.5)", FVector2D(0.5f, 0.5f)), Value("zero", FVector2D(0.f, 0.f)), Value("(-1,-7)", FVector2D(-1.f, -7.f)),
			Value("NaN", FVector2D(NaN, NaN)), Value("+inf", FVector2D(Inf, -Inf)), Value("1e30", FVector2D(1e30f, 1e30f))};
	}
	if (Type == "FLinearColor")
	{
		return {Value("red", FLinearColor(1.f, 0.f, 0.f, 1.f)), Value("zero", FLinearColor(0.f, 0.f, 0.f, 0.f)),
			Value("out of range", FLinearColor(-1.f, 2.f, 0.5f, 1e30f)), Value("NaN", FLinearColor(NaN, NaN, NaN, NaN)),
			Value("+inf", FLinearColor(Inf, Inf, Inf, Inf))};
	}
	if (Type == "FRotator")
	{
		return {Value("(30,45,60)", FRotator(30.f, 45.f, 60.f)), Value("zero", FRotator(0.f, 0.f, 0.f)), Value("NaN", FRotator(NaN, NaN, NaN)),
			Value("+inf", FRotator(Inf, Inf, Inf)), Value("1e30", FRotator(1e30f, -1e30f, 1e30f))};
	}
	if (Type == "FTransform")
	{
		// "zero scale" flattens everything to a point and has no inverse, so code that divides by
		// the scale meets 1 / 0.
		return {Value("identity", FTransform()), Value("turned", FTransform(FRotator(10.f, 20.f, 30.f), FVector(1.f, 2.f, 3.f), FVector(2.f, 0.5f, 1.f))),
			Value("zero scale", FTransform(FRotator(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f))),
			Value("NaN", FTransform(FRotator(NaN, 0.f, 0.f), FVector(NaN, NaN, NaN), FVector(NaN, 1.f, 1.f))),
			Value("+inf", FTransform(FRotator(0.f, 0.f, 0.f), FVector(Inf, 0.f, 0.f), FVector(Inf, Inf, Inf)))};
	}
	if (Type == "FBox")
	{
		// "inside-out" has Min above Max, so its size comes out as (-2, -2, -2).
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
			// Unlike the mesh helper, this does not reset the value first. Fill adds to what is
			// there, so "empty storage" is empty only over a default-constructed value.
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
						// The map takes its copy before the next line moves Data away. The running
						// number gives each mesh its own key, so none replaces another.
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
					// Three locations stand against one radius and no target, so indexing the
					// other two arrays by location runs out at different points.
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
		return {Value("(0,1)", FTriEdge(0, 1)), Value("(1,0)", FTriEdge(1, 0)), Value("(0,0)", FTriEdge(0, 0)), Value("(-1,-7)", FTriEdge(-1, -7)),
			Value("(99,5)", FTriEdge(99, 5))};
	}
	if (Type == "FCoord")
	{
		return {Value("(1,2,0,0)", FCoord(1, 2, 0, 0)), Value("zero", FCoord(0, 0, 0, 0)), Value("(-1,-7,0,0)", FCoord(-1, -7, 0, 0)),
			Value("(5,5,5,5)", FCoord(5, 5, 5, 5)), Value("(-7,3,-1,2)", FCoord(-7, 3, -1, 2))};
	}
	// Any other record: its default, and its fields walked through their own candidates together.
	FCandidates Result = {{"default record", [](void*) {}}};
	const UScriptStruct* Struct = Property->Struct;
	// Records are walked at depths 0 and 1 only; deeper ones keep their default, which also ends
	// the recursion for a record that contains its own type through an array.
	if (Struct && Depth < 2)
	{
		std::vector<std::pair<const FProperty*, FCandidates>> Fields;
		size_t Longest = 0;
		for (const FProperty* Field : Struct->ChildProperties)
		{
			Fields.push_back({Field, CandidatesFor(Field, Context, Depth + 1)});
			Longest = std::max(Longest, Fields.back().second.size());
		}
		// The number of rounds is the longest field list, not the product of all. With a float (8
		// values) and a bool (2), there are 8 rounds, and round 5 writes +inf and, as 5 % 2 is 1,
		// true.
		for (size_t Round = 0; Round < Longest; ++Round)
		{
			Result.push_back({"record fields #" + std::to_string(Round), [Fields, Round](void* Dest) {
								  for (const auto& [Field, Candidates] : Fields)
								  {
									  // A field without candidates keeps its default; without this
									  // test the remainder below would divide by zero.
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

inline FCandidates StringCandidates(const FProperty* Property, const FCaseContext& Context)
{
	// Nothing here contains a separator, so no string names a place outside the run's folder.
	if (Context.bFileOperation && IsFolderParameter(Property))
	{
		// Dropping the last character gives the folder without its separator, which relies on
		// TempDir ending in "/".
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
	// U+FFFF is a Unicode noncharacter, and the next line adds control character 1, so the string
	// also tests conversion and printing beyond plain text.
	Odd += FString(u"\u00e9\u6f22\uffff");
	Odd.AppendChar(TCHAR(1));
	FCandidates Result = {Value("text", FString("robust")), Value("empty string", FString("")), Value("odd string", Odd),
		Value("number text", FString("-1e30")), Value("nan text", FString("nan")), Value("base64-like", FString("AAAA====AA==")),
		Value("obj-like", FString("v 1 2\nf 1 9 -4\nvt x\n"))};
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
inline bool IsSimpleMaker(const UFunction* Maker)
{
	for (const FProperty* Param : Maker->ChildProperties)
	{
		// The return value has to be skipped before the tests below: it is an object itself, and
		// would otherwise rule out every maker.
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

inline FCandidates ObjectCandidates(const FProperty* Property, const FCaseContext& Context)
{
	FCandidates Result = {Value<UObject*>("null object", nullptr)};
	UClass* Class = Property->PropertyClass;
	// Without a constructor or either pool, null is the only candidate, so no object is made that
	// nobody keeps track of.
	if (Class && Class->ClassConstructor && Context.MadeObjects && Context.SharedObjects)
	{
		std::vector<UObject*>* Made = Context.MadeObjects;
		Result.push_back({"fresh object", [Class, Made](void* Dest) {
							  // Construction happens on each write, not when the list is built, so
							  // an unused candidate costs no object and writing it twice gives
							  // two.
							  UObject* Object = StaticConstructObject(Class, nullptr, NAME_None);
							  Made->push_back(Object);
							  *static_cast<UObject**>(Dest) = Object;
						  }});
		std::vector<UObject*>* Shared = Context.SharedObjects;
		Result.push_back({"shared object", [Class, Shared](void* Dest) {
							  UObject* Object = nullptr;
							  for (UObject* Existing : *Shared)
							  {
								  // The class must match exactly, so a pooled object of a derived
								  // class is not reused. If several match, the last one wins.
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
					// The returned class may derive from the wanted one, since such an object can
					// stand in for its parent.
					if (!Return || Return->Kind != EPropertyKind::Object || !Return->PropertyClass || !Return->PropertyClass->IsChildOf(Class) ||
						!IsSimpleMaker(Maker))
					{
						continue;
					}
					// A maker with parameters (points, a placement) gets the first, sane value of each.
					FCaseContext MakerContext = Context;
					// Arguments are built through CandidatesFor, which can reach object types
					// again inside arrays, maps or records. Clearing this pool stops makers from
					// calling makers without end.
					MakerContext.MadeByMakers = nullptr;
					Result.push_back({"made by " + Maker->GetName().ToUtf8(), [Maker, Makers, MakerContext](void* Dest) {
										  UObject* Object = nullptr;
										  for (const auto& [Known, Existing] : *Makers)
										  {
											  Object = Known == Maker ? Existing : Object;
										  }
										  if (!Object)
										  {
											  // Reached when no object is recorded for this maker.
											  // The result goes into the pool, so later writes,
											  // from other parameters too, get the same object
											  // without another call.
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
							  // The pointer is not null and the object still exists, so a plain
							  // null check passes; only a test for pending kill tells it apart.
							  Object->MarkPendingKill();
							  Made->push_back(Object);
							  *static_cast<UObject**>(Dest) = Object;
						  }});
	}
	return Result;
}

inline FCandidates CandidatesFor(const FProperty* Property, const FCaseContext& Context, int32 Depth)
{
	switch (Property->Kind)
	{
	case EPropertyKind::Int:
	{
		FCandidates Result;
		// 2 leads because the front value feeds makers as their argument; the zero and negative
		// numbers come after it.
		for (int32 V : {2, -7, -1, 0, 1, 3, 5})
		{
			Result.push_back(Value(std::to_string(V), V));
		}
		return Result;
	}
	case EPropertyKind::Float:
		// 1e-30 is positive, but its square, 1e-60, underflows to 0 in a float, so a divisor can
		// vanish after a test that the number is above 0.
		return {Value("0.5", 0.5f), Value("0", 0.f), Value("-1", -1.f), Value("1", 1.f), Value("NaN", NaN), Value("+inf", Inf), Value("1e30", 1e30f),
			Value("1e-30", 1e-30f)};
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
			// Counts only the "None" entries at the very front. E_None, E_A, E_B gives Sane = 1,
			// and the rotation yields E_A, E_B, E_None; a "None" further back stays where it is.
			if (bNone && Sane == Result.size())
			{
				++Sane;
			}
			// Written as one byte, so the property must store its enumerator in a uint8.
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
	// A kind without a case above keeps its default value but still yields one candidate, so
	// callers that take the front entry have something to run.
	return {{"default", [](void*) {}}};
}
} // namespace KorvikHostile
