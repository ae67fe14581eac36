// The two process-wide named stores and the seconds clock. The stores hold deep copies; callers only
// ever receive copies.
#include "KorvikBPLibrary.h"

namespace
{
TMap<FName, FMeshData> MeshDataStore;
TMap<FName, FMeshDataStorage> MeshStorageStore;
} // namespace

void UKorvikBPLibrary::StoreMeshData(FName Name, FMeshData& Data) { MeshDataStore.Add(Name, Data); }

void UKorvikBPLibrary::StoreMeshStorage(FName Name, FMeshDataStorage& Data) { MeshStorageStore.Add(Name, Data); }

FMeshData UKorvikBPLibrary::RetrieveMeshData(FName Name, bool& Found)
{
	Found = false;
	if (const FMeshData* Stored = MeshDataStore.Find(Name))
	{
		Found = true;
		return *Stored;
	}
	return FMeshData();
}

FMeshDataStorage UKorvikBPLibrary::RetrieveMeshStorage(FName Name, bool& Found)
{
	Found = false;
	if (const FMeshDataStorage* Stored = MeshStorageStore.Find(Name))
	{
		Found = true;
		return *Stored;
	}
	return FMeshDataStorage();
}

void UKorvikBPLibrary::RemoveMeshData(FName Name) { MeshDataStore.Remove(Name); }

void UKorvikBPLibrary::RemoveMeshStorage(FName Name) { MeshStorageStore.Remove(Name); }

void UKorvikBPLibrary::ClearMeshData(FMeshData& Data)
{
	// Emptied arrays keep their capacity: a cleared record is usually refilled at once.
	Data.Verts.Reset();
	Data.Tris.Reset();
	Data.Normals.Reset();
	Data.UVs.Reset();
	Data.Colors.Reset();
	Data.Time = 0.f;
	Data.Updated = false;
	Data.BoundsMin = Data.BoundsMax = Data.BoundsSize = Data.BoundsCenter = FVector::ZeroVector;
	Data.BoundsRadius = 0.f;
}

float UKorvikBPLibrary::Now()
{
	// Microseconds since 1970, kept to their low 32 bits: the reading wraps every 4294.967296 s.
	const int64 Microseconds = FPlatformTime::SystemTimeTicks() / 10;
	const uint32 Low = static_cast<uint32>(static_cast<uint64>(Microseconds));
	return static_cast<float>(Low) * 0.000001f;
}

KORVIK_FUNCTION(UKorvikBPLibrary, StoreMeshData, 0, "FName Name, FMeshData& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, StoreMeshStorage, 0, "FName Name, FMeshDataStorage& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, RetrieveMeshData, 0, "FName Name, bool& Found [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, RetrieveMeshStorage, 0, "FName Name, bool& Found [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, RemoveMeshData, 0, "FName Name")
KORVIK_FUNCTION(UKorvikBPLibrary, RemoveMeshStorage, 0, "FName Name")
KORVIK_FUNCTION(UKorvikBPLibrary, ClearMeshData, 0, "FMeshData& Data")
KORVIK_FUNCTION(UKorvikBPLibrary, Now, FUNC_BlueprintPure, "")
