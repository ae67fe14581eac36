// Materials evaluated per pixel, textures and reading images into textures.
#include "Materials/MaterialInterface.h"
#include "HAL/FileManager.h"
#include "Images/ImageFormats.h"
#include "Misc/FileHelper.h"

// Turns materials into functions from a UV to a colour, resolves parameters along chains of
// instances, and loads image files into textures. CreateEvaluator takes the expression from the
// base UMaterial but reads each parameter through the material it was called on, so an instance's
// own values win over its parents'. The returned function holds copies of those values, so
// parameter changes made later need a new evaluator. LoadFromFile checks the file size, decodes
// through KorvikImage::ReadImage and hands the converted pixels to SetPixels, whose platform data
// the texture evaluators share.
KORVIK_IMPLEMENT_CLASS(UMaterialInterface, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UMaterial, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UMaterialInstance, "/Script/Engine", nullptr)
KORVIK_IMPLEMENT_CLASS(UMaterialInstanceDynamic, "/Script/Engine", nullptr)

namespace
{
// A miss leaves OutValue untouched; VectorOr, ScalarOr and the K2 getters rely on that to keep the
// default they put there beforehand.
template <typename T>
bool FindParameter(const TMap<FName, T>& Parameters, FName Name, T& OutValue)
{
	if (const T* Found = Parameters.Find(Name))
	{
		OutValue = *Found;
		return true;
	}
	return false;
}

FLinearColor VectorOr(const UMaterialInterface& Material, const char* Name, const FLinearColor& Default)
{
	FLinearColor Value = Default;
	Material.GetVectorParameterValue(FName(Name), Value);
	return Value;
}

float ScalarOr(const UMaterialInterface& Material, const char* Name, float Default)
{
	float Value = Default;
	Material.GetScalarParameterValue(FName(Name), Value);
	return Value;
}

// Pixels are stored row by row, Width first. With SizeX 4, U 0.625 gives 2.5 and so column 2; U
// 1.0 gives 4, which the clamp brings back to column 3.
FLinearColor Sample(const FTexturePlatformData& Data, const FVector2D& UV)
{
	if (Data.SizeX <= 0 || Data.SizeY <= 0)
	{
		// Without this exit an empty texture would clamp to an upper bound of -1 and index pixels
		// that do not exist.
		return FLinearColor(0.f, 0.f, 0.f, 0.f);
	}
	// Nearest pixel, clamped: at a target of the texture's own size every pixel centre lands on the
	// matching texel.
	const int32 X = FMath::Clamp(FMath::FloorToInt(UV.X * static_cast<float>(Data.SizeX)), 0, Data.SizeX - 1);
	const int32 Y = FMath::Clamp(FMath::FloorToInt(UV.Y * static_cast<float>(Data.SizeY)), 0, Data.SizeY - 1);
	return Data.Pixels[X + Data.SizeX * Y];
}
} // namespace

// ---- evaluation ----

FMaterialEvaluator UMaterialInterface::CreateEvaluator()
{
	// The base supplies only the expression. It is null when the parent chain reaches no
	// UMaterial, and the material then evaluates to transparent black.
	UMaterial* Base = GetMaterial();
	if (!Base)
	{
		return [](const FVector2D&) { return FLinearColor(0.f, 0.f, 0.f, 0.f); };
	}
	switch (Base->Expression)
	{
	case EMaterialExpression::ConstantColor:
	{
		const FLinearColor Color = VectorOr(*this, "Color", FLinearColor::White);
		return [Color](const FVector2D&) { return Color; };
	}
	case EMaterialExpression::TextureCoordinateGradient:
	{
		const FLinearColor A = VectorOr(*this, "ColorA", FLinearColor::Black);
		const FLinearColor B = VectorOr(*this, "ColorB", FLinearColor::White);
		// Without direction parameters the gradient runs along U alone, from ColorA at 0 to ColorB
		// at 1.
		const float DirectionU = ScalarOr(*this, "DirectionU", 1.f);
		const float DirectionV = ScalarOr(*this, "DirectionV", 0.f);
		return [A, B, DirectionU, DirectionV](const FVector2D& UV) {
			// The direction is used as given, not normalised: (0.5, 0.5) at UV (0.5, 1) gives T
			// 0.75, while (2, 0) already reaches ColorB at U 0.5.
			const float T = FMath::Clamp(UV.X * DirectionU + UV.Y * DirectionV, 0.f, 1.f);
			return A + (B - A) * T;
		};
	}
	case EMaterialExpression::TextureSample:
	{
		UTexture* Texture = nullptr;
		GetTextureParameterValue(FName("Texture"), Texture);
		UTexture2D* Texture2D = Cast<UTexture2D>(Texture);
		// The shared pointer keeps these pixels alive for the evaluator even if SetPixels later
		// gives the texture new ones; the evaluator goes on showing the old.
		std::shared_ptr<const FTexturePlatformData> Data = Texture2D ? Texture2D->GetPlatformData() : nullptr;
		const FLinearColor Tint = VectorOr(*this, "Tint", FLinearColor::White);
		return [Data, Tint](const FVector2D& UV) { return Data ? Sample(*Data, UV) * Tint : FLinearColor(0.f, 0.f, 0.f, 0.f); };
	}
	}
	return [](const FVector2D&) { return FLinearColor(0.f, 0.f, 0.f, 0.f); };
}

