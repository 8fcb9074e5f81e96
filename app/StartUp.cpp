// SPDX-License-Identifier: MIT
#include "app/StartUp.h"

#include "app/CreationMenu.h"
#include "calendar/Calendar.h"
#include "console/Console.h"
#include "text/NumberText.h"

namespace app {

const std::string_view ShortWindowNote =
    "This window shows 24 of the 25 rows; a window of 25 rows shows everything.";
const std::string_view LocaleNote =
    "Letters outside ASCII need a UTF-8 locale (LANG=C.UTF-8); this one is not.";

void ShowFirstScreen(Program& program) {
  console::Screen& screen = program.console.screen;
  screen.SetColour(console::PlainColours);
  screen.Clear();
  screen.Locate(1, 25);
  screen.WriteLine("Marrowick v2.0");
  screen.LineEnd();
  static constexpr std::string_view Lines[] = {
      "     Is divided into 6 modes Add, Edit, Delete and Quary are normal modes,",
      "Menu and Create are special modes used to interupt the normal flow of the",
      "program. The goal of this program is to help persons with hard to place skills",
      "find thier dream job by repitition applications.",
      "     Add: Allows you to enter additional employers including the frequency of",
      "reapplications, and how long before the first (automated) application is to be",
      "made. It also allows you to make notes of the origin of the employer",
      "     Edit: Allows you to change address or name of personnel director as future",
      "as you discover more personal or productive application routes. As determined by",
      "future openings and rejection letters.",
      "     Delete: Prompts you to delete employers that you have applied as 10 times",
      "or more. Also gives you the opportunity to delete employers who's rejection",
      "letters leads you to believe future applications would be in vain.",
      "     Quary: Prints mailing labels on 3 1/2\" x 15/16\" and creates a merge",
      "file and create seemingly custom cover letters of this weeks applications",
      "completing the cycle by landing in a main menu allowing to go back and finish",
      "anything you have forgot or end the program.",
      "     Create: Allows you to set up a new data base or allow you upload an",
  };
  for (std::string_view line : Lines) screen.WriteLine(line);
  screen.Write("existing file from another database or word processor. ");
  screen.SetForeground(23);
  screen.WriteLine("Create is only available");
  screen.WriteLine("from the menu.");
  screen.SetForeground(7);
  if (!program.console.terminal.ShowsAllRows()) {
    // A window of 24 rows leaves out the row of each screen that holds
    // nothing: said once, on the empty row above the question.
    screen.Write(ShortWindowNote);
  }
  screen.LineEnd();
  if (!program.console.terminal.ShowsAllLetters()) {
    const int row = screen.Row();
    screen.Locate(program.console.terminal.ShowsAllRows() ? platform::ScreenRows : 2, 1);
    screen.Write(LocaleNote);
    screen.Locate(row, 1);
  }
  console::AskLine(program.console, "press return to continue");
}

void ShowSecondScreen(Program& program) {
  console::Screen& screen = program.console.screen;
  screen.SetColour(console::TitleColours);
  screen.SetBorder(6);
  screen.Clear();
  int32_t daysNow = 0;
  try {
    daysNow = calendar::DaysIntoCentury(calendar::TodayText(program.console.clock));
  } catch (const calendar::YearTooEarly&) {
    session::EndForEarlyYear(program);
  }
  const calendar::ScheduleNumbers& s = program.schedule;
  screen.Locate(14, 1);
  screen.WriteLine("The day of the century is" + text::NumberText(daysNow) + "witch means that" +
                   text::SingleText(s.centuryWeeks));
  screen.WriteLine("weeks have passed this century" + text::NumberText(s.weekOfYear) +
                   "is the week of the year");
  screen.WriteLine("making it the" + text::NumberText(s.weekOfQuarter) +
                   "week of the quarter and the mod of 5 is" + text::NumberText(s.cycleWeek));
  screen.LineEnd();
  screen.WriteLine("press {Esc} if you wish to enter creation menu");
  screen.Write("press {Return} if you wish to continue or");
}

StartChoice StartUp(Program& program) {
  session::StartRun(program);
  program.menuItems = CreationMenuItems();

  ShowFirstScreen(program);
  ShowSecondScreen(program);
  for (;;) {
    int key = console::WaitKey(program.console);
    if (key == console::KeyReturn) return StartChoice::SetUp;
    if (key == console::KeyEsc) return StartChoice::CreationMenu;
  }
}

}  // namespace app
