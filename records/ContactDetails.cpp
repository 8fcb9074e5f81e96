// SPDX-License-Identifier: MIT
// The side file of contact details (see ContactDetails.h for its layout).
#include "records/ContactDetails.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/Clock.h"
#include "platform/FileKind.h"
#include "platform/ScopedFailureHandler.h"
#include "records/DataDirectory.h"
#include "records/EmployerFile.h"
#include "records/EmployerRecord.h"

namespace records {

namespace {

constexpr std::string_view FileMagic = "FLCONT01";
constexpr uint32_t FileHeadLength = 64;
constexpr uint32_t SlotLength = 64;
constexpr uint32_t CopyLength = 32;
constexpr uint32_t BodiesStart = FileHeadLength + uint32_t{HighestRecordNumber} * SlotLength;
constexpr uint8_t BodyVersion = 1;
// A body longer than this is damage (every field full and a few hundred
// results stay far below it).
constexpr uint32_t LongestBody = 1u << 20;
// Records read from "employer.dat" at a time by the repair.
constexpr int RecordsPerBlock = 512;
// Up to this many entries, each body is read on its own.
constexpr std::size_t SingleReads = 16;

constexpr std::array<std::string_view, ResultKindCount> ResultNames = {
    "no reply", "acknowledged", "interview", "rejected", "offer", "hired", "do not contact"};

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

std::array<uint8_t, CopyLength> EncodeHead(const ContactHead& head) {
  std::array<uint8_t, CopyLength> bytes{};
  Put32(&bytes[0], head.sequence);
  Put32(&bytes[4], head.owner);
  Put32(&bytes[8], head.body);
  bytes[12] = static_cast<uint8_t>(head.status);
  Put32(&bytes[16], static_cast<uint32_t>(head.pauseUntil));
  Put32(&bytes[20], static_cast<uint32_t>(head.followUp));
  Put32(&bytes[24], head.bodyLength);
  Put32(&bytes[28], Crc32(std::span(bytes).first(28)));
  return bytes;
}

enum class CopyState { Empty, Valid, Damaged };

CopyState DecodeHead(const uint8_t* bytes, ContactHead& head) {
  if (std::all_of(bytes, bytes + CopyLength, [](uint8_t b) { return b == 0; }))
    return CopyState::Empty;
  if (Get32(bytes + 28) != Crc32(std::span(bytes, 28)) || bytes[12] > 2) return CopyState::Damaged;
  head.sequence = Get32(bytes);
  head.owner = Get32(bytes + 4);
  head.body = Get32(bytes + 8);
  head.status = static_cast<ContactStatus>(bytes[12]);
  head.pauseUntil = static_cast<ContactDate>(Get32(bytes + 16));
  head.followUp = static_cast<ContactDate>(Get32(bytes + 20));
  head.bodyLength = Get32(bytes + 24);
  return head.sequence == 0 ? CopyState::Damaged : CopyState::Valid;
}

void PutText(std::vector<uint8_t>& out, std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  out.push_back(static_cast<uint8_t>(text.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(text.size() >> 8));
  out.insert(out.end(), text.begin(), text.end());
}

// A body (length, content, check) for details that are not empty.
std::vector<uint8_t> EncodeBody(const ContactDetails& details) {
  std::vector<uint8_t> out(4, 0);
  out.push_back(BodyVersion);
  PutText(out, details.email, EmailWidth);
  PutText(out, details.phone, PhoneWidth);
  PutText(out, details.web, WebWidth);
  PutText(out, details.position, PositionWidth);
  PutText(out, details.source, SourceWidth);
  PutText(out, details.followUpNote, FollowUpNoteWidth);
  const std::size_t count = std::min<std::size_t>(details.results.size(), 0xFFFF);
  out.push_back(static_cast<uint8_t>(count & 0xFF));
  out.push_back(static_cast<uint8_t>(count >> 8));
  for (std::size_t i = 0; i < count; ++i) {
    const ContactResult& result = details.results[i];
    const std::size_t at = out.size();
    out.resize(at + 4);
    Put32(&out[at], static_cast<uint32_t>(result.date));
    out.push_back(static_cast<uint8_t>(result.kind));
    PutText(out, result.text, ResultTextWidth);
  }
  Put32(&out[0], static_cast<uint32_t>(out.size() - 4));
  const uint32_t check = Crc32(out);
  out.resize(out.size() + 4);
  Put32(&out[out.size() - 4], check);
  return out;
}

// Reads a body's content from `bytes` (all of the file that follows the
// body's start); false when it is damaged or cut short.
bool DecodeBody(std::span<const uint8_t> bytes, ContactDetails& details) {
  if (bytes.size() < 8) return false;
  const uint32_t length = Get32(bytes.data());
  if (length > LongestBody || bytes.size() < std::size_t{length} + 8) return false;
  if (Get32(bytes.data() + 4 + length) != Crc32(bytes.first(4 + std::size_t{length}))) return false;
  details = ContactDetails{};
  std::span<const uint8_t> content = bytes.subspan(4, length);
  std::size_t at = 0;
  auto take = [&](std::size_t n) -> const uint8_t* {
    if (content.size() - at < n) return nullptr;
    const uint8_t* p = content.data() + at;
    at += n;
    return p;
  };
  auto text = [&](std::string& into) {
    const uint8_t* size = take(2);
    if (!size) return false;
    const std::size_t n = size[0] | size[1] << 8;
    const uint8_t* p = take(n);
    if (!p) return false;
    into.assign(reinterpret_cast<const char*>(p), n);
    return true;
  };
  const uint8_t* version = take(1);
  if (!version || *version != BodyVersion) return false;
  if (!text(details.email) || !text(details.phone) || !text(details.web) ||
      !text(details.position) || !text(details.source) || !text(details.followUpNote)) {
    return false;
  }
  const uint8_t* count = take(2);
  if (!count) return false;
  details.results.assign(count[0] | count[1] << 8, {});
  for (ContactResult& result : details.results) {
    const uint8_t* fixed = take(5);
    if (!fixed || fixed[4] >= ResultKindCount) return false;
    result.date = static_cast<ContactDate>(Get32(fixed));
    result.kind = static_cast<ResultKind>(fixed[4]);
    if (!text(result.text)) return false;
  }
  return true;
}

bool IsEmptyHead(const ContactHead& head) {
  return head.body == 0 && head.status == ContactStatus::Active && head.pauseUntil == 0 &&
         head.followUp == 0;
}

ContactHeads::Slot* SlotOf(ContactHeads& heads, int16_t n) {
  if (n < 1) return nullptr;
  if (heads.slots.size() < static_cast<std::size_t>(n))
    heads.slots.resize(static_cast<std::size_t>(n));
  return &heads.slots[static_cast<std::size_t>(n) - 1];
}

// The newer valid copy of a slot, -1 when neither is valid.
int NewerCopy(const ContactHeads::Slot& slot) {
  if (slot.valid[0] && slot.valid[1]) return slot.copy[1].sequence > slot.copy[0].sequence ? 1 : 0;
  if (slot.valid[0]) return 0;
  if (slot.valid[1]) return 1;
  return -1;
}

// The copy that belongs to `owner`: the newer valid one, else the older.
int CopyFor(const ContactHeads::Slot& slot, uint32_t owner) {
  const int newer = NewerCopy(slot);
  if (newer < 0) return -1;
  if (slot.copy[newer].owner == owner) return newer;
  const int older = 1 - newer;
  if (slot.valid[older] && slot.copy[older].owner == owner) return older;
  return -1;
}

std::string ContactPath(const EmployerStore& store) {
  return store.dataPrefix + std::string(ContactFileName);
}

void ReportDamage(EmployerStore& store) {
  if (store.contacts.damageReported) return;
  store.contacts.damageReported = true;
  store.files.Fail(platform::Error::InputPastEnd);
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

}  // namespace

std::string_view ResultName(ResultKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < ResultNames.size() ? ResultNames[index] : std::string_view();
}

std::optional<ResultKind> ResultFromName(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (std::size_t i = 0; i < ResultNames.size(); ++i) {
    const std::string_view known = ResultNames[i];
    if (known.size() == name.size() &&
        std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
          return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
        })) {
      return static_cast<ResultKind>(i);
    }
  }
  return std::nullopt;
}

bool ResultOffersStop(ResultKind kind) {
  return kind == ResultKind::Hired || kind == ResultKind::DoNotContact;
}

std::string DateIso(ContactDate date) {
  if (date <= 0) return {};
  return platform::IsoDate({date / 100 % 100, date % 100, date / 10000});
}

std::optional<ContactDate> DateFromIso(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8}, widths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p) {
    for (std::size_t i = starts[p]; i < starts[p] + widths[p]; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (text[i] - '0');
    }
  }
  const auto [year, month, day] = parts;
  if (year < 1583 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  return year * 10000 + month * 100 + day;
}

