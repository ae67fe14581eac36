#pragma once
// Read-only views of the background boolean's job table, for tests.
#include "KorvikTypes.h"

namespace KorvikAsyncBooleanInternal
{
int32 GetCounter();
TArray<int32> GetJobNumbers();
} // namespace KorvikAsyncBooleanInternal
