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
class UMaterialInstanceDynamic;
class USkinnedMeshComponent;

class UKorvikBPLibrary : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UKorvikBPLibrary, UBlueprintFunctionLibrary)

public:
	// ---- Cached bounds (KorvikBounds.cpp) ----
	// Widens Data's cached box by Vert and refreshes its size, centre and radius; Verts is not read.
	// A NaN coordinate replaces the running minimum, never the maximum.
	static void AddToBounds(FMeshData& Data, FVector Vert);
	// Recomputes the cached box of the origin and every vertex (used or not) when it is stale (radius
	// 0 or NaN) or Force is set.
	static void CalcMeshDataBounds(FMeshData& Data, bool Force);
	// The same for a collection: the box of the origin and of every record of Array (each record's own
	// cache recomputed on the way); Map is not read.
	static void CalcStorageBounds(FMeshDataStorage& Data, bool Force);
	// The cached box, recomputed first when stale; it always contains the origin.
	static void GetBounds(FMeshData& Data, FVector& Min, FVector& Max);
	// Centre, half size (Max - Center) and radius (half the diagonal) of the cached box, recomputed
	// first when stale.
	static void GetBoundsExtent(FMeshData& Data, FVector& Center, FVector& Extent, float& Radius);
	// The collection's cached box as it stands: never recomputed (CalcStorageBounds does that).
	static void GetStorageBounds(FMeshDataStorage& Data, FVector& Min, FVector& Max);
	// Centre, half size and radius of the collection's cached box as it stands.
	static void GetStorageBoundsExtent(FMeshDataStorage& Data, FVector& Center, FVector& Extent, float& Radius);

	// ---- Named stores and clock (KorvikStores.cpp) ----
	// Keeps a deep copy of Data under Name, replacing what the name held. Names ignore case and read a
	// trailing _N as a number: Tile_1 and TILE_1 are one name, Tile_01 another.
	static void StoreMeshData(FName Name, FMeshData& Data);
	// The same for a collection, in a store of its own.
	static void StoreMeshStorage(FName Name, FMeshDataStorage& Data);
	// A copy of the record stored under Name and Found true; an empty record and Found false if none.
	static FMeshData RetrieveMeshData(FName Name, bool& Found);
	// A copy of the collection stored under Name and Found true; an empty one and Found false if none.
	static FMeshDataStorage RetrieveMeshStorage(FName Name, bool& Found);
	// Forgets the record stored under Name; an unknown name does nothing.
	static void RemoveMeshData(FName Name);
	// Forgets the collection stored under Name; an unknown name does nothing.
	static void RemoveMeshStorage(FName Name);
	// Empties the five arrays (keeping their capacity) and zeroes Time, Updated and the cached bounds.
	static void ClearMeshData(FMeshData& Data);
	// Seconds of the system clock, from microseconds since 1970 kept to 32 bits: it wraps every
	// 4294.967296 s.
	static float Now();

	// ---- Packed bytes and text (KorvikPacking.cpp) ----
	// Data's reflected fields (the five arrays, Time, Updated; not the cached bounds) as
	// self-describing tagged bytes.
	static TArray<uint8> PackMeshDataIntoBytes(FMeshData& Data);
	// The same bytes as standard Base64 text.
	static FString PackMeshDataIntoString(FMeshData& Data);
	// A collection (Array, Map, Name, Time, Updated) as self-describing tagged bytes.
	static TArray<uint8> PackMeshDataStorageIntoBytes(FMeshDataStorage& Data);
	// The record the bytes describe. Short, damaged or foreign bytes give what they still hold, fields
	// not found keep their zero values, and nothing is read or allocated beyond the bytes.
	static FMeshData UnpackMeshDataFromBytes(TArray<uint8>& In);
	// The same from Base64 text; text that is not strict Base64 gives an empty record.
	static FMeshData UnpackMeshDataFromString(FString& Str);
	// The collection the bytes describe, read as safely as a record; cached bounds come back stale.
	static FMeshDataStorage UnpackMeshDataStorageFromBytes(TArray<uint8>& In);
	// Standard Base64 with "=" padding.
	static FString ByteArrayToString(const TArray<uint8>& Bytes);
	// Strict Base64 decoding; text that is not valid Base64 gives no bytes.
	static TArray<uint8> StringToByteArray(FString& String);

	// ---- Text files (KorvikTextFiles.cpp) ----
	// The path is the folder string followed directly by the file name: no separator is inserted,
	// so callers end the folder with "/" themselves ("C:/Out" and "m.txt" give "C:/Outm.txt").
	// Loads the file into OutStr (UTF-16 when it starts with a byte-order mark, else ASCII or UTF-8);
	// false, OutStr untouched, when the file is missing or cannot be read.
	static bool ReadFromFile(FString LoadDir, FString FileName, FString& OutStr);
	// Writes SaveText, one byte per character when all are below 128, else UTF-16 with a byte-order
	// mark. False when the folder does not exist (it is never created) or, without AllowOverWriting, the
	// file does.
	static bool WriteToFile(FString SaveDir, FString FileName, FString SaveText, bool AllowOverWriting);

	// ---- OBJ files (KorvikObj.cpp) ----
	// Writes Data to SaveDir + FileName (".obj" added unless present), always overwriting: "g default",
	// v, vt and vn lines (vt and vn for the vertices that have them), one face per whole triangle; Y_Up
	// swaps Y and Z. An empty folder or name writes nothing; failures are not reported.
	static void SaveMeshDataAsObj(FString SaveDir, FString FileName, FMeshData& Data, bool Y_Up);
	// Resets Data and reads its v, vt, vn and f lines (polygons as fans from their first corner, index
	// = number written - 1, unchecked; a missing coordinate repeats the previous line's); Y_Up swaps Y
	// and Z. False, Data untouched, when the file cannot be read.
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
	// As TriInterpFloat, for vectors and 2D vectors.
	static FVector TriInterpVector(FVector& Point, FVector& A, FVector& B, FVector& C, FVector& VA, FVector& VB, FVector& VC);
	static FVector2D TriInterpVector2D(FVector& Point, FVector& A, FVector& B, FVector& C, FVector2D& VA, FVector2D& VB, FVector2D& VC);

	// ---- Point tests, projections and intersections (KorvikPointTests.cpp) ----
	// Inside when the three edge values are positive (no starting point: 0 is outside) or not negative
	// (with a starting point other than (0, 0, 0)). An edge value is the component sum of the edge's
	// cross product, negated when the TriNormal's component sum is negative, and the cross product
	// along the TriNormal when that sum is 0; a zero-area triangle contains nothing.
	// Outside, ClosestSide (0 = A-B, 1 = B-C, 2 = C-A) and Out name the first failing edge and a point
	// on it; inside, Out = Point and ClosestSide is the side with the smallest value.
	static bool PointInsideTriangle(
		FVector& OptionalStartingPoint, FVector& Point, FVector& A, FVector& B, FVector& C, int32& ClosestSide, FVector& Out, bool ClampToTri);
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
	// The positions along the first open border (edges of one triangle only, found by vertex index),
	// walked against the winding from the first border edge; Closed repeats the start at the end.
	// Triangles naming no vertex or repeating one are left out; a mesh without border gives no points.
	static TArray<FVector> GetEdgeLoopFromMeshData(FMeshData& Data, bool Closed);
	// Fills Dists with each segment's length (segment i from point i - 1 to i, segment 0 closing the
	// loop) and returns their sum; fewer than 2 points give 0 and leave Dists alone.
	static float GetLoopDistances(TArray<FVector>& Loop, TArray<float>& Dists);
	// Fills Dists with the running length at each point and returns the total; Closed counts the
	// closing segment at point 0, otherwise point 0 is at 0. Loop is only read; fewer than 2 points give 0.
	static float GetLoopDistancesFromStart(TArray<FVector>& Loop, TArray<float>& Dists, bool Closed);
	// The point Alpha of the way round the loop counted in points, not length (between points
	// floor(Alpha * Num) and the next); Alpha above 1 wraps, negative or NaN is 0; no points give 0.
	static FVector GetPointOnLoop(TArray<FVector>& Loop, float Alpha);
	// The closed perimeter; fewer than 2 points give 0.
	static float TotalLoopLength(TArray<FVector>& Loop);

	// ---- Loop pre-processing and loop mirroring ----
	// Rewrites Loop, deciding on the points as they came in. E_Uniform splits segments over twice the
	// mean length / Amount into pieces of about that length (at most 4,194,304 new points, then a warning);
	// E_SubDivide adds each segment's midpoint before its end; E_Reduce keeps the mean point of each grid
	// cell (Amount / mean length wide) in first-reached order; E_RemoveColinear drops inner points whose
	// unit directions in and out differ by at most Amount. Under 3 points or Amount <= 0 do nothing.
	static void PreProcessLoop(TArray<FVector>& Loop, LoopPreProcessType Operation, float Amount);
	// When Verts starts and ends strictly within Threshold of the axis's plane, appends its mirror
	// image in reverse order (Mirrored tells); InPlace edits Data and returns an empty record, otherwise
	// the completed copy is returned. Not mirroring returns an unchanged copy. Only Verts is touched.
	static FMeshData MirrorLoop(FMeshData& Data, AxisEnum axis, bool InPlace, bool& Mirrored, float Threshold);

	// ---- Triangle adjacency and surface walking ----
	// Replaces Map with every edge of Data's whole triangles: key its two vertex indices in first-seen
	// order, value (TriPos of the first triangle, TriPos of the last further one or -1). Indices are not
	// checked against Verts.
	static void MapSurface(FMeshData& Data, TMap<FTriEdge, FTriEdge>& Map);
	// Whether Find is in Map in either direction; a hit on the reverse leaves Find reversed.
	static bool MapContainsTriEdge(TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find);
	// The value for Find in either direction (Find rewritten as by MapContainsTriEdge), or (-1, -1).
	static FTriEdge GetTriEdgeFromMap(TMap<FTriEdge, FTriEdge>& Map, FTriEdge& Find);
	// Walks from Point on the triangle at TriPos Tri along Dir for |Dir|, crossing edges through Map
	// and turning over folds (at most 101 steps): the TriPos where it ends, or -1 when it leaves the mesh
	// (Out on the border). A Tri beyond Tris or naming no vertex gives -1, Out and OutDir untouched.
	static int32 NextTriangle(FMeshData& Data, TMap<FTriEdge, FTriEdge> Map, int32 Tri, FVector Point, FVector Dir, FVector& Out, FVector& OutDir);

	// ---- Random and weighted sampling ----
	// A random point of the triangle, crowded toward the corner drawn first: from FRandomStream(Seed),
	// or from the C library's rand when Seed is 0.
	static FVector RandomPointOnTriangle(FVector& A, FVector& B, FVector& C, int32 Seed);
	// A random point of Data, its triangle drawn by area through Map (WeightedTriMap, WeightedRandom),
	// with TriIndex its TriPos and Normal and UV interpolated where every corner has them (else untouched).
	// An empty mesh, or a drawn triangle naming no vertex, gives (0, 0, 0).
	static FVector RandomPointOnSurface(
		FMeshData& Data, TMap<int32, int32>& Map, int32 Seed, float Adjust, FVector& Normal, FVector2D& UV, FVector Bias, int32& TriIndex);
	// A key of Map drawn with probability proportional to its weight, walking the map in slot order;
	// the first call stores the total under -1 and the entry count under -2. Seed > 0 takes the key at
	// weight position Seed instead of a draw. Negative keys and weights are never chosen; none gives 0.
	static int32 WeightedRandom(TMap<int32, int32>& Map, int32 Seed);
	// Rebuilds Map as TriPos -> round((100 + Adjust) * area) for every triangle naming vertices (with a
	// non-zero Bias, only those whose mean normal lies within 1 of Bias) and returns true. Without Force a
	// map WeightedRandom has totalled is kept (false) when Bias is set or its size is the recorded count.
	static bool WeightedTriMap(FMeshData& Data, TMap<int32, int32>& Map, bool Force, float Adjust, FVector Bias);

	// ---- Pixel grids and pixel walks ----
	// Reads the whole render target into out, row after row, waiting for the rendering thread. A null
	// target, or one without a render resource, leaves out's contents (with a warning).
	static void GetPixelsAsLinearColor(UTextureRenderTarget2D* Target, TArray<FLinearColor>& out);
	// (Index mod Width, Index / Width, 0, 0), truncated toward zero; Width 0 gives (0, 0, 0, 0).
	static FCoord Index2_XY(int32 Index, int32 Width);
	// X + Width * Y, or -1 when X < 0, X >= Width or Y < 0; Y has no upper limit, Z and A are ignored.
	static int32 XY_2Index(FCoord XY, int32 Width);
	// Resets OutData and traces the first solid pixel's shape (alpha at most 0.1) into Verts: its
	// outline's corners in walking order, each at least MinDist from the last kept, in a square wWidth
	// wide centred on the origin. Width <= 0, wWidth 0 or NaN: false, OutData untouched; no solid pixel:
	// false; a lone pixel: true and no vertex.
	static bool WalkPixels(TArray<FLinearColor>& Pix, int32 Width, float wWidth, FMeshData& OutData, float MinDist);

	// ---- Procedural mesh sections (KorvikProcMesh.cpp) ----
	// Replaces section SectionIndex (0 to 65535) with Data: UVs as channel 0, colours kept at 8 bits,
	// missing normals, UVs and colours as (0, 0, 1), (0, 0) and white, triangles naming no vertex
	// dropped. A null or pending-kill component does nothing (with a warning).
	static void ProceduralMeshFromMeshData(UProceduralMeshComponent* Mesh, FMeshData& Data, int32 SectionIndex, bool Collision);
	// Writes each record of Data.Array into consecutive sections from SectionIndex on, as
	// ProceduralMeshFromMeshData does.
	static void ProceduralMeshFromMeshDataStorage(UProceduralMeshComponent* Mesh, FMeshDataStorage& Data, int32 SectionIndex, bool Collision);
	// Replaces Data with one record per section of the component, in section order; a null component
	// leaves it empty (with a warning).
	static void GetProcMeshAllData(UProceduralMeshComponent* Proc, FMeshDataStorage& Data);
	// Resets Data and fills it from the section: positions, normals, channel-0 UVs, colours through
	// the sRGB curve (alpha / 255), indices. A missing section leaves Data empty; a null component too
	// (with a warning).
	static void GetProcMeshSectionData(UProceduralMeshComponent* Proc, FMeshData& Data, int32 Section);
	// Sets the component's flag; a null component does nothing (with a warning).
	static void SetUseComplexAsSimpleCollision(UProceduralMeshComponent* Mesh, bool Value);

	// ---- Skeletal meshes and vertex collapse (KorvikSkeletal.cpp) ----
	// LOD 0 in the current pose, in component space: skinned positions, indices, rest normals and
	// channel-0 UVs; appends the rest positions to StaticVerts. VelocityCorrect and WorldSpace are not
	// used. No component, mesh or render data gives an empty record (with a warning).
	static FMeshData GetSkeletalMeshData(USkeletalMeshComponent* Mesh, bool VelocityCorrect, bool WorldSpace, TArray<FVector>& StaticVerts);
	// Refreshes Data.Verts from the current pose: all of them without Remap, else Verts[key] =
	// skinned[value] for pairs inside both arrays. StaticVerts is not read; no skinned mesh does nothing.
	static void UpdateMeshDataSkelVerts(FMeshData& Data, USkeletalMeshComponent* Mesh, TArray<FVector>& StaticVerts, TMap<int32, int32>& Remap);
	// Moves section 0 of Proc to the current pose, after CollapseVerts on the rest positions
	// StaticVerts; with Remap only mapped vertices move, and the component refuses another vertex count.
	// Without both components or section 0 nothing changes (with a warning).
	static void UpdateSkelVerts(
		UProceduralMeshComponent* Proc, USkeletalMeshComponent* Mesh, TArray<FVector>& StaticVerts, FCollapseVerts CollapseData, TMap<int32, int32>& Remap);
	// Moves each vertex whose rest position (StaticVerts, same index) lies strictly inside a sphere
	// (Locations, Radii) to that sphere's CollapseTo, the last such sphere winning; Mesh is not read.
	// Arrays of different sizes, or fewer rest positions than vertices, change nothing (with a warning).
	static void CollapseVerts(USkeletalMeshComponent* Mesh, TArray<FVector>& Verts, TArray<FVector>& StaticVerts, FCollapseVerts CollapseData);
	// The bone segment nearest to Loc (a bone to its parent, named by the parent; Root and parents in
	// Ignore left out) with Out its nearest point; WorldLoc takes Loc and gives Out in world space. None
	// when there is no such segment; no component also leaves Out untouched (with a warning).
	static FName GetClosestBone(USkinnedMeshComponent* Mesh, TArray<FName>& Ignore, FVector Loc, bool WorldLoc, FVector& Out);

	// ---- Dynamic-mesh bridge, boolean and convex hull (KorvikBoolean.cpp) ----
	// MeshA and MeshB, each under its transform, combined by Type into a triangle soup (E_None: a copy
	// of MeshA). Tol is the snap distance (0: 1e-7), WindingTol the winding-number threshold of open
	// input (0: 0.1). Closed meshes are cut exactly; what cannot be combined gives an empty mesh.
	static FMeshData MeshBoolean(
		FMeshData& MeshA, FTransform TransformA, FMeshData& MeshB, FTransform TransformB, BooleanType Type, float Tol, float WindingTol);
	// The hull of Data's finite vertices as a soup, faces outward; FaceCount > 0 simplifies it toward
	// at most that many faces (4 at least). Fewer than four points, or points in one plane, give nothing.
	static FMeshData ConvexHull(FMeshData& Data, int32 FaceCount);

	// ---- Simplification and reduction (KorvikSimplify.cpp) ----
	// Data thinned toward TriCount triangles, as a soup (a copy of Data when it has no more than
	// TriCount); StitchDist > 0 then moves every vertex to the mean of its cell, cells StitchDist wide.
	static FMeshData SimplifyMeshData(FMeshData& Data, int32 TriCount, float StitchDist);
	// Data as a soup with vertices removed where every face they touch stays within Deviation
	// degrees of its own normal; StitchDist as in SimplifyMeshData.
	static FMeshData ReduceMeshData(FMeshData& Data, float Deviation, float StitchDist);

	// ---- Background boolean (KorvikAsyncBoolean.cpp) ----
	// MeshBoolean on a task-graph worker (winding threshold 0.1): copies both meshes under job numbers
	// ID and ID + 1 (ID 0: the counter, which advances by 2 every call) and fires Completed on the game
	// thread with the result. A job whose entries another call replaced or took never completes.
	static void AsyncMeshBoolean(int32 ID, FMeshData& MeshA, FTransform TransformA, FMeshData& MeshB, FTransform TransformB, BooleanType Type, float Tol,
		FAsyncBooleanDelegate Completed);

	// ---- Extrusions, strips and skirts (KorvikExtrude.cpp, KorvikStrips.cpp) ----
	// Each walls a surface along Border, its outline in order. Data and Border are only read. The
	// result starts as a copy of Data (cached box as stored); with points in Border, BorderData is
	// reset and the far face is appended: one vertex per vertex of Data, the valid triangles of Data
	// turned over, no colour, and a far normal or texture coordinate only where Data has one (the
	// result's array first gets one entry per near vertex, padded with (0, 0, 1) or (0, 0)). Border
	// points and vertices within 0.001 are matched (RediscoverVerts). A wall that would pass the int32
	// range or about 4 GB is not built (BorderData stays reset; logged). An empty Border returns the
	// copy and leaves BorderData alone.
	//
	// Moves the far face by Dir * Dist (Dir is not normalised); the far UV is (1 - U, V) unless
	// FlipBacksideUVs is set. SeparateBorder clear: the wall is stitched from the near and far
	// vertices of the matched points, bending the near and far normals of each segment's start.
	// SeparateBorder set: BorderData gets two rings of the closed border (U = border length still to
	// go / Dist, 0 when Dist is 0; V = 0 and 1), or with KeepUVsForBorder the matched vertices' UVs
	// ((0, 0) where there is none).
	static FMeshData ExtrudeMeshData(FMeshData& Data, TArray<FVector>& Border, FVector Dir, float Dist, FMeshData& BorderData, bool SeparateBorder,
		bool KeepUVsForBorder, bool FlipBacksideUVs);
	// As ExtrudeMeshData with a separate wall of PointsAlong + 1 rings (one flat ring when PointsAlong
	// is below 1) with UVs (j / M, 0) then (j / M, 1), pushed along its normals by Inflation times
	// 1 - clamp(x^Pow), x = |s - Dist / 2| / Dist * Multiply, s measured from the origin along Dir's
	// axes (Multiply or Pow of 0 or NaN mean 2; a Dist of 0 moves nothing). The far UVs stay as they are.
	static FMeshData ExtrudeMeshDataInflated(FMeshData& Data, TArray<FVector>& Border, FVector Dir, float Dist, int32 PointsAlong, float Inflation,
		float Multiply, float Pow, FMeshData& BorderData, bool KeepUVsForBorder);
	// Sweeps the surface along the spline (local space, constant velocity): the near face and ring 0
	// turned by the start rotation about the origin, ring r at time r / PointsAlong in a frame that
	// follows the spline's direction and carries its roll on, the far face at the end in the last
	// frame. A null spline gives an empty record and leaves BorderData alone (logged).
	static FMeshData ExtrudeMeshDataAlongSpline(
		USplineComponent* Spline, FMeshData& Data, TArray<FVector>& Border, int32 PointsAlong, FMeshData& BorderData, bool KeepUVsForBorder);
	// Replaces Data with a flat band of width Dist beside the polyline Loop (both sides for
	// E_Centered; a Side outside the three counts as E_RightSided), normals (0, 0, 1), U across and V
	// along in units of the width (0 for a zero width); AddCap adds half discs of CapNumVerts segments
	// (0 or below means 2, odd ones one more) at both ends. The band's outline is appended to OutLoop.
	// Fewer than 2 points change nothing. Caps that would pass the size rule are skipped (logged).
	static void CreateStrip(FMeshData& Data, TArray<FVector>& Loop, StripSide Side, float Dist, bool AddCap, int32 CapNumVerts, TArray<FVector>& OutLoop);
	// Hangs a band of width |Dist| on the closed Loop (Data's first border when Loop has 2 points or
	// fewer: the caller's Loop is replaced), outside for a positive Dist. A negative Dist also moves
	// Data's matched border vertices onto the far edge. The skirt is returned (SeparateSkirt) or
	// appended to Data (whose normals and UVs are first given one entry per vertex) with an empty
	// result. V = arc length / |Dist| (0 for a zero Dist), or the matched vertices' UVs with KeepUVs.
	// A loop still of 2 points or fewer gives an empty record and leaves Data alone.
	static FMeshData SkirtMeshData(FMeshData& Data, TArray<FVector>& Loop, float Dist, bool SeparateSkirt, bool KeepUVs);

	// ---- Disks and billboards (KorvikGenerators.cpp) ----
	// Every vertex made here gets the normal (0, 0, 1) and every triangle faces +Z.
	// A disk in the XY plane of Segments rings (at least 1) of NPoints + 1 vertices each (the last on
	// top of the first), with polar texture coordinates around (0.5, 0.5). OuterLoop is replaced by the
	// outermost ring. NPoints of 0 or less gives the centre alone and an empty OuterLoop, as do counts
	// past the int32 range (refused with a warning).
	static FMeshData GenerateDisk(int32 NPoints, float Radius, int32 Segments, TArray<FVector>& OuterLoop);
	// Draws DMI into RT, reads the pixels back and makes one quad 2 * PixelSize wide per pixel, centred
	// at (2 * PixelSize * column, 2 * PixelSize * row, 0) and coloured with its linear colour. A null
	// DMI reads the target as it stands; a null target, one without pixels, or one whose quads would
	// pass the int32 range gives an empty record, with a warning saying which.
	static FMeshData GenerateBillboard(UObject* WorldContextObject, UTextureRenderTarget2D* RT, UMaterialInstanceDynamic* DMI, float PixelSize);

	// ---- Hole filling and polygon triangulation (KorvikHoles.cpp) ----
	// A filled copy of Data: its vertices in index order are a polygon in the XY plane, counter-clockwise
	// seen from +Z, and ear clipping adds its triangles (a clockwise or tangled polygon keeps what cannot
	// be filled). A FanLimit above 0 lets a vertex be the first corner of at most FanLimit + 1 ears until
	// no ear is left, then the counts start again. Normals become (0, 0, 1) and texture coordinates
	// (X, Y) / UVWidth + 0.5 (not finite for a UVWidth of 0). Exactly three vertices add (0, 2, 1)
	// whatever their order and keep the old normals and texture coordinates; fewer add nothing.
	static FMeshData FillHoleLoop(FMeshData& Data, float UVWidth, int32 FanLimit);
	// Fills the polygon of the vertices from VertBase to the last, clockwise seen from the side
	// PolyNormal points to; the triangles face away from PolyNormal (by TriNormal). False, with Tris as
	// it was, when an ear cannot be found (wrong turn, crossing edges, collinear corners), when VertBase
	// is negative or when fewer than 3 vertices follow it. Exactly three vertices are always accepted.
	static bool TriangulatePoly(FMeshData& Data, int32 VertBase, FVector& PolyNormal);

	// ---- Plane slicing (KorvikSlice.cpp) ----
	// Every record of Data.Array keeps the part strictly behind the plane through Center (opposite to
	// Normal, which should be unit length); a vertex on the plane is in front. With CreateOtherHalf,
	// OtherHalf (always reset first) gets the front parts, one record per cut or front record. Records
	// are judged by their cached boxes, which are only refreshed when the collection's radius is 0: call
	// CalcStorageBounds(Data, true) after moving meshes. A record wholly in front stays in Data (and is
	// also copied to OtherHalf), as does a cut record with nothing behind the plane; records that are cut
	// lose Time and Updated. Cut points carry normals, texture coordinates and colours only when the
	// record has them for every vertex. The cut is closed by one cap record for the whole collection,
	// added at the end (or appended to record 0 with AppendCaps), with a reversed copy for OtherHalf;
	// cut ends are joined within 1e-5 of the size of the collection's box, open chains get no cap, and
	// a ring inside another is filled over. Passing one collection as Data and OtherHalf empties it.
	// Trailing Tris entries and triangles naming missing vertices are skipped.
	static void SliceMeshData(FMeshDataStorage& Data, FVector Center, FVector Normal, bool CreateOtherHalf, FMeshDataStorage& OtherHalf, bool AppendCaps);

	// ---- Mirroring and mirrored cuts (KorvikMirror.cpp) ----
	// Negates one coordinate (none for E_None) and reverses the whole Tris end to end, for every axis.
	// InPlace edits Data and returns an empty record; otherwise Data is left as it was. Normals and the
	// cached bounds are not changed.
	static FMeshData MirrorMeshData(FMeshData& Data, AxisEnum axis, bool InPlace);
	// Slices Data at the plane, then returns the kept part reflected across it (Tris reversed) followed
	// by the kept part itself: symmetric about the plane, with the seam not welded. A mesh wholly in
	// front comes back whole with its reflection; a Normal that is not unit length scales the
	// reflection. Time, Updated and the cached bounds are the kept part's.
	static FMeshData MirrorCutMeshData(FMeshData& Data, FVector Center, FVector Normal, bool InPlace);

	// ---- Appending and separating ----
	// Appends B to A: vertices, indices offset by A's vertex count (negative ones kept, too large ones
	// saturate), and each attribute B has, A's array first padded to one entry per vertex. B may be A.
	static void AppendMeshData(FMeshData& A, FMeshData& B);
	// Appends to OutArr one record per piece of triangles that touch through shared cells (Tol cells
	// per unit; 0 is one cell, NaN one per exact position), each with its own vertices and attributes in
	// first-use order. Triangles with a corner naming no vertex are left out.
	static void ApartMeshData(FMeshData& Data, TArray<FMeshData>& OutArr, float Tol);

	// ---- Welding and vertex clean-up ----
	// Points every corner at the first vertex met in its cell (Tol cells per unit; 0 is one cell,
	// negative or NaN unit cells), summing merged normals into it, then normalises all normals;
	// RemoveUnused drops unused vertices. InPlace edits Data and returns an empty record, else the copy.
	static FMeshData WeldMeshData(FMeshData& Data, float Tol, bool InPlace, bool RemoveUnused);
	// Keeps the vertices that valid triangles use, renumbered in first-use order with their
	// attributes; triangles naming no vertex are dropped, with RemoveDegen also those repeating one.
	// Time, Updated and bounds start afresh. InPlace as in WeldMeshData.
	static FMeshData RemoveUnusedVerts(FMeshData& Data, bool RemoveDegen, bool InPlace);
	// Adds to Remap, for every vertex (Reverse: listed point -> vertex), the last listed point in its
	// half-unit cell, else the lowest-indexed one within GoodEnough, else the nearest (-1 for none). With
	// Reverse, a point some vertex found in its own cell is not handed to another by the fallback.
	static void RediscoverVerts(FMeshData& Data, TArray<FVector>& Verts, float GoodEnough, TMap<int32, int32>& Remap, bool Reverse);
	// Removes the whole triangle at TriPos TriIndex; DoSwap moves the last triangle into its place
	// instead of closing the gap. Vertices stay; a position that is no triangle does nothing.
	static void DeleteTriangle(FMeshData& Data, int32 TriIndex, bool DoSwap);
	// A copy of Data whose vertices move by rand: MinDist to MaxDist in a random direction, plus as
	// far along the vertex's normal where it has one. Vertices sharing a cell (Tol is the cell width; 0
	// or NaN: equal positions only) all take the first one's new position.
	static FMeshData RandomShiftMeshDataVerts(FMeshData& Data, float MinDist, float MaxDist, float Tol);

	// ---- Quad flips and face inversion ----
	// Turns the diagonal that the triangles at TriPos Tri1 and Tri2 share (in opposite directions) to
	// join their other corners; both keep their place and winding. No such edge, or no such triangles,
	// does nothing.
	static void FlipQuadTriEdge(FMeshData& Data, int32 Tri1, int32 Tri2);
	// The same flip, kept only when it makes the two areas at least as even; corners must name
	// vertices.
	static void FlipQuad_PrioritizeAvgSize(FMeshData& Data, int32 Tri1, int32 Tri2);
	// FlipQuad_PrioritizeAvgSize on each consecutive pair of triangles (TriPos 0 and 3, 6 and 9, ...).
	static void RelaxQuadTriOrientation(FMeshData& Data);
	// Reverses the whole Tris array (each triangle turns over, their order reverses) and negates every
	// normal; InPlace as in WeldMeshData.
	static FMeshData InvertMeshDataFaces(FMeshData& Data, bool InPlace);

	// ---- Normals ----
	// One normal per vertex: each valid triangle's TriNormal on its corners (a later triangle wins a
	// shared vertex), (0, 0, 1) on unused ones; SplitNormalsFirst first gives each corner its own vertex.
	static void SetNormalsToFace(FMeshData& Data, bool SplitNormalsFirst);
	// Gives every corner after the first that uses a vertex a copy of it, with its normal, UV and
	// colour where those arrays cover every vertex; corners naming no vertex stay as they are.
	static void SplitNormals(FMeshData& Data);
	// Blends each normal by Alpha toward the normalised sum of the normals in its 0.1-wide cell, then
	// by AvgAlpha toward that of its triangles' corners (a weight of 0 or less skips a step), without
	// normalising. Needs a normal per vertex: a short array is refused with a warning.
	static void SoftenNormals(FMeshData& Data, float Alpha, float AvgAlpha);
	// Moves every vertex by its normal times Amount; needs a normal per vertex (a short array is
	// refused with a warning).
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
	static bool ApplyHeightmap(
		FMeshData& Data, TArray<FLinearColor>& Pix, ColorChannelEnum RGB, InterpolationTypeEnum InterpType, float MinHeight, float MaxHeight);
};
