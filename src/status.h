// The outcome of the file work, passed up as one value from the file-system
// call that met a failure to the screen that reports it, as leveldb's
// Status is: success, or the call that failed with the system's error
// number and the cause read from it, or a reason of the program's own.
#ifndef VELMORA_STATUS_H_
#define VELMORA_STATUS_H_

namespace velmora {

// Why the file work failed, whatever the platform's error numbers are.
enum class Cause {
  kNone,            // it did not fail
  kNotFound,        // the file does not exist
  kFolderNotFound,  // a folder on the way to it does not exist
  kExists,          // something has that name already
  kPermission,      // the system refused it to this user
  kIsFolder,        // a folder where a file was wanted
  kNoSpace,         // no space left, or the quota reached
  kTooLarge,        // over the file size limit
  kReadOnly,        // a read-only file system
  kNameTooLong,     // a name longer than the program (199 characters) or
                    // the system takes
  kUnsupported,     // no such thing here (an unnamed file, say)
  kBusy,            // another run of the program holds it
  kShortRead,       // a file gave back fewer bytes than it holds
  kSourceItself,    // the destination names the source
  kOwnStream,       // the destination is the program's own input or output
  kUnquotedBlanks,  // more words followed a path typed at a terminal
  kOther,           // anything else: the system's error says it
};

class Status {
 public:
  // Success.
  Status() = default;

  // The system call `call` failed with `error` (POSIX: errno; Windows:
  // GetLastError()), which means `cause`.
  static Status SystemError(const char* call, int error, Cause cause) {
    return Status(cause, call, error);
  }

  // A failure of the program's own making, no system call to blame.
  static Status Refused(Cause cause) { return Status(cause, "", 0); }

  bool ok() const { return cause_ == Cause::kNone; }
  Cause cause() const { return cause_; }
  const char* call() const { return call_; }
  int error() const { return error_; }

 private:
  Status(Cause cause, const char* call, int error)
      : cause_(cause), call_(call), error_(error) {}

  Cause cause_ = Cause::kNone;
  const char* call_ = "";
  int error_ = 0;
};

}  // namespace velmora

#endif  // VELMORA_STATUS_H_
