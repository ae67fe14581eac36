#pragma once
// The library of mesh operations that scripts call by name. Every operation is a static function;
// each topic's source file implements and registers its own.
#include "KorvikTypes.h"
#include "Kismet/BlueprintFunctionLibrary.h"

class UProceduralMeshComponent;
class USkeletalMeshComponent;
class USplineComponent;
class UTextureRenderTarget2D;
class UMaterialInterface;

class UKorvikBPLibrary : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UKorvikBPLibrary, UBlueprintFunctionLibrary)

public:
	// ---- Cached bounds (KorvikBounds.cpp) ----
	static void AddToBounds(FMeshData& Data, FVector Vert);
	static void CalcMeshDataBounds(FMeshData& Data, bool Force);
	static void CalcStorageBounds(FMeshDataStorage& Data, bool Force);
	static void GetBounds(FMeshData& Data, FVector& Min, FVector& Max);
	static void GetBoundsExtent(FMeshData& Data, FVector& Center, FVector& Extent, float& Radius);
	static void GetStorageBounds(FMeshDataStorage& Data, FVector& Min, FVector& Max);
	static void GetStorageBoundsExtent(FMeshDataStorage& Data, FVector& Center, FVector& Extent, float& Radius);

	// ---- Named stores and clock (KorvikStores.cpp) ----
	static void StoreMeshData(FName Name, FMeshData& Data);
	static void StoreMeshStorage(FName Name, FMeshDataStorage& Data);
	static FMeshData RetrieveMeshData(FName Name, bool& Found);
	static FMeshDataStorage RetrieveMeshStorage(FName Name, bool& Found);
	static void RemoveMeshData(FName Name);
	static void RemoveMeshStorage(FName Name);
	static void ClearMeshData(FMeshData& Data);
	static float Now();

	// ---- Packed bytes and text (KorvikPacking.cpp) ----
	static TArray<uint8> PackMeshDataIntoBytes(FMeshData& Data);
	static FString PackMeshDataIntoString(FMeshData& Data);
	static TArray<uint8> PackMeshDataStorageIntoBytes(FMeshDataStorage& Data);
	static FMeshData UnpackMeshDataFromBytes(TArray<uint8>& In);
	static FMeshData UnpackMeshDataFromString(FString& Str);
	static FMeshDataStorage UnpackMeshDataStorageFromBytes(TArray<uint8>& In);
	static FString ByteArrayToString(const TArray<uint8>& Bytes);
	static TArray<uint8> StringToByteArray(FString& String);

	// ---- Text files (KorvikTextFiles.cpp) ----
	// The path is the folder string followed directly by the file name: no separator is inserted,
	// so callers end the folder with "/" themselves ("C:/Out" and "m.txt" give "C:/Outm.txt").
	static bool ReadFromFile(FString LoadDir, FString FileName, FString& OutStr);
	static bool WriteToFile(FString SaveDir, FString FileName, FString SaveText, bool AllowOverWriting);

	// ---- OBJ files (KorvikObj.cpp) ----
	static void SaveMeshDataAsObj(FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up);
	static bool LoadMeshDataFromObj(FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up);

	// ---- Triangle primitives and interpolation ----

	// ---- Point tests, projections and intersections ----

	// ---- Mesh measures ----

	// ---- Edge loops and loop distances ----

	// ---- Loop pre-processing and loop mirroring ----

	// ---- Triangle adjacency and surface walking ----

	// ---- Random and weighted sampling ----

	// ---- Pixel grids and pixel walks ----

	// ---- Procedural mesh sections ----

	// ---- Skeletal meshes and vertex collapse ----

	// ---- Dynamic-mesh bridge, boolean and convex hull ----

	// ---- Simplification and reduction ----

	// ---- Background boolean ----

	// ---- Appending and separating ----

	// ---- Welding and vertex clean-up ----

	// ---- Quad flips and face inversion ----

	// ---- Normals ----
};
