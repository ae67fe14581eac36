// Cutting a collection of meshes with a plane: each record keeps what lies behind the plane, the part
// in front can be gathered into a second collection, and the cut can be closed with flat caps.
#include "KorvikBPLibrary.h"
#include "GeomTools.h"
#include "KorvikCapOutlines.h"
#include "KorvikMeshAccess.h"
#include <cmath>
#include <tuple>
#include <utility>

namespace
{
// Which attributes a record has for every vertex, decided once before it is cut.
struct FAttributePresence
{
	bool bNormals;
	bool bUVs;
	bool bColors;
};

// The part of one record on one side of the plane, with the input vertex each kept vertex came from.
struct FSide
{
	FMeshData* Mesh = nullptr;
	TArray<int32> Remap; // input vertex -> index in Mesh, or INDEX_NONE

	void Keep(const FMeshData& From, int32 Vertex, const FAttributePresence& Has)
	{
		Remap[Vertex] = Mesh->Verts.Add(From.Verts[Vertex]);
		if (Has.bNormals)
		{
			Mesh->Normals.Add(From.Normals[Vertex]);
		}
		if (Has.bUVs)
		{
			Mesh->UVs.Add(From.UVs[Vertex]);
		}
		if (Has.bColors)
		{
			Mesh->Colors.Add(From.Colors[Vertex]);
		}
		UKorvikBPLibrary::AddToBounds(*Mesh, From.Verts[Vertex]);
	}
};

// A point on a crossing edge. Only attributes the record has are carried, so a record without colours
// gives pieces without colours instead of colours on the wrong vertices.
struct FCutPoint
{
	FVector Position;
	FVector Normal;
	FVector2D UV;
	FLinearColor Color;

