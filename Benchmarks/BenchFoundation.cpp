// The engine layer under load, each against a peer on the same input in the same run:
// - TMap insert, find and remove on int32 and FCoord keys against std::unordered_map (same hash)
//   and, as the stronger peer, a flat open-addressing map (linear probing, the keys' bytes mixed);
// - a call by name through the thunk (parameter block + ProcessEvent) against a direct C++ call;
// - CalcMeshDataBounds on 1 and 4 million vertices against a plain loop over the same array.
// Counters: Ours and Peer are nanoseconds per element (or per call); Ratio is Ours / Peer.
#include "EngineLoop.h"
#include "KorvikBPLibrary.h"
#include "BenchPairTimer.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

using namespace BenchTiming;

namespace
{
struct FCoordHasher
{
	size_t operator()(const FCoord& Cell) const { return GetTypeHash(Cell); }
};
struct FIntHasher
{
	size_t operator()(int32 Value) const { return GetTypeHash(Value); }
};

template <typename K>
struct TPeerMap;
template <>
struct TPeerMap<int32>
{
	using Type = std::unordered_map<int32, int32, FIntHasher>;
};
template <>
struct TPeerMap<FCoord>
{
	using Type = std::unordered_map<FCoord, int32, FCoordHasher>;
};

// The flat peer: keys and values in one array of power-of-two size, at most half full, linear
// probing from a mixed hash of the key's bytes, removal by shifting the rest of the run back.
template <typename K>
class TFlatPeerMap
{
public:
	void Insert(const K& Key, int32 Value)
	{
		if ((Count + 1) * 2 > Slots.size())
		{
			Grow();
		}
		size_t Index = Home(Key);
		while (Slots[Index].bUsed && !(Slots[Index].Key == Key))
		{
			Index = (Index + 1) & Mask;
		}
		Count += Slots[Index].bUsed ? 0 : 1;
		Slots[Index] = {Key, Value, true};
	}
	const int32* Find(const K& Key) const
	{
		if (Slots.empty())
		{
			return nullptr;
		}
		for (size_t Index = Home(Key); Slots[Index].bUsed; Index = (Index + 1) & Mask)
		{
			if (Slots[Index].Key == Key)
			{
				return &Slots[Index].Value;
			}
		}
		return nullptr;
	}
	void Erase(const K& Key)
	{
		if (Slots.empty())
		{
			return;
		}
		size_t Hole = Home(Key);
		while (Slots[Hole].bUsed && !(Slots[Hole].Key == Key))
		{
			Hole = (Hole + 1) & Mask;
		}
		if (!Slots[Hole].bUsed)
		{
			return;
		}
		for (size_t Next = (Hole + 1) & Mask; Slots[Next].bUsed; Next = (Next + 1) & Mask)
		{
			if (((Next - Home(Slots[Next].Key)) & Mask) >= ((Next - Hole) & Mask))
			{
				Slots[Hole] = Slots[Next];
				Hole = Next;
			}
		}
		Slots[Hole].bUsed = false;
		--Count;
	}
	size_t Size() const { return Count; }

private:
	struct FSlot
	{
		K Key{};
		int32 Value = 0;
		bool bUsed = false;
	};
	size_t Home(const K& Key) const
	{
		uint64 Bits[2] = {0, 0};
		std::memcpy(Bits, &Key, sizeof(K));
		uint64 Hash = (Bits[0] ^ (Bits[1] * 0x9E3779B97F4A7C15ull)) * 0xd6e8feb86659fd93ull;
		Hash ^= Hash >> 32;
		return static_cast<size_t>(Hash) & Mask;
	}
	void Grow()
	{
		std::vector<FSlot> Old = std::move(Slots);
		Slots.assign(Old.empty() ? 16 : Old.size() * 2, FSlot());
		Mask = Slots.size() - 1;
		Count = 0;
		for (const FSlot& Slot : Old)
		{
			if (Slot.bUsed)
			{
				Insert(Slot.Key, Slot.Value);
			}
		}
	}
	std::vector<FSlot> Slots;
	size_t Mask = 0;
	size_t Count = 0;
};

// The flat peer's time per element and our ratio to it.
void ReportFlat(benchmark::State& State, const FPairTimer& Timer, double Flat, double ItemsPerIteration)
{
	const double Items = ItemsPerIteration * static_cast<double>(State.iterations());
	State.counters["Flat_ns"] = benchmark::Counter(Flat * 1e9 / Items);
	State.counters["FlatRatio"] = benchmark::Counter(Flat > 0.0 ? Timer.Ours / Flat : 0.0);
}

// Distinct keys in random order: random integers, or the cells of random points in a cube at scale 1
// (as a weld builds them), far from the origin.
template <typename K>
std::vector<K> MakeKeys(int32 Count)
{
	std::mt19937 Random(1234);
	std::vector<K> Keys;
	Keys.reserve(static_cast<size_t>(Count));
	TMap<K, int32> Seen;
	Seen.Reserve(Count);
	while (static_cast<int32>(Keys.size()) < Count)
	{
		K Key;
		if constexpr (std::is_same_v<K, int32>)
		{
			Key = static_cast<int32>(Random());
		}
		else
		{
			std::uniform_real_distribution<float> Coordinate(-1000.f, 1000.f);
			Key = FCoord(FMath::TruncToInt(Coordinate(Random)) + 20000, FMath::TruncToInt(Coordinate(Random)), FMath::TruncToInt(Coordinate(Random)), 0);
		}
		if (!Seen.Contains(Key))
		{
			Seen.Add(Key, 0);
			Keys.push_back(Key);
		}
	}
	return Keys;
}

template <typename K>
void BM_MapInsert(benchmark::State& State)
{
	const std::vector<K> Keys = MakeKeys<K>(static_cast<int32>(State.range(0)));
	FPairTimer Timer;
	double Flat = 0.0;
	for (auto _ : State)
	{
		const auto T0 = FClock::now();
		{
			TMap<K, int32> Ours;
			for (size_t Index = 0; Index < Keys.size(); ++Index)
			{
				Ours.Add(Keys[Index], static_cast<int32>(Index));
			}
			benchmark::DoNotOptimize(Ours.Num());
		}
		const auto T1 = FClock::now();
		{
			typename TPeerMap<K>::Type Peer;
			for (size_t Index = 0; Index < Keys.size(); ++Index)
			{
				Peer.insert_or_assign(Keys[Index], static_cast<int32>(Index));
			}
			benchmark::DoNotOptimize(Peer.size());
		}
		const auto T2 = FClock::now();
		size_t FlatSize = 0;
		{
			TFlatPeerMap<K> FlatPeer;
			for (size_t Index = 0; Index < Keys.size(); ++Index)
			{
				FlatPeer.Insert(Keys[Index], static_cast<int32>(Index));
			}
			FlatSize = FlatPeer.Size();
			benchmark::DoNotOptimize(FlatSize);
		}
		const auto T3 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
		Flat += Seconds(T2, T3);
		if (FlatSize != Keys.size())
		{
			State.SkipWithError("the flat map lost keys");
			return;
		}
	}
	Timer.Report(State, static_cast<double>(Keys.size()));
	ReportFlat(State, Timer, Flat, static_cast<double>(Keys.size()));
}

template <typename K>
void BM_MapFind(benchmark::State& State)
{
	const int32 Count = static_cast<int32>(State.range(0));
	std::vector<K> Keys = MakeKeys<K>(Count * 2);
	// Look up every present key and as many absent ones, in a shuffled order.
	TMap<K, int32> Ours;
	typename TPeerMap<K>::Type Peer;
	TFlatPeerMap<K> FlatPeer;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Ours.Add(Keys[static_cast<size_t>(Index)], Index);
		Peer.insert_or_assign(Keys[static_cast<size_t>(Index)], Index);
		FlatPeer.Insert(Keys[static_cast<size_t>(Index)], Index);
	}
	std::shuffle(Keys.begin(), Keys.end(), std::mt19937(99));
	FPairTimer Timer;
	double Flat = 0.0;
	for (auto _ : State)
	{
		int64 OurSum = 0;
		int64 PeerSum = 0;
		const auto T0 = FClock::now();
		for (const K& Key : Keys)
		{
			if (const int32* Found = Ours.Find(Key))
			{
				OurSum += *Found;
			}
		}
		const auto T1 = FClock::now();
		for (const K& Key : Keys)
		{
			const auto Found = Peer.find(Key);
			if (Found != Peer.end())
			{
				PeerSum += Found->second;
			}
		}
		const auto T2 = FClock::now();
		int64 FlatSum = 0;
		for (const K& Key : Keys)
		{
			if (const int32* Found = FlatPeer.Find(Key))
			{
				FlatSum += *Found;
			}
		}
		const auto T3 = FClock::now();
		benchmark::DoNotOptimize(OurSum);
		benchmark::DoNotOptimize(PeerSum);
		benchmark::DoNotOptimize(FlatSum);
		if (OurSum != PeerSum || OurSum != FlatSum)
		{
			State.SkipWithError("the maps disagree");
			return;
		}
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
		Flat += Seconds(T2, T3);
	}
	Timer.Report(State, static_cast<double>(Keys.size()));
	ReportFlat(State, Timer, Flat, static_cast<double>(Keys.size()));
}

