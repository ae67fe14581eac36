// Vertex colours: flat fills, linear gradients, spherical paint and blending across triangles.
#include "KorvikBPLibrary.h"
#include "KorvikMeshAccess.h"
#include <cstring>

void UKorvikBPLibrary::ColorMesh(FMeshData& Data, FLinearColor Color) { Data.Colors.Init(Color, Data.Verts.Num()); }

FMeshData UKorvikBPLibrary::SetMeshDataColor(FMeshData& Data, FLinearColor Color, bool InPlace)
{
	FMeshData Result;
	if (InPlace)
	{
		ColorMesh(Data, Color);
		return Result;
	}
	Result = Data;
	ColorMesh(Result, Color);
	return Result;
}

void UKorvikBPLibrary::GradientColorMesh(FMeshData& Data, FVector PointA, FVector PointB, FLinearColor ColorA, FLinearColor ColorB)
{
	const FVector Direction = PointB - PointA;
	const float LengthSquared = Direction | Direction;
	const int32 NumVerts = Data.Verts.Num();
	Data.Colors.SetNum(NumVerts);
	const FVector* Verts = Data.Verts.GetData();
	FLinearColor* Colors = Data.Colors.GetData();
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		float Along = (Direction | (Verts[Index] - PointA)) / LengthSquared;
		// Written so that NaN (coincident points, NaN positions) lands on ColorA.
		Along = Along >= 0.f ? FMath::Min(Along, 1.f) : 0.f;
		Colors[Index] = FMath::Lerp(ColorA, ColorB, Along);
	}
}

void UKorvikBPLibrary::PaintMeshColor(FMeshData& Data, FVector SphereLoc, float Radius, FLinearColor Color, float Opacity)
{
	const int32 NumVerts = Data.Verts.Num();
	if (Data.Colors.Num() < NumVerts)
	{
		// Kept as callers know it: a short array is replaced whole, not padded.
		ColorMesh(Data, FLinearColor(0.f, 0.f, 0.f, 0.f));
	}
	const bool bFull = Opacity >= 1.f;
	const float RadiusSquared = Radius * Radius;
	const FVector* Verts = Data.Verts.GetData();
	FLinearColor* Colors = Data.Colors.GetData();
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		if (FVector::DistSquared(Verts[Index], SphereLoc) < RadiusSquared)
		{
			FLinearColor& Vertex = Colors[Index];
			Vertex = bFull ? Color : FMath::Lerp(Vertex, Color, Opacity);
		}
	}
}

void UKorvikBPLibrary::BlendMeshColors(FMeshData& Data, int32 Iterations, float Alpha)
{
	const int32 NumColors = Data.Colors.Num();
	if (Iterations < 1 || NumColors < Data.Verts.Num())
	{
		return;
	}
	// Flat per-colour sums: the same additions in the same order as a map keyed by vertex, without
	// hashing. Corners counts the triangle corners on each index; each corner adds three colours.
	TArray<FLinearColor> Sums;
	TArray<int32> Corners;
	FLinearColor* Colors = Data.Colors.GetData();
	for (int32 Iteration = 0; Iteration < Iterations; ++Iteration)
	{
		Sums.Init(FLinearColor(0.f, 0.f, 0.f, 0.f), NumColors);
		Corners.Init(0, NumColors);
		FLinearColor* SumOf = Sums.GetData();
		int32* CornersOf = Corners.GetData();
		KorvikMesh::ForEachWholeTriangle(Data, [&](int32, const KorvikMesh::FTriCorners& Tri) {
			if (!Tri.AreVertices(NumColors))
			{
				return;
			}
			const FLinearColor Sum = Colors[Tri[0]] + Colors[Tri[1]] + Colors[Tri[2]];
			for (int32 Corner = 0; Corner < 3; ++Corner)
			{
				SumOf[Tri[Corner]] += Sum;
				++CornersOf[Tri[Corner]];
			}
		});
		bool bChanged = false;
		for (int32 Index = 0; Index < NumColors; ++Index)
		{
			if (CornersOf[Index] > 0)
			{
				const float Reciprocal = 1.f / static_cast<float>(3 * static_cast<int64>(CornersOf[Index]));
				const FLinearColor Mean = SumOf[Index] * Reciprocal;
				const FLinearColor Blended = FMath::Lerp(Colors[Index], Mean, Alpha);
				bChanged = bChanged || std::memcmp(&Blended, &Colors[Index], sizeof(FLinearColor)) != 0;
				Colors[Index] = Blended;
			}
		}
		// An iteration that changed no bit leaves the next one the same input: the rest would repeat
		// it, so a huge count costs no more than reaching the fixed point.
		if (!bChanged)
		{
			break;
		}
	}
}

KORVIK_FUNCTION(UKorvikBPLibrary, ColorMesh, FUNC_HasDefaults, "FMeshData& Data, FLinearColor Color = (1, 1, 1, 1)")
KORVIK_FUNCTION(UKorvikBPLibrary, SetMeshDataColor, FUNC_HasDefaults, "FMeshData& Data, FLinearColor Color = (1, 1, 1, 1), bool InPlace = false")
KORVIK_FUNCTION(UKorvikBPLibrary, GradientColorMesh, FUNC_HasDefaults,
	"FMeshData& Data, FVector PointA = (0, 0, 0), FVector PointB = (0, 0, 100), FLinearColor ColorA = (0, 0, 0, 1), FLinearColor ColorB = (1, 1, 1, 1)")
KORVIK_FUNCTION(UKorvikBPLibrary, PaintMeshColor, FUNC_HasDefaults,
	"FMeshData& Data, FVector SphereLoc = (0, 0, 0), float Radius = 100, FLinearColor Color = (1, 1, 1, 1), float Opacity = 1")
KORVIK_FUNCTION(UKorvikBPLibrary, BlendMeshColors, 0, "FMeshData& Data, int32 Iterations, float Alpha")
