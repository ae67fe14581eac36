#pragma once
// Timing shared by the benchmarks that measure our operation and its peer in the same iteration.
#include <benchmark/benchmark.h>
#include <chrono>

namespace BenchTiming
{
using FClock = std::chrono::steady_clock;

inline double Seconds(FClock::time_point From, FClock::time_point To) { return std::chrono::duration<double>(To - From).count(); }

// The wall time of one run of Work.
template <typename F>
double SecondsOf(F&& Work)
{
	const auto Start = FClock::now();
	Work();
	return Seconds(Start, FClock::now());
}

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
// Our and the peer's milliseconds per iteration, their ratio and our time per triangle, for the
// benchmarks that time whole calls on meshes.
inline void ReportPerTriangle(benchmark::State& State, double Ours, double Peer, int NumTris)
{
	const double Iterations = static_cast<double>(State.iterations());
	State.counters["ours_ms"] = 1e3 * Ours / Iterations;
	State.counters["peer_ms"] = 1e3 * Peer / Iterations;
	State.counters["ratio"] = Peer > 0.0 ? Ours / Peer : 0.0;
	State.counters["ns_per_tri"] = 1e9 * Ours / Iterations / (NumTris > 1 ? NumTris : 1);
}
} // namespace BenchTiming
