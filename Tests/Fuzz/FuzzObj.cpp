// The OBJ reader on any bytes, then the operations that read the loaded mesh's indices, which the
// reader keeps as written: measures, bounds, weld, apart, save (and load the saved file back), a
// boolean with a box and the hull.
#include "FuzzSupport.h"
#include "KorvikMeshChecks.h"
#include "KorvikBPLibrary.h"
#include "KorvikHostileValues.h"
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KorvikFuzz::Start();
	KorvikFuzz::FBudget Budget(3.0);
	const FString Dir = KorvikFuzz::Folder().Dir();
	{
		std::ofstream Stream(KorvikFuzz::Folder().File("in.obj"), std::ios::binary | std::ios::trunc);
		Stream.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
	}
	// The file stays exactly the input; the axis convention comes from its length.
	const bool bYUp = (Size & 1) != 0;

	Budget.Stage("LoadMeshDataFromObj");
	FMeshData Mesh;
	if (!UKorvikBPLibrary::LoadMeshDataFromObj(Dir, FString("in.obj"), Mesh, bYUp))
	{
		return 0;
	}

	Budget.Stage("GetMeshVolume, GetCenterOfMass");
	{
		FMeshData Copy = Mesh;
		float CubicM = 0.f, CubicCm = 0.f;
		UKorvikBPLibrary::GetMeshVolume(Copy, CubicM, CubicCm);
		UKorvikBPLibrary::GetCenterOfMass(Copy);
	}
	Budget.Stage("CalcMeshDataBounds, GetBounds");
	{
		FMeshData Copy = Mesh;
		UKorvikBPLibrary::CalcMeshDataBounds(Copy, true);
		FVector Min, Max, Center, Extent;
		float Radius = 0.f;
		UKorvikBPLibrary::GetBounds(Copy, Min, Max);
		UKorvikBPLibrary::GetBoundsExtent(Copy, Center, Extent, Radius);
	}
	Budget.Stage("WeldMeshData");
	{
		FMeshData Copy = Mesh;
		FMeshData Welded = UKorvikBPLibrary::WeldMeshData(Copy, 100.f, false, true);
		UKorvikBPLibrary::WeldMeshData(Copy, 1.f, true, false);
	}
	Budget.Stage("ApartMeshData");
	{
		FMeshData Copy = Mesh;
		TArray<FMeshData> Pieces;
		UKorvikBPLibrary::ApartMeshData(Copy, Pieces, 1.f);
	}
	Budget.Stage("SaveMeshDataAsObj, then load the saved file");
	{
		FMeshData Copy = Mesh;
		UKorvikBPLibrary::SaveMeshDataAsObj(Dir, FString("out.obj"), Copy, bYUp);
		FMeshData Back;
		if (!UKorvikBPLibrary::LoadMeshDataFromObj(Dir, FString("out.obj"), Back, bYUp))
		{
			KorvikFuzz::Fail("a saved OBJ file did not load");
		}
		// Sound triangles survive the round trip exactly, and so does the number of vertices.
		if (Back.Verts.Num() != Mesh.Verts.Num() || (KorvikMeshChecks::IsWellFormed(Mesh) && Back.Tris != Mesh.Tris))
		{
			KorvikFuzz::Fail("a loaded mesh, saved and loaded again, lost vertices or triangles");
		}
	}
	Budget.Stage("MeshBoolean with a box");
	{
		FMeshData Copy = Mesh;
		FMeshData Box = KorvikHostile::Cube();
		// Every kind but E_None, picked by the input's length.
		const BooleanType Type = static_cast<BooleanType>(1 + Size % 7);
		UKorvikBPLibrary::MeshBoolean(Copy, FTransform(), Box, FTransform(), Type, 0.01f, 0.5f);
	}
	Budget.Stage("ConvexHull");
	{
		FMeshData Copy = Mesh;
		UKorvikBPLibrary::ConvexHull(Copy, 0);
		UKorvikBPLibrary::ConvexHull(Copy, 8);
	}
	return 0;
}
