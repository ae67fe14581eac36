// The platform file over the C library's streams and std::filesystem; paths go to the system as UTF-8.
#include "HAL/FileManager.h"
#include "HAL/PlatformFile.h"
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace
{
// The bytes pass through a u8string because a plain char string would be read in the system's
// narrow encoding, which need not be UTF-8.
std::filesystem::path ToPath(const TCHAR* Text)
{
	const std::string Utf8 = FString(Text).ToUtf8();
	return std::filesystem::path(std::u8string(Utf8.begin(), Utf8.end()));
}

// Owns the stream from construction until Close; after that File is null and calls report failure,
// except that Close repeats its earlier result.
class FStdioFileHandle final : public IFileHandle
{
public:
	explicit FStdioFileHandle(std::FILE* InFile) : File(InFile) {}
	~FStdioFileHandle() override { Close(); }

	int64 Tell() override { return File ? static_cast<int64>(std::ftell(File)) : -1; }
	bool Seek(int64 NewPosition) override { return File && NewPosition >= 0 && fseeko(File, static_cast<off_t>(NewPosition), SEEK_SET) == 0; }
	bool Read(uint8* Destination, int64 BytesToRead) override
	{
		if (!File || BytesToRead < 0)
		{
			return false;
		}
		// A short read returns false even though part of Destination may already be filled; a
		// zero-byte read succeeds without touching it.
		return BytesToRead == 0 || std::fread(Destination, 1, static_cast<size_t>(BytesToRead), File) == static_cast<size_t>(BytesToRead);
	}
	bool Write(const uint8* Source, int64 BytesToWrite) override
	{
		if (!File || BytesToWrite < 0)
		{
			bFailed = true;
			return false;
		}
		// bFailed is never cleared, so once one write fails, later calls return false even if
		// their own bytes go through.
		if (BytesToWrite > 0 && std::fwrite(Source, 1, static_cast<size_t>(BytesToWrite), File) != static_cast<size_t>(BytesToWrite))
		{
			bFailed = true;
		}
		return !bFailed;
	}
	bool Flush() override { return File && std::fflush(File) == 0; }
	int64 Size() override
	{
		if (!File)
		{
			return -1;
		}
		// The position is saved and restored because measuring means seeking to the end; a caller
		// in mid-file can go on reading where it was.
		const off_t Position = ftello(File);
		fseeko(File, 0, SEEK_END);
		const off_t End = ftello(File);
		fseeko(File, Position, SEEK_SET);
		return static_cast<int64>(End);
	}
	bool Close() override
	{
		if (!File)
		{
			return !bFailed;
		}
		// fclose writes out what is still buffered, so a full disk may show up only here. File is
		// cleared even on failure, since the stream can't be used or closed again after fclose.
		const bool bClosed = std::fclose(File) == 0;
		File = nullptr;
		bFailed = bFailed || !bClosed;
		return !bFailed;
	}

private:
	std::FILE* File = nullptr;
	bool bFailed = false;
};

class FPhysicalPlatformFile final : public IPlatformFile
{
public:
	bool FileExists(const TCHAR* Filename) override
	{
		std::error_code Error;
		return std::filesystem::is_regular_file(ToPath(Filename), Error);
	}
	bool DirectoryExists(const TCHAR* Directory) override
	{
		std::error_code Error;
		return std::filesystem::is_directory(ToPath(Directory), Error);
	}
	int64 FileSize(const TCHAR* Filename) override
	{
		std::error_code Error;
		const auto Size = std::filesystem::file_size(ToPath(Filename), Error);
		return Error ? -1 : static_cast<int64>(Size);
	}
	bool DeleteFile(const TCHAR* Filename) override
	{
		std::error_code Error;
		// remove also deletes empty directories, so the regular-file check must come first.
		return FileExists(Filename) && std::filesystem::remove(ToPath(Filename), Error);
	}
	bool IsReadOnly(const TCHAR* Filename) override
	{
		const std::string Utf8 = FString(Filename).ToUtf8();
		// A missing file counts as not read-only; without the first test, access would fail for it
		// too and give true.
		return FileExists(Filename) && access(Utf8.c_str(), W_OK) != 0;
	}
	bool CreateDirectory(const TCHAR* Directory) override
	{
		std::error_code Error;
		std::filesystem::create_directory(ToPath(Directory), Error);
		// create_directory returns false when the directory is already there, so success is judged
		// by whether it exists afterwards. Missing parents make it fail.
		return DirectoryExists(Directory);
	}
	bool DeleteDirectory(const TCHAR* Directory) override
	{
		std::error_code Error;
		return DirectoryExists(Directory) && std::filesystem::remove(ToPath(Directory), Error);
	}
	IFileHandle* OpenRead(const TCHAR* Filename) override
	{
		// On POSIX systems fopen may open a directory for reading, so that case is turned away
		// before the open.
		if (!FileExists(Filename))
		{
			return nullptr;
		}
		std::FILE* File = std::fopen(ToPath(Filename).c_str(), "rb");
		return File ? new FStdioFileHandle(File) : nullptr;
	}
	IFileHandle* OpenWrite(const TCHAR* Filename, bool bAppend) override
	{
		if (DirectoryExists(Filename))
		{
			return nullptr;
		}
		// "wb" empties an existing file as soon as it opens, while "ab" puts each write at the
		// end.
		std::FILE* File = std::fopen(ToPath(Filename).c_str(), bAppend ? "ab" : "wb");
		return File ? new FStdioFileHandle(File) : nullptr;
	}
};

// Archives over file handles.
class FArchiveFileReader final : public FArchive
{
public:
	// Takes ownership of InHandle, which must not be null. Size is read once here, and later
	// bounds checks rely on it even if the file grows.
	explicit FArchiveFileReader(IFileHandle* InHandle) : Handle(InHandle), Size(InHandle->Size())
	{
		SetIsLoading(true);
		SetIsPersistent(true);
	}
	~FArchiveFileReader() override { delete Handle; }
	void Serialize(void* Data, int64 Num) override
	{
		if (Num <= 0)
		{
			return;
		}
		// Comparing with what is left avoids adding Num to Position, which could overflow. With
		// Size 10 and Position 8, a request for 4 exceeds the 2 left, so Data is zeroed and the
		// error is set.
		if (Num > Size - Position || !Handle->Read(static_cast<uint8*>(Data), Num))
		{
			std::memset(Data, 0, static_cast<size_t>(Num));
			SetError();
			return;
		}
		Position += Num;
	}
	int64 Tell() const override { return Position; }
	int64 TotalSize() const override { return Size; }
	void Seek(int64 NewPosition) override
	{
		Position = NewPosition < 0 ? 0 : (NewPosition > Size ? Size : NewPosition);
		if (!Handle->Seek(Position))
		{
			SetError();
		}
	}
	bool Close() override
	{
		if (!Handle->Close())
		{
			SetError();
		}
		return !IsError();
	}
	FString GetArchiveName() const override { return FString("FArchiveFileReader"); }

private:
	IFileHandle* Handle;
	int64 Size = 0;
	int64 Position = 0;
};

class FArchiveFileWriter final : public FArchive
{
public:
	explicit FArchiveFileWriter(IFileHandle* InHandle) : Handle(InHandle)
	{
		SetIsSaving(true);
		SetIsPersistent(true);
		Position = Handle->Tell();
	}
	~FArchiveFileWriter() override
	{
		// A close error found here is lost with the archive, so callers who need to know the data
		// was written must call Close first and check it.
		Close();
		delete Handle;
	}
	void Serialize(void* Data, int64 Num) override
	{
		if (Num <= 0)
		{
			return;
		}
		if (!Handle->Write(static_cast<const uint8*>(Data), Num))
		{
			SetError();
			return;
		}
		Position += Num;
	}
	int64 Tell() const override { return Position; }
	int64 TotalSize() const override { return Position; }
	bool Close() override
	{
		if (!bClosed)
		{
			bClosed = true;
			if (!Handle->Close())
			{
				SetError();
			}
		}
		return !IsError();
	}
	FString GetArchiveName() const override { return FString("FArchiveFileWriter"); }

private:
	IFileHandle* Handle;
	int64 Position = 0;
	bool bClosed = false;
};

class FFileManagerGeneric final : public IFileManager
{
public:
	FArchive* CreateFileReader(const TCHAR* Filename, uint32 ReadFlags) override
	{
		IFileHandle* Handle = Platform().OpenRead(Filename);
		return Handle ? new FArchiveFileReader(Handle) : nullptr;
	}
	FArchive* CreateFileWriter(const TCHAR* Filename, uint32 WriteFlags) override
	{
		if ((WriteFlags & FILEWRITE_NoReplaceExisting) && Platform().FileExists(Filename))
		{
			return nullptr;
		}
		IFileHandle* Handle = Platform().OpenWrite(Filename, (WriteFlags & FILEWRITE_Append) != 0);
		return Handle ? new FArchiveFileWriter(Handle) : nullptr;
	}
	bool FileExists(const TCHAR* Filename) override { return Platform().FileExists(Filename); }
	bool DirectoryExists(const TCHAR* Directory) override { return Platform().DirectoryExists(Directory); }
	int64 FileSize(const TCHAR* Filename) override { return Platform().FileSize(Filename); }
	bool Delete(const TCHAR* Filename) override { return Platform().DeleteFile(Filename); }
	bool MakeDirectory(const TCHAR* Path, bool bTree) override
	{
		if (!bTree)
		{
			return Platform().CreateDirectory(Path);
		}
		std::error_code Error;
		// Builds missing parents too; its return value is also false when nothing had to be made,
		// so the directory is looked up instead.
		std::filesystem::create_directories(ToPath(Path), Error);
		return Platform().DirectoryExists(Path);
	}

private:
	static IPlatformFile& Platform() { return FPlatformFileManager::Get().GetPlatformFile(); }
};
} // namespace

FPlatformFileManager& FPlatformFileManager::Get()
{
	static FPlatformFileManager Manager;
	return Manager;
}

IPlatformFile& FPlatformFileManager::GetPlatformFile()
{
	static FPhysicalPlatformFile PlatformFile;
	return PlatformFile;
}

IFileManager& IFileManager::Get()
{
	static FFileManagerGeneric Manager;
	return Manager;
}
