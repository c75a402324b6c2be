// What the robustness tests need to run the built program under harsh conditions: made-up index
// records, a child process with chosen descriptors (a FIFO, a pseudo-terminal, another user),
// waiting for its end with a time limit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_runner.h"

extern char** environ;

namespace vornak::testing {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Record i of a made-up archive, about 80 bytes: a new directory every 40 records, numbers of
// every width the listing shows, and quoted descriptions with commas.
inline std::string made_up_record(long i) {
  char line[160];
  int size = std::snprintf(line, sizeof line,
                           "\"VK%ld:\",\"<AREA%03ld>\",\"FILE%05ld.ARC\",%ld,%ld,%d,%ld,"
                           "\"Utility %ld, sorted and packed\"\r\n",
                           i / 4000 % 10, i / 40 % 1000, i % 100000, i % 9973, i * 37 % 9999991,
                           i % 3 == 0 ? 8 : 7, 860101 + i % 31, i);
  return std::string(line, static_cast<std::size_t>(size));
}

inline std::string made_up_index(long records) {
  std::string index;
  for (long i = 0; i < records; ++i) index += made_up_record(i);
  return index;
}

// The listing without its title line, which carries the date of the run.
inline std::string after_title(const std::string& listing) {
  std::size_t end = listing.find("\r\n");
  return end == std::string::npos ? std::string() : listing.substr(end + 2);
}

// The listing, without its title line, of a run of `index` to its normal end; none when the
// run did not end so.
inline std::optional<std::string> complete_listing_of(const std::string& index) {
  ScratchDirectory whole;
  write_file(whole / "VORNAK.IDX", index);
  RunResult complete = run_program_in(whole);
  if (complete.exit_status != 0 || !complete.listing) return std::nullopt;
  return after_title(*complete.listing);
}

struct ChildSetup {
  std::filesystem::path dir;
  std::filesystem::path screen_dir;  // where screen.out and screen.err go; empty: dir
  int input = -1;                    // standard input; -1: /dev/null
  int output = -1;                   // standard output; -1: screen.out
  bool new_session = false;
  bool controlling_terminal = false;  // with new_session: `input` becomes the session's terminal
  std::filesystem::path program = VORNAK_BINARY;
  std::vector<std::string> wrapper;      // a command that runs the program, such as setpriv
  std::vector<std::string> environment;  // NAME=VALUE, added to this process's
};

// Starts the built program. Everything the child needs is prepared before the fork.
inline pid_t spawn_program(const ChildSetup& setup) {
  std::vector<std::string> args = setup.wrapper;
  args.push_back(setup.program.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings(setup.environment);
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const std::string& extra : setup.environment)
      replaced |= entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
    if (!replaced) env_strings.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string dir = setup.dir.string();
  const std::filesystem::path& screen_dir = setup.screen_dir.empty() ? setup.dir : setup.screen_dir;
  std::string screen = (screen_dir / "screen.out").string();
  std::string screen_error = (screen_dir / "screen.err").string();

  pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(125);
  int input = setup.input >= 0 ? setup.input : open("/dev/null", O_RDONLY);
  int output =
      setup.output >= 0 ? setup.output : open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int error = open(screen_error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (input < 0 || output < 0 || error < 0) _exit(125);
  dup2(input, 0);
  dup2(output, 1);
  dup2(error, 2);
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  if (setup.new_session) setsid();
  if (setup.controlling_terminal && ioctl(0, TIOCSCTTY, 0) != 0) _exit(125);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

struct ChildEnd {
  bool ended = false;  // false: still running at the limit, and then killed
  int status = 0;
  rusage usage{};
  bool exited(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
  bool killed_by(int signal) const {
    return ended && WIFSIGNALED(status) && WTERMSIG(status) == signal;
  }
  double cpu_seconds() const {
    auto seconds = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
};

// A started program, killed if the test leaves before it has ended.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the end; a program that outlives `limit` is killed and reported as not ended.
  ChildEnd wait_for_end(std::chrono::milliseconds limit,
                        const std::function<void()>& meanwhile = {}) {
    ChildEnd end;
    auto deadline = SteadyClock::now() + limit;
    for (;;) {
      if (wait4(pid_, &end.status, WNOHANG, &end.usage) == pid_) {
        end.ended = true;
        break;
      }
      if (SteadyClock::now() > deadline) {
        kill(pid_, SIGKILL);
        wait4(pid_, &end.status, 0, &end.usage);
        break;
      }
      if (meanwhile) meanwhile();
      std::this_thread::sleep_for(5ms);
    }
    pid_ = -1;
    return end;
  }

 private:
  pid_t pid_;
};

// The process state letter from /proc: 'S' while it sleeps in a read, 'R' while it works.
inline char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t after_name = text.rfind(") ");
  return after_name == std::string::npos ? '?' : text[after_name + 2];
}

// Opens the FIFO's writing end once the program has opened it for reading.
inline int open_fifo_for_writing(const std::filesystem::path& fifo, pid_t reader) {
  auto deadline = SteadyClock::now() + 10s;
  while (SteadyClock::now() < deadline) {
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO || waitpid(reader, nullptr, WNOHANG) != 0) return -1;
    std::this_thread::sleep_for(2ms);
  }
  return -1;
}

inline bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// True once the reader has taken every byte from the FIFO and sleeps waiting for more.
inline bool wait_until_starved(pid_t reader, int fifo,
                               const std::function<void()>& meanwhile = {}) {
  int quiet = 0;
  auto deadline = SteadyClock::now() + 20s;
  while (SteadyClock::now() < deadline) {
    if (meanwhile) meanwhile();
    int unread = -1;
    bool starved =
        ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0 && process_state(reader) == 'S';
    quiet = starved ? quiet + 1 : 0;
    if (quiet == 3) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A pseudo-terminal of 80 by 25 with its slave end open; the master end reads without blocking.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;

  PseudoTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const char* name = ptsname(master);
    if (name != nullptr) slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    close_master();
    if (slave >= 0) close(slave);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ready() const { return master >= 0 && slave >= 0; }
  void close_master() {
    if (master >= 0) close(master);
    master = -1;
  }
  // Everything the program has written so far, added to `shown`.
  void drain() {
    char buffer[4096];
    ssize_t got;
    while (master >= 0 && (got = read(master, buffer, sizeof buffer)) > 0)
      shown.append(buffer, static_cast<std::size_t>(got));
  }
  bool wait_for_text(const std::string& text, std::chrono::milliseconds limit = 10s) {
    auto deadline = SteadyClock::now() + limit;
    while (SteadyClock::now() < deadline) {
      drain();
      if (shown.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  bool modes_have(tcflag_t local_flags) const {
    termios modes{};
    return tcgetattr(slave, &modes) == 0 && (modes.c_lflag & local_flags) == local_flags;
  }

  std::string shown;
};

}  // namespace vornak::testing
