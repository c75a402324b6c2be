// Helper threads take no signal: the end signals reach the main line, whose handlers know what
// to flush and give back.
#pragma once

#include <signal.h>

#include <thread>
#include <utility>

namespace vornak {

template <class Work>
std::thread start_helper_thread(Work&& work) {
  // A thread starts with its creator's signal mask: blocked here, so from its first instruction.
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  std::thread thread(std::forward<Work>(work));
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return thread;
}

}  // namespace vornak
