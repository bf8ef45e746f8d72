/*
 * Tests the command dispatcher. It claims only exact table names, and each command's argument
 * reader turns bad JSON or a byte body into an exact error before any body runs. Data commands
 * refuse while locked, and a missing or broken state lock gets a fixed answer. Each test starts
 * from a first run with a FakeClock installed, so a body that waits shows in the clock's sleeps
 * and one that counts attempts leaves .tnk_attempts. invoke and invoke_args call one command and
 * return its Answer, compared against success or failure.
 */
#include "commands/dispatch.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "command_tables.hpp"
#include "invoke.hpp"
#include "support/data_dir.hpp"
#include "support/fake_clock.hpp"

namespace tarnwick {
namespace {

// The lock check's answer while no key is set.
constexpr const char* LOCKED = "应用已锁定，请先输入密码";

// Ends a holder by an exception, which breaks the state lock for every later caller.
void break_lock(AppStateLock& state) {
  try {
    auto guard = state.lock();
    throw std::runtime_error("a holder failed");
  } catch (const std::runtime_error&) {
  }
}

// A first run: in-memory books, no key files, locked.
class Dispatch : public DataDirTest {
 protected:
  // A new state for each test, so a broken lock or a key set in one test does not reach the next.
  void SetUp() override { state_ = start(); }
  AppStateLock& state() { return *state_; }