template <typename K>
void BM_MapRemove(benchmark::State& State)
{
	std::vector<K> Keys = MakeKeys<K>(static_cast<int32>(State.range(0)));
	TMap<K, int32> OursFull;
	typename TPeerMap<K>::Type PeerFull;
	TFlatPeerMap<K> FlatFull;
	for (size_t Index = 0; Index < Keys.size(); ++Index)
	{
		OursFull.Add(Keys[Index], static_cast<int32>(Index));
		PeerFull.insert_or_assign(Keys[Index], static_cast<int32>(Index));
		FlatFull.Insert(Keys[Index], static_cast<int32>(Index));
	}
	std::shuffle(Keys.begin(), Keys.end(), std::mt19937(7));
	FPairTimer Timer;
	double Flat = 0.0;
	for (auto _ : State)
	{
		// The copies are made outside the timed spans.
		TMap<K, int32> Ours = OursFull;
		typename TPeerMap<K>::Type Peer = PeerFull;
		TFlatPeerMap<K> FlatPeer = FlatFull;
		const auto T0 = FClock::now();
		for (const K& Key : Keys)
		{
			Ours.Remove(Key);
		}
		const auto T1 = FClock::now();
		for (const K& Key : Keys)
		{
			Peer.erase(Key);
		}
		const auto T2 = FClock::now();
		for (const K& Key : Keys)
		{
			FlatPeer.Erase(Key);
		}
		const auto T3 = FClock::now();
		if (Ours.Num() != 0 || Peer.size() != 0 || FlatPeer.Size() != 0)
		{
			State.SkipWithError("a map kept keys it was asked to remove");
			return;
		}
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
		Flat += Seconds(T2, T3);
	}
	Timer.Report(State, static_cast<double>(Keys.size()));
	ReportFlat(State, Timer, Flat, static_cast<double>(Keys.size()));
}