ContactDate DateFromDateText(std::string_view dateText) {
  auto number = [&](std::size_t at, std::size_t width) {
    int value = 0;
    for (std::size_t i = at; i < at + width && i < dateText.size(); ++i) {
      if (dateText[i] >= '0' && dateText[i] <= '9') value = value * 10 + (dateText[i] - '0');
    }
    return value;
  };
  return number(6, 4) * 10000 + number(0, 2) * 100 + number(3, 2);
}

bool ContactDetails::Empty() const {
  return email.empty() && phone.empty() && web.empty() && position.empty() && source.empty() &&
         results.empty() && status == ContactStatus::Active && pauseUntil == 0 && followUp == 0 &&
         followUpNote.empty();
}

void AddResult(ContactDetails& details, ContactResult result) {
  details.results.insert(details.results.begin(), std::move(result));
}

std::string EmailProblem(std::string_view email) {
  if (email.empty()) return {};
  if (email.size() > EmailWidth) return "an e-mail address has at most 254 characters";
  const std::size_t at = email.find('@');
  const bool oneAt =
      at != std::string_view::npos && email.find('@', at + 1) == std::string_view::npos;
  const bool plain = std::all_of(email.begin(), email.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b > 32 && b < 127 && c != '(' && c != ')' && c != ',' && c != ';' && c != '<' &&
           c != '>' && c != '"' && c != '\\' && c != '[' && c != ']';
  });
  if (!oneAt || !plain || at == 0 || at + 1 == email.size()) {
    return "an e-mail address is written name@domain, without blanks";
  }
  const std::string_view domain = email.substr(at + 1);
  const std::size_t dot = domain.find('.');
  if (dot == std::string_view::npos || dot == 0 || domain.back() == '.' ||
      domain.find("..") != std::string_view::npos ||
      email.substr(0, at).find("..") != std::string_view::npos || email.front() == '.' ||
      email[at - 1] == '.') {
    return "the domain of an e-mail address is written like example.com";
  }
  return {};
}

