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
	static TArray<FVector> GetEdgeLoopFromMeshData(FMeshData& Data, bool Closed);
	static float GetLoopDistances(TArray<FVector>& Loop, TArray<float>& Dists);
	static float GetLoopDistancesFromStart(TArray<FVector>& Loop, TArray<float>& Dists, bool Closed);
	static FVector GetPointOnLoop(TArray<FVector>& Loop, float Alpha);
	static float TotalLoopLength(TArray<FVector>& Loop);

	// ---- Loop pre-processing and loop mirroring ----
	static void PreProcessLoop(TArray<FVector>& Loop, LoopPreProcessType Operation, float Amount);
	static FMeshData MirrorLoop(FMeshData& Data, AxisEnum axis, bool InPlace, bool& Mirrored, float Threshold);

	// ---- Triangle adjacency and surface walking ----
	static void MapSurface(FMeshData& Data, TMap<FTriEdge, FTriEdge>& Map);
	static bool MapContainsTriEdge(TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find);
	static FTriEdge GetTriEdgeFromMap(TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find);
	static int32 NextTriangle(FMeshData& Data, TMap<FTriEdge, FTriEdge> Map, int32 Tri, FVector Point, FVector Dir, FVector& Out, FVector& OutDir);

	// ---- Random and weighted sampling ----
	static FVector RandomPointOnTriangle(FVector& A, FVector& B, FVector& C, int32 Seed);
	static FVector RandomPointOnSurface(FMeshData& Data, TMap<int32, int32>& Map, int32 Seed, float Adjust, FVector& Normal, FVector2D& UV, FVector Bias, int32& TriIndex);
	static int32 WeightedRandom(TMap<int32, int32>& Map, int32 Seed);
	static bool WeightedTriMap(FMeshData& Data, TMap<int32, int32>& Map, bool Force, float Adjust, FVector Bias);

	// ---- Pixel grids and pixel walks ----
	static void GetPixelsAsLinearColor(UTextureRenderTarget2D* Target, TArray<FLinearColor>& out);
	static FCoord Index2_XY(int32 Index, int32 Width);
	static int32 XY_2Index(FCoord XY, int32 Width);
	static bool WalkPixels(TArray<FLinearColor>& Pix, int32 Width, float wWidth, FMeshData& OutData, float MinDist);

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
