/*
 * Provides the real clock and turns a count of milliseconds into UTC text.
 */
#include "core/commun/horloge.h"

#include <chrono>
#include <cstdio>

namespace korvan {
namespace {

class HorlogeSysteme final : public Horloge {
 public:
  std::int64_t maintenantMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

Horloge& horlogeSysteme() {
  // Built on the first call and shared by all callers, who must not delete it.
  static HorlogeSysteme horloge;
  return horloge;
}

std::string isoDepuisMs(std::int64_t ms) {
  std::int64_t secondes = ms / 1000;
  std::int64_t reste = ms % 1000;
  // Division truncates toward zero, while a date needs a remainder from 0 to 999. For -1, 0 s and
  // -1 ms become -1 s and 999 ms, that is 23:59:59.999 the day before.
  if (reste < 0) {
    reste += 1000;
    secondes -= 1;
  }
  // Calendrier de la bibliothèque standard : gmtime de Windows refuse les instants avant 1970.
  using namespace std::chrono;
  const sys_seconds instant{seconds{secondes}};
  // floor also rounds down before 1970, so the time of day stays positive.
  const auto jour = floor<days>(instant);
  const year_month_day date{jour};
  const hh_mm_ss heure{instant - jour};
  char tampon[96];
  std::snprintf(tampon, sizeof tampon, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(heure.hours().count()), static_cast<int>(heure.minutes().count()),
                static_cast<int>(heure.seconds().count()), static_cast<int>(reste));
  return tampon;
}

}  // namespace korvan
