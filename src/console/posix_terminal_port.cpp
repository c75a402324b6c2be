#include "console/posix_terminal_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "environment/write_all.h"

namespace vornak {
namespace {

bool same_terminal(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

// One key at a time, unechoed, without Enter; Ctrl-C, Ctrl-\ and Ctrl-Z are keys, not signals;
// Enter arrives as 13 and Ctrl-S, Ctrl-Q and Ctrl-V as themselves. Output is left as it is.
termios raw_modes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

PosixTerminalPort::PosixTerminalPort(int input, int output, std::string_view restore_bytes,
                                     bool show_on_key_terminal)
    : input_(input), output_(output) {
  input_is_terminal_ = isatty(input) && tcgetattr(input, &restore_.saved_modes) == 0;
  bool has_bytes = !restore_bytes.empty();
  restore_.descriptor = has_bytes ? output : input;
  restore_.has_modes = input_is_terminal_ && (!has_bytes || same_terminal(input, output));
  restore_.bytes = restore_bytes;
  if (restore_.has_modes || has_bytes) publish_terminal_restore(&restore_);
  if (show_on_key_terminal && input_is_terminal_ && !same_terminal(input, output)) {
    if (same_terminal(input, STDERR_FILENO)) {
      mirror_ = STDERR_FILENO;
    } else if (const char* name = ttyname(input)) {
      mirror_ = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
  }
  if (input_is_terminal_) {
    // TCSANOW, not TCSAFLUSH: keys typed before the program started stay to be read.
    termios raw = raw_modes(restore_.saved_modes);
    tcsetattr(input, TCSANOW, &raw);
  }
}

PosixTerminalPort::~PosixTerminalPort() {
  give_back();
  if (mirror_ > STDERR_FILENO) ::close(mirror_);  // standard error is only borrowed
}

void PosixTerminalPort::write(std::string_view bytes) {
  // The key's terminal only shows the screen; a fault there is not the screen's.
  if (mirror_ >= 0) write_all(mirror_, bytes);
  // An end signal makes a blocked call return: the run ends there then. A screen that is gone
  // is noted, and the run goes on without it.
  int fault = write_all(output_, bytes, AfterWrite::end_if_signalled);
  if (fault != 0 && write_fault_ == 0) write_fault_ = fault;
}

int PosixTerminalPort::read_byte(int timeout_ms) {
  // The wait is poll's (kWaitForever is its own "no limit"), so that a non-blocking input waits
  // as a blocking one does.
  while (!ended_) {
    pollfd ready{input_, POLLIN, 0};
    int count = poll(&ready, 1, timeout_ms);
    end_run_if_signalled();
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) return kTimedOut;
    if (count < 0) break;
    unsigned char byte = 0;
    ssize_t got = ::read(input_, &byte, 1);
    end_run_if_signalled();
    if (got == 1) return byte;
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    break;  // the end of a pipe or file, or a terminal that hung up (0 or EIO)
  }
  ended_ = true;
  return kEnd;
}

int PosixTerminalPort::signal_of_key(int byte) const {
  const termios& saved = restore_.saved_modes;
  if (!input_is_terminal_ || keys_signal_ || (saved.c_lflag & ISIG) == 0) return 0;
  auto is = [&](int slot) {
    return saved.c_cc[slot] != _POSIX_VDISABLE && byte == saved.c_cc[slot];
  };
  if (is(VINTR)) return SIGINT;
  if (is(VQUIT)) return SIGQUIT;
  return 0;
}

// Echo and line editing stay off; the suspend character stays a plain byte, since a stopped run
// could not give the terminal back nor take it again.
void PosixTerminalPort::let_keys_signal() {
  if (!input_is_terminal_ || keys_signal_ || given_back_) return;
  keys_signal_ = true;
  termios modes = raw_modes(restore_.saved_modes);
  modes.c_lflag |= restore_.saved_modes.c_lflag & ISIG;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  tcsetattr(input_, TCSANOW, &modes);
}

void PosixTerminalPort::give_back() {
  if (given_back_) return;
  given_back_ = true;
  if (input_is_terminal_) tcsetattr(input_, TCSADRAIN, &restore_.saved_modes);
  publish_terminal_restore(nullptr);
}

}  // namespace vornak
