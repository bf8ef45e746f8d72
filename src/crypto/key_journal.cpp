#include "crypto/key_journal.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <system_error>

#include "base/file_system.hpp"
#include "base/os_error.hpp"
#include "crypto/digest.hpp"
#include "crypto/key_files.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// "TNKJRNL1", the number of files, then for each file its name's length (one byte) and
// name, and either 1, the content's length and the content, or 0 for a removal; last the
// SHA-256 of everything before it. Numbers of four bytes are little-endian.
constexpr std::string_view MAGIC = "TNKJRNL1";
constexpr std::size_t CHECKSUM_LEN = 32;

void put_u32(Bytes& out, std::size_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

Bytes encode(const std::vector<KeyFileChange>& changes) {
  Bytes out = bytes_of(MAGIC);
  put_u32(out, changes.size());
  for (const auto& change : changes) {
    out.push_back(static_cast<std::uint8_t>(change.name.size()));
    out.insert(out.end(), change.name.begin(), change.name.end());
    out.push_back(change.content ? 1 : 0);
    if (!change.content) continue;
    put_u32(out, change.content->size());
    out.insert(out.end(), change.content->begin(), change.content->end());
  }
  Bytes checksum = sha256(out);
  out.insert(out.end(), checksum.begin(), checksum.end());
  return out;
}

// The journal's fields front to back; a read past the end fails.
class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

  std::optional<std::span<const std::uint8_t>> take(std::size_t count) {
    if (rest_.size() < count) return std::nullopt;
    auto field = rest_.first(count);
    rest_ = rest_.subspan(count);
    return field;
  }
  std::optional<std::uint8_t> byte() {
    auto field = take(1);
    return field ? std::optional((*field)[0]) : std::nullopt;
  }
  std::optional<std::uint32_t> u32() {
    auto field = take(4);
    if (!field) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | (*field)[i];
    return value;
  }
  bool at_end() const { return rest_.empty(); }

 private:
  std::span<const std::uint8_t> rest_;
};

bool is_journaled(std::string_view name) {
  return std::find(JOURNALED_KEY_FILES.begin(), JOURNALED_KEY_FILES.end(), name) !=
         JOURNALED_KEY_FILES.end();
}

std::optional<KeyFileChange> decode_change(FieldReader& fields) {
  auto name_len = fields.byte();
  auto name = name_len ? fields.take(*name_len) : std::nullopt;
  auto kept = fields.byte();
  if (!name || !kept || *kept > 1) return std::nullopt;
  KeyFileChange change{std::string(name->begin(), name->end()), std::nullopt};
  // Only the key files themselves: a damaged or planted journal names nothing else.
  if (!is_journaled(change.name)) return std::nullopt;
  if (*kept == 0) return change;
  auto size = fields.u32();
  auto content = size ? fields.take(*size) : std::nullopt;
  if (!content) return std::nullopt;
  change.content = Bytes(content->begin(), content->end());
  return change;
}

// The changes of a whole, intact journal; nothing for anything else.
std::optional<std::vector<KeyFileChange>> decode(const Bytes& journal) {
  if (journal.size() < MAGIC.size() + CHECKSUM_LEN) return std::nullopt;
  const Bytes body(journal.begin(), journal.end() - CHECKSUM_LEN);
  if (sha256(body) != Bytes(journal.end() - CHECKSUM_LEN, journal.end())) return std::nullopt;
  FieldReader fields(body);
  auto magic = fields.take(MAGIC.size());
  if (!magic || !std::equal(magic->begin(), magic->end(), MAGIC.begin())) return std::nullopt;
  auto count = fields.u32();
  if (!count) return std::nullopt;
  std::vector<KeyFileChange> changes;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto change = decode_change(fields);
    if (!change) return std::nullopt;
    // Reads would take one entry of a name and the finish the other.
    if (std::any_of(changes.begin(), changes.end(),
                    [&](const KeyFileChange& earlier) { return earlier.name == change->name; })) {
      return std::nullopt;
    }
    changes.push_back(std::move(*change));
  }
  if (!fields.at_end()) return std::nullopt;
  return changes;
}

fs::path journal_path(const fs::path& data_dir) { return data_dir / KEY_JOURNAL_FILE; }

bool is_folder(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The journal in the folder, or nothing when there is none; a folder in its place holds
// no change either. Any other failure is an error that names the journal: what it holds
// may be in force.
Result<std::optional<Bytes>> read_journal(const fs::path& data_dir) {
  const fs::path path = journal_path(data_dir);
  auto journal = read_small_file(path);
  if (!journal) {
    if (is_folder(path)) return std::nullopt;
    return fail(path.string() + ": " + journal.error());
  }
  return journal;
}

Status replace_files(const fs::path& data_dir, const std::vector<KeyFileChange>& changes) {
  for (const auto& change : changes) {
    const fs::path path = data_dir / change.name;
    if (change.content) {
      TRY(replace_file(path, *change.content));
    } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return fail(last_os_error_text());
    }
  }
  return sync_folder(data_dir);
}

// The journal's change of the key file at path, when an intact journal holds one.
Result<std::optional<KeyFileChange>> journaled_change(const fs::path& path) {
  auto journal = TRY(read_journal(path.parent_path()));
  auto changes = journal ? decode(*journal) : std::nullopt;
  if (!changes) return std::nullopt;
  for (auto& change : *changes) {
    if (change.name == path.filename()) return std::optional(std::move(change));
  }
  return std::nullopt;
}

}  // namespace

Status commit_key_files(const fs::path& data_dir, const std::vector<KeyFileChange>& changes) {
  // An earlier journal that could not be finished holds what is in force: it is not
  // replaced unseen.
  TRY(finish_key_journal(data_dir));
  const fs::path journal = journal_path(data_dir);
  std::string temp = TRY(write_temporary_beside(journal, encode(changes)));
  if (std::rename(temp.c_str(), journal.c_str()) != 0) {
    std::string cause = last_os_error_text();
    ::unlink(temp.c_str());
    return fail(cause);
  }
  if (auto synced = sync_folder(data_dir); !synced) {
    // The commit itself failed: without its journal the old files stay in force, also
    // after a power cut once the removal is synced. One that cannot be removed stays in
    // force instead, and the change with it.
    if (::unlink(journal.c_str()) == 0) {
      (void)sync_folder(data_dir);
      return synced;
    }
  }
  // The change stands from here; what cannot be replaced now, the journal stands for.
  if (replace_files(data_dir, changes)) ::unlink(journal.c_str());
  return {};
}

Status finish_key_journal(const fs::path& data_dir) {
  auto journal = TRY(read_journal(data_dir));
  if (!journal) return {};
  if (auto changes = decode(*journal)) TRY(replace_files(data_dir, *changes));
  // Applied, or never whole: either way it has served.
  ::unlink(journal_path(data_dir).c_str());
  return {};
}

Result<Bytes> read_key_file_in_force(const fs::path& path) {
  if (auto change = TRY(journaled_change(path))) {
    if (!change->content) {
      return fail(os_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
    }
    return std::move(*change->content);
  }
  return read_whole_file(path);
}

Result<bool> key_file_exists_in_force(const fs::path& path) {
  if (auto change = TRY(journaled_change(path))) return change->content.has_value();
  return entry_exists(path);
}

}  // namespace tarnwick
