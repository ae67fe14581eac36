#pragma once
// How the library's operations read the triangles of a mesh record. Two words keep apart what a bare
// "Tri" used to mean both of:
// - a triangle's position (TriPos) is the index of its first corner in Tris: 0, 3, 6, ...; the
//   operations that take a triangle from a caller take its position;
// - a triangle's number (TriNumber) is its ordinal: position / 3.
// Only whole triangles count: a trailing one or two entries of a Tris whose length is not a multiple
// of three belong to no triangle. A triangle is valid when all three corners name vertices.
#include "KorvikTypes.h"

namespace KorvikMesh
{
// Written so that no sum can overflow for indices near the int32 limits.
inline bool IsVertexIndex(int32 Index, int32 NumVerts) { return Index >= 0 && Index < NumVerts; }

inline int32 NumWholeTriangles(const FMeshData& Data) { return Data.Tris.Num() / 3; }

inline int32 TriPosOf(int32 TriNumber) { return TriNumber * 3; }

// Cuts the trailing entries that belong to no triangle. An operation that appends triangles after a
// mesh's own does this first: left in place, the stray entries would become the first corners of the
// appended triangles and shift every corner after them.
inline void DropStrayEntries(FMeshData& Data) { Data.Tris.SetNum(NumWholeTriangles(Data) * 3); }

// A position names a triangle when its three Tris entries exist (its corners may still be invalid).
inline bool IsTriPos(const FMeshData& Data, int32 TriPos) { return TriPos >= 0 && TriPos < Data.Tris.Num() - 2; }

// The three corner indices of a triangle, as stored.
struct FTriCorners
{
	int32 Index[3];
	int32 operator[](int32 Corner) const { return Index[Corner]; }
	bool AreVertices(int32 NumVerts) const
	{
		return IsVertexIndex(Index[0], NumVerts) && IsVertexIndex(Index[1], NumVerts) && IsVertexIndex(Index[2], NumVerts);
	}
	// Two corners on one vertex: the triangle has no area and no edges of its own.
	bool RepeatsAVertex() const { return Index[0] == Index[1] || Index[0] == Index[2] || Index[1] == Index[2]; }
};

// The corners at a position that IsTriPos accepts.
inline FTriCorners CornersAt(const FMeshData& Data, int32 TriPos)
{
	const int32* Tris = Data.Tris.GetData() + TriPos;
	return FTriCorners{{Tris[0], Tris[1], Tris[2]}};
}

// The one validity test of a triangle: its position exists and its corners all name vertices.
inline bool IsValidTriangle(const FMeshData& Data, int32 TriPos) { return IsTriPos(Data, TriPos) && CornersAt(Data, TriPos).AreVertices(Data.Verts.Num()); }

// The corner positions of a valid triangle, or false with the outputs untouched.
inline bool ReadCorners(const FMeshData& Data, int32 TriPos, FVector& V0, FVector& V1, FVector& V2)
{
	if (!IsValidTriangle(Data, TriPos))
	{
		return false;
	}
	const FTriCorners Corners = CornersAt(Data, TriPos);
	V0 = Data.Verts[Corners[0]];
	V1 = Data.Verts[Corners[1]];
	V2 = Data.Verts[Corners[2]];
	return true;
}

// Visit(TriPos, Corners) for every whole triangle in Tris order, valid or not.
template <typename FVisitor>
void ForEachWholeTriangle(const FMeshData& Data, FVisitor&& Visit)
{
	const int32 End = NumWholeTriangles(Data) * 3;
	for (int32 TriPos = 0; TriPos < End; TriPos += 3)
	{
		Visit(TriPos, CornersAt(Data, TriPos));
	}
}

// Visit(TriPos, Corners) for every valid triangle in Tris order; a triangle with a corner outside
// Verts has no shape and is passed over.
template <typename FVisitor>
void ForEachValidTriangle(const FMeshData& Data, FVisitor&& Visit)
{
	const int32 NumVerts = Data.Verts.Num();
	ForEachWholeTriangle(Data, [&](int32 TriPos, const FTriCorners& Corners) {
		if (Corners.AreVertices(NumVerts))
		{
			Visit(TriPos, Corners);
		}
	});
}

// Visit(V0, V1, V2) with the corner positions of every valid triangle, in Tris order.
template <typename FVisitor>
void ForEachValidTrianglePositions(const FMeshData& Data, FVisitor&& Visit)
{
	const FVector* Verts = Data.Verts.GetData();
	ForEachValidTriangle(Data, [&](int32, const FTriCorners& Corners) { Visit(Verts[Corners[0]], Verts[Corners[1]], Verts[Corners[2]]); });
}
} // namespace KorvikMesh
