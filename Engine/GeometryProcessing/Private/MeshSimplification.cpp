#include "MeshSimplification.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Geometry
{

namespace
{

// The mesh as compact index arrays, the form both simplifiers work on.
struct FCompactMesh
{
	std::vector<int> VertexIDs; // compact index -> vertex id of the mesh
	std::vector<FVector3d> Positions;
	std::vector<unsigned int> Indices; // three per triangle
	std::vector<int> Groups; // per triangle
};

// True when no two positions are the same (bit for bit), checked in one pass over the positions in
// order: then merging coincident vertices changes nothing.
bool AllPositionsDistinct(const std::vector<FVector3d>& Positions)
{
	const size_t NumPositions = Positions.size();
	if (NumPositions >= std::numeric_limits<unsigned int>::max())
	{
		return false;
	}
	int Bits = 4;
	while ((size_t(1) << Bits) < 2 * NumPositions)
	{
		++Bits;
	}
	const size_t Mask = (size_t(1) << Bits) - 1;
	constexpr unsigned int Empty = ~0u;
	std::vector<unsigned int> Table(Mask + 1, Empty);
	const auto BitsOf = [](double Value) {
		uint64_t Raw;
		std::memcpy(&Raw, &Value, sizeof(Raw));
		return Raw;
	};
	for (size_t Vertex = 0; Vertex < NumPositions; ++Vertex)
	{
		const FVector3d& P = Positions[Vertex];
		const uint64_t Hash = (BitsOf(P.X) * 0x9E3779B97F4A7C15ull) ^ (BitsOf(P.Y) * 0xC2B2AE3D27D4EB4Full) ^ (BitsOf(P.Z) * 0x165667B19E3779F9ull);
		size_t Slot = static_cast<size_t>((Hash ^ (Hash >> 29)) * 0xBF58476D1CE4E5B9ull >> (64 - Bits));
		while (Table[Slot] != Empty)
		{
			if (std::memcmp(&Positions[Table[Slot]], &P, sizeof(FVector3d)) == 0)
			{
				return false;
			}
			Slot = (Slot + 1) & Mask;
		}
		Table[Slot] = static_cast<unsigned int>(Vertex);
	}
	return true;
}

// Each index names the first vertex at its exact position (compared as doubles, so nothing that
// differs is merged).
void MergeCoincident(const std::vector<FVector3d>& Positions, std::vector<unsigned int>& Indices)
{
	if (Indices.empty() || AllPositionsDistinct(Positions))
	{
		return;
	}
	std::vector<unsigned int> Shadow(Indices.size());
	meshopt_generateShadowIndexBuffer(Shadow.data(), Indices.data(), Indices.size(), Positions.data(), Positions.size(), sizeof(FVector3d), sizeof(FVector3d));
	Indices.swap(Shadow);
}

FCompactMesh MakeCompact(const FDynamicMesh3& Mesh, bool bMergeCoincident)
{
	FCompactMesh Compact;
	std::vector<int> Remap(Mesh.MaxVertexID(), -1);
	for (int VertexID : Mesh.VertexIndicesItr())
	{
		Remap[VertexID] = static_cast<int>(Compact.VertexIDs.size());
		Compact.VertexIDs.push_back(VertexID);
		Compact.Positions.push_back(Mesh.GetVertex(VertexID));
	}
	Compact.Indices.reserve(static_cast<size_t>(Mesh.TriangleCount()) * 3);
	for (int TriangleID : Mesh.TriangleIndicesItr())
	{
		const FIndex3i T = Mesh.GetTriangle(TriangleID);
		Compact.Indices.push_back(Remap[T.A]);
		Compact.Indices.push_back(Remap[T.B]);
		Compact.Indices.push_back(Remap[T.C]);
		Compact.Groups.push_back(Mesh.GetTriangleGroup(TriangleID));
	}
	if (bMergeCoincident)
	{
		MergeCoincident(Compact.Positions, Compact.Indices);
	}
	return Compact;
}

// Float positions for meshoptimizer, centred so that large coordinates keep their precision.
std::vector<float> MakeFloatPositions(const std::vector<FVector3d>& Positions)
{
	FVector3d Min(HUGE_VAL, HUGE_VAL, HUGE_VAL), Max(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
	for (const FVector3d& P : Positions)
	{
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			Min[Axis] = std::min(Min[Axis], P[Axis]);
			Max[Axis] = std::max(Max[Axis], P[Axis]);
		}
	}
	const FVector3d Centre = Positions.empty() ? FVector3d() : (Min + Max) * 0.5;
	std::vector<float> Floats(Positions.size() * 3);
	for (size_t i = 0; i < Positions.size(); ++i)
	{
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			const double Value = Positions[i][Axis] - Centre[Axis];
			// A non-finite coordinate would poison the error metric of every neighbour.
			Floats[i * 3 + Axis] = std::isfinite(Value) ? static_cast<float>(Value) : 0.0f;
		}
	}
	return Floats;
}

// Replaces the mesh's triangles by the given ones (compact indices), drops vertices left unused.
void WriteTriangles(FDynamicMesh3& Mesh, const FCompactMesh& Compact, const unsigned int* Indices, size_t IndexCount, const std::vector<int>& Groups)
{
	Mesh.RemoveAllTriangles();
	for (size_t i = 0; i + 2 < IndexCount; i += 3)
	{
		Mesh.AppendTriangle(
			Compact.VertexIDs[Indices[i]], Compact.VertexIDs[Indices[i + 1]], Compact.VertexIDs[Indices[i + 2]], Groups.empty() ? 0 : Groups[i / 3]);
	}
	for (int VertexID : Compact.VertexIDs)
	{
		if (Mesh.IsVertex(VertexID) && Mesh.GetVtxTriangleCount(VertexID) == 0)
		{
			Mesh.RemoveVertex(VertexID, false);
		}
	}
}

// A new triangle takes the group of an old triangle at its first corner.
std::vector<int> GroupsForNewTriangles(const FCompactMesh& Compact, const unsigned int* Indices, size_t IndexCount)
{
	std::vector<int> VertexGroup(Compact.Positions.size(), 0);
	for (size_t i = 0; i < Compact.Indices.size(); ++i)
	{
		VertexGroup[Compact.Indices[i]] = Compact.Groups[i / 3];
	}
	std::vector<int> Groups(IndexCount / 3);
	for (size_t i = 0; i < Groups.size(); ++i)
	{
		Groups[i] = VertexGroup[Indices[i * 3]];
	}
	return Groups;
}

} // namespace

