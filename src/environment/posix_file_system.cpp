#include "environment/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "environment/end_signals.h"

namespace vornak {
namespace {

bool same_without_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_upper(x) == ascii_upper(y);
         });
}

bool exists(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0 || errno != ENOENT;
}

// A FIFO's opening waits for the other end: an end signal makes it return, and ends the run.
int open_file(const std::string& name, int flags) {
  for (;;) {
    int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
    end_run_if_signalled();
  }
}

// An opened file that is not handed out after all: closed, and the refusal with its words. The
// name is taken by reference, so that an `err` read from errno is read before anything else runs.
Opening refused(int fd, int err, const std::string& name, std::string reason = {}) {
  ::close(fd);
  return Opening(-err, name, std::move(reason));
}

// "2 files match it without regard to case: a and b"
std::string matching(const std::vector<std::string>& names) {
  std::string text = std::to_string(names.size()) + " files match it without regard to case: ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// The names in the current directory that equal `name` without regard to case (ASCII letters),
// `name` itself excluded, sorted; `list_error` is set to the errno when the directory cannot be
// listed (it may be searchable all the same), and left alone otherwise.
std::vector<std::string> case_variants(const std::string& name, int& list_error) {
  std::vector<std::string> found;
  DIR* listing = ::opendir(".");
  if (listing == nullptr) {
    list_error = errno;
    return found;
  }
  while (const dirent* entry = ::readdir(listing)) {
    std::string candidate = entry->d_name;
    if (candidate != name && same_without_case(candidate, name)) found.push_back(candidate);
  }
  ::closedir(listing);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

Opening PosixFileSystem::open_for_reading(const std::string& name) {
  std::string real_name = name;
  int fd = open_file(name, O_RDONLY);
  if (fd < 0 && errno == ENOENT && name.find('/') == std::string::npos) {
    int list_error = 0;
    std::vector<std::string> variants = case_variants(name, list_error);
    if (list_error != 0)
      return Opening(-ENOENT, {},
                     std::string("not found, and the directory cannot be listed to look for it "
                                 "in another case: ") +
                         std::strerror(list_error));
    if (variants.size() > 1) return Opening(-ENOENT, {}, "not found, and " + matching(variants));
    if (variants.empty()) return Opening(-ENOENT);
    real_name = variants.front();
    fd = open_file(real_name, O_RDONLY);
  }
  if (fd < 0) return Opening(-errno);
  // A directory opens for reading on POSIX; as an index it is refused like an unreadable file.
  struct stat info {};
  if (::fstat(fd, &info) != 0) info = {};
  if (S_ISDIR(info.st_mode)) return refused(fd, EISDIR, real_name);
  reading_.push_back(ReadFile{fd, info.st_dev, info.st_ino});
  return Opening(fd, real_name);
}

Opening PosixFileSystem::create_for_writing(const std::string& name) {
  std::string real_name = name;
  // Which of two or more files in other cases is meant cannot be told: none is replaced, and
  // no third file is made beside them. A directory that cannot be listed hides any such file;
  // the exact name is created then, which replaces nothing.
  if (name.find('/') == std::string::npos && !exists(name)) {
    int list_error = 0;
    std::vector<std::string> variants = case_variants(name, list_error);
    if (variants.size() > 1)
      return Opening(-EEXIST, {}, "not written, since " + matching(variants));
    if (variants.size() == 1) real_name = variants.front();
  }
  // Opened first and emptied once it is known not to be a file the run reads: the index may be
  // behind the name, through a symbolic or a hard link.
  int fd = open_file(real_name, O_WRONLY | O_CREAT);
  if (fd < 0) return Opening(-errno, std::move(real_name));
  struct stat info {};
  if (::fstat(fd, &info) != 0) return refused(fd, errno, real_name);
  auto same_file = [&](const ReadFile& file) {
    return file.device == info.st_dev && file.inode == info.st_ino;
  };
  if (std::any_of(reading_.begin(), reading_.end(), same_file))
    return refused(fd, EACCES, real_name, "is the index itself");
  // Only a regular file has bytes to empty; a pipe or a device is written as it is. An empty
  // file is left alone: on ext4 a truncation makes the close wait for the whole listing's
  // writeback to start (its guard for files rewritten in place), a sixth of the run's time.
  if (S_ISREG(info.st_mode) && info.st_size != 0 && ::ftruncate(fd, 0) != 0)
    return refused(fd, errno, real_name);
  return Opening(fd, real_name);
}

long PosixFileSystem::read(int handle, void* buffer, std::size_t size) {
  ssize_t got = ::read(handle, buffer, size);
  return got < 0 ? -errno : static_cast<long>(got);
}

long PosixFileSystem::write(int handle, const void* buffer, std::size_t size) {
  // The bytes' room on the disk is set aside first, in one call for the whole block: on ext4 the
  // write then costs a third less than one that sets the room aside page by page. Only a hint,
  // within the bytes about to be written: a pipe, a device, a file system that cannot and a disk
  // too full for all of it are written as before, and fail where they did.
  if (const off_t at = ::lseek(handle, 0, SEEK_CUR); at >= 0)
    ::fallocate(handle, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(size));
  ssize_t wrote = ::write(handle, buffer, size);
  return wrote < 0 ? -errno : static_cast<long>(wrote);
}

int PosixFileSystem::close(int handle) {
  int result = ::close(handle) < 0 ? -errno : 0;
  std::erase_if(reading_, [handle](const ReadFile& file) { return file.descriptor == handle; });
  return result;
}

}  // namespace vornak
