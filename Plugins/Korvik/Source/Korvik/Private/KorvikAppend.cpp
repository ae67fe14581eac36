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

namespace
{
// The valid triangles filed by the cells of their corners; cells are numbered in the order their
// corners first meet them.
struct FFiledTriangles
{
	TArray<int32> TriPos; // position in Tris of each filed triangle
	TArray<int32> CornerCells; // three cell numbers per filed triangle
	int32 NumCells = 0;
};

// A triangle whose corner names no vertex has no cell to go in and is left out.
FFiledTriangles FileTrianglesInCells(const FMeshData& Data, float Tol)
{
	using namespace KorvikCells;
	FFiledTriangles Filed;
	FCellTable CellIds(Data.Verts.Num());
	TArray<int32> CellOfVertex;
	CellOfVertex.Init(INDEX_NONE, Data.Verts.Num());
	Filed.TriPos.Reserve(Data.Tris.Num() / 3);
	Filed.CornerCells.Reserve(Data.Tris.Num() / 3 * 3);
	KorvikMesh::ForEachValidTriangle(Data, [&](int32 TriPos, const KorvikMesh::FTriCorners& Corners) {
		Filed.TriPos.Add(TriPos);
		for (const int32 Corner : Corners.Index)
		{
			// A vertex's cell depends on its position only: look it up once per vertex.
			int32& Id = CellOfVertex[Corner];
			if (Id == INDEX_NONE)
			{
				bool bNewCell = false;
				Id = CellIds.FindOrAdd(CellOf(Data.Verts[Corner], Tol), CellIds.Num(), bNewCell);
			}
			Filed.CornerCells.Add(Id);
		}
	});
	Filed.NumCells = CellIds.Num();
	return Filed;
}

// Per cell, the filed triangles with a corner in it, in filing order, as one flat list with an
// offset per cell (a triangle with two corners in a cell is listed there twice).
struct FCellTriangles
{
	TArray<int32> Start; // NumCells + 1 offsets into Tris
	TArray<int32> Tris;
};

FCellTriangles ListTrianglesPerCell(const FFiledTriangles& Filed)
{
	FCellTriangles Lists;
	Lists.Start.Init(0, Filed.NumCells + 1);
	for (const int32 Cell : Filed.CornerCells)
	{
		++Lists.Start[Cell + 1];
	}
	for (int32 Cell = 0; Cell < Filed.NumCells; ++Cell)
	{
		Lists.Start[Cell + 1] += Lists.Start[Cell];
	}
	Lists.Tris.SetNum(Filed.CornerCells.Num());
	TArray<int32> Fill = Lists.Start;
	for (int32 Corner = 0, NumCorners = Filed.CornerCells.Num(); Corner < NumCorners; ++Corner)
	{
		Lists.Tris[Fill[Filed.CornerCells[Corner]]++] = Corner / 3;
	}
	return Lists;
}

// Scratch that the pieces share, so that building one allocates only the piece itself.
struct FPieceScratch
{
	TArray<uint8> TriTaken; // per filed triangle
	TArray<int32> PieceIndex; // per vertex: its index in the piece that last took it
	TArray<int32> PieceOfVertex; // per vertex: the number of that piece
	TArray<int32> PieceTris; // filed triangles of the piece being built, in order
	TArray<int32> PieceVerts; // its vertices in first-use order
};

// The piece that the cell Start begins: a breadth-first walk over its cells, appended to Walk, with
// neighbour cells (the cells of every triangle with a corner in a cell) taken in filing order; each
// triangle once, at the first cell of the walk that holds it; vertices in first-use order with
// whatever attribute entries they have. A triangle met again adds nothing: its cells joined the walk
// when it was first met. The walk is linear, so every piece is completed however long its chain of
// cells.
FMeshData BuildPiece(const FMeshData& Data, const FFiledTriangles& Filed, const FCellTriangles& Lists, int32 Start, TArray<uint8>& CellTaken,
	TArray<int32>& Walk, int32 PieceNumber, FPieceScratch& Scratch)
{
	Scratch.PieceTris.Reset();
	Scratch.PieceVerts.Reset();
	const int32 WalkBegin = Walk.Num();
	Walk.Add(Start);
	CellTaken[Start] = 1;
	for (int32 Next = WalkBegin; Next < Walk.Num(); ++Next)
	{
		const int32 Cell = Walk[Next];
		for (int32 Entry = Lists.Start[Cell]; Entry < Lists.Start[Cell + 1]; ++Entry)
		{
			const int32 FiledTri = Lists.Tris[Entry];
			if (Scratch.TriTaken[FiledTri])
			{
				continue;
			}
			Scratch.TriTaken[FiledTri] = 1;
			Scratch.PieceTris.Add(FiledTri);
			const int32* CornerCells = &Filed.CornerCells[FiledTri * 3];
			const int32* Corners = &Data.Tris[Filed.TriPos[FiledTri]];
			for (int32 Corner = 0; Corner < 3; ++Corner)
			{
				const int32 Neighbour = CornerCells[Corner];
				if (!CellTaken[Neighbour])
				{
					CellTaken[Neighbour] = 1;
					Walk.Add(Neighbour);
				}
				const int32 Vertex = Corners[Corner];
				if (Scratch.PieceOfVertex[Vertex] != PieceNumber)
				{
					Scratch.PieceOfVertex[Vertex] = PieceNumber;
					Scratch.PieceIndex[Vertex] = Scratch.PieceVerts.Add(Vertex);
				}
			}
		}
	}

	FMeshData Piece;
	const int32 NumPieceVerts = Scratch.PieceVerts.Num();
	Piece.Verts.Reserve(NumPieceVerts);
	if (!Data.Normals.IsEmpty())
	{
		Piece.Normals.Reserve(NumPieceVerts);
	}
	if (!Data.UVs.IsEmpty())
	{
		Piece.UVs.Reserve(NumPieceVerts);
	}
	if (!Data.Colors.IsEmpty())
	{
		Piece.Colors.Reserve(NumPieceVerts);
	}
	for (const int32 Vertex : Scratch.PieceVerts)
	{
		KorvikAttributes::AddVertexWithAttributes(Piece, Data, Vertex);
	}
	Piece.Tris.SetNum(Scratch.PieceTris.Num() * 3);
	int32* Out = Piece.Tris.GetData();
	for (const int32 FiledTri : Scratch.PieceTris)
	{
		const int32* Corners = &Data.Tris[Filed.TriPos[FiledTri]];
		*Out++ = Scratch.PieceIndex[Corners[0]];
		*Out++ = Scratch.PieceIndex[Corners[1]];
		*Out++ = Scratch.PieceIndex[Corners[2]];
	}
	return Piece;
}
} // namespace