namespace
{
// The error-bounded simplifier to a count of indices, then, when it cannot get there, the clustering
// fallback on its result, widened until it leaves something.
std::vector<unsigned int> SimplifyIndices(
	const std::vector<unsigned int>& Indices, const std::vector<float>& Floats, size_t TargetIndices, unsigned int Options, bool bAllowClusteringFallback)
{
	// The error bound is the whole size of the mesh: the count is what the caller asks for.
	std::vector<unsigned int> Simplified(Indices.size());
	const size_t NumVertices = Floats.size() / 3;
	size_t Count = meshopt_simplify(
		Simplified.data(), Indices.data(), Indices.size(), Floats.data(), NumVertices, sizeof(float) * 3, TargetIndices, 1.0f, Options, nullptr);
	Simplified.resize(Count);
	if (Count > TargetIndices && bAllowClusteringFallback)
	{
		// The clustering can overshoot to nothing for tiny targets; widen the request until it
		// leaves something.
		std::vector<unsigned int> Clustered(Count);
		for (size_t Ask = TargetIndices; Ask <= Count; Ask *= 2)
		{
			const size_t Got = meshopt_simplifySloppy(
				Clustered.data(), Simplified.data(), Simplified.size(), Floats.data(), NumVertices, sizeof(float) * 3, Ask, 1.0f, nullptr);
			if (Got > 0)
			{
				Clustered.resize(Got);
				Simplified.swap(Clustered);
				break;
			}
		}
	}
	return Simplified;
}

// How many of the triangles a mesh without triangles would take, in order, by the mesh's rules:
// no repeated corner, no third triangle on an edge, no second triangle on the same three vertices.
int CountAcceptedTriangles(const std::vector<unsigned int>& Indices)
{
	std::vector<std::pair<uint64_t, int>> EdgeUses; // small lists only: searched linearly
	std::vector<std::array<unsigned int, 3>> Kept;
	const auto EdgeKey = [](unsigned int A, unsigned int B) { return (static_cast<uint64_t>(std::min(A, B)) << 32) | std::max(A, B); };
	const auto Uses = [&EdgeUses](uint64_t Key) {
		for (const auto& Entry : EdgeUses)
		{
			if (Entry.first == Key)
			{
				return Entry.second;
			}
		}
		return 0;
	};
	for (size_t i = 0; i + 2 < Indices.size(); i += 3)
	{
		const unsigned int T[3] = {Indices[i], Indices[i + 1], Indices[i + 2]};
		if (T[0] == T[1] || T[1] == T[2] || T[0] == T[2])
		{
			continue;
		}
		bool bRefused = false;
		for (int k = 0; k < 3 && !bRefused; ++k)
		{
			bRefused = Uses(EdgeKey(T[k], T[(k + 1) % 3])) >= 2;
		}
		std::array<unsigned int, 3> Sorted = {T[0], T[1], T[2]};
		std::sort(Sorted.begin(), Sorted.end());
		bRefused = bRefused || std::find(Kept.begin(), Kept.end(), Sorted) != Kept.end();
		if (bRefused)
		{
			continue;
		}
		Kept.push_back(Sorted);
		for (int k = 0; k < 3; ++k)
		{
			const uint64_t Key = EdgeKey(T[k], T[(k + 1) % 3]);
			auto Found = std::find_if(EdgeUses.begin(), EdgeUses.end(), [Key](const auto& Entry) { return Entry.first == Key; });
			if (Found == EdgeUses.end())
			{
				EdgeUses.push_back({Key, 1});
			}
			else
			{
				++Found->second;
			}
		}
	}
	return static_cast<int>(Kept.size());
}

// Targets up to this count are checked against what the mesh accepts: the simplifier's last steps
// can fold a small mesh flat, and the doubled faces it leaves are refused.
constexpr int SmallTarget = 64;
} // namespace

