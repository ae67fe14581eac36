#pragma once
// Functions that only the command-line host offers to scripts: making engine objects (components,
// render targets, materials) that a game would place in its levels. Each topic adds its own in a
// source file of its own beside this one.
#include "KorvikTypes.h"
#include "Kismet/BlueprintFunctionLibrary.h"

class UKorvikEventSink;

class UKorvikHostLibrary : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UKorvikHostLibrary, UBlueprintFunctionLibrary)

public:
	// ---- Event sinks (HostEventSink.cpp) ----
	// An object whose OnMesh function a script binds to a mesh delegate; Label starts each line it prints.
	static UKorvikEventSink* NewEventSink(FString Label);
	// The last mesh the sink received (an empty mesh for null or before any).
	static FMeshData EventSinkMesh(UKorvikEventSink* Sink);
};
