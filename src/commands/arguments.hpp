#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "commands/command_call.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// Reads one call's arguments by key and kind. Every refusal is the final rejection
// text "invalid args `{key}` for command `{command}`: {cause}".
class Arguments {
 public:
  Arguments(std::string_view command, const CommandArgs& args) : command_(command), args_(args) {}

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::int64_t> integer(std::string_view key) const;
  Result<std::optional<std::int64_t>> optional_integer(std::string_view key) const;
  Result<std::vector<EntryInput>> entries(std::string_view key) const;

 private:
  // The value under the key, nullptr when there is none (JSON null is a value here).
  Result<const nlohmann::json*> find(std::string_view key) const;
  Result<const nlohmann::json*> find_required(std::string_view key) const;
  std::string reject(std::string_view key, std::string_view cause) const;
  // Puts the key and the command in front of a value reader's complaint.
  template <class T>
  Result<T> explain(std::string_view key, Result<T> read) const {
    if (!read) return fail(reject(key, read.error()));
    return read;
  }

  std::string_view command_;
  const CommandArgs& args_;
};

}  // namespace tarnwick