namespace
{
// The count simplification on compact arrays (coincident vertices already merged, when asked):
// the triangles the mesh is handed, before it refuses any.
std::vector<unsigned int> SimplifyCompact(
	const std::vector<FVector3d>& Positions, const std::vector<unsigned int>& Indices, int Target, unsigned int Options, bool bClustering)
{
	const std::vector<float> Floats = MakeFloatPositions(Positions);
	const size_t TargetIndices = static_cast<size_t>(Target) * 3;
	std::vector<unsigned int> Simplified = SimplifyIndices(Indices, Floats, TargetIndices, Options, bClustering);

	if (Target <= SmallTarget)
	{
		// When refused faces take a small result below the target, or to nothing, the requests
		// above the target are tried in turn: the first that the mesh takes at or below the target
		// with more triangles wins, and a request that leaves more than the target ends the search.
		// With nothing at or below the target, the fewest triangles above it; never nothing.
		int Accepted = CountAcceptedTriangles(Simplified);
		if (Accepted == 0 || (Accepted < Target && static_cast<size_t>(Accepted) * 3 < Simplified.size()))
		{
			const int NumTriangles = static_cast<int>(Indices.size() / 3);
			const int Widest = std::min(NumTriangles - 1, 4 * Target + 16);
			// The search runs on the mesh simplified to its widest request, so that each try is cheap.
			const std::vector<unsigned int> Start =
				Widest < NumTriangles - 1 ? SimplifyIndices(Indices, Floats, static_cast<size_t>(Widest) * 3, Options, bClustering) : Indices;
			std::vector<unsigned int> Above;
			int AboveAccepted = 0;
			for (int Ask = Target + 1; Ask <= Widest + 1; ++Ask)
			{
				// The start can hold fewer triangles than its request (degenerate faces collapse
				// several at once), and more than it holds can never be asked of it: a request at or
				// beyond its size is the start itself, and so is every later one.
				const bool bStartHoldsMore = Ask <= Widest && static_cast<size_t>(Ask) * 3 <= Start.size();
				std::vector<unsigned int> Tried = bStartHoldsMore ? SimplifyIndices(Start, Floats, static_cast<size_t>(Ask) * 3, Options, bClustering) : Start;
				const int TriedAccepted = CountAcceptedTriangles(Tried);
				if (TriedAccepted > Target)
				{
					Above.swap(Tried);
					AboveAccepted = TriedAccepted;
					break;
				}
				if (TriedAccepted > Accepted)
				{
					Accepted = TriedAccepted;
					Simplified.swap(Tried);
				}
				if (!bStartHoldsMore)
				{
					break;
				}
			}
			if (Accepted == 0)
			{
				if (AboveAccepted > 0)
				{
					Simplified.swap(Above);
				}
				else
				{
					Simplified = Indices;
				}
			}
		}
	}
	return Simplified;
}
} // namespace

