/*
 * Holds the SQL text that init_schema runs on each open. The schema batch uses only CREATE ... IF
 * NOT EXISTS, so running it again over an existing file changes nothing. The three ALTER TABLE
 * statements run one at a time after it, and each fails without harm once its column exists. The
 * default chart of accounts is inserted only while accounts is empty; its rows give only code,
 * name and type, so id, is_active and created_at come from column defaults and parent_id stays
 * null, making every seeded account top-level.
 */
#include "db/seed_data.hpp"

namespace tarnwick {

// accounts.code is UNIQUE, so a second run of the chart insert fails instead of adding duplicates.
// The CHECK limits an account to five types, entries keep debit and credit in separate columns
// that default to 0.0, and created_at stores local time.
const char* const SCHEMA_SCRIPT = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    code TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    type TEXT NOT NULL CHECK(type IN ('asset','liability','equity','income','expense')),
    parent_id INTEGER REFERENCES accounts(id),
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_accounts_parent_id ON accounts(parent_id);
CREATE TABLE IF NOT EXISTS institutions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    country TEXT NOT NULL,
    name TEXT NOT NULL,
    short_name TEXT,
    category TEXT NOT NULL,
    logo_url TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_institutions_country ON institutions(country);
CREATE INDEX IF NOT EXISTS idx_institutions_category ON institutions(category);
CREATE TABLE IF NOT EXISTS transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    date TEXT NOT NULL,
    memo TEXT NOT NULL DEFAULT '',
    is_voided INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    transaction_id INTEGER NOT NULL REFERENCES transactions(id),
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    debit_amount REAL NOT NULL DEFAULT 0.0,
    credit_amount REAL NOT NULL DEFAULT 0.0,
    memo TEXT DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_entries_transaction_id ON entries(transaction_id);
CREATE TABLE IF NOT EXISTS app_settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

// Added after the table exists, so older databases gain them at their next open.
const char* const LATE_ACCOUNT_COLUMNS[3] = {
    "ALTER TABLE accounts ADD COLUMN institution_id INTEGER REFERENCES institutions(id);",
    "ALTER TABLE accounts ADD COLUMN account_subtype TEXT;",
    "ALTER TABLE accounts ADD COLUMN notes_json TEXT;",
};

// A single INSERT statement, so either all fifteen rows land or none do. Codes are grouped by
// type: 1000–1200 asset, 2xxx liability, 3xxx equity, 4xxx income and 5000–5500 expense.
const char* const DEFAULT_CHART_OF_ACCOUNTS = R"sql(INSERT INTO accounts (code, name, type) VALUES
    ('1000', '现金', 'asset'),
    ('1100', '银行存款', 'asset'),
    ('1200', '应收账款', 'asset'),
    ('2000', '应付账款', 'liability'),
    ('2100', '信用卡', 'liability'),
    ('3000', '净资产', 'equity'),
    ('3100', '期初余额', 'equity'),
    ('4000', '工资收入', 'income'),
    ('4100', '投资收益', 'income'),
    ('5000', '餐饮支出', 'expense'),
    ('5100', '交通支出', 'expense'),
    ('5200', '住房支出', 'expense'),
    ('5300', '娱乐支出', 'expense'),
    ('5400', '医疗支出', 'expense'),
    ('5500', '其他支出', 'expense');)sql";

}  // namespace tarnwick
