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

	// ---- Triangle primitives and interpolation (KorvikTriangles.cpp) ----
	// Unit normal (p3 - p1) x (p2 - p1); a cross product with squared length of 1e-8 or less is
	// returned as it is (zero for collinear points).
	static FVector TriNormal(FVector& p1, FVector& p2, FVector& p3);
	// Exactly the negation of TriNormal.
	static FVector InvTriNormal(FVector& p1, FVector& p2, FVector& p3);
	// The triangle's area (half the length of the cross product), despite the name.
	static float TriangleRadius(FVector& A, FVector& B, FVector& C);
	// Squared distance.
	static float FastDist(FVector A, FVector B);
	// The corners of the triangle at Tris position Tri; outputs are left alone when there is none.
	static void GetTriangle(FMeshData& Data, int32 Tri, FVector& A, FVector& B, FVector& C);
	// 0, 1 or 2 for the first corner holding TriIndex, -1 if none does.
	static int32 GetThisTriIndex(int32 A, int32 B, int32 C, int32 TriIndex);
	// The first corner that is neither Check1 nor Check2, else A.
	static int32 GetMissingTriIndex(int32 A, int32 B, int32 C, int32 Check1, int32 Check2);
	// The lowest index within GoodEnough of Loc, else the nearest (lowest index on ties), -1 if none.
	static int32 GetClosestVert(FMeshData& Data, FVector Loc, float GoodEnough);
	// Area-weighted interpolation with unsigned sub-triangle areas (no extrapolation outside).
	static float TriInterpFloat(FVector& Point, FVector& A, FVector& B, FVector& C, float& VA, float& VB, float& VC);
	static FVector TriInterpVector(FVector& Point, FVector& A, FVector& B, FVector& C, FVector& VA, FVector& VB, FVector& VC);
	static FVector2D TriInterpVector2D(FVector& Point, FVector& A, FVector& B, FVector& C, FVector2D& VA, FVector2D& VB, FVector2D& VC);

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
	static void AppendMeshData(FMeshData& A, FMeshData& B);
	static void ApartMeshData(FMeshData& Data, TArray<FMeshData>& OutArr, float Tol);

	// ---- Welding and vertex clean-up ----
	static FMeshData WeldMeshData(FMeshData& Data, float Tol, bool InPlace, bool RemoveUnused);
	static FMeshData RemoveUnusedVerts(FMeshData& Data, bool RemoveDegen, bool InPlace);
	static void RediscoverVerts(FMeshData& Data, TArray<FVector>& Verts, float GoodEnough, TMap<int32, int32>& Remap, bool Reverse);
	static void DeleteTriangle(FMeshData& Data, int32 TriIndex, bool DoSwap);
	static FMeshData RandomShiftMeshDataVerts(FMeshData& Data, float MinDist, float MaxDist, float Tol);

	// ---- Quad flips and face inversion ----
	static void FlipQuadTriEdge(FMeshData& Data, int32 Tri1, int32 Tri2);
	static void FlipQuad_PrioritizeAvgSize(FMeshData& Data, int32 Tri1, int32 Tri2);
	static void RelaxQuadTriOrientation(FMeshData& Data);
	static FMeshData InvertMeshDataFaces(FMeshData& Data, bool InPlace);

	// ---- Normals ----
	static void SetNormalsToFace(FMeshData& Data, bool SplitNormalsFirst);
	static void SplitNormals(FMeshData& Data);
	static void SoftenNormals(FMeshData& Data, float Alpha, float AvgAlpha);
	static void ScaleMeshDataByNormals(FMeshData& Data, float Amount);
};
