#pragma once
// Timing shared by the benchmarks that measure our operation and its peer in the same iteration.
#include <benchmark/benchmark.h>
#include <chrono>

namespace BenchTiming
{
using FClock = std::chrono::steady_clock;

inline double Seconds(FClock::time_point From, FClock::time_point To) { return std::chrono::duration<double>(To - From).count(); }

// Accumulates both timings and reports them per item, with their ratio.
struct FPairTimer
{
	double Ours = 0.0;
	double Peer = 0.0;
	void Report(benchmark::State& State, double ItemsPerIteration) const
	{
		const double Items = ItemsPerIteration * static_cast<double>(State.iterations());
		State.counters["Ours_ns"] = benchmark::Counter(Ours * 1e9 / Items);
		State.counters["Peer_ns"] = benchmark::Counter(Peer * 1e9 / Items);
		State.counters["Ratio"] = benchmark::Counter(Peer > 0.0 ? Ours / Peer : 0.0);
	}
};
} // namespace BenchTiming
