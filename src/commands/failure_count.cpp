#include "commands/failure_count.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <limits>
#include <string>

#include "base/clock.hpp"
#include "base/file_system.hpp"
#include "base/os_error.hpp"
#include "commands/key_file_ops.hpp"

namespace tarnwick {
namespace {

using std::chrono::system_clock;

timespec as_timespec(system_clock::time_point time) {
  auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
  auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  return timespec{static_cast<time_t>(seconds.count()),
                  static_cast<long>((since_epoch - seconds).count())};
}

// Whether the refusal still holds by the count file's time. A time that cannot be read is
// answered as the file's error, still refusing: waiting would not mend it. A file gone since
// its count was read is refused that way too, since five failures were read.
Result<bool> refusal_in_force(const std::filesystem::path& count_file) {
  struct stat info;
  if (::stat(count_file.c_str(), &info) != 0) {
    return fail("读取文件失败: " + count_file.string() + ": " + last_os_error_text());
  }
  auto last_failure = system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  auto now = clock().now();
  if (last_failure > now) {
    const timespec times[2] = {as_timespec(now), as_timespec(now)};
    (void)::utimensat(AT_FDCWD, count_file.c_str(), times, 0);
    last_failure = now;
  }
  return now < last_failure + REFUSAL_PERIOD;
}

std::string too_many_attempts() {
  return "尝试次数过多，请在 " + std::to_string(REFUSAL_PERIOD.count()) + " 秒后再试";
}

}  // namespace

Status refuse_while_blocked(const std::filesystem::path& count_file) {
  if (TRY(read_failed_attempts(count_file)) >= MAX_FAILED_ATTEMPTS &&
      TRY(refusal_in_force(count_file))) {
    return fail(too_many_attempts());
  }
  return {};
}

Status record_attempt(const std::filesystem::path& count_file) {
  std::int32_t count = TRY(read_failed_attempts(count_file));
  if (count < std::numeric_limits<std::int32_t>::max()) ++count;
  auto written = write_file_atomically(count_file, bytes_of(std::to_string(count)));
  if (!written) return fail("写入失败: " + written.error());
  return {};
}

}  // namespace tarnwick
