#pragma once
// The rendering thread: one thread that runs render commands in the order the game thread queues
// them. The game thread can wait until every command queued so far has run. The thread starts with
// the first command and stops (after running what is still queued) at process exit.
#include "CoreMinimal.h"
#include <functional>

using FRenderCommand = std::function<void()>;

// Queues a command for the rendering thread. Called on the rendering thread itself, it runs the
// command at once.
void EnqueueRenderCommand(FRenderCommand Command);
// Blocks the calling (game) thread until every command queued before the call has run.
void FlushRenderingCommands();
// True on the rendering thread.
bool IsInRenderingThread();
// Stops the rendering thread after it has run every queued command; a later command starts it again.
void StopRenderingThread();
bool IsRenderingThreadRunning();

#define ENQUEUE_RENDER_COMMAND(Name) ::EnqueueRenderCommand
