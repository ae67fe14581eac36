#pragma once
// IPlatformFile: the platform's file system under the engine's names. Paths are engine strings;
// a relative path is resolved against the process's working folder. Nothing here normalises paths.
#include "CoreTypes.h"
#include "UnrealString.h"

// An open file. Destroying the handle closes the file.
class IFileHandle
{
public:
	virtual ~IFileHandle() = default;
	virtual int64 Tell() = 0;
	virtual bool Seek(int64 NewPosition) = 0;
	// False when fewer than BytesToRead bytes could be read.
	virtual bool Read(uint8* Destination, int64 BytesToRead) = 0;
	virtual bool Write(const uint8* Source, int64 BytesToWrite) = 0;
	virtual bool Flush() = 0;
	virtual int64 Size() = 0;
	// Closes now and reports whether everything written reached the file.
	virtual bool Close() = 0;
};

class IPlatformFile
{
public:
	virtual ~IPlatformFile() = default;
	// True only for an existing regular file (a folder is not a file).
	virtual bool FileExists(const TCHAR* Filename) = 0;
	virtual bool DirectoryExists(const TCHAR* Directory) = 0;
	// -1 when there is no such file.
	virtual int64 FileSize(const TCHAR* Filename) = 0;
	virtual bool DeleteFile(const TCHAR* Filename) = 0;
	virtual bool IsReadOnly(const TCHAR* Filename) = 0;
	// Creates one folder whose parent exists; true when it exists afterwards.
	virtual bool CreateDirectory(const TCHAR* Directory) = 0;
	virtual bool DeleteDirectory(const TCHAR* Directory) = 0;
	// Null when the file cannot be opened.
	virtual IFileHandle* OpenRead(const TCHAR* Filename) = 0;
	// Creates or replaces the file (or appends to it); null when it cannot be opened.
	virtual IFileHandle* OpenWrite(const TCHAR* Filename, bool bAppend = false) = 0;
};

// The process's platform file.
class FPlatformFileManager
{
public:
	static FPlatformFileManager& Get();
	IPlatformFile& GetPlatformFile();
};
