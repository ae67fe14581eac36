#pragma once
// Functions that only the command-line host offers to scripts: making engine objects (components,
// render targets, materials) that a game would place in its levels. Each topic adds its own in a
// source file of its own beside this one.
#include "KorvikTypes.h"
#include "Kismet/BlueprintFunctionLibrary.h"

#include <string>

// A relative path that a script gives a host maker (an image file, say) names a file beside the
// script, as in other scripting tools; the library's own file operations keep folder and name as given.
namespace KorvikHost
{
// Path as a host maker should open it: joined to the running script's folder when it is relative.
FString ResolveScriptPath(const FString& Path);
// The folder relative paths resolve against (empty: the working folder); returns the previous one.
std::string SetScriptFolder(const std::string& Folder);
} // namespace KorvikHost

class UKorvikEventSink;
class UProceduralMeshComponent;
class USkeletalMeshComponent;
class USplineComponent;

class UKorvikHostLibrary : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UKorvikHostLibrary, UBlueprintFunctionLibrary)

public:
	// ---- Event sinks (HostEventSink.cpp) ----
	// An object whose OnMesh function a script binds to a mesh delegate; Label starts each line it prints.
	static UKorvikEventSink* NewEventSink(FString Label);
	// The last mesh the sink received (an empty mesh for null or before any).
	static FMeshData EventSinkMesh(UKorvikEventSink* Sink);

	// ---- Procedural and skeletal meshes (HostProcMesh.cpp) ----
	static UProceduralMeshComponent* NewProceduralMesh();
	// A skinned strip 200 long on the bones Root, Base and Tip (see HostProcMesh.cpp).
	static USkeletalMeshComponent* NewDemoSkeletalMesh();
	// Turns a bone relative to its parent, keeping its reference offset; false for no component or bone.
	static bool SetBoneLocalRotation(USkeletalMeshComponent* Mesh, FName Bone, FRotator Rotation);

	// ---- Splines (HostLibrary.cpp) ----
	// A spline through Points, given in its own space, placed in the world by Transform; automatic
	// tangents, and a segment back to the first point when ClosedLoop is set.
	static USplineComponent* NewSpline(TArray<FVector> Points, FTransform Transform, bool ClosedLoop);
};
