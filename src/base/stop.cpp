/*
 * Ends the process on unanswerable faults, after writing the message and showing an optional
 * notice that can be installed at any time.
 */
#include "base/stop.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tarnwick {
namespace {

// The atomic makes a notice set on one thread visible to a stop on another.
std::atomic<StopNotice> stop_notice = nullptr;

}  // namespace

void set_stop_notice(StopNotice notice) { stop_notice = notice; }

void stop_program(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  // The flush is needed because _Exit skips atexit handlers, static destructors and stdio
  // flushing.
  std::fflush(stderr);
  // The pointer is loaded once, so the test and the call use the same notice.
  if (const StopNotice notice = stop_notice) notice(message);
  std::_Exit(1);
}

}  // namespace tarnwick
