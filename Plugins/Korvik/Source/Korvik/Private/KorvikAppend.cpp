// Joining one mesh onto another, and splitting a mesh into the pieces that touch through a grid of
// cells.
#include "KorvikBPLibrary.h"
#include "KorvikAttributes.h"
#include "KorvikCells.h"
#include "KorvikMeshAccess.h"
#include <algorithm>
#include <limits>

namespace
{
// Appends B's entries of one attribute. When A's array does not have exactly one entry per vertex of
// A, B's entries would land on A's vertices, so A's array is first padded (or cut back) to A's vertex
// count. An attribute that B lacks leaves A's array as it was. B's entries beyond its vertex count
// belong to no vertex and are not carried over.
template <typename T>
void AppendAttribute(TArray<T>& To, const TArray<T>& From, int32 NumVertsTo, int32 NumVertsFrom, const T& Pad)
{
	const int32 NumFrom = FMath::Min(From.Num(), NumVertsFrom);
	if (NumFrom <= 0)
	{
		return;
	}
	if (To.Num() != NumVertsTo)
	{
		const int32 Old = To.Num();
		To.SetNum(NumVertsTo);
		for (int32 Index = Old; Index < NumVertsTo; ++Index)
		{
			To[Index] = Pad;
		}
	}
	To.Append(From.GetData(), NumFrom);
}
} // namespace

void UKorvikBPLibrary::AppendMeshData(FMeshData& A, FMeshData& B)
{
	if (&A == &B)
	{
		// Appending a record to itself doubles it: append a snapshot of what it held.
		FMeshData Snapshot = B;
		AppendMeshData(A, Snapshot);
		return;
	}
	const int32 NumVertsA = A.Verts.Num();
	const int32 NumVertsB = B.Verts.Num();
	A.Verts.Append(B.Verts.GetData(), NumVertsB);

	const int32 FirstNew = A.Tris.Num();
	A.Tris.SetNum(FirstNew + B.Tris.Num());
	int32* Out = A.Tris.GetData() + FirstNew;
	const int32* In = B.Tris.GetData();
	for (int32 Index = 0, Num = B.Tris.Num(); Index < Num; ++Index)
	{
		// An entry that names no vertex of B must not come to name one of A: negative entries stay as
		// they are and large ones saturate instead of wrapping.
		const int32 Entry = In[Index];
		Out[Index] = Entry < 0 ? Entry : static_cast<int32>(FMath::Min<int64>(static_cast<int64>(Entry) + NumVertsA, std::numeric_limits<int32>::max()));
	}

	AppendAttribute(A.Normals, B.Normals, NumVertsA, NumVertsB, KorvikAttributes::PadNormal);
	AppendAttribute(A.UVs, B.UVs, NumVertsA, NumVertsB, KorvikAttributes::PadUV);
	AppendAttribute(A.Colors, B.Colors, NumVertsA, NumVertsB, KorvikAttributes::PadColor);
}

