/*
 * Holds the one table of file calls in use, which starts as the platform's own and is replaced
 * whole.
 */
#include "file_calls.h"

namespace {

// Matched to the fields of FileCalls by position: the order here must follow the struct's.
constexpr FileCalls kPlatformFileCalls = {
    NameFromTyped,    OpenFileForReading, OpenFileForWriting,
    CreateNewFile,    CreateUnnamedFile,  NameUnnamedFile,
    DescribeFile,     DescribePath,       DescribeStandardStream,
    ReadFromFile,     WriteToFile,        ReadFileAt,
    WriteFileAt,      ReserveSpace,       SetFileLength,
    ApplyPermissions, ApplyOwner,         CopyAttributes,
    SyncFile,         CloseFile,          RenameOver,
    ReplaceExisting,  RemoveFilePath,     ReadSymbolicLink,
    TemporaryFolders, NewFilePermissions, LockFile,
    ReadsUnnamedFile,
};

FileCalls calls = kPlatformFileCalls;

}  // namespace

// Gives a copy, so a caller can change some entries and pass the result to SetFileCalls.
FileCalls PlatformFileCalls() { return kPlatformFileCalls; }

void SetFileCalls(const FileCalls& file_calls) { calls = file_calls; }

const FileCalls& Fs() { return calls; }
