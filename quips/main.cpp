#include <string>

#include "platform/dos/program.h"
#include "platform/dos/services.h"
#include "platform/host/console.h"
#include "platform/host/settings.h"
#include "platform/machine/machine.h"
#include "quips/quips_door.h"

int main(int argc, char** argv) {
  const host::HostSettings settings = host::ReadHostSettings();
  machine::PowerOn({.monochrome = settings.monochrome});
  dos::DosOptions dos_options;
  dos_options.share_installed = settings.share;
  for (int i = 0; i < 26; ++i) dos_options.drive_roots[i] = settings.drive_roots[i];
  dos::InstallDos(dos_options);
  host::OpenConsole(settings);
  // Every way out restores the sysop's terminal; every wait of the door sleeps in the host.
  dos::AddEndHook(host::CloseConsole);
  dos::SetIdleWait(host::ConsoleIdleWait);

  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  dos::SetCommandTail(tail);

  try {
    quips::RunQuipsDoor();
  } catch (const dos::ProgramEnded& end) {
    return end.exit_code;
  }
}