void EnsureStarted()
{
	static const bool bStarted = [] {
		FEngineLoop::Init();
		return true;
	}();
	(void)bStarted;
}

// A parameter block laid out by the function, as the engine builds one for a call by name.
struct FBlock
{
	UFunction* Function;
	uint8* Memory;
	explicit FBlock(UFunction* InFunction) : Function(InFunction)
	{
		Memory = static_cast<uint8*>(std::aligned_alloc(16, static_cast<size_t>((Function->ParmsSize + 15) / 16 * 16 + 16)));
		std::memset(Memory, 0, static_cast<size_t>(Function->ParmsSize));
		Function->InitializeParms(Memory);
	}
	~FBlock()
	{
		Function->DestroyParms(Memory);
		std::free(Memory);
	}
	template <typename T>
	T& Param(const char* Name)
	{
		return *Function->FindPropertyByName(FName(Name))->ContainerPtrToValuePtr<T>(Memory);
	}
};

// GetBounds on a fresh cache: the operation itself is a few copies, so the difference is the cost of
// the call by name (parameter block mode of the frame, one thunk step per parameter).
void BM_CallByNameGetBounds(benchmark::State& State)
{
	EnsureStarted();
	UClass* Class = UKorvikBPLibrary::StaticClass();
	UFunction* Function = Class->FindFunctionByName(FName("GetBounds"));
	UObject* Target = Class->GetDefaultObject();
	FBlock Block(Function);
	FMeshData& BlockMesh = Block.Param<FMeshData>("Data");
	BlockMesh.Verts = {FVector(1.f, 2.f, 3.f), FVector(-1.f, 5.f, 0.f)};
	UKorvikBPLibrary::CalcMeshDataBounds(BlockMesh, true);
	FMeshData Mesh = BlockMesh;
	constexpr int32 CallsPerIteration = 1000;
	FPairTimer Timer;
	for (auto _ : State)
	{
		const auto T0 = FClock::now();
		for (int32 Call = 0; Call < CallsPerIteration; ++Call)
		{
			Target->ProcessEvent(Function, Block.Memory);
			benchmark::ClobberMemory();
		}
		const auto T1 = FClock::now();
		FVector Min, Max;
		for (int32 Call = 0; Call < CallsPerIteration; ++Call)
		{
			UKorvikBPLibrary::GetBounds(Mesh, Min, Max);
			benchmark::DoNotOptimize(Min);
			benchmark::DoNotOptimize(Max);
			benchmark::ClobberMemory();
		}
		const auto T2 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
	}
	Timer.Report(State, CallsPerIteration);
	State.counters["Overhead_ns"] = benchmark::Counter((Timer.Ours - Timer.Peer) * 1e9 / (CallsPerIteration * static_cast<double>(State.iterations())));
}

