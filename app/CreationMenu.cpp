// SPDX-License-Identifier: MIT
#include "app/CreationMenu.h"

#include <cstdio>
#include <optional>

#include "app/Applications.h"
#include "console/MenuBar.h"
#include "platform/PathFacts.h"
#include "platform/Process.h"
#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "text/Transcode.h"

namespace app {

console::MenuItems CreationMenuItems() {
  return {"C. Create new database", "L. Load data from outside source", "R. Return to main program",
          "", ""};
}

console::MenuItems MainMenuItems() {
  return {"1. Add data to database", "2. Edit data in database", "3. Delete records from database",
          "4. Quary this weeks applicatants", "5. Quit this weeks job applicants"};
}

bool IsNewDataDirectory(const Program& program) {
  const std::string& prefix = program.store.dataPrefix;
  if (!platform::IsDirectory(prefix.empty() ? "." : prefix)) return false;
  for (std::string_view name : {records::EmployerFileName, records::DeletedFileName}) {
    if (platform::ExaminePath(prefix + std::string(name)).kind != platform::PathKind::Missing)
      return false;
  }
  return true;
}

StartChoice OfferCreation(Program& program) {
  console::Screen& screen = program.console.screen;
  screen.LineEnd();
  screen.LineEnd();
  screen.WriteLine("This folder has no employer file yet.");
  screen.Write("Press C to create one, Esc for the creation menu");
  for (;;) {
    const int key = console::WaitKey(program.console);
    if (key == 'C' || key == 'c') {
      screen.LineEnd();
      return StartChoice::CreateThenSetUp;
    }
    if (key == console::KeyEsc) return StartChoice::CreationMenu;
  }
}

StartChoice CreationMenu(Program& program) {
  constexpr int16_t ReturnItem = 3;
  switch (console::MenuBar(program.console, program.menuItems, 1, {},
                           {.onEsc = ReturnItem, .handBack = 0, .hint = {}})) {
    case 1: return StartChoice::CreateThenSetUp;
    case 2: return StartChoice::Load;
    default: return StartChoice::SetUp;
  }
}

void CreateDatabase(Program& program) {
  // Another copy of the program working on this directory holds the lock of
  // "employer.dat": a fresh "deleted.rec" would then undo its deletions and
  // let its free slots be handed out twice. The lock is taken for the moment
  // of the creation; the error handler shows why when it is held.
  // Other failures of this probe are not reported here: the creation of
  // "deleted.rec" meets them itself and reports them in its own steps.
  platform::ErrorCode probeFailure = 0;
  bool held = false;
  {
    platform::ScopedFailureHandler probe(program.files, [&probeFailure](platform::ErrorCode code) {
      probeFailure = code;
      return platform::ErrorAction::ContinueNext;
    });
    held = program.files.Open(records::EmployerFileNumber,
                              program.store.dataPrefix + std::string(records::EmployerFileName),
                              platform::OpenMode::Random);
  }
  if (!held && probeFailure == platform::Error::PermissionDenied) {
    program.errors.Handle(probeFailure,
                          program.store.dataPrefix + std::string(records::EmployerFileName));
    session::EndProgram(program.files);
  }
  int number = program.files.FreeNumber();
  program.files.Open(number, program.store.dataPrefix + std::string(records::DeletedFileName),
                     platform::OpenMode::Output);
  // The count of an empty list, and a second line that is never read.
  program.files.Write(number, records::DeletedListText({}) + records::DeletedListText({}));
  program.files.Close(number);
  if (held) program.files.Close(records::EmployerFileNumber);
}

std::string LoaderPath(const Program& program) { return program.loaderPrefix + "loaddata"; }

void RunLoader(Program& program) {
  std::string path = LoaderPath(program);
  platform::ErrorCode problem = platform::CheckProgramFile(path);
  if (problem != 0) {
    // The sentence below the message is about running the loader, which the
    // handler's sentences about opening a file would not say.
    program.errors.Handle(problem);
    std::string plain = "The loader program " + path + " cannot be started.";
    if (problem == platform::Error::FileNotFound)
      plain = "There is no loader program " + path + ".";
    if (problem == platform::Error::PermissionDenied)
      plain = "The loader program " + path + " may not be run.";
    program.console.screen.WriteLine(text::SystemTextToCp437(plain));
    return;  // the program ends without writing anything
  }
  program.files.CloseAll();
  program.console.terminal.Close(program.console.screen.Frame());
  platform::ErrorCode failed = platform::ReplaceProcess(path, program.arguments);
  // The terminal is already given back: say it on the normal screen.
  for (const std::string& line : session::ErrorMessageLines(failed)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fprintf(stderr, "ferlint: could not start %s\n", path.c_str());
  throw session::ProgramEnd{session::ErrorEndStatus};
}

void SetUpFiles(Program& program) {
  program.menuItems = MainMenuItems();
  // What a stop between two writes left is mended here: live employers in
  // no index file, deleted slots off the list (and list entries whose slot
  // is in use).
  std::string refused;
  std::vector<std::string> notices;
  if (!records::SetUpDataFiles(program.store, &refused, &notices)) {
    // The error handler has shown why "employer.dat" could not be opened
    // (for example another copy of the program holds it, said in its plain
    // sentences), or a data file is not a regular file: the program ends
    // before writing anything, as working on would only lose what the user
    // types next, the message left on the screen.
    session::WriteLines(program.console.screen, refused);
    session::EndProgram(program.files);
  }
  // What was mended is said where the first question follows, on rows of
  // its own.
  const std::vector<std::string> agreed = ReconcileToday(program);
  notices.insert(notices.end(), agreed.begin(), agreed.end());
  console::Screen& screen = program.console.screen;
  if (!notices.empty() && screen.Column() > 1) screen.LineEnd();
  for (const std::string& notice : notices) screen.WriteLine(notice);
  program.filesSetUp = true;
}

}  // namespace app
