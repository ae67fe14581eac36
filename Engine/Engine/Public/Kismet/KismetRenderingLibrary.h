#pragma once
// Drawing into render targets from scripts and code.
#include "Engine/TextureRenderTarget2D.h"
#include "Kismet/BlueprintFunctionLibrary.h"

class UMaterialInterface;

class UKismetRenderingLibrary : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UKismetRenderingLibrary, UBlueprintFunctionLibrary)
public:
	// Evaluates Material at every pixel centre of the target (texture coordinates from (0, 0) at the
	// first pixel's corner to (1, 1) at the last one's) and stores the colours in the target's
	// surface, on the rendering thread. A null target or material, or a target without a resource,
	// draws nothing. The layer has no worlds, so the context object is not needed.
	static void DrawMaterialToRenderTarget(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget, UMaterialInterface* Material);
	// Fills the target with one colour.
	static void ClearRenderTarget2D(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget, FLinearColor ClearColor);
	// A new initialised target of the given size and format.
	static UTextureRenderTarget2D* CreateRenderTarget2D(
		UObject* WorldContextObject, int32 Width, int32 Height, ETextureRenderTargetFormat Format, FLinearColor ClearColor);
};
