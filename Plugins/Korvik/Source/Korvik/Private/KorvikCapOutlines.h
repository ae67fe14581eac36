#pragma once
// The outlines of a plane cut, turned into polygons that ear clipping can fill.
#include "GeomTools.h"

namespace KorvikCapOutlines
{
// Rings: closed outlines that do not cross one another, each running clockwise (negative signed
// area), as the polygon builder chains them. The region to fill is what lies inside the outlines: a
// ring inside another is a hole of it, and a ring inside a hole an island again.
//
// A ring without holes stays as it is, at its place, so outlines without nesting come back
// untouched. A ring with holes is replaced, at its place, by clockwise polygons without holes that
// together cover its region, and its holes leave the list. Each hole is joined to the rings around
// it by two bridges between mutually visible points, one from its rightmost point and one from its
// leftmost; with two bridges per hole no piece's outline visits a point twice, which ear clipping
// needs (an ear may hold no other outline point, not even a copy of one of its corners). Where the
// bridges cannot be found (outlines that touch or cross), that ring and its holes stay as they came.
// IsPiece ends with one entry per polygon: whether it is such a piece, whose start is free.
void SplitRegionsWithHoles(TArray<FUtilPoly2D>& Rings, TArray<uint8>& IsPiece);
} // namespace KorvikCapOutlines
