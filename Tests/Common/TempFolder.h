#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it.
#include "CoreMinimal.h"
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

class FTempFolder
{
public:
	FTempFolder()
	{
		std::random_device Device;
		const std::string Leaf = "korvik-test-" + std::to_string(Device()) + "-" + std::to_string(Device());
		Path = std::filesystem::temp_directory_path() / Leaf;
		std::filesystem::create_directories(Path);
	}
	~FTempFolder()
	{
		std::error_code Error;
		std::filesystem::permissions(Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Error);
		std::filesystem::remove_all(Path, Error);
	}
	FTempFolder(const FTempFolder&) = delete;
	FTempFolder& operator=(const FTempFolder&) = delete;

	const std::filesystem::path& GetPath() const { return Path; }
	// The folder as an engine string with a trailing "/", ready to be joined with a file name.
	FString Dir() const { return FString(Path.string() + "/"); }
	// The folder without the trailing separator.
	FString DirNoSlash() const { return FString(Path.string()); }
	std::filesystem::path File(const std::string& Name) const { return Path / Name; }

	std::vector<uint8> ReadBytes(const std::string& Name) const { return ReadBytesAt(File(Name)); }
	static std::vector<uint8> ReadBytesAt(const std::filesystem::path& FilePath)
	{
		std::ifstream Stream(FilePath, std::ios::binary);
		return std::vector<uint8>((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
	}
	void WriteBytes(const std::string& Name, const std::vector<uint8>& Bytes) const
	{
		std::ofstream Stream(File(Name), std::ios::binary);
		Stream.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
	}
	void WriteText(const std::string& Name, const std::string& Text) const { WriteBytes(Name, std::vector<uint8>(Text.begin(), Text.end())); }

private:
	std::filesystem::path Path;
};