std::string WithWebScheme(std::string_view web) {
  while (!web.empty() && web.front() == ' ') web.remove_prefix(1);
  while (!web.empty() && web.back() == ' ') web.remove_suffix(1);
  if (web.empty()) return {};
  const std::size_t colon = web.find("://");
  bool scheme = colon != std::string_view::npos && colon > 0;
  for (std::size_t i = 0; scheme && i < colon; ++i) {
    const char c = web[i];
    scheme = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
             (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
  }
  std::string out = scheme ? std::string(web) : "https://" + std::string(web);
  if (out.size() > WebWidth) out.resize(WebWidth);
  return out;
}

bool IsPassedOver(ContactStatus status, ContactDate pauseUntil, ContactDate today) {
  switch (status) {
    case ContactStatus::Stop: return true;
    case ContactStatus::Pause: return today < pauseUntil;
    case ContactStatus::Active: return false;
  }
  return false;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  // Eight tables, eight bytes a step (the same CRC as a byte at a time).
  static const std::array<std::array<uint32_t, 256>, 8> table = [] {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
      for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  const uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t low =
        crc ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    crc = table[7][low & 0xFF] ^ table[6][(low >> 8) & 0xFF] ^ table[5][(low >> 16) & 0xFF] ^
          table[4][low >> 24] ^ table[3][p[4]] ^ table[2][p[5]] ^ table[1][p[6]] ^ table[0][p[7]];
  }
  for (; n > 0; --n, ++p) crc = table[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

uint32_t OwnerCheck(const EmployerRecord& record) {
  std::array<uint8_t, 5 * AddressWidth> bytes{};
  const std::string* fields[] = {&record.personnel, &record.company, &record.location,
                                 &record.address, &record.cityStateZip};
  for (int f = 0; f < 5; ++f) {
    const std::string& field = *fields[f];
    const std::size_t kept = std::min<std::size_t>(field.size(), AddressWidth);
    std::copy_n(field.begin(), kept, bytes.begin() + f * AddressWidth);
    std::fill(bytes.begin() + f * AddressWidth + static_cast<std::ptrdiff_t>(kept),
              bytes.begin() + (f + 1) * AddressWidth, static_cast<uint8_t>(' '));
  }
  return Crc32(bytes);
}

uint32_t OwnerCheckOfBytes(std::span<const uint8_t, RecordLength> record) {
  // The five address fields stand one after the other from byte 3.
  return Crc32(record.subspan(3, 5 * AddressWidth));
}

const ContactHead* HeadFor(const ContactHeads& heads, int16_t n, uint32_t owner) {
  if (n < 1 || heads.slots.size() < static_cast<std::size_t>(n)) return nullptr;
  const ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(n) - 1];
  const int copy = CopyFor(slot, owner);
  if (copy < 0 || IsEmptyHead(slot.copy[copy])) return nullptr;
  return &slot.copy[copy];
}

void LoadContactHeads(EmployerStore& store) {
  ContactHeads& heads = store.contacts;
  heads.slots.clear();
  heads.endOfFile = 0;
  heads.loaded = true;
  const std::string path = ContactPath(store);
  if (platform::FileKindOf(path) == platform::FileKind::Missing) return;
  platform::FileTable& files = store.files;
  const int number = files.FreeNumber();
  if (!files.Open(number, path, platform::OpenMode::Input)) return;
  int64_t length = 0;
  if (files.Length(number, length) && length > 0) {
    const int64_t headBytes = std::min<int64_t>(length, BodiesStart) - FileHeadLength;
    const int64_t slotCount = headBytes > 0 ? (headBytes + SlotLength - 1) / SlotLength : 0;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(slotCount) * SlotLength);
    if (files.ReadAt(number, FileHeadLength, bytes)) {
      heads.slots.resize(static_cast<std::size_t>(slotCount));
      bool damaged = false;
      for (std::size_t s = 0; s < heads.slots.size(); ++s) {
        ContactHeads::Slot& slot = heads.slots[s];
        int unusable = 0;
        for (int c = 0; c < 2; ++c) {
          const CopyState state =
              DecodeHead(bytes.data() + s * SlotLength + c * CopyLength, slot.copy[c]);
          slot.valid[c] = state == CopyState::Valid;
          if (state == CopyState::Damaged) ++unusable;
          if (slot.valid[c] && slot.copy[c].body != 0 &&
              (slot.copy[c].body < BodiesStart || slot.copy[c].body >= length)) {
            slot.valid[c] = false;  // a body beyond the file: damage
            ++unusable;
          }
        }
        slot.current = NewerCopy(slot);
        slot.damaged = unusable > 0 && slot.current < 0;
        damaged = damaged || slot.damaged;
      }
      heads.endOfFile = static_cast<uint32_t>(std::max<int64_t>(length, BodiesStart));
      if (damaged) ReportDamage(store);
    }
  }
  files.Close(number);
}

namespace {

// The details of the slots of `numbers`, each from the copy given in
// `copies` (-1: none), the bodies read with one read.
std::vector<std::optional<ContactDetails>> ReadCopies(EmployerStore& store,
                                                      std::span<const int16_t> numbers,
                                                      const std::vector<int>& copies) {
  ContactHeads& heads = store.contacts;
  std::vector<std::optional<ContactDetails>> out(numbers.size());
  uint32_t first = UINT32_MAX;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (copies[k] < 0) continue;
    const ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(numbers[k]) - 1];
    const int copy = copies[k];
    if (slot.copy[copy].body != 0) first = std::min(first, slot.copy[copy].body);
    // The older copy's body, should the newer one's be damaged.
    const int other = 1 - copy;
    if (slot.valid[other] && slot.copy[other].owner == slot.copy[copy].owner &&
        slot.copy[other].body != 0) {
      first = std::min(first, slot.copy[other].body);
    }
  }
  // Many bodies are read as one stretch from the first to the end of the
  // file; a few (Edit's one) each on its own, its length first.
  std::vector<uint8_t> bodies;
  std::map<uint32_t, std::vector<uint8_t>> single;
  const std::size_t wanted = static_cast<std::size_t>(
      std::count_if(copies.begin(), copies.end(), [](int c) { return c >= 0; }));
  if (first != UINT32_MAX && first < heads.endOfFile) {
    platform::FileTable& files = store.files;
    const int number = files.FreeNumber();
    if (files.Open(number, ContactPath(store), platform::OpenMode::Input)) {
      int64_t length = 0;
      if (files.Length(number, length) && length > first) {
        if (wanted > SingleReads) {
          bodies.resize(static_cast<std::size_t>(length - first));
          if (!files.ReadAt(number, first, bodies)) bodies.clear();
        } else {
          for (std::size_t k = 0; k < numbers.size(); ++k) {
            if (copies[k] < 0) continue;
            const ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(numbers[k]) - 1];
            for (const ContactHead& head : {slot.copy[copies[k]], slot.copy[1 - copies[k]]}) {
              if (head.body == 0 || head.body >= length || single.count(head.body)) continue;
              std::array<uint8_t, 4> size{};
              if (!files.ReadAt(number, head.body, size)) continue;
              const uint32_t bodyLength = std::min<uint32_t>(Get32(size.data()), LongestBody) + 8;
              std::vector<uint8_t> body(bodyLength);
              if (files.ReadAt(number, head.body, body)) single[head.body] = std::move(body);
            }
          }
        }
      }
      files.Close(number);
    }
  }
  auto bodyAt = [&](uint32_t offset, ContactDetails& details) {
    if (const auto found = single.find(offset); found != single.end())
      return DecodeBody(found->second, details);
    if (bodies.empty() || offset < first || offset - first >= bodies.size()) return false;
    return DecodeBody(std::span<const uint8_t>(bodies).subspan(offset - first), details);
  };
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (copies[k] < 0) continue;
    const ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(numbers[k]) - 1];
    const ContactHead* head = &slot.copy[copies[k]];
    ContactDetails details;
    if (head->body != 0 && !bodyAt(head->body, details)) {
      // The newer body is damaged: the older copy of the same employer, as
      // it stood before that change, when its body is whole.
      ReportDamage(store);
      const ContactHead& older = slot.copy[1 - copies[k]];
      if (!slot.valid[1 - copies[k]] || older.owner != head->owner || older.body == 0 ||
          older.body == head->body || !bodyAt(older.body, details)) {
        continue;
      }
      head = &older;
    }
    details.status = head->status;
    details.pauseUntil = head->pauseUntil;
    details.followUp = head->followUp;
    out[k] = std::move(details);
  }
  return out;
}

}  // namespace

