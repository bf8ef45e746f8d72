// Today is the machine's date at the moment it is needed: a change of the machine's time
// zone while the program runs moves the dashboard's figures and the password rule at once,
// both ways, with no restart and nothing else run in between.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "busy_books.hpp"
#include "crypto/scoped_env.hpp"
#include "ledger/dates.hpp"
#include "support/machine_zone.hpp"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// Neither keeps summer time, and they lie 25 hours apart, so their dates always differ.
constexpr const char* PAGO_PAGO = "Pacific/Pago_Pago";    // UTC-11
constexpr const char* KIRITIMATI = "Pacific/Kiritimati";  // UTC+14

// Today in Kiritimati: it stays tomorrow or later in Pago Pago for a day after.
std::string kiritimati_today() {
  const std::chrono::year_month_day day{
      std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now() + 14h)};
  return format_date({int(day.year()), unsigned(day.month()), unsigned(day.day())});
}

class ZoneChange : public PasswordBooks {
 protected:
  void SetUp() override { prepare(Before::set_up); }

  nlohmann::json dashboard(Bridge& bridge) {
    auto answer = bridge.call("cmd_get_dashboard");
    EXPECT_TRUE(answer && answer->first == 200) << (answer ? answer->second : "no answer");
    return answer && answer->first == 200 ? nlohmann::json::parse(answer->second) : nullptr;
  }

  ScopedEnv no_tz_{"TZ", std::nullopt};
};

TEST_F(ZoneChange, TheDashboardAndThePasswordRuleFollowTheMachinesZoneWhileTheProgramRuns) {
  MachineZone zone(PAGO_PAGO);
  Bridge bridge;
  ASSERT_TRUE(bridge.succeeds("cmd_unlock", {{"password", KNOWN_PASSWORD}}));
  const nlohmann::json before = dashboard(bridge);
  ASSERT_FALSE(before.is_null());
  const std::string later_day = kiritimati_today();
  nlohmann::json later = posting("tomorrow in Pago Pago", 100);
  later["date"] = later_day;
  ASSERT_TRUE(bridge.succeeds("cmd_post_transaction", later));
  const std::string later_password =
      later_day.substr(0, 4) + later_day.substr(5, 2) + later_day.substr(8, 2);
  std::string password = KNOWN_PASSWORD;

  for (const char* name : {PAGO_PAGO, KIRITIMATI, PAGO_PAGO}) {
    SCOPED_TRACE(name);
    const bool counted = name == KIRITIMATI;
    ASSERT_NO_FATAL_FAILURE(zone.become(name));
    const nlohmann::json figures = dashboard(bridge);
    ASSERT_FALSE(figures.is_null());
    EXPECT_EQ(figures["total_assets"].get<double>(),
              before["total_assets"].get<double>() + (counted ? 100 : 0));
    EXPECT_EQ(figures["income_this_month"].get<double>(), counted ? 100 : 0);

    auto changed = bridge.call("cmd_change_password",
                               {{"currentPassword", password}, {"newPassword", later_password}});
    ASSERT_TRUE(changed);
    if (counted) {
      EXPECT_EQ(changed->first, 200) << changed->second;
      if (changed->first == 200) password = later_password;
    } else {
      EXPECT_EQ(*changed, (std::pair{400, nlohmann::json("密码不能是未来的日期").dump()}));
    }
  }
}

}  // namespace
}  // namespace tarnwick
