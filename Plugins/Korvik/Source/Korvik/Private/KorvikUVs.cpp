// Texture coordinates, whole-mesh transforms and heights from a pixel grid.
#include "KorvikBPLibrary.h"
#include "KorvikLog.h"
#include <cmath>

void UKorvikBPLibrary::PlanarProjectUVs(FMeshData& Data, float MaxWidth, FTransform Transform)
{
	CalcMeshDataBounds(Data, false);
	float Width = MaxWidth;
	if (!(Width > 0.f))
	{
		// The box's far corner, not its size: the box always holds the origin.
		Width = 2.f * FMath::Max3(Data.BoundsMax.Y, Data.BoundsMax.X, Data.BoundsMax.Z);
		if (!(Width > 0.f))
		{
			Width = 1e-6f;
		}
	}
	const float Scale = 1.f / Width;
	const FVector Start = Data.BoundsMin;
	const int32 NumVerts = Data.Verts.Num();
	if (Data.UVs.Num() < NumVerts)
	{
		Data.UVs.SetNum(NumVerts);
	}
	const FVector* Verts = Data.Verts.GetData();
	FVector2D* UVs = Data.UVs.GetData();
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		// Shifted so that the cached box starts at 0: a mesh centred on the origin projects onto
		// [0, 1] rather than being pushed further out by its own minimum corner.
		const FVector Local = Transform.InverseTransformPosition(Verts[Index] - Start);
		UVs[Index] = FVector2D(Local.X * Scale, Local.Y * Scale);
	}
}

void UKorvikBPLibrary::TransformUVs(FMeshData& Data, FTransform Transform)
{
	for (FVector2D& UV : Data.UVs)
	{
		const FVector Local = Transform.InverseTransformPosition(FVector(UV.X, UV.Y, 0.f));
		UV = FVector2D(Local.X, Local.Y);
	}
}

FMeshData UKorvikBPLibrary::TransformMeshData(FMeshData& Data, FTransform Transform, bool InPlace)
{
	FMeshData Result;
	if (!InPlace)
	{
		Result = Data;
	}
	FMeshData& Target = InPlace ? Data : Result;
	// Normals turn by the rotator's matrix, as the engine's rotation of a direction does.
	const FRotationMatrix Rotation(Transform.GetRotation().Rotator());
	const int32 NumVerts = Data.Verts.Num();
	const int32 NumNormals = FMath::Min(Data.Normals.Num(), NumVerts);
	// Target holds copies of Data's arrays (or is Data), so both have these lengths.
	const FVector* Verts = Data.Verts.GetData();
	const FVector* Normals = Data.Normals.GetData();
	FVector* OutVerts = Target.Verts.GetData();
	FVector* OutNormals = Target.Normals.GetData();
	for (int32 Index = 0; Index < NumVerts; ++Index)
	{
		OutVerts[Index] = Transform.TransformPosition(Verts[Index]);
	}
	for (int32 Index = 0; Index < NumNormals; ++Index)
	{
		OutNormals[Index] = Rotation.TransformVector(Normals[Index]);
	}
	return Result;
}

namespace
{
float FLinearColor::*ChannelOf(ColorChannelEnum Channel)
{
	switch (Channel)
	{
	case ColorChannelEnum::E_G:
		return &FLinearColor::G;
	case ColorChannelEnum::E_B:
		return &FLinearColor::B;
	case ColorChannelEnum::E_A:
		return &FLinearColor::A;
	default: // E_R, E_None and values no enumerator names
		return &FLinearColor::R;
	}
}

// 0 for negative and NaN values, at most Last: a vertex outside a stale box reads the grid's edge,
// never past it.
float ClampToGrid(float Value, float Last) { return Value >= 0.f ? FMath::Min(Value, Last) : 0.f; }

float ClampUnit(float Value) { return Value >= 0.f ? FMath::Min(Value, 1.f) : 0.f; }
} // namespace

bool UKorvikBPLibrary::ApplyHeightmap(
	FMeshData& Data, TArray<FLinearColor>& Pix, ColorChannelEnum RGB, InterpolationTypeEnum InterpType, float MinHeight, float MaxHeight)
{
	CalcMeshDataBounds(Data, false);
	const int64 Width = static_cast<int64>(std::floor(std::sqrt(static_cast<double>(Pix.Num()))));
	if (Width < 3)
	{
		UE_LOG(LogKorvik, Warning, "ApplyHeightmap: %d pixel entries are too few for a 3 x 3 grid; no vertex moved", Pix.Num());
		return false;
	}
	float FLinearColor::*const Channel = ChannelOf(RGB);
	const bool bAlpha = RGB == ColorChannelEnum::E_A;
	const FLinearColor* Pixels = Pix.GetData();
	const auto Sample = [&](int64 X, int64 Y) { return Pixels[Width * Y + X].*Channel; };

	const FVector Min = Data.BoundsMin;
	const float Cells = static_cast<float>(Width - 2);
	const float ScaleX = Cells / (Data.BoundsMax.X - Min.X);
	const float ScaleY = Cells / (Data.BoundsMax.Y - Min.Y);
	const float Last = static_cast<float>(Width - 1);
	const float Span = MaxHeight - MinHeight;
	for (FVector& Vert : Data.Verts)
	{
		const float FX = ScaleX * (Vert.X - Min.X);
		const float FY = ScaleY * (Vert.Y - Min.Y);
		const int64 X0 = static_cast<int64>(ClampToGrid(FX, Last));
		const int64 Y0 = static_cast<int64>(ClampToGrid(FY, Last));
		const int64 X1 = static_cast<int64>(ClampToGrid(static_cast<float>(X0 + 1), Last));
		const int64 Y1 = static_cast<int64>(ClampToGrid(static_cast<float>(Y0 + 1), Last));
		const float AX = ClampUnit(FX - static_cast<float>(X0));
		const float AY = ClampUnit(FY - static_cast<float>(Y0));
		float Height;
		switch (InterpType)
		{
		case InterpolationTypeEnum::E_Nearest:
			Height = Sample(AX >= 0.5f ? X1 : X0, AY >= 0.5f ? Y1 : Y0);
			break;
		case InterpolationTypeEnum::E_Linear:
			Height = (AX * Sample(X1, Y0) + (1.f - AX) * Sample(X0, Y0)) * (1.f - AY) + AY * Sample(X0, Y1) * (1.f - AX) + AX * Sample(X1, Y1) * AY;
			break;
		default: // E_None and values no enumerator names: the corner pixel
			Height = Sample(X0, Y0);
			break;
		}
		if (bAlpha)
		{
			Height = 1.f - Height;
		}
		Vert.Z = Span * Height + MinHeight;
	}
	return true;
}

KORVIK_FUNCTION(UKorvikBPLibrary, PlanarProjectUVs, FUNC_HasDefaults, "FMeshData& Data, float MaxWidth = 0, FTransform Transform = Transform()")
KORVIK_FUNCTION(UKorvikBPLibrary, TransformUVs, FUNC_HasDefaults, "FMeshData& Data, FTransform Transform = Transform()")
KORVIK_FUNCTION(UKorvikBPLibrary, TransformMeshData, FUNC_HasDefaults, "FMeshData& Data, FTransform Transform = Transform(), bool InPlace = false")
KORVIK_FUNCTION(UKorvikBPLibrary, ApplyHeightmap, 0,
	"FMeshData& Data, TArray<FLinearColor>& Pix, ColorChannelEnum RGB, InterpolationTypeEnum InterpType, float MinHeight, float MaxHeight")