std::vector<std::optional<ContactDetails>> ReadContacts(EmployerStore& store,
                                                        std::span<const int16_t> numbers,
                                                        std::span<const EmployerRecord> records) {
  const ContactHeads& heads = store.contacts;
  std::vector<int> copies(numbers.size(), -1);
  for (std::size_t k = 0; k < numbers.size() && k < records.size(); ++k) {
    const int16_t n = numbers[k];
    if (n < 1 || heads.slots.size() < static_cast<std::size_t>(n)) continue;
    const ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(n) - 1];
    const int copy = CopyFor(slot, OwnerCheck(records[k]));
    if (copy >= 0 && !IsEmptyHead(slot.copy[copy])) copies[k] = copy;
  }
  return ReadCopies(store, numbers, copies);
}

std::vector<std::optional<OwnedContact>> ReadCurrentContacts(EmployerStore& store,
                                                             std::span<const int16_t> numbers) {
  const ContactHeads& heads = store.contacts;
  std::vector<int> copies(numbers.size(), -1);
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const int16_t n = numbers[k];
    if (n < 1 || heads.slots.size() < static_cast<std::size_t>(n)) continue;
    const ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(n) - 1];
    if (slot.current >= 0 && !IsEmptyHead(slot.copy[slot.current])) copies[k] = slot.current;
  }
  std::vector<std::optional<ContactDetails>> details = ReadCopies(store, numbers, copies);
  std::vector<std::optional<OwnedContact>> out(numbers.size());
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (!details[k]) continue;
    const ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(numbers[k]) - 1];
    out[k] = OwnedContact{slot.copy[copies[k]].owner, std::move(*details[k])};
  }
  return out;
}