void UKorvikBPLibrary::ApartMeshData(FMeshData& Data, TArray<FMeshData>& OutArr, float Tol)
{
	using namespace KorvikCells;
	const int32 NumVerts = Data.Verts.Num();
	const int32 NumEntries = Data.Tris.Num();

	// Filing: number the cells in the order their corners first meet them. A triangle whose corner
	// names no vertex has no cell to go in and is left out.
	TMap<FCoord, int32> CellIds;
	TArray<int32> FiledTris;   // position in Data.Tris of each filed triangle
	TArray<int32> CornerCells; // three cell numbers per filed triangle
	TArray<int32> CellOfVertex;
	CellOfVertex.Init(INDEX_NONE, NumVerts);
	FiledTris.Reserve(NumEntries / 3);
	CornerCells.Reserve(NumEntries / 3 * 3);
	KorvikMesh::ForEachValidTriangle(Data, [&](int32 TriPos, const KorvikMesh::FTriCorners& Corners) {
		FiledTris.Add(TriPos);
		for (const int32 Corner : Corners.Index)
		{
			// A vertex's cell depends on its position only: look it up once per vertex.
			int32& Id = CellOfVertex[Corner];
			if (Id == INDEX_NONE)
			{
				const FCoord Cell = CellOf(Data.Verts[Corner], Tol);
				const int32* Found = CellIds.Find(Cell);
				Id = Found ? *Found : CellIds.Num();
				if (!Found)
				{
					CellIds.Add(Cell, Id);
				}
			}
			CornerCells.Add(Id);
		}
	});
	const int32 NumCells = CellIds.Num();
	const int32 NumFiled = FiledTris.Num();
	if (NumFiled == 0)
	{
		return;
	}

	// Per cell, in filing order: its neighbour cells (the cells of every triangle with a corner in it)
	// and its triangles, both as flat lists with one offset per cell.
	TArray<int32> TriStart;
	TriStart.Init(0, NumCells + 1);
	for (const int32 Cell : CornerCells)
	{
		++TriStart[Cell + 1];
	}
	for (int32 Cell = 0; Cell < NumCells; ++Cell)
	{
		TriStart[Cell + 1] += TriStart[Cell];
	}
	TArray<int32> CellTris;
	CellTris.SetNum(NumFiled * 3);
	{
		TArray<int32> Fill = TriStart;
		for (int32 Filed = 0; Filed < NumFiled; ++Filed)
		{
			for (int32 Corner = 0; Corner < 3; ++Corner)
			{
				CellTris[Fill[CornerCells[Filed * 3 + Corner]]++] = Filed;
			}
		}
	}

	// Pieces: a breadth-first walk from the first cell not yet given to a piece, neighbours taken in
	// filing order, then each triangle once, at the first cell of the walk that holds it. The walk is
	// linear, so every piece is completed however long its chain of cells.
	TArray<uint8> CellTaken;
	CellTaken.Init(0, NumCells);
	TArray<uint8> TriTaken;
	TriTaken.Init(0, NumFiled);
	TArray<int32> Walk;
	Walk.Reserve(NumCells);
	TArray<int32> PieceIndex;
	PieceIndex.Init(INDEX_NONE, NumVerts);
	TArray<int32> PieceOfVertex;
	PieceOfVertex.Init(INDEX_NONE, NumVerts);
	int32 PieceNumber = 0;

	for (int32 Start = 0; Start < NumCells; ++Start)
	{
		if (CellTaken[Start])
		{
			continue;
		}
		const int32 WalkBegin = Walk.Num();
		Walk.Add(Start);
		CellTaken[Start] = 1;
		for (int32 Next = WalkBegin; Next < Walk.Num(); ++Next)
		{
			const int32 Cell = Walk[Next];
			for (int32 Entry = TriStart[Cell]; Entry < TriStart[Cell + 1]; ++Entry)
			{
				const int32 Filed = CellTris[Entry];
				for (int32 Corner = 0; Corner < 3; ++Corner)
				{
					const int32 Neighbour = CornerCells[Filed * 3 + Corner];
					if (!CellTaken[Neighbour])
					{
						CellTaken[Neighbour] = 1;
						Walk.Add(Neighbour);
					}
				}
			}
		}

		FMeshData Piece;
		for (int32 Next = WalkBegin; Next < Walk.Num(); ++Next)
		{
			const int32 Cell = Walk[Next];
			for (int32 Entry = TriStart[Cell]; Entry < TriStart[Cell + 1]; ++Entry)
			{
				const int32 Filed = CellTris[Entry];
				if (TriTaken[Filed])
				{
					continue;
				}
				TriTaken[Filed] = 1;
				const int32 Tri = FiledTris[Filed];
				for (int32 Corner = 0; Corner < 3; ++Corner)
				{
					const int32 Vertex = Data.Tris[Tri + Corner];
					if (PieceOfVertex[Vertex] != PieceNumber)
					{
						PieceOfVertex[Vertex] = PieceNumber;
						PieceIndex[Vertex] = KorvikAttributes::AddVertexWithAttributes(Piece, Data, Vertex);
					}
					Piece.Tris.Add(PieceIndex[Vertex]);
				}
			}
		}
		OutArr.Add(std::move(Piece));
		++PieceNumber;
	}
}

KORVIK_FUNCTION(UKorvikBPLibrary, AppendMeshData, 0, "FMeshData& A, FMeshData& B")
KORVIK_FUNCTION(UKorvikBPLibrary, ApartMeshData, 0, "FMeshData& Data, TArray<FMeshData>& OutArr [out], float Tol")
