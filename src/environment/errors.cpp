#include "environment/errors.h"

#include <cerrno>

#include "environment/diagnostic.h"

namespace vornak {
namespace {

Location location_now = Location::start_up;
int pending_fault = 0;

// Platform condition codes used below, named after their meaning.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kInsufficientMemory = 8;
constexpr int kNotSameDevice = 17;
constexpr int kOther = 0;

// Critical condition codes used below.
constexpr int kWriteProtected = 0;
constexpr int kUnknownUnit = 1;
constexpr int kDriveNotReady = 2;
constexpr int kWriteFault = 10;

constexpr int kDiskFull = 61;

}  // namespace

Location current_location() {
  return location_now;
}
void set_location(Location where) {
  location_now = where;
}

void raise_error(int number) {
  if (pending_fault != 0) {
    number = pending_fault;
    pending_fault = 0;
  }
  throw RunError{number, location_now};
}

void record_numeric_fault(int number) {
  if (pending_fault == 0) pending_fault = number;
}

void check_numeric_fault() {
  if (pending_fault != 0) raise_error(pending_fault);
}

int pending_numeric_fault() {
  return pending_fault;
}

void reset_error_state() {
  pending_fault = 0;
  location_now = Location::start_up;
  reset_diagnostics();
}

int error_for_platform_code(int code) {
  static constexpr int kTable[19] = {
      51,  // 0 other
      51,  // 1 invalid function
      53,  // 2 file not found
      76,  // 3 path not found
      67,  // 4 too many open files
      75,  // 5 access denied
      51,  // 6 invalid handle
      51,  // 7 memory control blocks destroyed
      7,   // 8 insufficient memory
      51,  // 9 invalid memory block address
      51,  // 10 invalid environment
      51,  // 11 invalid format
      51,  // 12 invalid access code
      51,  // 13 invalid data
      51,  // 14 reserved
      53,  // 15 invalid drive
      75,  // 16 attempt to remove the current directory
      74,  // 17 not the same device
      53,  // 18 no more files
  };
  return code >= 0 && code <= 18 ? kTable[code] : 51;
}

int error_for_critical_code(int code) {
  static constexpr int kTable[13] = {
      70,  // 0 medium write-protected
      57,  // 1 unknown unit
      71,  // 2 drive not ready
      51,  // 3 unknown command
      72,  // 4 data error
      51,  // 5 bad request length
      72,  // 6 seek error
      72,  // 7 unknown media type
      72,  // 8 sector not found
      27,  // 9 printer out of paper
      72,  // 10 write fault
      72,  // 11 read fault
      57,  // 12 general failure
  };
  return code >= 0 && code <= 12 ? kTable[code] : 51;
}

int error_for_errno(int err) {
  switch (err) {
    case ENOENT:
      return error_for_platform_code(kFileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return error_for_platform_code(kPathNotFound);
    case EMFILE:
    case ENFILE:
      return error_for_platform_code(kTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return error_for_platform_code(kAccessDenied);
    case EBADF:
      return error_for_platform_code(kInvalidHandle);
    case ENOMEM:
      return error_for_platform_code(kInsufficientMemory);
    case EXDEV:
      return error_for_platform_code(kNotSameDevice);
    case EROFS:
      return error_for_critical_code(kWriteProtected);
    case ENXIO:
    case ENODEV:
      return error_for_critical_code(kUnknownUnit);
    case ENOMEDIUM:
      return error_for_critical_code(kDriveNotReady);
    case EIO:
      return error_for_critical_code(kWriteFault);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    default:
      return error_for_platform_code(kOther);
  }
}

int error_for_creating(int err) {
  return err == ENOENT ? error_for_platform_code(kPathNotFound) : error_for_errno(err);
}

}  // namespace vornak