void UKorvikBPLibrary::ApartMeshData(FMeshData& Data, TArray<FMeshData>& OutArr, float Tol)
{
	const FFiledTriangles Filed = FileTrianglesInCells(Data, Tol);
	if (Filed.TriPos.IsEmpty())
	{
		return;
	}
	const FCellTriangles Lists = ListTrianglesPerCell(Filed);

	// Pieces in the order of their first cells.
	const int32 NumVerts = Data.Verts.Num();
	FPieceScratch Scratch;
	Scratch.TriTaken.Init(0, Filed.TriPos.Num());
	Scratch.PieceIndex.Init(INDEX_NONE, NumVerts);
	Scratch.PieceOfVertex.Init(INDEX_NONE, NumVerts);
	TArray<uint8> CellTaken;
	CellTaken.Init(0, Filed.NumCells);
	TArray<int32> Walk;
	Walk.Reserve(Filed.NumCells);
	int32 PieceNumber = 0;
	for (int32 Start = 0; Start < Filed.NumCells; ++Start)
	{
		if (CellTaken[Start])
		{
			continue;
		}
		OutArr.Add(BuildPiece(Data, Filed, Lists, Start, CellTaken, Walk, PieceNumber, Scratch));
		++PieceNumber;
	}
}

KORVIK_FUNCTION(UKorvikBPLibrary, AppendMeshData, 0, "FMeshData& A, FMeshData& B")
KORVIK_FUNCTION(UKorvikBPLibrary, ApartMeshData, 0, "FMeshData& Data, TArray<FMeshData>& OutArr [out], float Tol")
