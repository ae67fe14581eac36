#pragma once
#include "KorvikTypes.h"
#include "Kismet/BlueprintFunctionLibrary.h"

class UVandrelFunc : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UVandrelFunc, UBlueprintFunctionLibrary)

private:
	// A four-vertex quad over the box's centre and half-size. The +Y edge lies Extent.Z above the
	// centre and the -Y edge below it, so the quad is flat only when Extent.Z is 0.
	static FMeshData GeneratePlaneFromBounds(FVector Center, FVector Extent);

	friend struct FVandrelFuncRegistration;
	friend struct FVandrelFuncAccess;
};

// Native access for the host module's own code and tests; scripts reach the function by name.
struct FVandrelFuncAccess
{
	static FMeshData GeneratePlaneFromBounds(FVector Center, FVector Extent) { return UVandrelFunc::GeneratePlaneFromBounds(Center, Extent); }
};
