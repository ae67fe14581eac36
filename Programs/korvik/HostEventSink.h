#pragma once
// A script-made object that receives meshes through delegates (the background boolean's completion):
// it prints what arrives and keeps the last mesh for the script to read back.
#include "HostLibrary.h"

class UKorvikEventSink : public UObject
{
	KORVIK_DECLARE_CLASS(UKorvikEventSink, UObject)

public:
	FString Label;
	FMeshData LastMesh;
	int32 ReceivedCount = 0;

	// Prints "Label: MeshData(...)" to the host's output and keeps the mesh.
	void OnMesh(const FMeshData& out);
};
