// Cached bounds. Boxes start at the origin, so every cached box contains it (slicing and texture
// projection rely on that); a radius of 0 (or NaN) marks a cache as stale.
#include "KorvikBPLibrary.h"
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
void FinishBox(FVector& Min, FVector& Max, FVector& Size, FVector& Center, float& Radius)
{
	Size = Max - Min;
	Center = (Min + Max) * 0.5f;
	Radius = 0.5f * FMath::Sqrt(Size.X * Size.X + Size.Y * Size.Y + Size.Z * Size.Z);
}

// The comparisons decide what NaN does: it replaces the running minimum but never the maximum.
// Written as selects so that the compiler can keep the loop free of branches.
inline void TakeInCoordinate(float Value, float& Min, float& Max)
{
	Min = Value >= Min ? Min : Value;
	Max = Value > Max ? Value : Max;
}

inline void TakeInVertex(FVector& Min, FVector& Max, const FVector& Vert)
{
	TakeInCoordinate(Vert.X, Min.X, Max.X);
	TakeInCoordinate(Vert.Y, Min.Y, Max.Y);
	TakeInCoordinate(Vert.Z, Min.Z, Max.Z);
}

bool HasNaN(const FVector& Vert) { return Vert.X != Vert.X || Vert.Y != Vert.Y || Vert.Z != Vert.Z; }

// The box of the origin and Verts, taken in order. Without NaN the result does not depend on the
// order: ties are between equal values, and a zero only ties with the origin's +0 that every running
// box starts from. So running boxes over interleaved vertices, merged, give the same box as one pass,
// without one pass's chain of dependent comparisons. With a NaN the order matters (it takes the
// minimum, and the next coordinate takes it back), so such a mesh is taken in a single pass.
void OriginBoxOf(const FVector* Verts, int32 Count, FVector& OutMin, FVector& OutMax)
{
	OutMin = FVector::ZeroVector;
	OutMax = FVector::ZeroVector;
	int32 Done = 0;
	bool bNaN = false;
#if defined(__SSE2__)
	// Four vertices are twelve floats, three registers; each register lane always holds the same
	// axis. min(V, Min) keeps Min on a tie, as the single pass does; max(V, Max) is the single pass.
	static_assert(sizeof(FVector) == 3 * sizeof(float));
	const float* Floats = Count >= 4 ? &Verts[0].X : nullptr;
	__m128 Min0 = _mm_setzero_ps(), Min1 = _mm_setzero_ps(), Min2 = _mm_setzero_ps();
	__m128 Max0 = _mm_setzero_ps(), Max1 = _mm_setzero_ps(), Max2 = _mm_setzero_ps();
	__m128 Unordered = _mm_setzero_ps();
	for (; Done + 4 <= Count; Done += 4, Floats += 12)
	{
		const __m128 V0 = _mm_loadu_ps(Floats);
		const __m128 V1 = _mm_loadu_ps(Floats + 4);
		const __m128 V2 = _mm_loadu_ps(Floats + 8);
		Unordered = _mm_or_ps(Unordered, _mm_or_ps(_mm_cmpunord_ps(V0, V0), _mm_or_ps(_mm_cmpunord_ps(V1, V1), _mm_cmpunord_ps(V2, V2))));
		Min0 = _mm_min_ps(V0, Min0);
		Min1 = _mm_min_ps(V1, Min1);
		Min2 = _mm_min_ps(V2, Min2);
		Max0 = _mm_max_ps(V0, Max0);
		Max1 = _mm_max_ps(V1, Max1);
		Max2 = _mm_max_ps(V2, Max2);
	}
	bNaN = _mm_movemask_ps(Unordered) != 0;
	if (Done > 0 && !bNaN)
	{
		float Mins[12];
		float Maxs[12];
		_mm_storeu_ps(Mins, Min0);
		_mm_storeu_ps(Mins + 4, Min1);
		_mm_storeu_ps(Mins + 8, Min2);
		_mm_storeu_ps(Maxs, Max0);
		_mm_storeu_ps(Maxs + 4, Max1);
		_mm_storeu_ps(Maxs + 8, Max2);
		for (int32 Lane = 0; Lane < 12; Lane += 3)
		{
			TakeInVertex(OutMin, OutMax, FVector(Mins[Lane], Mins[Lane + 1], Mins[Lane + 2]));
			TakeInVertex(OutMin, OutMax, FVector(Maxs[Lane], Maxs[Lane + 1], Maxs[Lane + 2]));
		}
	}
#endif
	for (int32 Index = Done; Index < Count && !bNaN; ++Index)
	{
		bNaN = HasNaN(Verts[Index]);
	}
	if (bNaN)
	{
		OutMin = FVector::ZeroVector;
		OutMax = FVector::ZeroVector;
		Done = 0;
	}
	for (int32 Index = Done; Index < Count; ++Index)
	{
		TakeInVertex(OutMin, OutMax, Verts[Index]);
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
	OriginBoxOf(Data.Verts.GetData(), Data.Verts.Num(), Data.BoundsMin, Data.BoundsMax);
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
KORVIK_FUNCTION(UKorvikBPLibrary, GetBoundsExtent, FUNC_BlueprintPure | FUNC_HasDefaults,
	"FMeshData& Data, FVector& Center [out], FVector& Extent [out], float& Radius [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, GetStorageBounds, FUNC_BlueprintPure | FUNC_HasDefaults, "FMeshDataStorage& Data, FVector& Min [out], FVector& Max [out]")
KORVIK_FUNCTION(UKorvikBPLibrary, GetStorageBoundsExtent, FUNC_BlueprintPure | FUNC_HasDefaults,
	"FMeshDataStorage& Data, FVector& Center [out], FVector& Extent [out], float& Radius [out]")