int FMeshSimplification::SimplifyToTriangleCount(int TargetTriangleCount)
{
	if (!Mesh)
	{
		return 0;
	}
	const int Target = std::max(1, TargetTriangleCount);
	if (Mesh->TriangleCount() <= Target)
	{
		return Mesh->TriangleCount();
	}
	const FCompactMesh Compact = MakeCompact(*Mesh, bMergeCoincidentVertices);
	const std::vector<unsigned int> Simplified =
		SimplifyCompact(Compact.Positions, Compact.Indices, Target, bKeepBorderShape ? meshopt_SimplifyLockBorder : 0, bAllowClusteringFallback);
	const std::vector<int> Groups = GroupsForNewTriangles(Compact, Simplified.data(), Simplified.size());
	WriteTriangles(*Mesh, Compact, Simplified.data(), Simplified.size(), Groups);
	return Mesh->TriangleCount();
}

std::vector<unsigned int> FMeshSimplification::SimplifyToTriangleCount(
	const std::vector<FVector3d>& Positions, std::vector<unsigned int> Indices, int TargetTriangleCount) const
{
	const int Target = std::max(1, TargetTriangleCount);
	if (Indices.size() / 3 <= static_cast<size_t>(Target))
	{
		return Indices;
	}
	if (bMergeCoincidentVertices)
	{
		MergeCoincident(Positions, Indices);
	}
	return SimplifyCompact(Positions, Indices, Target, bKeepBorderShape ? meshopt_SimplifyLockBorder : 0, bAllowClusteringFallback);
}

namespace
{

// The reduction's candidate edges, shortest first (ties by their vertex pair). Two kinds of
// candidate never collapse anything, so with bSkipIdle they are not kept:
// - a copy of a waiting candidate: the copies come out one after the other, and after the first
//   either nothing changed or one of its ends is gone;
// - a candidate with an end that a collapse removed: nothing moves onto a removed vertex again.
// The heap is cleared of the second kind whenever it has doubled. The order of the candidates that
// can collapse is the same either way. The candidates found at the start are sorted once; those
// added on the way wait in a heap, and Take merges the two.
class FCandidateQueue
{
public:
	// Head holds each vertex's first corner, negative once the vertex has no triangle left.
	FCandidateQueue(bool bInSkipIdle, const std::vector<int>& InHead) : bSkipIdle(bInSkipIdle), Head(InHead) {}

	void Add(int A, int B, const std::vector<FVector3d>& Positions)
	{
		const uint64_t Pair = (static_cast<uint64_t>(static_cast<uint32_t>(A)) << 32) | static_cast<uint32_t>(B);
		const FCandidate Candidate{(Positions[A] - Positions[B]).SquaredLength(), Pair};
		if (!bTaking)
		{
			Initial.push_back(Candidate);
			return;
		}
		PushAdded(Candidate);
		if (bSkipIdle && Added.size() >= 2 * AddedAfterSweep)
		{
			SweepRemoved();
		}
	}

	void StartTaking()
	{
		std::sort(Initial.begin(), Initial.end());
		bTaking = true;
	}

	bool Take(int& OutA, int& OutB)
	{
		for (;;)
		{
			const bool bHaveInitial = NextInitial < Initial.size();
			if (!bHaveInitial && Added.empty())
			{
				return false;
			}
			FCandidate Candidate;
			if (bHaveInitial && (Added.empty() || !(Added.front() < Initial[NextInitial])))
			{
				Candidate = Initial[NextInitial++];
			}
			else
			{
				Candidate = PopAdded();
			}
			if (bSkipIdle && bHaveLast && Candidate.Pair == Last.Pair && !(Candidate < Last) && !(Last < Candidate))
			{
				continue;
			}
			Last = Candidate;
			bHaveLast = true;
			OutA = FirstOf(Candidate.Pair);
			OutB = SecondOf(Candidate.Pair);
			return true;
		}
	}

private:
	struct FCandidate
	{
		double SquaredLength = 0;
		uint64_t Pair = 0; // first vertex in the high half, so pairs order as (A, B)
		bool operator<(const FCandidate& Other) const
		{
			return SquaredLength < Other.SquaredLength || (!(Other.SquaredLength < SquaredLength) && Pair < Other.Pair);
		}
		bool operator>(const FCandidate& Other) const { return Other < *this; }
	};

	static int FirstOf(uint64_t Pair) { return static_cast<int>(static_cast<uint32_t>(Pair >> 32)); }
	static int SecondOf(uint64_t Pair) { return static_cast<int>(static_cast<uint32_t>(Pair)); }

