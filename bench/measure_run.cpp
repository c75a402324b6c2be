// vornak_measure_run DIR STDERR_FILE PROGRAM [ARGS...]: runs PROGRAM in DIR with standard input at
// its end, standard output to /dev/null and standard error to STDERR_FILE, and prints
// "NANOSECONDS EXIT_CODE PEAK_RSS_KIB" for that one run.
//
// The peak resident set comes from wait4. A process that is spawned carries into its record the
// peak of the process it was forked from, so the benchmark's own (large) interpreter must not be
// that process: this small one is, and it uses nothing but the C library.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

bool redirect(const char* path, int flags, int target) {
  int fd = open(path, flags, 0644);
  if (fd < 0) return false;
  bool ok = dup2(fd, target) == target;
  close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DIR STDERR_FILE PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  long long start = now_ns();
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    if (!redirect(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 2) || chdir(argv[1]) != 0 ||
        !redirect("/dev/null", O_RDONLY, 0) || !redirect("/dev/null", O_WRONLY, 1))
      _exit(126);
    execv(argv[3], argv + 3);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 1;
  }
  long long elapsed = now_ns() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%lld %d %ld\n", elapsed, code, usage.ru_maxrss);
  return 0;
}
