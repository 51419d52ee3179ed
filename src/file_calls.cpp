#include "file_calls.h"

namespace {

constexpr FileCalls kPlatformFileCalls = {
    OpenFileForReading, OpenFileForWriting, CreateNewFile,
    DescribeFile,       DescribePath,       DescribeStandardInput,
    ReadFromFile,       WriteToFile,        TruncateFile,
    ApplyPermissions,   ApplyOwner,         SyncFile,
    CloseFile,          RenameOver,         RemoveFilePath,
    ReadSymbolicLink,
};

FileCalls calls = kPlatformFileCalls;

}  // namespace

FileCalls PlatformFileCalls() { return kPlatformFileCalls; }

void SetFileCalls(const FileCalls& file_calls) { calls = file_calls; }

const FileCalls& Fs() { return calls; }
