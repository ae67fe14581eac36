#pragma once
// Materials the engine layer evaluates per pixel: a colour for each texture coordinate. A material
// has a fixed expression (a constant colour, a gradient over the texture coordinates, or a sampled
// texture) whose inputs are named parameters; material instances override parameter values.
#include "Engine/Texture2D.h"
#include <functional>

// Evaluates a material at a texture coordinate; built on the game thread, safe on any thread.
using FMaterialEvaluator = std::function<FLinearColor(const FVector2D& UV)>;

class UMaterial;

class UMaterialInterface : public UObject
{
	KORVIK_DECLARE_CLASS(UMaterialInterface, UObject)
public:
	// The base material whose expression this material runs (null for none).
	virtual UMaterial* GetMaterial() { return nullptr; }
	virtual bool GetScalarParameterValue(FName Name, float& OutValue) const { return false; }
	virtual bool GetVectorParameterValue(FName Name, FLinearColor& OutValue) const { return false; }
	virtual bool GetTextureParameterValue(FName Name, UTexture*& OutValue) const { return false; }
	// A snapshot of the material with its current parameter values. Without a base material every
	// pixel is transparent black.
	FMaterialEvaluator CreateEvaluator();
};

enum class EMaterialExpression : uint8
{
	// "Color" (vector).
	ConstantColor,
	// From "ColorA" to "ColorB" (vectors) along t = U * "DirectionU" + V * "DirectionV" (scalars),
	// t clamped to [0, 1].
	TextureCoordinateGradient,
	// "Texture" (texture) at the texture coordinate, nearest pixel, clamped at the borders, times
	// "Tint" (vector).
	TextureSample
};

class UMaterial : public UMaterialInterface
{
	KORVIK_DECLARE_CLASS(UMaterial, UMaterialInterface)
public:
	EMaterialExpression Expression = EMaterialExpression::ConstantColor;
	TMap<FName, float> ScalarParameters;
	TMap<FName, FLinearColor> VectorParameters;
	TMap<FName, UTexture*> TextureParameters;

	UMaterial* GetMaterial() override { return this; }
	bool GetScalarParameterValue(FName Name, float& OutValue) const override;
	bool GetVectorParameterValue(FName Name, FLinearColor& OutValue) const override;
	bool GetTextureParameterValue(FName Name, UTexture*& OutValue) const override;

	// Materials with their expression and default parameter values.
	static UMaterial* CreateConstantColor(const FLinearColor& Color, UObject* Outer = nullptr);
	static UMaterial* CreateGradient(const FLinearColor& ColorA, const FLinearColor& ColorB, const FVector2D& Direction, UObject* Outer = nullptr);
	static UMaterial* CreateTextureSample(UTexture* Texture, UObject* Outer = nullptr);
};

class UMaterialInstance : public UMaterialInterface
{
	KORVIK_DECLARE_CLASS(UMaterialInstance, UMaterialInterface)
public:
	UMaterialInterface* Parent = nullptr;
	TMap<FName, float> ScalarParameterValues;
	TMap<FName, FLinearColor> VectorParameterValues;
	TMap<FName, UTexture*> TextureParameterValues;

	UMaterial* GetMaterial() override;
	bool GetScalarParameterValue(FName Name, float& OutValue) const override;
	bool GetVectorParameterValue(FName Name, FLinearColor& OutValue) const override;
	bool GetTextureParameterValue(FName Name, UTexture*& OutValue) const override;
};

class UMaterialInstanceDynamic : public UMaterialInstance
{
	KORVIK_DECLARE_CLASS(UMaterialInstanceDynamic, UMaterialInstance)
public:
	static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter = nullptr);
	void SetScalarParameterValue(FName ParameterName, float Value) { ScalarParameterValues.Add(ParameterName, Value); }
	void SetVectorParameterValue(FName ParameterName, const FLinearColor& Value) { VectorParameterValues.Add(ParameterName, Value); }
	void SetTextureParameterValue(FName ParameterName, UTexture* Value) { TextureParameterValues.Add(ParameterName, Value); }
	float K2_GetScalarParameterValue(FName ParameterName) const;
	FLinearColor K2_GetVectorParameterValue(FName ParameterName) const;
	UTexture* K2_GetTextureParameterValue(FName ParameterName) const;
	void ClearParameterValues();
};
