#pragma once
// IFileManager: archives over files, for code that serialises into and out of them.
#include "HAL/PlatformFile.h"
#include "Serialization/Archive.h"

enum EFileWrite : uint32
{
	FILEWRITE_None = 0x00,
	FILEWRITE_Append = 0x01,
	// Refuse to replace a file that already exists.
	FILEWRITE_NoReplaceExisting = 0x02,
};

enum EFileRead : uint32
{
	FILEREAD_None = 0x00,
};

class IFileManager
{
public:
	virtual ~IFileManager() = default;
	static IFileManager& Get();

	// A loading archive over the whole file; null when it cannot be opened. The caller owns it.
	virtual FArchive* CreateFileReader(const TCHAR* Filename, uint32 ReadFlags = FILEREAD_None) = 0;
	// A saving archive that creates or replaces the file (write flags 0); null when it cannot be
	// opened. Close() reports whether every byte reached the file.
	virtual FArchive* CreateFileWriter(const TCHAR* Filename, uint32 WriteFlags = FILEWRITE_None) = 0;
	virtual bool FileExists(const TCHAR* Filename) = 0;
	virtual bool DirectoryExists(const TCHAR* Directory) = 0;
	virtual int64 FileSize(const TCHAR* Filename) = 0;
	virtual bool Delete(const TCHAR* Filename) = 0;
	// Creates the folder, with its missing parents when bTree is set.
	virtual bool MakeDirectory(const TCHAR* Path, bool bTree = false) = 0;
};