bool UMaterial::GetScalarParameterValue(FName Name, float& OutValue) const { return FindParameter(ScalarParameters, Name, OutValue); }
bool UMaterial::GetVectorParameterValue(FName Name, FLinearColor& OutValue) const { return FindParameter(VectorParameters, Name, OutValue); }
bool UMaterial::GetTextureParameterValue(FName Name, UTexture*& OutValue) const { return FindParameter(TextureParameters, Name, OutValue); }

// The parameter names stored here and in the two functions below must match those CreateEvaluator
// looks up; a name that differs falls back to the default without any error.
UMaterial* UMaterial::CreateConstantColor(const FLinearColor& Color, UObject* Outer)
{
	UMaterial* Material = NewObject<UMaterial>(Outer);
	Material->Expression = EMaterialExpression::ConstantColor;
	Material->VectorParameters.Add(FName("Color"), Color);
	return Material;
}

UMaterial* UMaterial::CreateGradient(const FLinearColor& ColorA, const FLinearColor& ColorB, const FVector2D& Direction, UObject* Outer)
{
	UMaterial* Material = NewObject<UMaterial>(Outer);
	Material->Expression = EMaterialExpression::TextureCoordinateGradient;
	Material->VectorParameters.Add(FName("ColorA"), ColorA);
	Material->VectorParameters.Add(FName("ColorB"), ColorB);
	Material->ScalarParameters.Add(FName("DirectionU"), Direction.X);
	Material->ScalarParameters.Add(FName("DirectionV"), Direction.Y);
	return Material;
}

UMaterial* UMaterial::CreateTextureSample(UTexture* Texture, UObject* Outer)
{
	UMaterial* Material = NewObject<UMaterial>(Outer);
	Material->Expression = EMaterialExpression::TextureSample;
	Material->TextureParameters.Add(FName("Texture"), Texture);
	Material->VectorParameters.Add(FName("Tint"), FLinearColor::White);
	return Material;
}

// ---- instances: their own values first, then the parent's ----

UMaterial* UMaterialInstance::GetMaterial()
{
	// A chain of parents is short; the bound stops a cycle made by hand.
	UMaterialInterface* Current = Parent;
	for (int32 Depth = 0; Current && Depth < 64; ++Depth)
	{
		if (UMaterial* Base = Cast<UMaterial>(Current))
		{
			return Base;
		}
		UMaterialInstance* Instance = Cast<UMaterialInstance>(Current);
		// A material that is neither a UMaterial nor an instance ends the walk, and the result is
		// null.
		Current = Instance ? Instance->Parent : nullptr;
	}
	return nullptr;
}

namespace
{
// The nearest instance that holds the name wins: if a child lacks "Tint", its parent instance has
// red and the base has white, the result is red. OwnValues picks the map that matches T.
template <typename T, typename FGetter>
bool FindInChain(const UMaterialInstance* Instance, FName Name, T& OutValue, FGetter OwnValues)
{
	const UMaterialInterface* Current = Instance;
	for (int32 Depth = 0; Current && Depth < 64; ++Depth)
	{
		const UMaterialInstance* AsInstance = dynamic_cast<const UMaterialInstance*>(Current);
		if (!AsInstance)
		{
			// The choice is made at compile time because each getter takes a different output
			// type; with a plain if, the calls for the other types would not compile.
			if constexpr (std::is_same_v<T, float>)
			{
				return Current->GetScalarParameterValue(Name, OutValue);
			}
			else if constexpr (std::is_same_v<T, FLinearColor>)
			{
				return Current->GetVectorParameterValue(Name, OutValue);
			}
			else
			{
				return Current->GetTextureParameterValue(Name, OutValue);
			}
		}
		// Being present is what counts, not the value: a texture parameter stored as null is found
		// here and hides the parent's texture.
		if (FindParameter(OwnValues(*AsInstance), Name, OutValue))
		{
			return true;
		}
		Current = AsInstance->Parent;
	}
	return false;
}
} // namespace

