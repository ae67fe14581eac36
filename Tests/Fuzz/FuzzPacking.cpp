// Unpacking reads any bytes or text into a mesh or a collection without reading or allocating past
// them; what came out packs into bytes that unpack to an equal record and pack again to the same
// bytes.
#include "FuzzSupport.h"
#include "KorvikBPLibrary.h"

namespace
{
template <typename T>
bool SameBits(const TArray<T>& A, const TArray<T>& B)
{
	return A.Num() == B.Num() && (A.Num() == 0 || std::memcmp(A.GetData(), B.GetData(), sizeof(T) * static_cast<size_t>(A.Num())) == 0);
}
bool SameBits(float A, float B) { return std::memcmp(&A, &B, sizeof(float)) == 0; }

// Every field a script sees, NaN equal to itself.
bool SameMesh(const FMeshData& A, const FMeshData& B)
{
	return SameBits(A.Verts, B.Verts) && SameBits(A.Tris, B.Tris) && SameBits(A.Normals, B.Normals) && SameBits(A.UVs, B.UVs) && SameBits(A.Colors, B.Colors) &&
		SameBits(A.Time, B.Time) && A.Updated == B.Updated;
}

bool SameStorage(const FMeshDataStorage& A, const FMeshDataStorage& B)
{
	if (A.Array.Num() != B.Array.Num() || A.Map.Num() != B.Map.Num() || !(A.Name == B.Name) || A.Name.GetNumber() != B.Name.GetNumber() ||
		!SameBits(A.Time, B.Time) || A.Updated != B.Updated)
	{
		return false;
	}
	for (int32 Index = 0; Index < A.Array.Num(); ++Index)
	{
		if (!SameMesh(A.Array[Index], B.Array[Index]))
		{
			return false;
		}
	}
	std::vector<std::pair<FName, const FMeshData*>> InA, InB;
	for (const auto& Element : A.Map)
	{
		InA.push_back({Element.Key, &Element.Value});
	}
	for (const auto& Element : B.Map)
	{
		InB.push_back({Element.Key, &Element.Value});
	}
	for (size_t Index = 0; Index < InA.size(); ++Index)
	{
		if (!(InA[Index].first == InB[Index].first) || !SameMesh(*InA[Index].second, *InB[Index].second))
		{
			return false;
		}
	}
	return true;
}

void MeshRoundTrip(FMeshData First, KorvikFuzz::FBudget& Budget)
{
	Budget.Stage("pack and unpack the unpacked mesh");
	TArray<uint8> Packed = UKorvikBPLibrary::PackMeshDataIntoBytes(First);
	FMeshData Second = UKorvikBPLibrary::UnpackMeshDataFromBytes(Packed);
	if (!SameMesh(First, Second))
	{
		KorvikFuzz::Fail("an unpacked mesh, packed and unpacked again, came back different");
	}
	if (UKorvikBPLibrary::PackMeshDataIntoBytes(Second) != Packed)
	{
		KorvikFuzz::Fail("equal meshes packed into different bytes");
	}
	Budget.Stage("the mesh through Base64 text");
	FString Text = UKorvikBPLibrary::PackMeshDataIntoString(First);
	if (!SameMesh(First, UKorvikBPLibrary::UnpackMeshDataFromString(Text)))
	{
		KorvikFuzz::Fail("an unpacked mesh came back different through text");
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KorvikFuzz::Start();
	KorvikFuzz::FBudget Budget(2.0);
	TArray<uint8> Bytes;
	Bytes.Append(Data, static_cast<int32>(Size));

	Budget.Stage("unpack bytes into a mesh");
	MeshRoundTrip(UKorvikBPLibrary::UnpackMeshDataFromBytes(Bytes), Budget);

	Budget.Stage("unpack bytes into a collection");
	FMeshDataStorage Storage = UKorvikBPLibrary::UnpackMeshDataStorageFromBytes(Bytes);
	Budget.Stage("pack and unpack the unpacked collection");
	TArray<uint8> PackedStorage = UKorvikBPLibrary::PackMeshDataStorageIntoBytes(Storage);
	FMeshDataStorage Again = UKorvikBPLibrary::UnpackMeshDataStorageFromBytes(PackedStorage);
	if (!SameStorage(Storage, Again))
	{
		KorvikFuzz::Fail("an unpacked collection, packed and unpacked again, came back different");
	}
	if (UKorvikBPLibrary::PackMeshDataStorageIntoBytes(Again) != PackedStorage)
	{
		KorvikFuzz::Fail("equal collections packed into different bytes");
	}

	// The bytes as Base64 text of a mesh: both as the text they spell and as the encoding of
	// themselves, so the fuzzer reaches the mesh reader through text too.
	Budget.Stage("unpack text into a mesh");
	FString Spelled(std::u16string(Data, Data + Size));
	MeshRoundTrip(UKorvikBPLibrary::UnpackMeshDataFromString(Spelled), Budget);
	FString Encoded = UKorvikBPLibrary::ByteArrayToString(Bytes);
	if (!SameMesh(UKorvikBPLibrary::UnpackMeshDataFromString(Encoded), UKorvikBPLibrary::UnpackMeshDataFromBytes(Bytes)))
	{
		KorvikFuzz::Fail("the Base64 text of bytes unpacked differently from the bytes");
	}
	return 0;
}