	// The candidates queued during a pass wait in a four-way heap: shallower than a binary one, so a
	// push or pop touches fewer cache lines. Candidates are ordered totally (equal ones are the same
	// edge at the same length), so any heap takes them in the same order.
	static constexpr size_t Arity = 4;

	void PushAdded(const FCandidate& Candidate)
	{
		size_t Slot = Added.size();
		Added.push_back(Candidate);
		FCandidate* const Heap = Added.data();
		while (Slot > 0)
		{
			const size_t Parent = (Slot - 1) / Arity;
			if (!(Candidate < Heap[Parent]))
			{
				break;
			}
			Heap[Slot] = Heap[Parent];
			Slot = Parent;
		}
		Heap[Slot] = Candidate;
	}

	FCandidate PopAdded()
	{
		const FCandidate Top = Added.front();
		const FCandidate Last = Added.back();
		Added.pop_back();
		if (!Added.empty())
		{
			SiftDown(0, Last);
		}
		return Top;
	}

	// Places Moving at Slot or below, where it is no greater than anything under it.
	void SiftDown(size_t Slot, FCandidate Moving)
	{
		FCandidate* const Heap = Added.data();
		const size_t Num = Added.size();
		for (;;)
		{
			const size_t First = Slot * Arity + 1;
			if (First >= Num)
			{
				break;
			}
			const size_t End = std::min(First + Arity, Num);
			size_t Least = First;
			for (size_t Child = First + 1; Child < End; ++Child)
			{
				if (Heap[Child] < Heap[Least])
				{
					Least = Child;
				}
			}
			if (!(Heap[Least] < Moving))
			{
				break;
			}
			Heap[Slot] = Heap[Least];
			Slot = Least;
		}
		Heap[Slot] = Moving;
	}

	// Drops the waiting candidates with a removed end.
	void SweepRemoved()
	{
		size_t Kept = 0;
		for (const FCandidate& Candidate : Added)
		{
			if (Head[FirstOf(Candidate.Pair)] >= 0 && Head[SecondOf(Candidate.Pair)] >= 0)
			{
				Added[Kept++] = Candidate;
			}
		}
		Added.resize(Kept);
		for (size_t Parent = Kept / Arity + 1; Parent-- > 0;)
		{
			if (Parent < Kept)
			{
				SiftDown(Parent, Added[Parent]);
			}
		}
		AddedAfterSweep = std::max<size_t>(Kept, 64);
	}

	bool bSkipIdle;
	const std::vector<int>& Head;
	bool bTaking = false;
	std::vector<FCandidate> Initial;
	size_t NextInitial = 0;
	std::vector<FCandidate> Added;
	size_t AddedAfterSweep = 64;
	FCandidate Last;
	bool bHaveLast = false;
};

// Working state of the planar reduction: triangles over compact vertices, with each vertex's
// corners in a linked list so a collapse moves them without allocating.
class FPlanarReducer
{
public:
	FPlanarReducer(FCompactMesh& InCompact, double AngleToleranceDegrees, bool bInKeepBorderShape, const std::function<bool(int, int)>& InFilter)
		: Compact(InCompact), bKeepBorderShape(bInKeepBorderShape), Filter(InFilter)
	{
		const double Radians = std::clamp(std::isfinite(AngleToleranceDegrees) ? AngleToleranceDegrees : 0.0, 0.0, 180.0) * (std::numbers::pi / 180.0);
		// Faces that were flat stay within rounding of flat.
		CosTolerance = std::min(std::cos(Radians), 1.0 - 1e-10);
		const int NumVertices = static_cast<int>(Compact.Positions.size());
		const int NumTriangles = static_cast<int>(Compact.Indices.size() / 3);
		Head.assign(NumVertices, -1);
		Next.assign(NumTriangles * 3, -1);
		Alive.assign(NumTriangles, 1);
		OriginalNormals.resize(NumTriangles);
		Stamp.assign(NumVertices, 0);
		EdgeUses.assign(NumVertices, 0);
		BatchMark.assign(NumVertices, 0);
		for (int Tri = 0; Tri < NumTriangles; ++Tri)
		{
			OriginalNormals[Tri] = Normal(Tri).Normalized();
			for (int K = 0; K < 3; ++K)
			{
				const int Corner = Tri * 3 + K;
				const int V = static_cast<int>(Compact.Indices[Corner]);
				Next[Corner] = Head[V];
				Head[V] = Corner;
			}
		}
	}

