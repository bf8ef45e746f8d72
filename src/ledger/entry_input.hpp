#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.hpp"
#include "ledger/records.hpp"

namespace tarnwick {

// Reads the `entries` argument, a JSON array whose elements are objects with the
// record's keys or arrays of four values. The first faulty element fails the list.
Result<std::vector<EntryInput>> read_entry_inputs(const nlohmann::json& entries);
Result<EntryInput> read_entry_input_object(const nlohmann::json& object);
Result<EntryInput> read_entry_input_array(const nlohmann::json& array);

}  // namespace tarnwick
