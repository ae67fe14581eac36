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
class USkinnedMeshComponent;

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

	// ---- Procedural mesh sections (KorvikProcMesh.cpp) ----
	static void ProceduralMeshFromMeshData(UProceduralMeshComponent* Mesh, FMeshData& Data, int32 SectionIndex, bool Collision);
	static void ProceduralMeshFromMeshDataStorage(UProceduralMeshComponent* Mesh, FMeshDataStorage& Data, int32 SectionIndex, bool Collision);
	static void GetProcMeshAllData(UProceduralMeshComponent* Proc, FMeshDataStorage& Data);
	static void GetProcMeshSectionData(UProceduralMeshComponent* Proc, FMeshData& Data, int32 Section);
	static void SetUseComplexAsSimpleCollision(UProceduralMeshComponent* Mesh, bool Value);

	// ---- Skeletal meshes and vertex collapse (KorvikSkeletal.cpp) ----
	static FMeshData GetSkeletalMeshData(USkeletalMeshComponent* Mesh, bool VelocityCorrect, bool WorldSpace, TArray<FVector>& StaticVerts);
	static void UpdateMeshDataSkelVerts(FMeshData& Data, USkeletalMeshComponent* Mesh, TArray<FVector>& StaticVerts, TMap<int32, int32>& Remap);
	static void UpdateSkelVerts(UProceduralMeshComponent* Proc, USkeletalMeshComponent* Mesh, TArray<FVector>& StaticVerts, FCollapseVerts CollapseData,
		TMap<int32, int32>& Remap);
	static void CollapseVerts(USkeletalMeshComponent* Mesh, TArray<FVector>& Verts, TArray<FVector>& StaticVerts, FCollapseVerts CollapseData);
	static FName GetClosestBone(USkinnedMeshComponent* Mesh, TArray<FName>& Ignore, FVector Loc, bool WorldLoc, FVector& Out);

	// ---- Dynamic-mesh bridge, boolean and convex hull ----

	// ---- Simplification and reduction ----

	// ---- Background boolean ----

	// ---- Appending and separating ----

	// ---- Welding and vertex clean-up ----

	// ---- Quad flips and face inversion ----

	// ---- Normals ----
};
