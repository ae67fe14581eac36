#pragma once
// Shared by the test programs: log capture, comparers and shapes; the engine start and parameter
// blocks come from KorvikParamBlock.h.
#include "KorvikParamBlock.h"
#include "KorvikTestCompare.h"
#include "KorvikTestShapes.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using KorvikTestCompare::ExpectNearVector;

// Collects the log lines written while it lives.
struct FLogCapture
{
	std::vector<std::string> Lines;
	KorvikLog::FObserver Previous;
	FLogCapture()
	{
		Previous = KorvikLog::SetObserver([this](const char*, ELogVerbosity, const std::string& Line) { Lines.push_back(Line); });
	}
	~FLogCapture() { KorvikLog::SetObserver(Previous); }
	bool Contains(const char* Text) const
	{
		for (const std::string& Line : Lines)
		{
			if (Line.find(Text) != std::string::npos)
			{
				return true;
			}
		}
		return false;
	}
};

// Signed volume of a record's triangles, in double precision, for checking the library's own measures
// and the results of booleans (a soup's triangles close up when the mesh does).
template <typename MeshType>
double SignedVolume(const MeshType& Mesh)
{
	double Volume = 0.0;
	for (int32 T = 0; T + 2 < Mesh.Tris.Num(); T += 3)
	{
		const auto& A = Mesh.Verts[Mesh.Tris[T]];
		const auto& B = Mesh.Verts[Mesh.Tris[T + 1]];
		const auto& C = Mesh.Verts[Mesh.Tris[T + 2]];
		Volume += (double(A.X) * (double(B.Y) * C.Z - double(B.Z) * C.Y) - double(A.Y) * (double(B.X) * C.Z - double(B.Z) * C.X) +
					  double(A.Z) * (double(B.X) * C.Y - double(B.Y) * C.X)) /
			6.0;
	}
	return Volume;
}
