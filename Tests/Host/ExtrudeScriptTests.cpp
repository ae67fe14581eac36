// Extrusions, sweeps along a host-made spline, strips and skirts called from a script: outputs
// reach the script's variables, omitted parameters take their defaults and every part is written.
#include "HostCommands.h"
#include "KorvikTestHelpers.h"
#include <filesystem>
#include <sstream>

TEST(ExtrudeScript, ExampleBuildsAndWritesEveryPart)
{
	EnsureEngineStarted();
	const std::filesystem::path Root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
	const std::filesystem::path OutDir = std::filesystem::path(testing::TempDir()) / "korvik-extrude";
	std::filesystem::remove_all(OutDir);
	std::ostringstream Out;
	std::ostringstream Err;
	const int Status = KorvikHost::RunCommand({"run", (Root / "examples" / "extrude.kvs").string(), "--out", OutDir.string()}, Out, Err);
	const std::string Text = Out.str() + Err.str();
	ASSERT_EQ(Status, 0) << Text;
	const char* Expected[] = {
		// The plate's border, then the stitched solid (defaults: no separate wall, so the wall output
		// stays empty) and the separate wall with U running back along the perimeter of 600 in 40s.
		"[(100, 50, 0), (-100, 50, 0), (-100, -50, 0), (100, -50, 0)]\n"
		"MeshData(Verts=8, Tris=36, Normals=8, UVs=8, Colors=0, Time=0, Updated=false)\n"
		"MeshData(Verts=0, Tris=0, Normals=0, UVs=0, Colors=0, Time=0, Updated=false)\n"
		"MeshData(Verts=10, Tris=30, Normals=10, UVs=10, Colors=0, Time=0, Updated=false)\n"
		"[(15, 0), (10, 0), (7.5, 0), (2.5, 0), (0, 0), (15, 1), (10, 1), (7.5, 1), (2.5, 1), (0, 1)]\n",
		// Nine rings of five; the corner (100, -50) three rings up, pushed out along +X.
		"MeshData(Verts=45, Tris=240, Normals=45, UVs=45, Colors=0, Time=0, Updated=false)\n(109.375, -50, 15)\n",
		// 25 rings of five along the spline, and the far face at its end.
		"MeshData(Verts=125, Tris=720, Normals=125, UVs=125, Colors=0, Time=0, Updated=false)\n",
		// Two rows of four, two caps of a centre and ten arc points; the outline once round.
		"MeshData(Verts=30, Tris=66, Normals=30, UVs=30, Colors=0, Time=0, Updated=false)\n[(0, -4, 0), ",
		// The loop of one point was replaced by the border; the skirt has 2 * 4 + 2 vertices.
		"[(100, 50, 0), (-100, 50, 0), (-100, -50, 0), (100, -50, 0)]\nMeshData(Verts=10, Tris=24, Normals=10, UVs=10, Colors=0, Time=0, Updated=false)\n",
	};
	for (const char* Part : Expected)
	{
		EXPECT_NE(Text.find(Part), std::string::npos) << Part << "\nin\n" << Text;
	}
	for (const char* File :
		{"extrude_solid.obj", "extrude_faces.obj", "extrude_sidewall.obj", "extrude_cushion.obj", "sweep_ends.obj", "sweep_tube.obj", "strip.obj", "skirt.obj"})
	{
		EXPECT_TRUE(std::filesystem::exists(OutDir / File)) << File;
	}
	std::filesystem::remove_all(OutDir);
}