bool HasContactBodies(const ContactHeads& heads) {
  return std::any_of(heads.slots.begin(), heads.slots.end(), [](const ContactHeads::Slot& slot) {
    return slot.current >= 0 && slot.copy[slot.current].body != 0;
  });
}

std::optional<ContactDetails> ReadContact(EmployerStore& store, int16_t n,
                                          const EmployerRecord& record) {
  std::vector<std::optional<ContactDetails>> one = ReadContacts(
      store, std::span<const int16_t>(&n, 1), std::span<const EmployerRecord>(&record, 1));
  return std::move(one.front());
}

namespace {

// WriteContacts; with `strays` each change clears whatever its slot holds
// now (the copy that counts is then the newer valid one, whoever it
// belongs to), and the cleared head carries the change's owner.
bool WriteChanges(EmployerStore& store, std::span<const ContactChange> changes, bool strays) {
  ContactHeads& heads = store.contacts;
  // What to write: each change's head, and the bodies one after the other.
  struct Planned {
    int16_t number;
    int target;
    ContactHead head;
  };
  std::vector<Planned> planned;
  std::vector<uint8_t> bodies;
  const uint32_t bodyStart = std::max(heads.endOfFile, BodiesStart);
  for (const ContactChange& change : changes) {
    ContactHeads::Slot* slot = SlotOf(heads, change.number);
    if (!slot) continue;
    const bool empty = change.details.Empty();
    const int counts = strays ? NewerCopy(*slot) : CopyFor(*slot, change.owner);
    if (empty && (counts < 0 || IsEmptyHead(slot->copy[counts]))) continue;  // nothing to clear
    // The copy to write: never the one that counts now.
    int target;
    if (counts >= 0) {
      target = 1 - counts;
    } else if (!slot->valid[0] || !slot->valid[1]) {
      target = slot->valid[0] ? 1 : 0;
    } else {
      target = slot->copy[0].sequence < slot->copy[1].sequence ? 0 : 1;
    }
    ContactHead head;
    uint32_t sequence = 0;
    for (int c = 0; c < 2; ++c) {
      if (slot->valid[c]) sequence = std::max(sequence, slot->copy[c].sequence);
    }
    head.sequence = sequence + 1;
    head.owner = change.owner;
    if (!empty) {
      head.status = change.details.status;
      head.pauseUntil =
          change.details.status == ContactStatus::Pause ? change.details.pauseUntil : 0;
      head.followUp = change.details.followUp;
      ContactDetails rest = change.details;
      rest.status = ContactStatus::Active;
      rest.pauseUntil = 0;
      rest.followUp = 0;
      if (!rest.Empty()) {
        head.body = bodyStart + static_cast<uint32_t>(bodies.size());
        const std::vector<uint8_t> body = EncodeBody(change.details);
        head.bodyLength = static_cast<uint32_t>(body.size());
        bodies.insert(bodies.end(), body.begin(), body.end());
      }
    }
    // A later change of the same slot in this batch replaces this one.
    auto same = std::find_if(planned.begin(), planned.end(),
                             [&](const Planned& p) { return p.number == change.number; });
    if (same != planned.end()) {
      same->head = head;
    } else {
      planned.push_back({change.number, target, head});
    }
  }
  if (planned.empty()) return true;

  platform::FileTable& files = store.files;
  const int number = files.FreeNumber();
  if (!files.Open(number, ContactPath(store), platform::OpenMode::Random)) return false;
  bool written = true;
  if (heads.endOfFile == 0) {
    std::array<uint8_t, FileHeadLength> fileHead{};
    std::copy(FileMagic.begin(), FileMagic.end(), fileHead.begin());
    written = files.WriteAt(number, 0, fileHead);
  }
  if (written && !bodies.empty()) written = files.WriteAt(number, bodyStart, bodies);
  if (written) written = files.FlushToDisk(number);
  if (written) {
    heads.endOfFile = bodyStart + static_cast<uint32_t>(bodies.size());
    for (const Planned& p : planned) {
      const std::array<uint8_t, CopyLength> bytes = EncodeHead(p.head);
      const int64_t at =
          FileHeadLength + int64_t{p.number - 1} * SlotLength + int64_t{p.target} * CopyLength;
      if (!files.WriteAt(number, at, bytes)) {
        written = false;
        break;
      }
      ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(p.number) - 1];
      slot.copy[p.target] = p.head;
      slot.valid[p.target] = true;
      slot.current = p.target;
      slot.damaged = false;
    }
  }
  if (!files.Close(number)) written = false;
  return written;
}

}  // namespace

