// The dynamic-mesh bridge, the boolean and the convex hull.
#include "KorvikBPLibrary.h"
#include "KorvikDynamicMesh.h"
#include "KorvikLog.h"
#include "Operations/MeshConvexHull.h"
#include <future>

namespace KorvikDynamicMesh
{
using namespace Geometry;

// Gives input conversions and the boolean's output the same set of per-vertex channels: normals,
// colours and UVs, with triangle groups left off.
FDynamicMesh3 MakeAttributedMesh()
{
	FDynamicMesh3 Mesh(true, false, false, false);
	Mesh.EnableAttributes();
	// The mesh is empty, so the initial values reach no vertex.
	Mesh.EnableVertexColors(FVector3f(0.f, 0.f, 0.f));
	Mesh.EnableVertexNormals(FVector3f(0.f, 0.f, 1.f));
	Mesh.EnableVertexUVs(FVector2f(0.f, 0.f));
	return Mesh;
}

// Appends every vertex in order, used or not, to an empty mesh, so vertex IDs equal the record's
// indices and Data.Tris can be passed on without remapping. Attribute arrays may be shorter than
// Verts; a vertex past their end gets no explicit value. Colour alpha has no channel here and is
// dropped.
FDynamicMesh3 MeshDataToDynamicMesh(const FMeshData& Data)
{
	FDynamicMesh3 Mesh = MakeAttributedMesh();
	// The overlays serve only as a condition: the values below are written to the per-vertex
	// channels.
	const bool bHasNormalOverlay = Mesh.HasAttributes() && Mesh.Attributes()->PrimaryNormals() != nullptr;
	const bool bHasUVOverlay = Mesh.HasAttributes() && Mesh.Attributes()->PrimaryUV() != nullptr;
	const int32 NumVerts = Data.Verts.Num();
	for (int32 j = 0; j < NumVerts; ++j)
	{
		const FVector& P = Data.Verts[j];
		const int VertexID = Mesh.AppendVertex(FVector3d(P.X, P.Y, P.Z));
		if (bHasNormalOverlay && j < Data.Normals.Num())
		{
			const FVector& N = Data.Normals[j];
			Mesh.SetVertexNormal(VertexID, FVector3f(N.X, N.Y, N.Z));
		}
		if (bHasUVOverlay && j < Data.UVs.Num())
		{
			Mesh.SetVertexUV(VertexID, FVector2f(Data.UVs[j].X, Data.UVs[j].Y));
		}
		if (j < Data.Colors.Num())
		{
			const FLinearColor& C = Data.Colors[j];
			Mesh.SetVertexColor(VertexID, FVector3f(C.R, C.G, C.B));
		}
	}
	// The bound skips a trailing partial triangle: with 7 entries, k = 1 still reads up to index
	// 5, while k = 2 would need index 8.
	for (int32 k = 0; 3 * k + 2 < Data.Tris.Num(); ++k)
	{
		Mesh.AppendTriangle(Data.Tris[3 * k], Data.Tris[3 * k + 1], Data.Tris[3 * k + 2], 0);
	}
	return Mesh;
}

// Writes an unwelded record: each triangle gets three vertices of its own, even where the mesh
// shares them. Two triangles with a common edge give 6 vertices and Tris 0 to 5. Corner counts
// separately from TriangleID because IDs can have gaps once triangles have been removed.
FMeshData DynamicMeshToMeshData(const FDynamicMesh3& Mesh)
{
	FMeshData Data;
	const int32 Count = 3 * Mesh.TriangleCount();
	Data.Verts.SetNum(Count);
	Data.Normals.SetNum(Count);
	Data.UVs.SetNum(Count);
	Data.Colors.SetNum(Count);
	Data.Tris.SetNum(Count);
	const bool bNormals = Mesh.HasVertexNormals();
	const bool bUVs = Mesh.HasVertexUVs();
	const bool bColors = Mesh.HasVertexColors();
	int32 Corner = 0;
	for (int TriangleID : Mesh.TriangleIndicesItr())
	{
		const FIndex3i Tri = Mesh.GetTriangle(TriangleID);
		for (int K = 0; K < 3; ++K, ++Corner)
		{
			const FVector3d P = Mesh.GetVertex(Tri[K]);
			Data.Verts[Corner] = FVector(static_cast<float>(P.X), static_cast<float>(P.Y), static_cast<float>(P.Z));
			const FVector3f N = bNormals ? Mesh.GetVertexNormal(Tri[K]) : FVector3f(0.f, 0.f, 1.f);
			Data.Normals[Corner] = FVector(N.X, N.Y, N.Z);
			const FVector2f UV = bUVs ? Mesh.GetVertexUV(Tri[K]) : FVector2f(0.f, 0.f);
			Data.UVs[Corner] = FVector2D(UV.X, UV.Y);
			if (bColors)
			{
				const FVector3f C = Mesh.GetVertexColor(Tri[K]);
				// The mesh holds only RGB, so alpha comes out as 1 whatever the input record had.
				Data.Colors[Corner] = FLinearColor(C.X, C.Y, C.Z, 1.f);
			}
			else
			{
				Data.Colors[Corner] = FLinearColor(0.f, 0.f, 0.f, 0.f);
			}
			Data.Tris[Corner] = Corner;
		}
	}
	return Data;
}

FTransform3d ToTransform3d(const FTransform& Transform)
{
	const FQuat& Q = Transform.Rotation;
	return FTransform3d(FQuaterniond(Q.X, Q.Y, Q.Z, Q.W), FVector3d(Transform.Translation.X, Transform.Translation.Y, Transform.Translation.Z),
		FVector3d(Transform.Scale3D.X, Transform.Scale3D.Y, Transform.Scale3D.Z));
}

// Returns false, with OutOp left unassigned, for E_None and any value outside the enum, so callers
// must test the result before using OutOp.
bool ToBooleanOp(BooleanType Type, FMeshBoolean::EBooleanOp& OutOp)
{
	using EOp = FMeshBoolean::EBooleanOp;
	switch (Type)
	{
	case BooleanType::E_Union:
		OutOp = EOp::Union;
		return true;
	case BooleanType::E_Intersection:
		OutOp = EOp::Intersect;
		return true;
	case BooleanType::E_Difference:
		OutOp = EOp::Difference;
		return true;
	case BooleanType::E_TrimInside:
		OutOp = EOp::TrimInside;
		return true;
	case BooleanType::E_TrimOutside:
		OutOp = EOp::TrimOutside;
		return true;
	case BooleanType::E_NewGroupInside:
		OutOp = EOp::NewGroupInside;
		return true;
	case BooleanType::E_NewGroupOutside:
		OutOp = EOp::NewGroupOutside;
		return true;
	default:
		return false;
	}
}

// The record holds single-precision positions: a sliver of the exact result whose corners round to
// one float would become a zero-area triangle with two equal corners, and leave its neighbours
// open by position. Such triangles are dropped before the result is written.
void DropTrianglesThatRoundingCollapses(FDynamicMesh3& Mesh)
{
	// Must round exactly as DynamicMeshToMeshData does, or the test would judge other positions
	// than those written. For example, X values 1.0 and 1.00000001 differ as doubles but both
	// become 1.0f.
	const auto Rounded = [&Mesh](int VertexID) {
		const FVector3d P = Mesh.GetVertex(VertexID);
		return FVector(static_cast<float>(P.X), static_cast<float>(P.Y), static_cast<float>(P.Z));
	};
	// IDs are collected first so that the mesh does not change while its triangles are being
	// iterated.
	std::vector<int> Collapsed;
	for (int TriangleID : Mesh.TriangleIndicesItr())
	{
		const FIndex3i T = Mesh.GetTriangle(TriangleID);
		const FVector A = Rounded(T.A), B = Rounded(T.B), C = Rounded(T.C);
		if (A == B || B == C || C == A)
		{
			Collapsed.push_back(TriangleID);
		}
	}
	for (int TriangleID : Collapsed)
	{
		// The false keeps vertices that lose their last triangle; they never reach the record,
		// which is written from triangle corners only.
		Mesh.RemoveTriangle(TriangleID, false);
	}
}

// Shared by MeshBoolean and the background job. Both inputs are only read, so the same record may
// be passed twice.
FMeshData CombineMeshes(
	const FMeshData& MeshA, const FTransform& TransformA, const FMeshData& MeshB, const FTransform& TransformB, BooleanType Type, float Tol, float WindingTol)
{
	FMeshBoolean::EBooleanOp Op;
	if (!ToBooleanOp(Type, Op))
	{
		UE_LOG(LogKorvik, Warning, "MeshBoolean: type %d names no operation; the result is empty", static_cast<int>(Type));
		return FMeshData();
	}
	FDynamicMesh3 Output = MakeAttributedMesh();
	// The two conversions share nothing, so the second runs beside the first.
	std::future<FDynamicMesh3> ConvertingB = std::async(std::launch::async, [&MeshB] { return MeshDataToDynamicMesh(MeshB); });
	// The worker refers to MeshB by reference, and get() waits for it before the boolean starts.
	// DynamicA, DynamicB and Output are passed by address and must outlive Compute().
	const FDynamicMesh3 DynamicA = MeshDataToDynamicMesh(MeshA);
	const FDynamicMesh3 DynamicB = ConvertingB.get();
	FMeshBoolean Boolean(&DynamicA, ToTransform3d(TransformA), &DynamicB, ToTransform3d(TransformB), &Output, Op);
	// The fallbacks are single-precision constants, widened as the caller's values are.
	Boolean.SnapTolerance = static_cast<double>(Tol > 0.f ? Tol : 1e-7f);
	// Zero, negative and NaN values all fail the comparison and take the fallback.
	Boolean.WindingThreshold = static_cast<double>(WindingTol > 0.f ? WindingTol : 0.1f);
	Boolean.Compute();
	// A reported problem is only logged; whatever Output holds is still converted and returned.
	if (!Boolean.GetProblem().empty())
	{
		UE_LOG(LogKorvik, Warning, "MeshBoolean: %s", Boolean.GetProblem().c_str());
	}
	DropTrianglesThatRoundingCollapses(Output);
	return DynamicMeshToMeshData(Output);
}
} // namespace KorvikDynamicMesh

