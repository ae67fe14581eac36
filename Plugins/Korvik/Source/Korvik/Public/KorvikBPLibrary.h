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

	// ---- Packed bytes and text ----

	// ---- Text files ----

	// ---- OBJ files ----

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
