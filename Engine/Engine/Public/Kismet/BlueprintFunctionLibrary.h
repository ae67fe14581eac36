#pragma once
#include "CoreUObject.h"

// Base of the classes whose static functions scripts call.
class UBlueprintFunctionLibrary : public UObject
{
	KORVIK_DECLARE_CLASS(UBlueprintFunctionLibrary, UObject)
};
