#pragma once
// Script makers for render targets and materials. They are registered as functions of
// UKorvikHostLibrary (scripts call them by name); in C++ they live here, beside the class.
#include "Engine/TextureRenderTarget2D.h"
#include "Materials/MaterialInterface.h"

struct FKorvikHostRendering
{
	// A render target of Width x Height 16-bit float pixels, cleared to opaque black; null for a size
	// that is not positive or above 8192.
	static UTextureRenderTarget2D* NewRenderTarget(int32 Width, int32 Height);
	// A material instance of one colour ("Color").
	static UMaterialInstanceDynamic* NewColorMaterial(FLinearColor Color);
	// A material instance that runs from ColorA to ColorB along Direction over the texture
	// coordinates ("ColorA", "ColorB", "DirectionU", "DirectionV").
	static UMaterialInstanceDynamic* NewGradientMaterial(FLinearColor ColorA, FLinearColor ColorB, FVector2D Direction);
	// A material instance that samples an image file ("Texture", "Tint"); null when the file cannot
	// be read as an image. A relative path names a file beside the running script.
	static UMaterialInstanceDynamic* LoadImageMaterial(FString Path);
	// Parameter values of a material instance; a null material is ignored.
	static void SetMaterialScalar(UMaterialInstanceDynamic* Material, FName Name, float Value);
	static void SetMaterialColor(UMaterialInstanceDynamic* Material, FName Name, FLinearColor Value);
};
