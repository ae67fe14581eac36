#pragma once
// Functions that only the command-line host offers to scripts: making engine objects (components,
// render targets, materials) that a game would place in its levels. Each topic adds its own in a
// source file of its own beside this one.
#include "Kismet/BlueprintFunctionLibrary.h"

class UProceduralMeshComponent;
class USkeletalMeshComponent;

class UKorvikHostLibrary : public UBlueprintFunctionLibrary
{
	KORVIK_DECLARE_CLASS(UKorvikHostLibrary, UBlueprintFunctionLibrary)

public:
	// ---- Procedural and skeletal meshes (HostProcMesh.cpp) ----
	static UProceduralMeshComponent* NewProceduralMesh();
	static USkeletalMeshComponent* NewDemoSkeletalMesh();
	static bool SetBoneLocalRotation(USkeletalMeshComponent* Mesh, FName Bone, FRotator Rotation);
};