  FakeClock clock_;
  // Installs clock_ for the fixture's lifetime. Being declared after clock_, it is made after it
  // and destroyed before it.
  ScopedClock scoped_clock_{clock_};
  std::unique_ptr<AppStateLock> state_;
};

TEST_F(Dispatch, LeavesNamesOutsideTheTableToTheShell) {
  // Case changes, surrounding spaces, the bare name and the prefix alone must all miss, because
  // the match against the table is exact.
  for (std::string name : {"cmd_Lock", "cmd_lock ", " cmd_lock", "lock", "", "cmd_"}) {
    int responses = 0;
    CommandCall call{name, nlohmann::json::object(), [this] { return &state(); },
                     [&](CommandResponse) { ++responses; }};
    // Both entry points answer false for an unknown name and never call the responder, leaving the
    // call to the shell.
    EXPECT_FALSE(handle_invoke(call)) << '"' << name << '"';
    EXPECT_FALSE(call_invoke_handler(call)) << '"' << name << '"';
    EXPECT_EQ(responses, 0);
  }
}

// One refused call: the command, its arguments and the exact error expected.
struct Rejection {
  const char* name;
  const char* args;  // JSON text; nullptr for a raw byte body
  const char* error;
};

void PrintTo(const Rejection& c, std::ostream* out) {
  *out << c.name << ' ' << (c.args ? c.args : "<bytes>");
}

class ArgumentRejection : public Dispatch, public testing::WithParamInterface<Rejection> {};

TEST_P(ArgumentRejection, AnswersTheReadersTextAndRunsNoBody) {
  const auto& c = GetParam();
  CommandArgs args =
      c.args ? CommandArgs(nlohmann::json::parse(c.args)) : CommandArgs(RawBody{"password=1"});
  // The error wraps the reader's text with the argument's name and the command's name.
  EXPECT_EQ(invoke_args(&state(), c.name, std::move(args)), failure(c.error));
  // The unlock body would have waited, counted or looked at files.
  EXPECT_TRUE(clock_.sleeps().empty());
  EXPECT_FALSE(exists(".tnk_attempts"));
}

// A JSON array has no keys, so cmd_unlock reports password missing. Key names match case by case
// ("transactionid"). 5.0 and 1e3 are floats, which the i64 reader refuses even when whole. A
// string where an entry needs a number is refused by the f64 reader.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentRejection,
    testing::Values(
        Rejection{"cmd_unlock", "{}",
                  "invalid args `password` for command `cmd_unlock`: command cmd_unlock "
                  "missing required key password"},
        Rejection{"cmd_unlock", R"(["20000101"])",
                  "invalid args `password` for command `cmd_unlock`: command cmd_unlock "
                  "missing required key password"},
        Rejection{"cmd_unlock", R"({"password":null})",
                  "invalid args `password` for command `cmd_unlock`: invalid type: null, "
                  "expected a string"},
        Rejection{"cmd_unlock", R"({"password":20000101})",
                  "invalid args `password` for command `cmd_unlock`: invalid type: integer "
                  "`20000101`, expected a string"},
        Rejection{"cmd_unlock", nullptr,
                  "invalid args `password` for command `cmd_unlock`: command cmd_unlock "
                  "expected a value for key password but the IPC call used a bytes payload"},
        // Optional arguments are refused a byte body too.
        Rejection{"cmd_get_institutions", nullptr,
                  "invalid args `country` for command `cmd_get_institutions`: command "
                  "cmd_get_institutions expected a value for key country but the IPC call "
                  "used a bytes payload"},
        Rejection{"cmd_void_transaction", R"({"transactionid":1})",
                  "invalid args `transactionId` for command `cmd_void_transaction`: command "
                  "cmd_void_transaction missing required key transactionId"},
        Rejection{"cmd_void_transaction", R"({"transactionId":5.0})",
                  "invalid args `transactionId` for command `cmd_void_transaction`: invalid "
                  "type: floating point `5.0`, expected i64"},
        Rejection{"cmd_void_transaction", R"({"transactionId":9223372036854775808})",
                  "invalid args `transactionId` for command `cmd_void_transaction`: invalid "
                  "value: integer `9223372036854775808`, expected i64"},
        Rejection{"cmd_get_transactions", R"({"limit":5.0})",
                  "invalid args `limit` for command `cmd_get_transactions`: invalid type: "
                  "floating point `5.0`, expected i64"},
        Rejection{"cmd_get_transactions", R"({"limit":"5"})",
                  "invalid args `limit` for command `cmd_get_transactions`: invalid type: "
                  "string \"5\", expected i64"},
        Rejection{"cmd_get_trial_balance", R"({"asOf":20240601})",
                  "invalid args `asOf` for command `cmd_get_trial_balance`: invalid type: "
                  "integer `20240601`, expected a string"},
        // Read in table order: the first missing argument is named.
        Rejection{"cmd_create_account", R"({"accountType":"asset"})",
                  "invalid args `code` for command `cmd_create_account`: command "
                  "cmd_create_account missing required key code"},
        Rejection{"cmd_create_account",
                  R"({"code":"9","name":"n","accountType":"asset","parentId":1e3})",
                  "invalid args `parentId` for command `cmd_create_account`: invalid type: "
                  "floating point `1000.0`, expected i64"},
        Rejection{"cmd_post_transaction", R"({"date":"d","memo":"m","entries":{}})",
                  "invalid args `entries` for command `cmd_post_transaction`: invalid type: "
                  "map, expected a sequence"},
        Rejection{"cmd_post_transaction", R"({"date":"d","memo":"m","entries":null})",
                  "invalid args `entries` for command `cmd_post_transaction`: invalid type: "
                  "null, expected a sequence"},
        Rejection{"cmd_post_transaction",
                  R"({"date":"d","memo":"m","entries":[[1,1,0,null],[2,"1",0,null]]})",
                  "invalid args `entries` for command `cmd_post_transaction`: invalid type: "
                  "string \"1\", expected f64"},
        Rejection{"cmd_get_account_subtypes", R"({"category":["10-01"]})",
                  "invalid args `category` for command `cmd_get_account_subtypes`: invalid "
                  "type: sequence, expected a string"}));

struct Accepted {
  const char* name;
  const char* args;  // JSON text; nullptr for a raw byte body
  Answer answer;
};

void PrintTo(const Accepted& c, std::ostream* out) {
  *out << c.name << ' ' << (c.args ? c.args : "<bytes>");
}

class ArgumentAccepted : public Dispatch, public testing::WithParamInterface<Accepted> {};

TEST_P(ArgumentAccepted, ReachesTheBody) {
  const auto& c = GetParam();
  CommandArgs args =
      c.args ? CommandArgs(nlohmann::json::parse(c.args)) : CommandArgs(RawBody{"\x01\x02"});
  // A command that reads no argument, such as cmd_lock, takes even a byte body or a non-object.
  // Extra keys are ignored. An optional argument may be absent or null, and a non-object counts as
  // absent.
  EXPECT_EQ(invoke_args(&state(), c.name, std::move(args)), c.answer);
}

// While locked, a data command that got past the reader answers the lock check's text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentAccepted,
    testing::Values(Accepted{"cmd_lock", nullptr, success("true")},
                    Accepted{"cmd_lock", R"({"password":1,"x":[null]})", success("true")},
                    Accepted{"cmd_is_unlocked", "[1,2]", success("false")},
                    Accepted{"cmd_has_setup", "null", success("false")},
                    Accepted{"cmd_get_transactions", "{}", failure(LOCKED)},
                    Accepted{"cmd_get_transactions", R"({"limit":null})", failure(LOCKED)},
                    Accepted{"cmd_get_transactions", R"({"limit":-1})", failure(LOCKED)},
                    Accepted{"cmd_void_transaction", R"({"transactionId":-1})", failure(LOCKED)},
                    Accepted{"cmd_void_transaction", R"({"transactionId":9223372036854775807})",
                             failure(LOCKED)},
                    Accepted{"cmd_get_institutions", "5", failure(LOCKED)},
                    Accepted{"cmd_get_trial_balance", R"({"asOf":null})", failure(LOCKED)},
                    Accepted{"cmd_add_institution",
                             R"({"country":"","name":"","shortName":null,"category":""})",
                             failure(LOCKED)}));