FMeshData UKorvikBPLibrary::MeshBoolean(
	FMeshData& MeshA, FTransform TransformA, FMeshData& MeshB, FTransform TransformB, BooleanType Type, float Tol, float WindingTol)
{
	// Returns a copy of MeshA without applying TransformA. CombineMeshes would instead warn and
	// return an empty record for this type.
	if (Type == BooleanType::E_None)
	{
		return MeshA;
	}
	return KorvikDynamicMesh::CombineMeshes(MeshA, TransformA, MeshB, TransformB, Type, Tol, WindingTol);
}

FMeshData UKorvikBPLibrary::ConvexHull(FMeshData& Data, int32 FaceCount)
{
	using namespace Geometry;
	// The hull needs only the vertices, and the dynamic mesh would hold every one of them (used
	// or not) at its double-precision position: take them directly instead of building it.
	std::vector<FVector3d> Points;
	Points.reserve(static_cast<size_t>(Data.Verts.Num()));
	for (const FVector& P : Data.Verts)
	{
		Points.emplace_back(P.X, P.Y, P.Z);
	}
	// The hull is given the address of Points, which must stay alive and unchanged through
	// Compute().
	FMeshConvexHull Hull(&Points);
	Hull.ConvexHull = FDynamicMesh3(true, false, false, false);
	Hull.MaxTargetFaceCount = FaceCount;
	// A FaceCount of zero or less turns simplification off.
	Hull.bPostSimplify = FaceCount > 0;
	// An empty input is not worth a warning, so only a failure with vertices present is logged.
	if (!Hull.Compute() && !Data.Verts.IsEmpty())
	{
		UE_LOG(LogKorvik, Warning, "ConvexHull: the vertices span no volume (fewer than four, all in one plane, or not finite); the hull is empty");
	}
	return KorvikDynamicMesh::DynamicMeshToMeshData(Hull.ConvexHull);
}

KORVIK_FUNCTION(UKorvikBPLibrary, MeshBoolean, FUNC_HasDefaults,
	"FMeshData& MeshA, FTransform TransformA, FMeshData& MeshB, FTransform TransformB, BooleanType Type = BooleanType::E_Union, float Tol = 0, float "
	"WindingTol = 0")
KORVIK_FUNCTION(UKorvikBPLibrary, ConvexHull, 0, "FMeshData& Data, int32 FaceCount")
