// What the host attaches to a machine it powers on: the print sink and the
// host's clock.
#include <ctime>

#include "host/print_sinks.h"
#include "platform/host.h"

namespace pc {

void PowerOn(const Settings& settings) {
  Attachments attachments;
  attachments.printer = host::MakePrintSink(settings);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  attachments.year = local.tm_year + 1900;
  attachments.month = local.tm_mon + 1;
  attachments.day = local.tm_mday;
  // Headless time is virtual: the day starts at midnight, so that a script
  // runs the same at any hour.
  if (settings.display != Settings::Display::kHeadless)
    attachments.second = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  PowerOn(settings, attachments);
}

}  // namespace pc
