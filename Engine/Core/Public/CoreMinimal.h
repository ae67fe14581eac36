#pragma once
// Everything of the engine's core that the library uses.
#include "CoreTypes.h"
#include "Array.h"
#include "Map.h"
#include "UnrealString.h"
#include "NameTypes.h"
#include "MathUtility.h"
#include "Vector.h"
#include "Color.h"
#include "Rotation.h"
#include "Box.h"
#include "PlatformTime.h"
#include "Logging.h"
