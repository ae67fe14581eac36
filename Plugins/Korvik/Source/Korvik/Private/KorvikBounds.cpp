// Cached bounds. Boxes start at the origin, so every cached box contains it (slicing and texture
// projection rely on that); a radius of 0 (or NaN) marks a cache as stale.
#include "KorvikBPLibrary.h"

namespace
{
void FinishBox(FVector& Min, FVector& Max, FVector& Size, FVector& Center, float& Radius)
{
	Size = Max - Min;
	Center = (Min + Max) * 0.5f;
	Radius = 0.5f * FMath::Sqrt(Size.X * Size.X + Size.Y * Size.Y + Size.Z * Size.Z);
}

// The comparisons decide what NaN does: it replaces the running minimum but never the maximum.
void TakeInVertex(FVector& Min, FVector& Max, const FVector& Vert)
{
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		const float Value = Vert[Axis];
		if (!(Value >= Min[Axis]))
		{
			Min[Axis] = Value;
		}
		if (Value > Max[Axis])
		{
			Max[Axis] = Value;
		}
	}
}

bool IsFresh(float Radius) { return Radius != 0.f && !FMath::IsNaN(Radius); }

template <typename T>
void ResetBounds(T& Data)
{
	Data.BoundsMin = Data.BoundsMax = Data.BoundsSize = Data.BoundsCenter = FVector::ZeroVector;
	Data.BoundsRadius = 0.f;
}
} // namespace

void UKorvikBPLibrary::AddToBounds(FMeshData& Data, FVector Vert)
{
	TakeInVertex(Data.BoundsMin, Data.BoundsMax, Vert);
	FinishBox(Data.BoundsMin, Data.BoundsMax, Data.BoundsSize, Data.BoundsCenter, Data.BoundsRadius);
}

void UKorvikBPLibrary::CalcMeshDataBounds(FMeshData& Data, bool Force)
{
	if (!Force && IsFresh(Data.BoundsRadius))
	{
		return;
	}
	ResetBounds(Data);
	FVector Min = FVector::ZeroVector;
	FVector Max = FVector::ZeroVector;
	for (const FVector& Vert : Data.Verts)
	{
		TakeInVertex(Min, Max, Vert);
	}
	Data.BoundsMin = Min;
	Data.BoundsMax = Max;
	FinishBox(Data.BoundsMin, Data.BoundsMax, Data.BoundsSize, Data.BoundsCenter, Data.BoundsRadius);
}

void UKorvikBPLibrary::CalcStorageBounds(FMeshDataStorage& Data, bool Force)
{
	if (!Force && IsFresh(Data.BoundsRadius))
	{
		return;
	}
	ResetBounds(Data);
	for (FMeshData& Record : Data.Array)
	{
		CalcMeshDataBounds(Record, true);
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			if (Data.BoundsMin[Axis] > Record.BoundsMin[Axis])
			{
				Data.BoundsMin[Axis] = Record.BoundsMin[Axis];
			}
			if (!(Data.BoundsMax[Axis] >= Record.BoundsMax[Axis]))
			{
				Data.BoundsMax[Axis] = Record.BoundsMax[Axis];
			}
		}
	}
	FinishBox(Data.BoundsMin, Data.BoundsMax, Data.BoundsSize, Data.BoundsCenter, Data.BoundsRadius);
}

void UKorvikBPLibrary::GetBounds(FMeshData& Data, FVector& Min, FVector& Max)
{
	CalcMeshDataBounds(Data, false);
	Min = Data.BoundsMin;
	Max = Data.BoundsMax;
}

void UKorvikBPLibrary::GetBoundsExtent(FMeshData& Data, FVector& Center, FVector& Extent, float& Radius)
{
	CalcMeshDataBounds(Data, false);
	Center = Data.BoundsCenter;
	Extent = Data.BoundsMax - Data.BoundsCenter;
	Radius = Data.BoundsRadius;
}

void UKorvikBPLibrary::GetStorageBounds(FMeshDataStorage& Data, FVector& Min, FVector& Max)
{
	Min = Data.BoundsMin;
	Max = Data.BoundsMax;
}

void UKorvikBPLibrary::GetStorageBoundsExtent(FMeshDataStorage& Data, FVector& Center, FVector& Extent, float& Radius)
{
	Center = Data.BoundsCenter;
	Extent = Data.BoundsMax - Data.BoundsCenter;
	Radius = Data.BoundsRadius;
}

KORVIK_FUNCTION(UKorvikBPLibrary, AddToBounds, FUNC_HasDefaults, "FMeshData& Data [out], FVector Vert = (0, 0, 0)")
KORVIK_FUNCTION(UKorvikBPLibrary, CalcMeshDataBounds, 0, "FMeshData& Data, bool Force")
KORVIK_FUNCTION(UKorvikBPLibrary, CalcStorageBounds, 0, "FMeshDataStorage& Data, bool Force")
KORVIK_FUNCTION(UKorvikBPLibrary, GetBounds, FUNC_BlueprintPure | FUNC_HasDefaults, "FMeshData& Data, FVector& Min [out], FVector& Max [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, GetBoundsExtent, FUNC_BlueprintPure | FUNC_HasDefaults, "FMeshData& Data, FVector& Center [out], FVector& Extent [out], float& Radius [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, GetStorageBounds, FUNC_BlueprintPure | FUNC_HasDefaults, "FMeshDataStorage& Data, FVector& Min [out], FVector& Max [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, GetStorageBoundsExtent, FUNC_BlueprintPure | FUNC_HasDefaults,
	"FMeshDataStorage& Data, FVector& Center [out], FVector& Extent [out], float& Radius [out]")
