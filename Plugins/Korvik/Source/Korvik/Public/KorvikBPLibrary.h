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

	// ---- Point tests, projections and intersections (KorvikPointTests.cpp) ----
	// Inside when the three edge values, measured along the triangle's TriNormal, are positive (no
	// starting point: 0 is outside) or not negative (with a starting point other than (0, 0, 0)).
	// Outside, ClosestSide (0 = A-B, 1 = B-C, 2 = C-A) and Out name the first failing edge and a point
	// on it; inside, Out = Point and ClosestSide is the side with the smallest value.
	static bool PointInsideTriangle(FVector& OptionalStartingPoint, FVector& Point, FVector& A, FVector& B, FVector& C, int32& ClosestSide, FVector& Out, bool ClampToTri);
	// In the prism over the triangle, open along its TriNormal and reaching Tol below its plane.
	static bool PointInsideTriPrism(FMeshData& Data, FVector Point, int32 Tri, float Tol);
	// The nearest point of the closed triangle to Point's projection onto its plane; Point itself
	// when there is no such triangle.
	static FVector ProjectPointToTri(FMeshData& Data, FVector Point, int32 Tri);
	// Dir without its component along the triangle's normal; Dir when there is no such triangle.
	static FVector ProjectVectorToTri(FMeshData& Data, FVector Dir, int32 Tri);
	// The nearest point of the mesh's triangles (within a distance of 10,000), stopping at the first
	// triangle whose squared distance is at most Tol.
	static FVector SnapPointToMesh(FMeshData& Data, FVector Point, bool& Success, int32& TriIndex, float Tol);
	// The point of line A nearest to line B. Intersected is set when that approach lies outside
	// segment B, and with ClampToSegment also when the point lies within segment A.
	static FVector LineIntersect3D(FVector A1, FVector A2, FVector B1, FVector B2, bool ClampToSegment, bool& Intersected);
	// Segments A-A2 and B-B2 crossing in the X/Y plane; Out (Z along A) is written only when they do.
	static bool LineIntersection(FVector& A, FVector& A2, FVector& B, FVector& B2, FVector& Out);

	// ---- Mesh measures (KorvikMeasures.cpp) ----
	// The enclosed volume (centimetre positions) in cubic metres and cubic centimetres: the absolute
	// value of the summed signed tetrahedra spanned by the origin and each triangle.
	static void GetMeshVolume(FMeshData& Data, float& CubicM, float& CubicCm);
	// The centre of the enclosed volume at uniform density; not finite when the signed volumes
	// cancel (an empty, flat or suitably open mesh).
	static FVector GetCenterOfMass(FMeshData& Data);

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

	// ---- Dynamic-mesh bridge, boolean and convex hull (KorvikBoolean.cpp) ----
	static FMeshData MeshBoolean(FMeshData& MeshA, FTransform TransformA, FMeshData& MeshB, FTransform TransformB, BooleanType Type, float Tol, float WindingTol);
	static FMeshData ConvexHull(FMeshData& Data, int32 FaceCount);

	// ---- Simplification and reduction (KorvikSimplify.cpp) ----
	static FMeshData SimplifyMeshData(FMeshData& Data, int32 TriCount, float StitchDist);
	static FMeshData ReduceMeshData(FMeshData& Data, float Deviation, float StitchDist);

	// ---- Background boolean (KorvikAsyncBoolean.cpp) ----
	static void AsyncMeshBoolean(int32 ID, FMeshData& MeshA, FTransform TransformA, FMeshData& MeshB, FTransform TransformB, BooleanType Type, float Tol,
		FAsyncBooleanDelegate Completed);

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

	// ---- Vertex colours (KorvikColors.cpp) ----
	// Each reads Verts (and Tris for the blend) and writes only Colors. Colours are linear floats,
	// never clamped; NaN or infinite inputs give NaN or infinite colours, never a crash.

	// Colors becomes exactly one Color per vertex (longer arrays shrink, shorter ones grow).
	static void ColorMesh(FMeshData& Data, FLinearColor Color);
	// InPlace: ColorMesh on Data, returning an empty record. Otherwise Data is left alone and a
	// recoloured copy is returned.
	static FMeshData SetMeshDataColor(FMeshData& Data, FLinearColor Color, bool InPlace);
	// One colour per vertex from ColorA at PointA to ColorB at PointB, by the vertex's projection on
	// the line (clamped to the segment); a vertex whose position along it is not a number, and every
	// vertex when the points coincide, gets ColorA.
	static void GradientColorMesh(FMeshData& Data, FVector PointA, FVector PointB, FLinearColor ColorA, FLinearColor ColorB);
	// Vertices strictly inside the sphere move toward Color by Opacity (1 or more sets it, negative
	// pushes away); no falloff. A Colors array shorter than Verts is first replaced by transparent
	// black on every vertex, so any partial colours it held are lost.
	static void PaintMeshColor(FMeshData& Data, FVector SphereLoc, float Radius, FLinearColor Color, float Opacity);
	// Each iteration moves every vertex a triangle uses toward the mean of the corner colours of its
	// triangles (its own counted once per triangle) by Alpha, all at once. Nothing happens for fewer
	// than one iteration or fewer colours than vertices; triangles with a corner outside Colors are
	// skipped and Colors is never resized.
	static void BlendMeshColors(FMeshData& Data, int32 Iterations, float Alpha);

	// ---- Texture coordinates, transforms and heightmaps (KorvikUVs.cpp) ----
	// None of these refreshes the cached bounds after moving vertices.

	// UVs from the transform's local X-Y plane: each vertex, shifted by -BoundsMin so the cached box
	// starts at 0, goes through Transform.InverseTransformPosition and is scaled by 1 / W, where W is
	// MaxWidth when positive, else twice the largest component of BoundsMax (1e-6 if that is not
	// positive). Refreshes a stale box first. UVs grows to one entry per vertex; entries beyond the
	// vertex count are kept.
	static void PlanarProjectUVs(FMeshData& Data, float MaxWidth, FTransform Transform);
	// Every UV (as the point (U, V, 0)) moves by Transform.InverseTransformPosition: a translation of
	// (0.25, 0, 0) lowers U by 0.25, a scale of 2 halves the coordinates. A scale component of
	// magnitude 1e-8 or less maps that axis to 0.
	static void TransformUVs(FMeshData& Data, FTransform Transform);
	// Positions go through Transform.TransformPosition; normals at indices below the vertex count are
	// only rotated (not scaled nor renormalised, so they are wrong under non-uniform scale). InPlace:
	// Data changes and an empty record is returned; otherwise Data is left alone and the moved copy
	// is returned.
	static FMeshData TransformMeshData(FMeshData& Data, FTransform Transform, bool InPlace);
	// Sets each vertex's Z to MinHeight + (MaxHeight - MinHeight) * h, with h read from a W x W grid
	// of pixels (W = floor(sqrt(Pix.Num())), rows of W) laid over the cached box (refreshed first when
	// stale): the box spans columns and rows 0 .. W - 2, and a vertex outside it reads the first or
	// last column and row, never beyond the grid. RGB picks the channel (E_None: red; for alpha h = 1 - A); InterpType picks the corner
	// pixel (E_None), the nearest one or bilinear. NaN positions and a flat extent sample column or
	// row 0. False, with no vertex changed, for fewer than 9 pixels.
	static bool ApplyHeightmap(FMeshData& Data, TArray<FLinearColor>& Pix, ColorChannelEnum RGB, InterpolationTypeEnum InterpType, float MinHeight, float MaxHeight);
};