bool WriteContacts(EmployerStore& store, std::span<const ContactChange> changes) {
  return WriteChanges(store, changes, false);
}

bool WriteContact(EmployerStore& store, int16_t n, const EmployerRecord& record,
                  const ContactDetails& details) {
  const ContactChange change{n, OwnerCheck(record), details};
  return WriteContacts(store, std::span<const ContactChange>(&change, 1));
}

bool ClearContact(EmployerStore& store, int16_t n, const EmployerRecord& record) {
  return WriteContact(store, n, record, ContactDetails{});
}

int DropStrayContacts(EmployerStore& store) {
  ContactHeads& heads = store.contacts;
  std::vector<ContactChange> clears;
  const int count = std::min<int>(store.recordCount, static_cast<int>(heads.slots.size()));
  std::vector<uint8_t> block;
  for (int firstInBlock = 1; firstInBlock <= count; firstInBlock += RecordsPerBlock) {
    const int inBlock = std::min(RecordsPerBlock, count - firstInBlock + 1);
    bool any = false;
    for (int k = 0; k < inBlock && !any; ++k) {
      const ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(firstInBlock + k) - 1];
      any = slot.valid[0] || slot.valid[1];
    }
    if (!any) continue;
    block.assign(static_cast<std::size_t>(inBlock) * RecordLength, 0);
    if (!store.files.ReadAt(EmployerFileNumber, int64_t{firstInBlock - 1} * RecordLength, block))
      return 0;
    for (int k = 0; k < inBlock; ++k) {
      const int n = firstInBlock + k;
      ContactHeads::Slot& slot = heads.slots[static_cast<std::size_t>(n) - 1];
      const int newer = NewerCopy(slot);
      if (newer < 0) continue;
      const std::span<const uint8_t, RecordLength> bytes(
          block.data() + std::size_t(k) * RecordLength, RecordLength);
      const uint32_t owner = OwnerCheckOfBytes(bytes);
      const int copy = static_cast<char>(bytes[0]) == DeletedMark ? -1 : CopyFor(slot, owner);
      slot.current = copy;
      if (copy < 0 && !IsEmptyHead(slot.copy[newer])) {
        // Cleared in the name of the record there now, so that the entry
        // of a deleted record does not come back as its older copy.
        clears.push_back({static_cast<int16_t>(n), owner, {}});
      }
    }
  }
  // Entries beyond the end of "employer.dat".
  for (std::size_t s = static_cast<std::size_t>(std::max(count, 0)); s < heads.slots.size(); ++s) {
    ContactHeads::Slot& slot = heads.slots[s];
    const int newer = NewerCopy(slot);
    slot.current = -1;
    if (newer < 0 || IsEmptyHead(slot.copy[newer])) continue;
    clears.push_back({static_cast<int16_t>(s + 1), slot.copy[newer].owner, {}});
  }
  if (clears.empty()) return 0;
  return WriteChanges(store, clears, true) ? static_cast<int>(clears.size()) : 0;
}

