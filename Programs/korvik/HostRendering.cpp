/*
 * Makes render targets and material instances for scripts, and sets parameter values on those
 * instances. Nothing is kept between calls: each maker hands its result to the caller, and the
 * setters change only the instance they are given. A maker that can fail reports it with null, and
 * the setters skip a null material, so the result of a failed load can be passed on to them. The
 * registrars at the end run during static initialisation and describe each function to the
 * reflection system as text.
 */
#include "HostRendering.h"
#include "HostLibrary.h"
#include "Kismet/KismetRenderingLibrary.h"

UTextureRenderTarget2D* FKorvikHostRendering::NewRenderTarget(int32 Width, int32 Height)
{
	// The upper bound is inclusive, so 8192 x 1 passes while 8193 x 1 and 0 x 64 give null. With
	// four 16-bit channels a pixel takes 8 bytes, so 8192 x 8192 already needs 512 MiB.
	if (Width <= 0 || Height <= 0 || Width > 8192 || Height > 8192)
	{
		UE_LOG(LogTemp, Warning, "NewRenderTarget: %d x %d is not a size a render target can have", Width, Height);
		return nullptr;
	}
	return UKismetRenderingLibrary::CreateRenderTarget2D(nullptr, Width, Height, RTF_RGBA16f, FLinearColor(0.f, 0.f, 0.f, 1.f));
}

UMaterialInstanceDynamic* FKorvikHostRendering::NewColorMaterial(FLinearColor Color)
{
	return UMaterialInstanceDynamic::Create(UMaterial::CreateConstantColor(Color));
}

UMaterialInstanceDynamic* FKorvikHostRendering::NewGradientMaterial(FLinearColor ColorA, FLinearColor ColorB, FVector2D Direction)
{
	return UMaterialInstanceDynamic::Create(UMaterial::CreateGradient(ColorA, ColorB, Direction));
}

UMaterialInstanceDynamic* FKorvikHostRendering::LoadImageMaterial(FString Path)
{
	UTexture2D* Texture = UTexture2D::LoadFromFile(KorvikHost::ResolveScriptPath(Path));
	return Texture ? UMaterialInstanceDynamic::Create(UMaterial::CreateTextureSample(Texture)) : nullptr;
}

void FKorvikHostRendering::SetMaterialScalar(UMaterialInstanceDynamic* Material, FName Name, float Value)
{
	if (Material)
	{
		Material->SetScalarParameterValue(Name, Value);
	}
}

void FKorvikHostRendering::SetMaterialColor(UMaterialInstanceDynamic* Material, FName Name, FLinearColor Value)
{
	if (Material)
	{
		Material->SetVectorParameterValue(Name, Value);
	}
}

// Registered as functions of the host library class, under their own names.
#define KORVIK_HOST_RENDERING_FUNCTION(Name, Flags, ParamList)                                                                                                 \
	static KorvikReflection::TFunctionRegistrar<&FKorvikHostRendering::Name> HostRenderingRegistrar_##Name(typeid(UKorvikHostLibrary), #Name, Flags, ParamList);

// Each list must follow the C++ signature in order and type. The defaults exist only in this text:
// a script's NewRenderTarget(128) makes 128 x 64, while a C++ caller must pass both sizes.
KORVIK_HOST_RENDERING_FUNCTION(NewRenderTarget, FUNC_HasDefaults, "int32 Width = 64, int32 Height = 64")
KORVIK_HOST_RENDERING_FUNCTION(NewColorMaterial, FUNC_HasDefaults, "FLinearColor Color = (1, 1, 1, 1)")
KORVIK_HOST_RENDERING_FUNCTION(
	NewGradientMaterial, FUNC_HasDefaults, "FLinearColor ColorA = (0, 0, 0, 1), FLinearColor ColorB = (1, 1, 1, 1), FVector2D Direction = (1, 0)")
KORVIK_HOST_RENDERING_FUNCTION(LoadImageMaterial, 0, "FString Path")
KORVIK_HOST_RENDERING_FUNCTION(SetMaterialScalar, 0, "UMaterialInstanceDynamic* Material, FName Name, float Value")
KORVIK_HOST_RENDERING_FUNCTION(SetMaterialColor, 0, "UMaterialInstanceDynamic* Material, FName Name, FLinearColor Value")
