// Reflecting meshes: across a coordinate plane through the origin, and across any plane after cutting
// away what lies in front of it, which gives a mesh symmetric about that plane.
#include "KorvikBPLibrary.h"

FMeshData UKorvikBPLibrary::MirrorMeshData(FMeshData& Data, AxisEnum axis, bool InPlace)
{
	FMeshData Copy;
	if (!InPlace)
	{
		Copy = Data;
	}
	FMeshData& Target = InPlace ? Data : Copy;
	const int32 Axis = axis == AxisEnum::E_X ? 0 : (axis == AxisEnum::E_Y ? 1 : (axis == AxisEnum::E_Z ? 2 : INDEX_NONE));
	if (Axis != INDEX_NONE)
	{
		for (FVector& Vert : Target.Verts)
		{
			Vert[Axis] = -Vert[Axis];
		}
	}
	// Every axis turns the triangles over, no axis included.
	Target.Tris.Reverse();
	return InPlace ? FMeshData() : Copy;
}

FMeshData UKorvikBPLibrary::MirrorCutMeshData(FMeshData& Data, FVector Center, FVector Normal, bool InPlace)
{
	// A fresh collection has a stale radius, so the slicing recomputes the copy's bounds.
	FMeshDataStorage Storage;
	Storage.Array.Add(Data);
	FMeshDataStorage Unused;
	SliceMeshData(Storage, Center, Normal, false, Unused, false);
	FMeshData& Kept = Storage.Array[0];

	FMeshData Local;
	FMeshData& Target = InPlace ? Data : Local;
	Target = Kept;
	for (FVector& Vert : Target.Verts)
	{
		const float Dist = ((Vert.X - Center.X) * Normal.X + (Vert.Y - Center.Y) * Normal.Y) + (Vert.Z - Center.Z) * Normal.Z;
		const FVector OnPlane = Vert - Normal * Dist;
		Vert = (OnPlane - Vert) + OnPlane;
	}
	Target.Tris.Reverse();
	AppendMeshData(Target, Kept);
	return InPlace ? FMeshData() : Local;
}

KORVIK_FUNCTION(UKorvikBPLibrary, MirrorMeshData, 0, "FMeshData& Data, AxisEnum axis, bool InPlace")
KORVIK_FUNCTION(
	UKorvikBPLibrary, MirrorCutMeshData, FUNC_HasDefaults, "FMeshData& Data, FVector Center = (0, 0, 0), FVector Normal = (1, 0, 0), bool InPlace = false")