	int32 AddTo(FMeshData& Mesh, const FAttributePresence& Has) const
	{
		const int32 Index = Mesh.Verts.Add(Position);
		if (Has.bNormals)
		{
			Mesh.Normals.Add(Normal);
		}
		if (Has.bUVs)
		{
			Mesh.UVs.Add(UV);
		}
		if (Has.bColors)
		{
			Mesh.Colors.Add(Color);
		}
		UKorvikBPLibrary::AddToBounds(Mesh, Position);
		return Index;
	}
};

void FanInto(TArray<int32>& Tris, const int32* Poly, int32 Num)
{
	for (int32 J = 2; J < Num; ++J)
	{
		Tris.Add(Poly[0]);
		Tris.Add(Poly[J - 1]);
		Tris.Add(Poly[J]);
	}
}

bool IsNear(float Value) { return Value > 0.f || std::isnan(Value); }

// Where the plane crosses the edge between two vertices, for closing the cut. Worked out from the end
// that comes first by position, so the two triangles of an edge (and of a seam between split
// vertices) give it to the bit, and a cut that falls on a vertex gives the vertex itself: the ends of
// neighbouring segments then meet exactly, wherever the mesh lies.
FVector EdgeCrossing(FVector Start, float StartDist, FVector End, float EndDist)
{
	if (std::tie(End.X, End.Y, End.Z) < std::tie(Start.X, Start.Y, Start.Z))
	{
		std::swap(Start, End);
		std::swap(StartDist, EndDist);
	}
	float Alpha = StartDist / (StartDist - EndDist);
	Alpha = !(Alpha >= 0.f) ? 0.f : (Alpha > 1.f ? 1.f : Alpha);
	return Alpha == 1.f ? End : Start + (End - Start) * Alpha;
}

// Cuts one record whose box reaches both sides. Far is null without a far half.
void CutRecord(FMeshData& Record, const FPlane& Plane, FMeshData* Far, TArray<FUtilEdge3D>& Segments)
{
	const int32 NumVerts = Record.Verts.Num();
	const FAttributePresence Has{Record.Normals.Num() >= NumVerts, Record.UVs.Num() >= NumVerts, Record.Colors.Num() >= NumVerts};

	FMeshData NearMesh;
	FSide NearSide{&NearMesh, {}};
	FSide FarSide{Far, {}};
	NearSide.Remap.Init(INDEX_NONE, NumVerts);
	if (Far)
	{
		FarSide.Remap.Init(INDEX_NONE, NumVerts);
	}
	// Room for every vertex on one side, so the halves do not grow step by step.
	for (FMeshData* Mesh : {&NearMesh, Far})
	{
		if (Mesh)
		{
			Mesh->Verts.Reserve(NumVerts);
			Mesh->Tris.Reserve(Record.Tris.Num());
			Mesh->Normals.Reserve(Has.bNormals ? NumVerts : 0);
			Mesh->UVs.Reserve(Has.bUVs ? NumVerts : 0);
			Mesh->Colors.Reserve(Has.bColors ? NumVerts : 0);
		}
	}
	TArray<float> Dist;
	Dist.SetNum(NumVerts);
	for (int32 Vertex = 0; Vertex < NumVerts; ++Vertex)
	{
		Dist[Vertex] = Plane.PlaneDot(Record.Verts[Vertex]);
		if (IsNear(Dist[Vertex]))
		{
			NearSide.Keep(Record, Vertex, Has);
		}
		else if (Far)
		{
			FarSide.Keep(Record, Vertex, Has);
		}
	}

	KorvikMesh::ForEachValidTriangle(Record, [&](int32, const KorvikMesh::FTriCorners& Corners) {
		const bool bNear[3] = {NearSide.Remap[Corners[0]] != INDEX_NONE, NearSide.Remap[Corners[1]] != INDEX_NONE, NearSide.Remap[Corners[2]] != INDEX_NONE};
		if (bNear[0] && bNear[1] && bNear[2])
		{
			for (int32 K = 0; K < 3; ++K)
			{
				NearMesh.Tris.Add(NearSide.Remap[Corners[K]]);
			}
			return;
		}
		if (!bNear[0] && !bNear[1] && !bNear[2])
		{
			if (Far)
			{
				for (int32 K = 0; K < 3; ++K)
				{
					Far->Tris.Add(FarSide.Remap[Corners[K]]);
				}
			}
			return;
		}
		int32 NearPoly[4];
		int32 FarPoly[4];
		int32 NumNear = 0;
		int32 NumFar = 0;
		FVector Ends[2];
		int32 NumEnds = 0;
		for (int32 K = 0; K < 3; ++K)
		{
			const int32 S = Corners[K];
			const int32 E = Corners[(K + 1) % 3];
			if (bNear[K])
			{
				NearPoly[NumNear++] = NearSide.Remap[S];
			}
			else if (Far)
			{
				FarPoly[NumFar++] = FarSide.Remap[S];
			}
			if (bNear[K] == bNear[(K + 1) % 3])
			{
				continue;
			}
			float Alpha = Dist[S] / (Dist[S] - Dist[E]);
			Alpha = !(Alpha >= 0.f) ? 0.f : (Alpha > 1.f ? 1.f : Alpha);
			FCutPoint Cut;
			Cut.Position = Record.Verts[S] + (Record.Verts[E] - Record.Verts[S]) * Alpha;
			if (Has.bNormals)
			{
				Cut.Normal = Record.Normals[S] + (Record.Normals[E] - Record.Normals[S]) * Alpha;
			}
			if (Has.bUVs)
			{
				Cut.UV = Record.UVs[S] + (Record.UVs[E] - Record.UVs[S]) * Alpha;
			}
			if (Has.bColors)
			{
				Cut.Color = Record.Colors[S] + (Record.Colors[E] - Record.Colors[S]) * Alpha;
			}
			NearPoly[NumNear++] = Cut.AddTo(NearMesh, Has);
			if (Far)
			{
				FarPoly[NumFar++] = Cut.AddTo(*Far, Has);
			}
			Ends[NumEnds++] = EdgeCrossing(Record.Verts[S], Dist[S], Record.Verts[E], Dist[E]);
		}
		FanInto(NearMesh.Tris, NearPoly, NumNear);
		if (Far)
		{
			FanInto(Far->Tris, FarPoly, NumFar);
		}
		Segments.Add(FUtilEdge3D{Ends[0], Ends[1]});
	});

	if (NearMesh.Tris.Num() > 0 && NearMesh.Verts.Num() > 0)
	{
		Record = std::move(NearMesh);
	}
}

// The flat record closing the cut: one polygon per closed chain of segments, filled about the plane.
FMeshData BuildCap(const TArray<FUtilEdge3D>& Segments, const FPlane& Plane, float Tolerance)
{
	TArray<FUtilEdge2D> Edges2D;
	FMatrix Frame;
	FGeomTools::ProjectEdges(Edges2D, Frame, Segments, Plane);
	TArray<FUtilPoly2D> Polys;
	FGeomTools::Build2DPolysFromEdges(Polys, Edges2D, FColor(255, 255, 255, 255), Tolerance);
	TArray<uint8> IsPiece;
	KorvikCapOutlines::SplitRegionsWithHoles(Polys, IsPiece);

	const FVector Axis1(Frame.M[0][0], Frame.M[0][1], Frame.M[0][2]);
	const FVector Axis2(Frame.M[1][0], Frame.M[1][1], Frame.M[1][2]);
	const FVector Origin = Frame.GetOrigin();
	const FVector CapNormal = (-FVector(Frame.M[2][0], Frame.M[2][1], Frame.M[2][2])).GetSafeNormal();
	FVector PolyNormal = Plane.GetNormal();

	FMeshData Cap;
	for (int32 PolyIndex = 0; PolyIndex < Polys.Num(); ++PolyIndex)
	{
		FUtilPoly2D& Poly = Polys[PolyIndex];
		FGeomTools::GeneratePlanarTilingPolyUVs(Poly, 64.f);
		const int32 Base = Cap.Verts.Num();
		const int32 NumPolyVerts = Poly.Verts.Num();
		// A piece of a region with holes may start anywhere on its outline, and rounding in a run of
		// collinear cut points (the cut across a flat quad) can stall the ear clipping from one start
		// where another gets through.
		const int32 NumStarts = IsPiece[PolyIndex] ? 4 : 1;
		for (int32 Attempt = 0; Attempt < NumStarts; ++Attempt)
		{
			Cap.Verts.SetNum(Base);
			Cap.Normals.SetNum(Base);
			Cap.Colors.SetNum(Base);
			Cap.UVs.SetNum(Base);
			const int32 Start = Attempt * NumPolyVerts / NumStarts;
			for (int32 Offset = 0; Offset < NumPolyVerts; ++Offset)
			{
				const FUtilVertex2D& Vertex = Poly.Verts[(Start + Offset) % NumPolyVerts];
				const FVector Position = Origin + Axis1 * Vertex.Pos.X + Axis2 * Vertex.Pos.Y;
				Cap.Verts.Add(Position);
				Cap.Normals.Add(CapNormal);
				Cap.Colors.Add(FLinearColor(Vertex.Color));
				Cap.UVs.Add(Vertex.UV);
				UKorvikBPLibrary::AddToBounds(Cap, Position);
			}
			if (UKorvikBPLibrary::TriangulatePoly(Cap, Base, PolyNormal))
			{
				break;
			}
		}
	}
	return Cap;
}

// Segment ends that should meet are equal to the bit (EdgeCrossing); the tolerance only joins points
// that lie within a hair of each other, measured against the section itself, not against how far it
// lies from the origin.
float JoinTolerance(const TArray<FUtilEdge3D>& Segments)
{
	FVector Min(0.f, 0.f, 0.f);
	FVector Max(0.f, 0.f, 0.f);
	bool bAny = false;
	for (const FUtilEdge3D& Segment : Segments)
	{
		for (const FVector& End : {Segment.V0, Segment.V1})
		{
			if (std::isfinite(End.X) && std::isfinite(End.Y) && std::isfinite(End.Z))
			{
				Min = bAny ? Min.ComponentMin(End) : End;
				Max = bAny ? Max.ComponentMax(End) : End;
				bAny = true;
			}
		}
	}
	const float Size = (Max - Min).GetMax();
	return std::isfinite(Size) ? Size * 1e-5f : 0.f;
}
} // namespace