bool UMaterialInstance::GetScalarParameterValue(FName Name, float& OutValue) const
{
	// The explicit reference return type hands over the map itself; a deduced one would copy the
	// whole map at each step of the chain.
	return FindInChain(this, Name, OutValue, [](const UMaterialInstance& I) -> const TMap<FName, float>& { return I.ScalarParameterValues; });
}
bool UMaterialInstance::GetVectorParameterValue(FName Name, FLinearColor& OutValue) const
{
	return FindInChain(this, Name, OutValue, [](const UMaterialInstance& I) -> const TMap<FName, FLinearColor>& { return I.VectorParameterValues; });
}
bool UMaterialInstance::GetTextureParameterValue(FName Name, UTexture*& OutValue) const
{
	return FindInChain(this, Name, OutValue, [](const UMaterialInstance& I) -> const TMap<FName, UTexture*>& { return I.TextureParameterValues; });
}

UMaterialInstanceDynamic* UMaterialInstanceDynamic::Create(UMaterialInterface* ParentMaterial, UObject* InOuter)
{
	UMaterialInstanceDynamic* Instance = NewObject<UMaterialInstanceDynamic>(InOuter);
	Instance->Parent = ParentMaterial;
	return Instance;
}

// Gives 0 when no material in the chain has the parameter, which the caller cannot tell from a
// stored 0.
float UMaterialInstanceDynamic::K2_GetScalarParameterValue(FName ParameterName) const
{
	float Value = 0.f;
	GetScalarParameterValue(ParameterName, Value);
	return Value;
}

FLinearColor UMaterialInstanceDynamic::K2_GetVectorParameterValue(FName ParameterName) const
{
	FLinearColor Value;
	GetVectorParameterValue(ParameterName, Value);
	return Value;
}

UTexture* UMaterialInstanceDynamic::K2_GetTextureParameterValue(FName ParameterName) const
{
	UTexture* Value = nullptr;
	GetTextureParameterValue(ParameterName, Value);
	return Value;
}

// Parent stays set, so lookups afterwards give the parent's values.
void UMaterialInstanceDynamic::ClearParameterValues()
{
	ScalarParameterValues.Empty();
	VectorParameterValues.Empty();
	TextureParameterValues.Empty();
}

// ---- textures ----

bool UTexture2D::SetPixels(int32 InSizeX, int32 InSizeY, TArray<FLinearColor> Pixels)
{
	// The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and match an empty
	// array.
	if (InSizeX <= 0 || InSizeY <= 0 || static_cast<int64>(InSizeX) * InSizeY != Pixels.Num())
	{
		// A refused call also drops the pixels the texture had before.
		PlatformData.reset();
		return false;
	}
	// A new object is filled and swapped in rather than the current one edited, since evaluators
	// may still be sampling that one.
	auto Data = std::make_shared<FTexturePlatformData>();
	Data->SizeX = InSizeX;
	Data->SizeY = InSizeY;
	Data->Pixels = std::move(Pixels);
	PlatformData = std::move(Data);
	return true;
}

UTexture2D* UTexture2D::LoadFromFile(const FString& Path, UObject* Outer)
{
	const std::string Utf8 = Path.ToUtf8();
	auto Refuse = [&Utf8](const std::string& Why) -> UTexture2D* {
		UE_LOG(LogTemp, Warning, "Cannot read image %s: %s", Utf8.c_str(), Why.c_str());
		return nullptr;
	};
	const int64 FileSize = IFileManager::Get().FileSize(*Path);
	if (FileSize < 0)
	{
		return Refuse("the file cannot be opened");
	}
	// Checked before loading, so an oversized file never takes memory. The limit, 553648128 bytes,
	// also fits an int32 count.
	if (FileSize > KorvikImage::MaxFileBytes)
	{
		return Refuse("the file is larger than any image of at most " + std::to_string(KorvikImage::MaxPixels) + " pixels");
	}
	TArray<uint8> Bytes;
	if (!FFileHelper::LoadFileToArray(Bytes, *Path))
	{
		return Refuse("the file cannot be read");
	}
	KorvikImage::FImage Image;
	KorvikImage::FReason Reason;
	if (!KorvikImage::ReadImage(Bytes.GetData(), static_cast<size_t>(Bytes.Num()), Image, Reason))
	{
		return Refuse(Reason);
	}
	// The product cannot overflow, as the readers refuse images of more than 67108864 pixels.
	const int32 Count = Image.Width * Image.Height;
	TArray<FLinearColor> Pixels;
	Pixels.Reserve(Count);
	const uint8* Texel = Image.Rgba.GetData();
	for (int32 Index = 0; Index < Count; ++Index, Texel += 4)
	{
		Pixels.Add(FLinearColor(FColor(Texel[0], Texel[1], Texel[2], Texel[3])));
	}
	// The texture object is created only once decoding has succeeded, so a refused file leaves
	// none behind.
	UTexture2D* Texture = NewObject<UTexture2D>(Outer);
	Texture->SetPixels(Image.Width, Image.Height, std::move(Pixels));
	return Texture;
}