	// Shortest edges first. A collapse queues the edges it creates; a pass that changed anything is
	// followed by another over every edge, so collapses that became possible are not missed.
	void Run(bool bSkipIdleCandidates)
	{
		const int NumTriangles = static_cast<int>(Alive.size());
		for (int Pass = 0; Pass < 16; ++Pass)
		{
			FCandidateQueue Queue(bSkipIdleCandidates, Head);
			for (int Tri = 0; Tri < NumTriangles; ++Tri)
			{
				if (!Alive[Tri])
				{
					continue;
				}
				for (int K = 0; K < 3; ++K)
				{
					Queue.Add(Corner(Tri, K), Corner(Tri, (K + 1) % 3), Compact.Positions);
				}
			}
			Queue.StartTaking();
			bool bChanged = false;
			int U = 0, V = 0;
			while (Queue.Take(U, V))
			{
				// Without a triangle at either end, or on the edge, neither direction can collapse.
				if (bSkipIdleCandidates && (Head[U] < 0 || Head[V] < 0))
				{
					continue;
				}
				int Kept = -1;
				bool bIsEdge = true;
				if (TryCollapse(U, V, bIsEdge))
				{
					Kept = V;
				}
				else if ((bIsEdge || !bSkipIdleCandidates) && TryCollapse(V, U, bIsEdge))
				{
					Kept = U;
				}
				if (Kept >= 0)
				{
					bChanged = true;
					// Interior neighbours come twice, once per triangle on their edge.
					++CurrentBatch;
					for (int W : NewNeighbours)
					{
						if (!bSkipIdleCandidates || BatchMark[W] != CurrentBatch)
						{
							BatchMark[W] = CurrentBatch;
							Queue.Add(Kept, W, Compact.Positions);
						}
					}
				}
			}
			if (!bChanged)
			{
				break;
			}
		}
	}

	void CollectTriangles(std::vector<unsigned int>& OutIndices, std::vector<int>& OutGroups) const
	{
		for (size_t Tri = 0; Tri < Alive.size(); ++Tri)
		{
			if (Alive[Tri])
			{
				for (int K = 0; K < 3; ++K)
				{
					OutIndices.push_back(Compact.Indices[Tri * 3 + K]);
				}
				OutGroups.push_back(Compact.Groups[Tri]);
			}
		}
	}

private:
	int Corner(int Tri, int K) const { return static_cast<int>(Compact.Indices[Tri * 3 + K]); }

	FVector3d Normal(int Tri) const
	{
		const FVector3d& A = Compact.Positions[Corner(Tri, 0)];
		const FVector3d& B = Compact.Positions[Corner(Tri, 1)];
		const FVector3d& C = Compact.Positions[Corner(Tri, 2)];
		return (B - A).Cross(C - A);
	}

	// Calls Visit(Tri, K) for each live triangle corner at vertex V; drops dead corners from the
	// list on the way.
	template <typename VisitType>
	void ForEachCorner(int V, VisitType&& Visit)
	{
		int* Link = &Head[V];
		while (*Link >= 0)
		{
			const int C = *Link;
			const int Tri = C / 3;
			if (!Alive[Tri] || Corner(Tri, C % 3) != V)
			{
				*Link = Next[C];
				continue;
			}
			Visit(Tri, C % 3);
			Link = &Next[C];
		}
	}

	bool ContainsVertex(int Tri, int V) const { return Corner(Tri, 0) == V || Corner(Tri, 1) == V || Corner(Tri, 2) == V; }

	int EdgeTriangleCount(int A, int B)
	{
		int Count = 0;
		ForEachCorner(A, [&](int Tri, int) { Count += ContainsVertex(Tri, B) ? 1 : 0; });
		return Count;
	}

	// Border neighbours of V: the other ends of its edges that have one triangle (an edge inside
	// the surface is met twice around V, a border edge once).
	int BorderNeighbours(int V, int Out[3])
	{
		Touched.clear();
		ForEachCorner(V, [&](int Tri, int K) {
			for (int Step = 1; Step < 3; ++Step)
			{
				const int W = Corner(Tri, (K + Step) % 3);
				if (EdgeUses[W]++ == 0)
				{
					Touched.push_back(W);
				}
			}
		});
		int Num = 0;
		for (int W : Touched)
		{
			if (EdgeUses[W] == 1)
			{
				if (Num < 3)
					Out[Num] = W;
				++Num;
			}
			EdgeUses[W] = 0;
		}
		return Num;
	}

