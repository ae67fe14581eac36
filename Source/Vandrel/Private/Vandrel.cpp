/*
 * Registers the project's module and two classes, then builds a quad from a centre and half-size.
 * The static registrar is constructed during static initialisation and ties the private function
 * to its script name, flags and default arguments.
 */
#include "Vandrel.h"
#include "VandrelFunc.h"
#include "VandrelGameModeBase.h"

IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, Vandrel, "Vandrel")

KORVIK_IMPLEMENT_CLASS(AVandrelGameModeBase, "/Script/Vandrel", nullptr)
KORVIK_IMPLEMENT_CLASS(UVandrelFunc, "/Script/Vandrel", nullptr)

FMeshData UVandrelFunc::GeneratePlaneFromBounds(FVector Center, FVector Extent)
{
	const FVector& C = Center;
	const FVector& E = Extent;
	FMeshData Result;
	Result.Verts = {FVector(C.X - E.X, C.Y + E.Y, C.Z + E.Z), FVector(C.X + E.X, C.Y + E.Y, C.Z + E.Z), FVector(C.X + E.X, C.Y - E.Y, C.Z - E.Z),
		FVector(C.X - E.X, C.Y - E.Y, C.Z - E.Z)};
	Result.Normals.Init(FVector(0.f, 0.f, 1.f), 4);
	// One texture unit covers twice E.X along both axes, so the texture is not stretched.
	const float Ratio = E.Y / E.X;
	// U follows the longer side: with Extent (50, 100, 0) Ratio is 2, so U runs 0 to 2 along Y and
	// V 0 to 1 along X.
	if (E.Y > E.X)
	{
		Result.UVs = {FVector2D(0.f, 0.f), FVector2D(0.f, 1.f), FVector2D(Ratio, 1.f), FVector2D(Ratio, 0.f)};
	}
	else
	{
		Result.UVs = {FVector2D(0.f, 0.f), FVector2D(1.f, 0.f), FVector2D(1.f, Ratio), FVector2D(0.f, Ratio)};
	}
	Result.Tris = {0, 1, 2, 0, 2, 3};
	return Result;
}

struct FVandrelFuncRegistration
{
	static inline KorvikReflection::TFunctionRegistrar<&UVandrelFunc::GeneratePlaneFromBounds> Registrar{
		typeid(UVandrelFunc), "GeneratePlaneFromBounds", FUNC_Private | FUNC_HasDefaults, "FVector Center = (0, 0, 0), FVector Extent = (50, 50, 0)"};
};
