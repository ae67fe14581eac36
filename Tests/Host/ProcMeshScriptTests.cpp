// Procedural and skinned meshes made and used by scripts, through the script machine's own code.
#include "HostCommands.h"
#include "KorvikTestHelpers.h"
#include <filesystem>
#include <sstream>

namespace
{
std::string RunExample(const char* Name, int& Status)
{
	EnsureEngineStarted();
	const std::filesystem::path Script = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples" / Name;
	std::ostringstream Out;
	std::ostringstream Err;
	Status = KorvikHost::RunCommand({"run", Script.string(), "--out", (std::filesystem::path(testing::TempDir()) / "korvik-procmesh").string()}, Out, Err);
	return Out.str() + Err.str();
}
} // namespace

TEST(ProcMeshScript, ExampleWritesReadsAndPosesMeshes)
{
	int Status = -1;
	const std::string Out = RunExample("procmesh.kvs", Status);
	ASSERT_EQ(Status, 0) << Out;
	const char* Expected[] = {
		// The quad read back from section 2, colours through 8 bits.
		"MeshData(Verts=4, Tris=6, Normals=4, UVs=4, Colors=4, Time=0, Updated=false)\n[0, 2, 1, 1, 2, 3]\n",
		"(0.5028865, 0.5028865, 0.5028865, 0.49803925)",
		// Three sections, the first two empty.
		"[MeshData(Verts=0, Tris=0, Normals=0, UVs=0, Colors=0, Time=0, Updated=false), MeshData(Verts=0",
		// The demo strip at rest and bent at its tip; the collapsed far end; the nearest bone.
		"MeshData(Verts=20, Tris=48, Normals=20, UVs=20, Colors=0, Time=0, Updated=false)\n(200, 10, 0)\n(90.00001, 99.99999, 0)\n",
		"(90, 49.999992, 0)\n(100, 0, 0)\n",
		"Base\n(100, 0, 0)\n",
	};
	for (const char* Text : Expected)
	{
		EXPECT_NE(Out.find(Text), std::string::npos) << Text << "\nin\n" << Out;
	}
}
