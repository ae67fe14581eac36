#pragma once
// Values of reflected types as the korvik host shows them, and the reflected types it makes for its
// own variables and literals.
#include "KorvikTypes.h"
#include <ostream>
#include <string>

namespace KorvikScript
{
// The text that `print` writes for a value of Type.
std::string FormatValue(const FProperty* Type, const void* Value);
std::string FormatMeshData(const FMeshData& Mesh);
std::string FormatFloat(float Value);
std::string FormatVector(const FVector& Value);

// A type for the host's own use, named Name, with no parameter flags. The caller owns the result.
FProperty* CloneProperty(const FProperty* Source, FName Name);
FProperty* MakeStructProperty(UScriptStruct* Struct, FName Name);
FProperty* MakeEnumProperty(UEnum* Enum, FName Name);

// "FVector (x, y, z)", "TArray<int32> [a, b, ...]", "BooleanType (BooleanType::E_...)".
std::string DescribeType(const FProperty* Type);
std::string TypeName(const FProperty* Type);

// Where `print` and the event sinks write; standard output unless a runner redirects it.
std::ostream& HostOutput();
std::ostream* SetHostOutput(std::ostream* Stream);

// Nearest candidates by edit distance (ignoring case); names that contain the wanted one come first.
std::vector<std::string> NearestNames(const std::string& Wanted, const std::vector<std::string>& Candidates, size_t MaxCount = 3);
// "; did you mean A, B or C?" or an empty string.
std::string DidYouMean(const std::vector<std::string>& Names);
} // namespace KorvikScript
