/*
 * Reads typed values from a result row by checking the storage class the engine reports before
 * converting. A mismatched column becomes an error naming its type, index and name instead of
 * being silently converted. The optional readers map NULL to an empty optional and otherwise defer
 * to the strict readers.
 */
#include "db/columns.hpp"

#include <limits>

#include "base/text.hpp"

namespace tarnwick {
namespace {

const char* type_name(Statement::Type type) {
  switch (type) {
    case Statement::Type::Integer: return "Integer";
    case Statement::Type::Real: return "Real";
    case Statement::Type::Text: return "Text";
    case Statement::Type::Blob: return "Blob";
    // Any type not listed, Null included, is named Null in messages.
    default: return "Null";
  }
}

std::string invalid_column_type(const Statement& row, int column) {
  return "Invalid column type " + std::string(type_name(row.column_type(column))) +
         " at index: " + std::to_string(column) + ", name: " + row.column_name(column);
}

}  // namespace

Result<std::int64_t> read_integer(const Statement& row, int column) {
  if (row.column_type(column) != Statement::Type::Integer) {
    return fail(invalid_column_type(row, column));
  }
  return row.column_int64(column);
}

Result<bool> read_flag(const Statement& row, int column) {
  std::int64_t value = TRY(read_integer(row, column));
  // Values outside the 32-bit range are refused rather than truncated: 4294967296 fails, while 2
  // and -1 both read as true.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return fail("Integer " + std::to_string(value) + " out of range at index " +
                std::to_string(column));
  }
  return value != 0;
}

Result<std::string> read_text(const Statement& row, int column) {
  if (row.column_type(column) != Statement::Type::Text) {
    return fail(invalid_column_type(row, column));
  }
  // The storage class alone is not enough; the bytes must also be valid UTF-8 before they are
  // copied out.
  std::string_view text = row.column_text(column);
  if (auto error = utf8_error(text)) {
    return fail("Conversion error from type Text at index: " + std::to_string(column) + ", " +
                *error);
  }
  return std::string(text);
}

Result<std::optional<std::string>> read_optional_text(const Statement& row, int column) {
  if (row.column_type(column) == Statement::Type::Null) return std::optional<std::string>();
  return std::optional<std::string>(TRY(read_text(row, column)));
}

Result<std::optional<std::int64_t>> read_optional_integer(const Statement& row, int column) {
  if (row.column_type(column) == Statement::Type::Null) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(TRY(read_integer(row, column)));
}

Result<double> read_float(const Statement& row, int column) {
  switch (row.column_type(column)) {
    case Statement::Type::Real: return row.column_double(column);
    // Integers beyond 2^53 in magnitude may lose precision in the conversion.
    case Statement::Type::Integer: return static_cast<double>(row.column_int64(column));
    default: return fail(invalid_column_type(row, column));
  }
}

}  // namespace tarnwick
