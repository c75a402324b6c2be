#include "environment/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vornak {

int PosixFileSystem::open_for_reading(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  // A directory opens for reading on POSIX; as an index it is refused like an unreadable file.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return -EISDIR;
  }
  return fd;
}

int PosixFileSystem::create_for_writing(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd < 0 ? -errno : fd;
}

long PosixFileSystem::read(int handle, void* buffer, std::size_t size) {
  ssize_t got = ::read(handle, buffer, size);
  return got < 0 ? -errno : static_cast<long>(got);
}

long PosixFileSystem::write(int handle, const void* buffer, std::size_t size) {
  ssize_t wrote = ::write(handle, buffer, size);
  return wrote < 0 ? -errno : static_cast<long>(wrote);
}

int PosixFileSystem::close(int handle) {
  return ::close(handle) < 0 ? -errno : 0;
}

bool PosixFileSystem::allows_background_io(int handle) const {
  struct stat info {};
  return ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace vornak
