// SPDX-License-Identifier: MIT
// The extraction codes of an employer and the weeks that go with them: "L"
// (local) is due in one week of the five-week cycle, "D" (distant) in one
// week of the thirteen-week quarter; "C" (contractor) and "A" (agency) have
// no week of their own and each fill one list.
#pragma once

#include <string_view>

namespace records {

constexpr char LocalCode = 'L';
constexpr char DistantCode = 'D';
constexpr char ContractorCode = 'C';
constexpr char AgencyCode = 'A';
// Every code a record may carry, in the order the forms list them.
constexpr std::string_view ExtractionCodes = "LDCA";

constexpr int LocalWeeks = 5;     // weeks of the local cycle, 1..5
constexpr int DistantWeeks = 13;  // weeks of the quarter, 1..13

constexpr bool IsExtractionCode(char code) {
  return ExtractionCodes.find(code) != std::string_view::npos;
}

// True for the codes whose week chooses the list they are filed in.
constexpr bool HasWeek(char code) { return code == LocalCode || code == DistantCode; }

// The highest week of a code with a week: 5 for local, 13 for distant.
constexpr int HighestWeek(char code) { return code == LocalCode ? LocalWeeks : DistantWeeks; }

}  // namespace records
