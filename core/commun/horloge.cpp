#include "core/commun/horloge.h"

#include <chrono>
#include <cstdio>
#include <ctime>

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
  static HorlogeSysteme horloge;
  return horloge;
}

std::string isoDepuisMs(std::int64_t ms) {
  std::int64_t secondes = ms / 1000;
  std::int64_t reste = ms % 1000;
  if (reste < 0) {
    reste += 1000;
    secondes -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(secondes);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char tampon[96];
  std::snprintf(tampon, sizeof tampon, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(reste));
  return tampon;
}

}  // namespace korvan