ContactFileUse ContactBodiesInUse(const ContactHeads& heads) {
  ContactFileUse use;
  if (heads.endOfFile <= BodiesStart) return use;
  // Where each body any copy names starts, for the bodies of unknown length.
  std::vector<uint32_t> starts;
  bool unknown = false;
  for (const ContactHeads::Slot& slot : heads.slots) {
    if (slot.current < 0) continue;
    const ContactHead& head = slot.copy[slot.current];
    unknown = unknown || (head.body != 0 && head.bodyLength == 0);
  }
  if (unknown) {
    for (const ContactHeads::Slot& slot : heads.slots) {
      for (int c = 0; c < 2; ++c) {
        if (slot.valid[c] && slot.copy[c].body != 0) starts.push_back(slot.copy[c].body);
      }
    }
    std::sort(starts.begin(), starts.end());
  }
  for (const ContactHeads::Slot& slot : heads.slots) {
    if (slot.current < 0) continue;
    const ContactHead& head = slot.copy[slot.current];
    if (head.body == 0) continue;
    if (head.bodyLength != 0) {
      use.used += head.bodyLength;
      continue;
    }
    const auto next = std::upper_bound(starts.begin(), starts.end(), head.body);
    use.used += (next == starts.end() ? heads.endOfFile : *next) - head.body;
  }
  use.unused = std::max<int64_t>(0, int64_t{heads.endOfFile} - BodiesStart - use.used);
  return use;
}

bool ContactsWantCompacting(const ContactHeads& heads) {
  const ContactFileUse use = ContactBodiesInUse(heads);
  return use.unused >= CompactAtUnusedBytes && use.unused > use.used;
}

namespace {

// Bytes of "contacts.dat" read at a time while it is written afresh.
constexpr int64_t CompactionWindow = 1 << 20;

// Gives `take` each body at `starts` (ascending) of the open file `number`
// of `length` bytes, read a stretch at a time: its whole bytes when they
// hold a body that reads, an empty span when it is damaged or cut short.
// False when the file could not be read.
template <typename Take>
bool ForEachBody(platform::FileTable& files, int number, int64_t length,
                 std::span<const uint32_t> starts, Take take) {
  std::vector<uint8_t> window;
  int64_t windowAt = 0;
  auto holds = [&](int64_t from, int64_t size) {
    return from >= windowAt && from + size <= windowAt + static_cast<int64_t>(window.size());
  };
  auto readAt = [&](int64_t from, int64_t size) {
    window.resize(static_cast<std::size_t>(std::max<int64_t>(0, std::min(size, length - from))));
    windowAt = from;
    return files.ReadAt(number, from, window);
  };
  ContactDetails details;
  for (const uint32_t start : starts) {
    if (start >= length) {
      take(start, std::span<const uint8_t>());
      continue;
    }
    if (!holds(start, 8) && !readAt(start, CompactionWindow)) return false;
    if (!holds(start, 8)) {  // cut short by the end of the file
      take(start, std::span<const uint8_t>());
      continue;
    }
    const uint32_t size = std::min(Get32(window.data() + (start - windowAt)), LongestBody + 1) + 8;
    if (!holds(start, size) && !readAt(start, std::max<int64_t>(CompactionWindow, size)))
      return false;
    std::span<const uint8_t> body =
        std::span<const uint8_t>(window).subspan(static_cast<std::size_t>(start - windowAt));
    body = body.first(std::min<std::size_t>(body.size(), size));
    take(start, DecodeBody(body, details) ? body : std::span<const uint8_t>());
  }
  return true;
}

}  // namespace

