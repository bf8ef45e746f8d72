#pragma once

namespace tarnwick {

// The schema and seed statements of every database the program opens.
extern const char* const SCHEMA_SCRIPT;
extern const char* const LATE_ACCOUNT_COLUMNS[3];
extern const char* const DEFAULT_CHART_OF_ACCOUNTS;
extern const char* const INSTITUTIONS_SEED_SCRIPT;

}  // namespace tarnwick
