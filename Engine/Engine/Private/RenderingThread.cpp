#include "RenderingThread.h"
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
// Set once the thread object is gone at process exit; constant-initialised, so it outlives it.
std::atomic<bool> GRenderingThreadGone{false};

class FRenderingThread
{
public:
	~FRenderingThread()
	{
		Stop();
		GRenderingThreadGone = true;
	}

	void Enqueue(FRenderCommand Command)
	{
		if (IsCurrent())
		{
			Command();
			return;
		}
		std::unique_lock<std::mutex> Guard(Lock);
		if (!Thread.joinable())
		{
			bStopping = false;
			Thread = std::thread([this] { Run(); });
		}
		Queue.push_back(std::move(Command));
		++Queued;
		Wake.notify_all();
	}

	void Flush()
	{
		if (IsCurrent())
		{
			return; // commands queued from inside a command already ran in place
		}
		std::unique_lock<std::mutex> Guard(Lock);
		const uint64 Target = Queued;
		Done.wait(Guard, [&] { return Completed >= Target || !Thread.joinable(); });
	}

	void Stop()
	{
		std::thread Finished;
		{
			std::unique_lock<std::mutex> Guard(Lock);
			if (!Thread.joinable() || IsCurrent())
			{
				return;
			}
			bStopping = true;
			Wake.notify_all();
			Finished = std::move(Thread);
		}
		Finished.join();
	}

	bool IsCurrent() const { return std::this_thread::get_id() == ThreadId; }
	bool IsRunning()
	{
		std::unique_lock<std::mutex> Guard(Lock);
		return Thread.joinable();
	}

private:
	void Run()
	{
		ThreadId = std::this_thread::get_id();
		std::unique_lock<std::mutex> Guard(Lock);
		for (;;)
		{
			Wake.wait(Guard, [&] { return !Queue.empty() || bStopping; });
			if (Queue.empty())
			{
				break; // stopping, and everything queued has run
			}
			FRenderCommand Command = std::move(Queue.front());
			Queue.pop_front();
			Guard.unlock();
			Command();
			Command = nullptr;
			Guard.lock();
			++Completed;
			Done.notify_all();
		}
		ThreadId = std::thread::id();
		Done.notify_all();
	}

	std::mutex Lock;
	std::condition_variable Wake;
	std::condition_variable Done;
	std::deque<FRenderCommand> Queue;
	std::thread Thread;
	std::atomic<std::thread::id> ThreadId{};
	uint64 Queued = 0;
	uint64 Completed = 0;
	bool bStopping = false;
};

// Destroyed at process exit, which runs what is still queued and joins the thread.
FRenderingThread& RenderingThread()
{
	static FRenderingThread Instance;
	return Instance;
}
} // namespace

// After the thread is gone (objects released during static destruction), commands run in place.
void EnqueueRenderCommand(FRenderCommand Command)
{
	if (GRenderingThreadGone)
	{
		Command();
		return;
	}
	RenderingThread().Enqueue(std::move(Command));
}
void FlushRenderingCommands()
{
	if (!GRenderingThreadGone)
	{
		RenderingThread().Flush();
	}
}
bool IsInRenderingThread() { return !GRenderingThreadGone && RenderingThread().IsCurrent(); }
void StopRenderingThread()
{
	if (!GRenderingThreadGone)
	{
		RenderingThread().Stop();
	}
}
bool IsRenderingThreadRunning() { return !GRenderingThreadGone && RenderingThread().IsRunning(); }
