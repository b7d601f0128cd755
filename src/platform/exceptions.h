// The program's exception hierarchy. Every error the system raises derives from Exception and
// carries the text a user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace brm {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// A file operation failed; ErrorCode is the numeric I/O error code (see IOErrorText).
class EInOutError : public Exception {
 public:
  EInOutError(const std::string& message, int errorCode) : Exception(message), ErrorCode(errorCode) {}
  int ErrorCode;
};

class EOutOfMemory : public Exception {
 public:
  explicit EOutOfMemory(const std::string& message = "Out of memory") : Exception(message) {}
};

class EInvalidPointer : public Exception {
 public:
  explicit EInvalidPointer(const std::string& message = "Invalid pointer operation") : Exception(message) {}
};

// An assignment between two kinds of object that cannot be assigned to each other.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A failed internal consistency check ("Unpaired EndUpdate" and the like).
class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
};

// A picture file that cannot be read or written.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// A save the picture's format refuses: it ends as aborted and nothing is written.
class ESaveAborted : public EInvalidGraphic {
 public:
  explicit ESaveAborted(const std::string& message = "Save aborted") : EInvalidGraphic(message) {}
};

// A stream read past its end or a write that could not complete.
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

class EWriteError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace brm