// RetrieveMeshData of a small stored mesh: a by-value name, an output and a record moved into the
// result slot.
void BM_CallByNameRetrieve(benchmark::State& State)
{
	EnsureStarted();
	UClass* Class = UKorvikBPLibrary::StaticClass();
	UFunction* Function = Class->FindFunctionByName(FName("RetrieveMeshData"));
	UObject* Target = Class->GetDefaultObject();
	const FName Name("BenchCallByName");
	FMeshData Stored;
	Stored.Verts.Init(FVector(1.f, 2.f, 3.f), 8);
	Stored.Tris = {0, 1, 2, 3, 4, 5};
	UKorvikBPLibrary::StoreMeshData(Name, Stored);
	FBlock Block(Function);
	Block.Param<FName>("Name") = Name;
	constexpr int32 CallsPerIteration = 1000;
	FPairTimer Timer;
	for (auto _ : State)
	{
		const auto T0 = FClock::now();
		for (int32 Call = 0; Call < CallsPerIteration; ++Call)
		{
			Target->ProcessEvent(Function, Block.Memory);
			benchmark::ClobberMemory();
		}
		const auto T1 = FClock::now();
		FMeshData Result;
		bool Found = false;
		for (int32 Call = 0; Call < CallsPerIteration; ++Call)
		{
			Result = UKorvikBPLibrary::RetrieveMeshData(Name, Found);
			benchmark::DoNotOptimize(Result.Verts.GetData());
			benchmark::ClobberMemory();
		}
		const auto T2 = FClock::now();
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
	}
	Timer.Report(State, CallsPerIteration);
	State.counters["Overhead_ns"] = benchmark::Counter((Timer.Ours - Timer.Peer) * 1e9 / (CallsPerIteration * static_cast<double>(State.iterations())));
	UKorvikBPLibrary::RemoveMeshData(Name);
}

// The same box by a plain loop: start at the origin, take each coordinate's minimum and maximum.
void PlainBounds(const std::vector<FVector>& Verts, FVector& Min, FVector& Max)
{
	float MinX = 0.f, MinY = 0.f, MinZ = 0.f, MaxX = 0.f, MaxY = 0.f, MaxZ = 0.f;
	for (const FVector& V : Verts)
	{
		MinX = V.X < MinX ? V.X : MinX;
		MinY = V.Y < MinY ? V.Y : MinY;
		MinZ = V.Z < MinZ ? V.Z : MinZ;
		MaxX = V.X > MaxX ? V.X : MaxX;
		MaxY = V.Y > MaxY ? V.Y : MaxY;
		MaxZ = V.Z > MaxZ ? V.Z : MaxZ;
	}
	Min = FVector(MinX, MinY, MinZ);
	Max = FVector(MaxX, MaxY, MaxZ);
}

void BM_CalcMeshDataBounds(benchmark::State& State)
{
	const int32 Count = static_cast<int32>(State.range(0));
	std::mt19937 Random(5);
	std::uniform_real_distribution<float> Coordinate(-500.f, 500.f);
	FMeshData Mesh;
	Mesh.Verts.Reserve(Count);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Mesh.Verts.Add(FVector(Coordinate(Random), Coordinate(Random), Coordinate(Random)));
	}
	const std::vector<FVector>& Verts = Mesh.Verts.GetStdVector();
	FPairTimer Timer;
	for (auto _ : State)
	{
		const auto T0 = FClock::now();
		UKorvikBPLibrary::CalcMeshDataBounds(Mesh, true);
		benchmark::DoNotOptimize(Mesh.BoundsRadius);
		const auto T1 = FClock::now();
		FVector Min, Max;
		PlainBounds(Verts, Min, Max);
		benchmark::DoNotOptimize(Min);
		benchmark::DoNotOptimize(Max);
		const auto T2 = FClock::now();
		if (!(Min == Mesh.BoundsMin) || !(Max == Mesh.BoundsMax))
		{
			State.SkipWithError("the boxes disagree");
			return;
		}
		Timer.Ours += Seconds(T0, T1);
		Timer.Peer += Seconds(T1, T2);
	}
	Timer.Report(State, Count);
}
} // namespace

BENCHMARK_TEMPLATE(BM_MapInsert, int32)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapInsert, FCoord)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapFind, int32)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapFind, FCoord)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapRemove, int32)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MapRemove, FCoord)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallByNameGetBounds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallByNameRetrieve)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalcMeshDataBounds)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
