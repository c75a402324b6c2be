// vornak_measure_run [--threads] [--fixed-layout] DIR STDERR_FILE PROGRAM [ARGS...]: runs PROGRAM
// in DIR with standard input at its end, standard output to /dev/null and standard error to
// STDERR_FILE, and prints for that one run
//
//   NANOSECONDS EXIT_CODE PEAK_RSS_KIB USER_NANOSECONDS SYSTEM_NANOSECONDS MOST_THREADS
//
// The peak resident set and the CPU times come from wait4, so they are the child's own, all its
// threads together. A process that is spawned carries into its record the peak of the process it
// was forked from, so the benchmark's own (large) interpreter must not be that process: this
// small one is, and it uses nothing but the C library.
//
// With --threads it looks at the child's thread count in /proc every 150 microseconds while it
// waits, and prints the most it saw (a thread that lives shorter than that can be missed);
// without, it sleeps in wait4 and prints 0, so that the timed runs share their CPUs with nothing.
//
// With --fixed-layout the child runs with address-space randomisation off: where the loader puts
// the libraries moves the peak resident set by a few dozen pages from run to run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kPollNanoseconds = 150'000;

long long now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long long nanoseconds(const timeval& time) {
  return static_cast<long long>(time.tv_sec) * 1'000'000'000LL + time.tv_usec * 1000LL;
}

bool redirect(const char* path, int flags, int target) {
  int fd = open(path, flags, 0644);
  if (fd < 0) return false;
  bool ok = dup2(fd, target) == target;
  close(fd);
  return ok;
}

// The entries of /proc/PID/task, one for each thread; 0 once the process is gone.
int thread_count(const char* task_path) {
  DIR* tasks = opendir(task_path);
  if (tasks == nullptr) return 0;
  int count = 0;
  while (dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  bool count_threads = false, fixed_layout = false;
  for (; argc > 1; ++argv, --argc) {
    if (std::strcmp(argv[1], "--threads") == 0)
      count_threads = true;
    else if (std::strcmp(argv[1], "--fixed-layout") == 0)
      fixed_layout = true;
    else
      break;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s [--threads] [--fixed-layout] DIR STDERR_FILE PROGRAM [ARGS...]\n",
                 argv[0]);
    return 2;
  }
  long long start = now_ns();
  pid_t child = fork();
  if (child < 0) {
    std::perror("vornak_measure_run: fork");
    return 1;
  }
  if (child == 0) {
    if (!redirect(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 2) || chdir(argv[1]) != 0 ||
        !redirect("/dev/null", O_RDONLY, 0) || !redirect("/dev/null", O_WRONLY, 1))
      _exit(126);
    // The flag added to the persona the child has (0xffffffff only asks for it).
    if (fixed_layout &&
        personality(static_cast<unsigned long>(personality(0xffffffff)) | ADDR_NO_RANDOMIZE) == -1)
      _exit(126);
    execv(argv[3], argv + 3);
    _exit(127);
  }

  char task_path[64];
  std::snprintf(task_path, sizeof task_path, "/proc/%d/task", static_cast<int>(child));
  int most_threads = 0;
  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t reaped = wait4(child, &status, count_threads ? WNOHANG : 0, &usage);
    if (reaped == child) break;
    if (reaped < 0) {
      std::perror("vornak_measure_run: wait4");
      return 1;
    }
    int threads = thread_count(task_path);
    if (threads > most_threads) most_threads = threads;
    timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
  long long elapsed = now_ns() - start;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%lld %d %ld %lld %lld %d\n", elapsed, code, usage.ru_maxrss,
              nanoseconds(usage.ru_utime), nanoseconds(usage.ru_stime), most_threads);
  return 0;
}
