// Turning the diagonal of a quad of two triangles, and turning a mesh inside out.
#include "KorvikBPLibrary.h"
#include "KorvikCells.h"

FMeshData UKorvikBPLibrary::InvertMeshDataFaces(FMeshData& Data, bool InPlace)
{
	FMeshData Result;
	if (!InPlace)
	{
		Result = Data;
	}
	FMeshData& Target = InPlace ? Data : Result;
	// Reversing the whole list turns every triangle over and reverses their order.
	Target.Tris.Reverse();
	for (FVector& Normal : Target.Normals)
	{
		Normal = FVector(-Normal.X, -Normal.Y, -Normal.Z);
	}
	return Result;
}

KORVIK_FUNCTION(UKorvikBPLibrary, InvertMeshDataFaces, 0, "FMeshData& Data, bool InPlace")
