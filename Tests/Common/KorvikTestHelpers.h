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
using KorvikTestShapes::SignedVolume;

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