void UKorvikBPLibrary::SliceMeshData(FMeshDataStorage& Data, FVector Center, FVector Normal, bool CreateOtherHalf, FMeshDataStorage& OtherHalf, bool AppendCaps)
{
	CalcStorageBounds(Data, false);
	// Reset first: passing one collection as both empties it.
	OtherHalf = FMeshDataStorage();
	const FPlane Plane(Center, -Normal);
	const FVector PlaneNormal = Plane.GetNormal();

	TArray<FUtilEdge3D> Segments;
	const int32 NumRecords = Data.Array.Num();
	for (int32 RecordIndex = 0; RecordIndex < NumRecords; ++RecordIndex)
	{
		FMeshData& Record = Data.Array[RecordIndex];
		if (Record.Tris.IsEmpty() || Record.Verts.IsEmpty())
		{
			continue;
		}
		const FVector BoxCentre = Record.BoundsCenter;
		const FVector Half = Record.BoundsMax - BoxCentre;
		const float CentreDist = Plane.PlaneDot(BoxCentre);
		const float Reach = FMath::Abs(Half.X * PlaneNormal.X) + FMath::Abs(Half.Y * PlaneNormal.Y) + FMath::Abs(Half.Z * PlaneNormal.Z);
		if (CentreDist < -Reach || std::isnan(CentreDist))
		{
			// Wholly in front, and yet kept: callers (the mirrored cut among them) rely on the record
			// staying where it was.
			if (CreateOtherHalf)
			{
				OtherHalf.Array.Add(Record);
			}
			continue;
		}
		if (CentreDist > Reach)
		{
			continue;
		}
		FMeshData* Far = nullptr;
		if (CreateOtherHalf)
		{
			Far = &OtherHalf.Array[OtherHalf.Array.AddDefaulted()];
		}
		CutRecord(Record, Plane, Far, Segments);
	}

	if (Segments.IsEmpty())
	{
		return;
	}
	FMeshData Cap = BuildCap(Segments, Plane, JoinTolerance(Segments));
	FMeshData FarCap;
	if (CreateOtherHalf)
	{
		FarCap = Cap;
		FarCap.Tris.Reverse();
		for (FVector& CapNormal : FarCap.Normals)
		{
			CapNormal = -CapNormal;
		}
	}
	if (AppendCaps)
	{
		AppendMeshData(Data.Array[0], Cap);
	}
	else
	{
		Data.Array.Add(std::move(Cap));
	}
	if (CreateOtherHalf)
	{
		if (AppendCaps)
		{
			AppendMeshData(OtherHalf.Array[0], FarCap);
		}
		else
		{
			OtherHalf.Array.Add(std::move(FarCap));
		}
	}
}

KORVIK_FUNCTION(UKorvikBPLibrary, SliceMeshData, FUNC_HasDefaults,
	"FMeshDataStorage& Data, FVector Center = (0, 0, 0), FVector Normal = (0, 0, 1), bool CreateOtherHalf = false, FMeshDataStorage& OtherHalf [out], bool "
	"AppendCaps = false")