bool CompactContacts(EmployerStore& store) {
  ContactHeads& heads = store.contacts;
  if (heads.endOfFile == 0) return false;  // no file
  // What is kept of each slot: the head that counts and, when its body
  // does not read, the older copy of the same employer (as ReadContact).
  struct Kept {
    std::size_t slot;
    ContactHead head;
    ContactHead older;
    bool hasOlder = false;
  };
  std::vector<Kept> kept;
  std::vector<uint32_t> starts;
  for (std::size_t s = 0; s < heads.slots.size(); ++s) {
    const ContactHeads::Slot& slot = heads.slots[s];
    if (slot.current < 0 || IsEmptyHead(slot.copy[slot.current])) continue;
    Kept k{s, slot.copy[slot.current], {}, false};
    const ContactHead& other = slot.copy[1 - slot.current];
    k.hasOlder = k.head.body != 0 && slot.valid[1 - slot.current] && other.owner == k.head.owner &&
                 other.body != 0 && other.body != k.head.body;
    if (k.hasOlder) k.older = other;
    if (k.head.body != 0) starts.push_back(k.head.body);
    if (k.hasOlder) starts.push_back(k.older.body);
    kept.push_back(k);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

  platform::FileTable& files = store.files;
  bool failed = false;
  bool damaged = false;
  std::vector<ContactHeads::Slot> slots(heads.slots.size());
  uint32_t endOfFile = BodiesStart;
  {
    platform::ScopedFailureHandler quiet(files, [&failed](platform::ErrorCode) {
      failed = true;
      return platform::ErrorAction::ContinueNext;
    });
    const int from = files.FreeNumber();
    if (!files.Open(from, ContactPath(store), platform::OpenMode::Input)) return false;
    int64_t length = 0;
    // Which bodies read, and how long each is.
    std::map<uint32_t, uint32_t> whole;
    if (files.Length(from, length)) {
      failed = !ForEachBody(files, from, length, starts,
                            [&](uint32_t start, std::span<const uint8_t> body) {
                              if (!body.empty()) whole[start] = static_cast<uint32_t>(body.size());
                            });
    } else {
      failed = true;
    }
    // The new heads, the bodies in the order they stand in the old file.
    std::vector<std::pair<uint32_t, uint32_t>> moves;  // old start, new start
    std::vector<std::pair<uint32_t, std::size_t>> byStart;
    for (std::size_t i = 0; i < kept.size() && !failed; ++i) {
      Kept& k = kept[i];
      if (k.head.body != 0 && !whole.contains(k.head.body)) {
        damaged = true;
        if (!k.hasOlder || !whole.contains(k.older.body)) {
          k.slot = SIZE_MAX;  // nothing of it reads: left out
          continue;
        }
        k.head = k.older;
      }
      if (k.head.body != 0) byStart.push_back({k.head.body, i});
    }
    std::sort(byStart.begin(), byStart.end());
    std::vector<uint32_t> moved;
    for (const auto& [start, i] : byStart) {
      ContactHead& head = kept[i].head;
      head.bodyLength = whole.at(start);
      head.body = endOfFile;
      endOfFile += head.bodyLength;
      moved.push_back(start);
    }
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    if (moved.size() != byStart.size())
      failed = true;  // two slots naming one body: not this program's
    std::vector<uint8_t> headBytes(BodiesStart, 0);
    std::copy(FileMagic.begin(), FileMagic.end(), headBytes.begin());
    for (const Kept& k : kept) {
      if (k.slot == SIZE_MAX) continue;
      const std::array<uint8_t, CopyLength> bytes = EncodeHead(k.head);
      std::copy(bytes.begin(), bytes.end(),
                headBytes.begin() + FileHeadLength + k.slot * SlotLength);
      ContactHeads::Slot& slot = slots[k.slot];
      slot.copy[0] = k.head;
      slot.valid[0] = true;
      slot.current = 0;
    }
    if (!failed) {
      const int to = files.FreeNumber();
      if (files.Open(to, ContactPath(store), platform::OpenMode::Output)) {
        files.KeepOnlyWhenClosed(to);
        files.Buffer(to);
        // Written only when every body reads again as it read before.
        bool written = files.Write(to, headBytes);
        if (written && !ForEachBody(files, from, length, moved,
                                    [&](uint32_t start, std::span<const uint8_t> body) {
                                      written = written && body.size() == whole.at(start) &&
                                                files.Write(to, body);
                                    })) {
          written = false;
        }
        failed = !written;
        if (failed) {
          files.Discard(to);
        } else {
          files.Close(from);
          failed = !files.Close(to);
        }
      } else {
        failed = true;
      }
    }
    if (files.IsOpen(from)) files.Close(from);
  }
  if (damaged) ReportDamage(store);
  if (failed) return false;
  heads.slots = std::move(slots);
  heads.endOfFile = endOfFile;
  return true;
}

std::vector<DueFollowUp> DueFollowUps(const ContactHeads& heads, ContactDate today) {
  std::vector<DueFollowUp> due;
  for (std::size_t s = 0; s < heads.slots.size(); ++s) {
    const ContactHeads::Slot& slot = heads.slots[s];
    if (slot.current < 0) continue;
    const ContactHead& head = slot.copy[slot.current];
    if (head.followUp != 0 && head.followUp <= today)
      due.push_back({static_cast<int16_t>(s + 1), head.followUp});
  }
  return due;
}

}  // namespace records