	// Removes U by moving its corners onto V, when every check passes.
	// OutIsEdge turns false when U and V share no triangle (then neither way collapses).
	bool TryCollapse(int U, int V, bool& OutIsEdge)
	{
		if (U == V || Head[U] < 0)
		{
			return false;
		}
		const int SharedTriangles = EdgeTriangleCount(U, V);
		OutIsEdge = SharedTriangles > 0;
		if (SharedTriangles == 0 || SharedTriangles > 2)
		{
			return false; // not an edge (any more), or not a manifold one
		}
		if (Filter && !Filter(Compact.VertexIDs[U], Compact.VertexIDs[V]))
		{
			return false;
		}
		// A piece made only of the triangles on this edge would vanish altogether.
		int OthersAtU = 0, OthersAtV = 0;
		ForEachCorner(U, [&](int Tri, int) { OthersAtU += ContainsVertex(Tri, V) ? 0 : 1; });
		ForEachCorner(V, [&](int Tri, int) { OthersAtV += ContainsVertex(Tri, U) ? 0 : 1; });
		if (OthersAtU == 0 && OthersAtV == 0)
		{
			return false;
		}
		// Every check walks the fans of both ends, so a vertex that gathered a huge fan would make
		// the whole reduction quadratic; such collapses wait until the fans have thinned out.
		if (OthersAtU + OthersAtV > MaxFan)
		{
			return false;
		}

		int BorderOfU[3];
		const int NumBorderOfU = BorderNeighbours(U, BorderOfU);
		if (NumBorderOfU > 0)
		{
			// A border vertex goes only along its border, onto the next border vertex.
			if (NumBorderOfU != 2 || SharedTriangles != 1 || (BorderOfU[0] != V && BorderOfU[1] != V))
			{
				return false;
			}
			if (bKeepBorderShape)
			{
				const int W = BorderOfU[0] == V ? BorderOfU[1] : BorderOfU[0];
				const FVector3d In = (Compact.Positions[U] - Compact.Positions[W]).Normalized();
				const FVector3d Out = (Compact.Positions[V] - Compact.Positions[U]).Normalized();
				if (In.Dot(Out) < CosTolerance)
				{
					return false;
				}
			}
		}
		else if (SharedTriangles != 2)
		{
			return false;
		}

		// Link condition: the only vertices next to both ends are the tips of the shared
		// triangles, or the collapse would pinch the surface.
		++CurrentStamp;
		ForEachCorner(U, [&](int Tri, int K) {
			Stamp[Corner(Tri, (K + 1) % 3)] = CurrentStamp;
			Stamp[Corner(Tri, (K + 2) % 3)] = CurrentStamp;
		});
		int Common = 0;
		++CurrentStamp;
		ForEachCorner(V, [&](int Tri, int K) {
			for (int Step = 1; Step < 3; ++Step)
			{
				const int W = Corner(Tri, (K + Step) % 3);
				if (W != U && Stamp[W] == CurrentStamp - 1)
				{
					Stamp[W] = CurrentStamp;
					++Common;
				}
			}
		});
		if (Common != SharedTriangles)
		{
			return false;
		}

		// Every moved face keeps its direction within the tolerance and does not turn into a
		// copy of a face that V already has.
		bool bOk = true;
		ForEachCorner(U, [&](int Tri, int K) {
			if (!bOk || ContainsVertex(Tri, V))
			{
				return;
			}
			const int B = Corner(Tri, (K + 1) % 3), C = Corner(Tri, (K + 2) % 3);
			const FVector3d& P = Compact.Positions[V];
			const FVector3d Moved = (Compact.Positions[B] - P).Cross(Compact.Positions[C] - P);
			const double Length = Moved.Length();
			if (!(Length > 0))
			{
				bOk = false;
				return;
			}
			const FVector3d& Reference = OriginalNormals[Tri];
			if (Reference.SquaredLength() > 0 && Moved.Dot(Reference) / Length < CosTolerance)
			{
				bOk = false;
				return;
			}
			// With the link condition met, a moved face can only copy a face of V when both its
			// other corners are tips of the shared triangles (the edge sits on a tetrahedron).
			if (Stamp[B] == CurrentStamp && Stamp[C] == CurrentStamp)
			{
				ForEachCorner(V, [&](int Other, int) { bOk = bOk && !(ContainsVertex(Other, B) && ContainsVertex(Other, C)); });
			}
		});
		if (!bOk)
		{
			return false;
		}

		// Commit: shared triangles die, the others take V in place of U; their other corners are
		// V's new neighbours.
		NewNeighbours.clear();
		int C = Head[U];
		Head[U] = -1;
		while (C >= 0)
		{
			const int NextCorner = Next[C];
			const int Tri = C / 3;
			if (Alive[Tri] && Corner(Tri, C % 3) == U)
			{
				if (ContainsVertex(Tri, V))
				{
					Alive[Tri] = 0;
				}
				else
				{
					Compact.Indices[C] = static_cast<unsigned int>(V);
					Next[C] = Head[V];
					Head[V] = C;
					NewNeighbours.push_back(Corner(Tri, (C % 3 + 1) % 3));
					NewNeighbours.push_back(Corner(Tri, (C % 3 + 2) % 3));
				}
			}
			C = NextCorner;
		}
		return true;
	}

