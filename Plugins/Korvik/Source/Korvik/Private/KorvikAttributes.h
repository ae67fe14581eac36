#pragma once
// Per-vertex attributes of meshes that the editing operations build vertex by vertex. An attribute
// array may be shorter than Verts (its vertices from some point on have none), but an entry must
// always belong to the vertex of its index.
#include "KorvikTypes.h"

namespace KorvikAttributes
{
// What a vertex without an entry gets when a later vertex brings one: the library's flat-geometry
// normal, the texture origin and white.
inline const FVector PadNormal(0.f, 0.f, 1.f);
inline const FVector2D PadUV(0.f, 0.f);
inline const FLinearColor PadColor(1.f, 1.f, 1.f, 1.f);

// Adds the entry of the built mesh's vertex VertexIndex, first filling the entries of earlier
// vertices that had none.
template <typename T>
void AddForVertex(TArray<T>& To, int32 VertexIndex, const T& Value, const T& Pad)
{
	while (To.Num() < VertexIndex)
	{
		To.Add(Pad);
	}
	To.Add(Value);
}

// Appends Source's vertex Vertex with whatever attribute entries it has to Target and returns its new
// index. Vertices added in an order other than Source's mix those with and without entries, so each
// entry is kept on its own vertex.
inline int32 AddVertexWithAttributes(FMeshData& Target, const FMeshData& Source, int32 Vertex)
{
	const int32 Added = Target.Verts.Add(Source.Verts[Vertex]);
	if (Vertex < Source.Normals.Num())
	{
		AddForVertex(Target.Normals, Added, Source.Normals[Vertex], PadNormal);
	}
	if (Vertex < Source.UVs.Num())
	{
		AddForVertex(Target.UVs, Added, Source.UVs[Vertex], PadUV);
	}
	if (Vertex < Source.Colors.Num())
	{
		AddForVertex(Target.Colors, Added, Source.Colors[Vertex], PadColor);
	}
	return Added;
}
} // namespace KorvikAttributes
