/*
 * Routes a named command call to its table entry. The entry takes the application-state lock,
 * reads its arguments by key, runs the command body and writes the value as JSON. handle_invoke
 * finds the entry and runs it inside a try block. It turns an error result or a thrown failure
 * into a JSON string and sends one response through the call's responder. An unknown name gets no
 * response and false.
 */
#include "commands/dispatch.hpp"

#include <exception>
#include <string_view>

#include "base/json_out.hpp"
#include "commands/answers.hpp"
#include "commands/arguments.hpp"
#include "commands/institution_commands.hpp"
#include "commands/ledger_commands.hpp"
#include "commands/lock_commands.hpp"
#include "commands/password_commands.hpp"

namespace tarnwick {
namespace {

// What a command's entry in the table sees of its call.
struct Invocation {
  // args keeps a view of call.name and a reference to call.args, so an Invocation must not outlive
  // the call it wraps.
  explicit Invocation(CommandCall& call) : call(call), args(call.name, call.args) {}

  // The registered application-state lock, looked up before any argument is read.
  Result<AppStateLock*> state() const {
    // A call without a state lookup is treated like one whose lookup finds no registered lock.
    AppStateLock* lock = call.state ? call.state() : nullptr;
    if (lock == nullptr) {
      return fail("state not managed for field `state` on command `" + call.name + "`");
    }
    return lock;
  }

  CommandCall& call;
  const Arguments args;
};

// The body's value as the JSON text of its answer type, or its error text.
template <class T, class Writer>
Result<std::string> encoded(Result<T> result, Writer write) {
  // The error text is moved through unchanged; only a value reaches the writer.
  if (!result) return fail(std::move(result).error());
  return write(*result);
}

// Reads the arguments in table order, runs the body and writes its value as JSON.
using Runner = Result<std::string> (*)(const Invocation&);

// One table entry: the name the shell calls, and the runner that serves it.
struct Command {
  std::string_view name;
  Runner run;
};

// Each runner takes the state before any argument, so a missing state is reported even when the
// arguments are bad too. The arguments are then read in order, and the first bad one stops the
// call with its rejection.
const Command COMMANDS[] = {
    {"cmd_lock",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       return encoded(cmd_lock(*state), encode_bool_response);
     }},
    {"cmd_unlock",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto password = TRY(in.args.text("password"));
       return encoded(cmd_unlock(*state, password), encode_bool_response);
     }},
    {"cmd_has_setup",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       return encoded(cmd_has_setup(*state), encode_bool_response);
     }},
    {"cmd_is_unlocked",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       return encoded(cmd_is_unlocked(*state), encode_bool_response);
     }},
    {"cmd_set_password",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto password = TRY(in.args.text("password"));
       auto question = TRY(in.args.optional_text("securityQuestion"));
       auto answer = TRY(in.args.optional_text("securityAnswer"));
       // This answer is a text, encoded as a JSON string, while cmd_change_password and
       // cmd_forgot_password_reset answer booleans.
       return encoded(cmd_set_password(*state, password, question, answer), encode_text_response);
     }},
    {"cmd_change_password",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto current = TRY(in.args.text("currentPassword"));
       auto replacement = TRY(in.args.text("newPassword"));
       return encoded(cmd_change_password(*state, current, replacement), encode_bool_response);
     }},
    {"cmd_get_security_question",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       return encoded(cmd_get_security_question(*state), encode_text_response);
     }},
    {"cmd_forgot_password_verify",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto answer = TRY(in.args.text("securityAnswer"));
       return encoded(cmd_forgot_password_verify(*state, answer), encode_text_response);
     }},
    {"cmd_forgot_password_reset",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto answer = TRY(in.args.text("securityAnswer"));
       auto password = TRY(in.args.text("newPassword"));
       auto new_question = TRY(in.args.optional_text("newSecurityQuestion"));
       auto new_answer = TRY(in.args.optional_text("newSecurityAnswer"));
       return encoded(cmd_forgot_password_reset(*state, answer, password, new_question, new_answer),
                      encode_bool_response);
     }},
    {"cmd_get_account_subtypes",
     [](const Invocation& in) -> Result<std::string> {
       // This is the one entry that never takes the state lock, so it answers even before any
       // state is registered.
       auto category = TRY(in.args.text("category"));
       // list_response wraps the element writer in a lambda that serializes the whole vector as
       // one JSON list.
       return encoded(cmd_get_account_subtypes(category),
                      list_response(serialize_account_subtype_option));
     }},
    {"cmd_get_accounts",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       return encoded(cmd_get_accounts(*state), list_response(serialize_account_info));
     }},
    {"cmd_get_dashboard",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       return encoded(cmd_get_dashboard(*state), encode_dashboard_response);
     }},
    {"cmd_get_countries",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       return encoded(cmd_get_countries(*state), encode_text_list_response);
     }},
    {"cmd_get_institutions",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto country = TRY(in.args.optional_text("country"));
       auto category = TRY(in.args.optional_text("category"));
       return encoded(cmd_get_institutions(*state, country, category),
                      list_response(serialize_institution));
     }},
    {"cmd_add_institution",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto country = TRY(in.args.text("country"));
       auto name = TRY(in.args.text("name"));
       auto short_name = TRY(in.args.optional_text("shortName"));
       auto category = TRY(in.args.text("category"));
       return encoded(cmd_add_institution(*state, country, name, short_name, category),
                      encode_institution_response);
     }},
    {"cmd_create_account",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto code = TRY(in.args.text("code"));
       auto name = TRY(in.args.text("name"));
       auto type = TRY(in.args.text("accountType"));
       // parentId and institutionId may be absent or null; either gives an empty optional.
       auto parent_id = TRY(in.args.optional_integer("parentId"));
       auto institution_id = TRY(in.args.optional_integer("institutionId"));
       auto subtype = TRY(in.args.optional_text("accountSubtype"));
       return encoded(
           cmd_create_account(*state, code, name, type, parent_id, institution_id, subtype),
           encode_account_response);
     }},
    {"cmd_get_transactions",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto limit = TRY(in.args.optional_integer("limit"));
       return encoded(cmd_get_transactions(*state, limit), list_response(serialize_transaction));
     }},
    {"cmd_post_transaction",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto date = TRY(in.args.text("date"));
       auto memo = TRY(in.args.text("memo"));
       // entries must be a JSON array; read_entry_inputs reads its elements.
       auto entries = TRY(in.args.entries("entries"));
       return encoded(cmd_post_transaction(*state, date, memo, entries),
                      encode_transaction_response);
     }},
    {"cmd_void_transaction",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto id = TRY(in.args.integer("transactionId"));
       return encoded(cmd_void_transaction(*state, id), encode_transaction_response);
     }},
    {"cmd_get_balance_sheet",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto as_of = TRY(in.args.text("asOf"));
       return encoded(cmd_get_balance_sheet(*state, as_of), encode_balance_sheet_response);
     }},
    {"cmd_get_trial_balance",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       // asOf is optional here, while cmd_get_balance_sheet requires it.
       auto as_of = TRY(in.args.optional_text("asOf"));
       return encoded(cmd_get_trial_balance(*state, as_of),
                      list_response(serialize_trial_balance_row));
     }},
    {"cmd_get_income_summary",
     [](const Invocation& in) -> Result<std::string> {
       AppStateLock* state = TRY(in.state());
       auto from = TRY(in.args.text("from"));
       auto to = TRY(in.args.text("to"));
       return encoded(cmd_get_income_summary(*state, from, to), encode_income_summary_response);
     }},
};