	FCompactMesh& Compact;
	bool bKeepBorderShape;
	const std::function<bool(int, int)>& Filter;
	double CosTolerance = 1;
	std::vector<int> Head;
	std::vector<int> Next;
	std::vector<unsigned char> Alive;
	std::vector<FVector3d> OriginalNormals;
	std::vector<unsigned int> Stamp;
	unsigned int CurrentStamp = 0;
	std::vector<int> EdgeUses; // per vertex, zero between uses
	std::vector<int> Touched;
	std::vector<int> NewNeighbours;
	std::vector<unsigned int> BatchMark; // per vertex: the last batch of new candidates it was in
	unsigned int CurrentBatch = 0;
	static constexpr int MaxFan = 64;
};

// The planar reduction of compact arrays into the triangles (and groups) the mesh is handed;
// false, with nothing handed, when a position is not finite: no direction can be trusted, so the
// mesh stays as it is.
bool ReduceCompact(FCompactMesh& Compact, double AngleToleranceDegrees, bool bKeepBorderShape, const std::function<bool(int, int)>& EdgeFilter,
	bool bSkipIdleCandidates, std::vector<unsigned int>& OutIndices, std::vector<int>& OutGroups)
{
	for (const FVector3d& P : Compact.Positions)
	{
		if (!P.IsFinite())
		{
			return false;
		}
	}
	FPlanarReducer Reducer(Compact, AngleToleranceDegrees, bKeepBorderShape, EdgeFilter);
	Reducer.Run(bSkipIdleCandidates);
	Reducer.CollectTriangles(OutIndices, OutGroups);
	return true;
}

} // namespace

int FMeshSimplification::SimplifyToMinimalPlanar(double AngleToleranceDegrees, const std::function<bool(int, int)>& EdgeFilter)
{
	if (!Mesh)
	{
		return 0;
	}
	if (Mesh->TriangleCount() == 0)
	{
		return 0;
	}
	FCompactMesh Compact = MakeCompact(*Mesh, bMergeCoincidentVertices);
	std::vector<unsigned int> Indices;
	std::vector<int> Groups;
	if (!ReduceCompact(Compact, AngleToleranceDegrees, bKeepBorderShape, EdgeFilter, bSkipIdleCandidates, Indices, Groups))
	{
		return Mesh->TriangleCount();
	}
	WriteTriangles(*Mesh, Compact, Indices.data(), Indices.size(), Groups);
	return Mesh->TriangleCount();
}

bool FMeshSimplification::SimplifyToMinimalPlanar(
	std::vector<FVector3d> Positions, std::vector<unsigned int>& Indices, double AngleToleranceDegrees, const std::function<bool(int, int)>& EdgeFilter) const
{
	if (Indices.size() < 3)
	{
		return false;
	}
	for (const FVector3d& P : Positions)
	{
		if (!P.IsFinite())
		{
			return false;
		}
	}
	FCompactMesh Compact;
	Compact.VertexIDs.resize(Positions.size());
	for (size_t Vertex = 0; Vertex < Positions.size(); ++Vertex)
	{
		Compact.VertexIDs[Vertex] = static_cast<int>(Vertex);
	}
	Compact.Positions = std::move(Positions);
	Compact.Indices = std::move(Indices);
	Compact.Groups.assign(Compact.Indices.size() / 3, 0);
	if (bMergeCoincidentVertices)
	{
		MergeCoincident(Compact.Positions, Compact.Indices);
	}
	std::vector<unsigned int> Reduced;
	std::vector<int> Groups;
	ReduceCompact(Compact, AngleToleranceDegrees, bKeepBorderShape, EdgeFilter, bSkipIdleCandidates, Reduced, Groups);
	Indices = std::move(Reduced);
	return true;
}

} // namespace Geometry
