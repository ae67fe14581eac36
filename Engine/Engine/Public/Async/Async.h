#pragma once
// Runs a function on a named thread of the task graph: on any high-priority worker
// (ENamedThreads::AnyHiPriThreadNormalTask or AnyThread), or on the game thread the next time it pumps
// (ENamedThreads::GameThread). Returns at once; the function runs once and is then released.
#include "Async/TaskGraphInterfaces.h"

void AsyncTask(ENamedThreads Thread, TUniqueFunction<void()> Function);