// This is a linear scan where the first entry with the name wins, so a later entry with the same
// name would never be reached.
const Command* find_command(std::string_view name) {
  for (const Command& command : COMMANDS) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// A failure that unwound out of a command instead of returning a text.
std::string unexpected_failure_text() {
  // Rethrows the exception being handled to recover its type. It must be called only from inside a
  // catch block, or the bare throw calls std::terminate.
  try {
    throw;
  } catch (const std::exception& failure) {
    // Exceptions derived from std::exception keep their what() text; anything else gets the bare
    // words.
    return std::string("command failed: ") + failure.what();
  } catch (...) {
    return "command failed";
  }
}

}  // namespace

// The response is fully built before respond is called, so respond runs once whether the body
// returned or threw.
bool handle_invoke(CommandCall& call) noexcept {
  const Command* command = find_command(call.name);
  if (command == nullptr) return false;

  CommandResponse response;
  try {
    // The Invocation is a temporary that lives until the runner returns, which is as long as its
    // references to the call are used.
    Result<std::string> answer = command->run(Invocation(call));
    // An error text becomes a JSON string literal, while a success answer is already JSON text
    // from its writer.
    response = answer ? CommandResponse{true, std::move(*answer)}
                      : CommandResponse{false, json_string(answer.error())};
  } catch (...) {
    // Anything thrown by argument reading, the body or the writer lands here, since this function
    // is noexcept and must not let it escape.
    response = CommandResponse{false, json_string(unexpected_failure_text())};
  }
  // respond is guarded on its own, so a throwing responder cannot lead to a second, error
  // response.
  try {
    call.respond(std::move(response));
  } catch (...) {
    // The page's call is gone with its responder; there is nobody left to tell.
  }
  return true;
}

bool is_command(std::string_view name) noexcept { return find_command(name) != nullptr; }

// Takes the call by value so a caller can hand it over; handle_invoke then works on this copy.
bool call_invoke_handler(CommandCall call) noexcept { return handle_invoke(call); }

}  // namespace tarnwick