// The checks after the key is set show the refused calls changed nothing: no transactions, no
// institution with sort_order 999, and 15 accounts.
TEST_F(Dispatch, DataCommandsRefuseWhileLockedAndChangeNothing) {
  for (const auto& c : DATA_COMMANDS) {
    EXPECT_EQ(invoke(state(), c.name, c.args), failure(LOCKED)) << c.name;
  }
  (*state().lock())->crypto.set_key(KNOWN_MASTER_KEY);
  EXPECT_EQ(invoke(state(), "cmd_get_transactions"), success("[]"));
  auto countries = nlohmann::json::parse(invoke(state(), "cmd_get_institutions").json);
  for (const auto& institution : countries) EXPECT_NE(institution["sort_order"], 999);
  auto accounts = nlohmann::json::parse(invoke(state(), "cmd_get_accounts").json);
  EXPECT_EQ(accounts.size(), 15u);
}

// The state is looked up first, so even cmd_unlock with missing arguments reports the missing
// state. cmd_get_account_subtypes needs no state and answers with nullptr, here an empty list for
// "none".
TEST_F(Dispatch, AnswersItsOwnTextWhenNoStateIsRegistered) {
  EXPECT_EQ(invoke_args(nullptr, "cmd_get_accounts", nlohmann::json::object()),
            failure("state not managed for field `state` on command `cmd_get_accounts`"));
  // The state is looked up before any argument is read.
  EXPECT_EQ(invoke_args(nullptr, "cmd_unlock", nlohmann::json::object()),
            failure("state not managed for field `state` on command `cmd_unlock`"));
  EXPECT_EQ(invoke_args(nullptr, "cmd_get_account_subtypes", R"({"category":"none"})"_json),
            success("[]"));
}

TEST_F(Dispatch, ABrokenStateLockAnswersEveryStatefulCommandTheSame) {
  break_lock(state());
  const Answer broken = failure("锁定状态失败: " + std::string(BROKEN_LOCK_DESCRIPTION));
  // A second round shows the broken lock stays broken.
  for (int round = 0; round < 2; ++round) {
    // Every stateful command, cmd_lock and cmd_has_setup included, answers the lock failure text
    // joined with BROKEN_LOCK_DESCRIPTION.
    for (const auto& c : stateful_commands()) {
      EXPECT_EQ(invoke(state(), c.name, c.args), broken) << c.name;
    }
  }
  // Arguments are read before the body takes the lock.
  EXPECT_EQ(invoke(state(), "cmd_unlock", "{}"),
            failure("invalid args `password` for command `cmd_unlock`: command cmd_unlock "
                    "missing required key password"));
  // A command that takes no state is untouched by the broken lock; starts_with fixes the first
  // subtype's opening and field names.
  auto subtypes = invoke(state(), "cmd_get_account_subtypes", R"({"category":"10-01"})");
  EXPECT_TRUE(subtypes.ok);
  EXPECT_TRUE(subtypes.json.starts_with(R"([{"value":"checking",)")) << subtypes.json;
}

// A responder that throws and a call with no responder are both still handled (true), and the
// exception does not leave handle_invoke.
TEST_F(Dispatch, NothingEscapesTheDispatcher) {
  CommandCall call{"cmd_lock", nlohmann::json::object(), [this] { return &state(); },
                   [](CommandResponse) { throw std::runtime_error("the page went away"); }};
  EXPECT_TRUE(handle_invoke(call));
  CommandCall without_responder{"cmd_lock", nlohmann::json::object(), [this] { return &state(); },
                                nullptr};
  EXPECT_TRUE(handle_invoke(without_responder));
}

}  // namespace
}  // namespace tarnwick
