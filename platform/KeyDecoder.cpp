// SPDX-License-Identifier: MIT
#include "platform/KeyDecoder.h"

#include <cwchar>

#include "text/Cp437.h"
#include "text/Transcode.h"

// Decoded characters are taken as Unicode code points.
#ifndef __STDC_ISO_10646__
#error "wchar_t must hold Unicode code points in every locale"
#endif

namespace platform {

namespace {

constexpr CapabilityKey CapabilityTable[] = {
    {"kcuu1", PcKey::Up},
    {"kcud1", PcKey::Down},
    {"kcub1", PcKey::Left},
    {"kcuf1", PcKey::Right},
    {"khome", PcKey::Home},
    {"kend", PcKey::End},
    {"kpp", PcKey::PageUp},
    {"knp", PcKey::PageDown},
    {"kich1", PcKey::Ins},
    {"kdch1", PcKey::Del},
    {"kbs", PcKey::Backspace},
    {"kent", PcKey::Return},
    {"kcbt", PcKey::BackTab},
    {"kf1", PcKey::F1},
    {"kf2", static_cast<KeyValue>(PcKey::F1 + 0x100)},
    {"kf3", static_cast<KeyValue>(PcKey::F1 + 0x200)},
    {"kf4", static_cast<KeyValue>(PcKey::F1 + 0x300)},
    {"kf5", static_cast<KeyValue>(PcKey::F1 + 0x400)},
    {"kf6", static_cast<KeyValue>(PcKey::F1 + 0x500)},
    {"kf7", static_cast<KeyValue>(PcKey::F1 + 0x600)},
    {"kf8", static_cast<KeyValue>(PcKey::F1 + 0x700)},
    {"kf9", static_cast<KeyValue>(PcKey::F1 + 0x800)},
    {"kf10", PcKey::F10},
    {"kf11", PcKey::F11},
    {"kf12", PcKey::F12},
    // Ctrl combinations: terminfo's extended names, modifier 5 = Ctrl.
    {"kLFT5", PcKey::CtrlLeft},
    {"kRIT5", PcKey::CtrlRight},
    {"kHOM5", PcKey::CtrlHome},
    {"kEND5", PcKey::CtrlEnd},
    {"kUP5", PcKey::CtrlUp},
    {"kDN5", PcKey::CtrlDown},
    {"kPRV5", PcKey::CtrlPageUp},
    {"kNXT5", PcKey::CtrlPageDown},
    // Shifted keys: the PC gives the plain keys.
    {"kHOM", PcKey::Home},
    {"kEND", PcKey::End},
    {"kLFT", PcKey::Left},
    {"kRIT", PcKey::Right},
    {"kri", PcKey::Up},
    {"kind", PcKey::Down},
    {"kPRV", PcKey::PageUp},
    {"kNXT", PcKey::PageDown},
    {"kIC", PcKey::Ins},
    {"kDC", PcKey::Del},
    // The corner keys of the keypad.
    {"ka1", PcKey::Home},
    {"ka3", PcKey::PageUp},
    {"kc1", PcKey::End},
    {"kc3", PcKey::PageDown},
};

constexpr SequenceKey SequenceTable[] = {
    // Arrows in both cursor-key modes.
    {"\033[A", PcKey::Up},
    {"\033[B", PcKey::Down},
    {"\033[C", PcKey::Right},
    {"\033[D", PcKey::Left},
    {"\033OA", PcKey::Up},
    {"\033OB", PcKey::Down},
    {"\033OC", PcKey::Right},
    {"\033OD", PcKey::Left},
    // Home and End: xterm (normal and application mode), VT220, rxvt.
    {"\033[H", PcKey::Home},
    {"\033[F", PcKey::End},
    {"\033OH", PcKey::Home},
    {"\033OF", PcKey::End},
    {"\033[1~", PcKey::Home},
    {"\033[4~", PcKey::End},
    {"\033[7~", PcKey::Home},
    {"\033[8~", PcKey::End},
    // The editing and paging keys of the VT220 keypad.
    {"\033[2~", PcKey::Ins},
    {"\033[3~", PcKey::Del},
    {"\033[5~", PcKey::PageUp},
    {"\033[6~", PcKey::PageDown},
    // Ctrl+arrows, Ctrl+Home, Ctrl+End: xterm, older xterm, rxvt.
    {"\033[1;5D", PcKey::CtrlLeft},
    {"\033[1;5C", PcKey::CtrlRight},
    {"\033[1;5H", PcKey::CtrlHome},
    {"\033[1;5F", PcKey::CtrlEnd},
    {"\033[1;5A", PcKey::CtrlUp},
    {"\033[1;5B", PcKey::CtrlDown},
    {"\033[5;5~", PcKey::CtrlPageUp},
    {"\033[6;5~", PcKey::CtrlPageDown},
    {"\033O5D", PcKey::CtrlLeft},
    {"\033O5C", PcKey::CtrlRight},
    {"\033O5H", PcKey::CtrlHome},
    {"\033O5F", PcKey::CtrlEnd},
    {"\033[5D", PcKey::CtrlLeft},
    {"\033[5C", PcKey::CtrlRight},
    {"\033Od", PcKey::CtrlLeft},
    {"\033Oc", PcKey::CtrlRight},
    {"\033[7^", PcKey::CtrlHome},
    {"\033[8^", PcKey::CtrlEnd},
    // Function keys: VT100 (F1..F4), VT220 / xterm, rxvt (F1..F5), Linux
    // console (F1..F5).
    {"\033OP", PcKey::F1},
    {"\033OQ", static_cast<KeyValue>(PcKey::F1 + 0x100)},
    {"\033OR", static_cast<KeyValue>(PcKey::F1 + 0x200)},
    {"\033OS", static_cast<KeyValue>(PcKey::F1 + 0x300)},
    {"\033[11~", PcKey::F1},
    {"\033[12~", static_cast<KeyValue>(PcKey::F1 + 0x100)},
    {"\033[13~", static_cast<KeyValue>(PcKey::F1 + 0x200)},
    {"\033[14~", static_cast<KeyValue>(PcKey::F1 + 0x300)},
    {"\033[15~", static_cast<KeyValue>(PcKey::F1 + 0x400)},
    {"\033[17~", static_cast<KeyValue>(PcKey::F1 + 0x500)},
    {"\033[18~", static_cast<KeyValue>(PcKey::F1 + 0x600)},
    {"\033[19~", static_cast<KeyValue>(PcKey::F1 + 0x700)},
    {"\033[20~", static_cast<KeyValue>(PcKey::F1 + 0x800)},
    {"\033[21~", PcKey::F10},
    {"\033[23~", PcKey::F11},
    {"\033[24~", PcKey::F12},
    {"\033[[A", PcKey::F1},
    {"\033[[B", static_cast<KeyValue>(PcKey::F1 + 0x100)},
    {"\033[[C", static_cast<KeyValue>(PcKey::F1 + 0x200)},
    {"\033[[D", static_cast<KeyValue>(PcKey::F1 + 0x300)},
    {"\033[[E", static_cast<KeyValue>(PcKey::F1 + 0x400)},
    // Shift+Tab, keypad Enter.
    {"\033[Z", PcKey::BackTab},
    {"\033OM", PcKey::Return},
    // Shifted arrows, Home, End (xterm): the PC gives the plain keys.
    {"\033[1;2A", PcKey::Up},
    {"\033[1;2B", PcKey::Down},
    {"\033[1;2C", PcKey::Right},
    {"\033[1;2D", PcKey::Left},
    {"\033[1;2H", PcKey::Home},
    {"\033[1;2F", PcKey::End},
    // Ctrl+Ins and Ctrl+Del (xterm) as the plain keys.
    {"\033[2;5~", PcKey::Ins},
    {"\033[3;5~", PcKey::Del},
    // Shift+Del (xterm) as Del.
    {"\033[3;2~", PcKey::Del},
};

}  // namespace

std::span<const CapabilityKey> CapabilityKeys() { return CapabilityTable; }

std::span<const SequenceKey> CommonSequences() { return SequenceTable; }

void KeyDecoder::Bind(int code, KeyValue key) { bindings_.try_emplace(code, key); }

bool KeyDecoder::IsBound(int code) const { return bindings_.contains(code); }

std::optional<KeyValue> KeyDecoder::FromKeyCode(int code) const {
  auto found = bindings_.find(code);
  if (found == bindings_.end()) return std::nullopt;
  return found->second;
}

KeyValue KeyDecoder::FromCharacter(char32_t character) {
  if (character == 0) return PcKey::CtrlAt;
  if (character == U'\n') return PcKey::Return;
  if (character == 0x7F) return PcKey::Backspace;
  if (character < 0x20) return static_cast<KeyValue>(character);
  int byte = text::UnicodeToCp437(character);
  if (byte >= 0x20) return static_cast<KeyValue>(byte);
  if (byte >= 0) return RefusedKey;  // a picture character would act as a control key
  std::string plain;
  if (text::AppendCp437(character, plain) == text::Cp437Fit::Changed && !plain.empty())
    return StandInKey;
  return RefusedKey;
}

void TypedBytes::Add(unsigned char byte, std::vector<KeyValue>& keys) {
  pending_.push_back(static_cast<char>(byte));
  Decode(keys, false);
}

void TypedBytes::Finish(std::vector<KeyValue>& keys) { Decode(keys, true); }

void TypedBytes::Decode(std::vector<KeyValue>& keys, bool final) {
  constexpr std::size_t Invalid = static_cast<std::size_t>(-1);
  constexpr std::size_t Incomplete = static_cast<std::size_t>(-2);
  while (!pending_.empty()) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    std::size_t used = std::mbrtowc(&wide, pending_.data(), pending_.size(), &state);
    if (used == Incomplete && !final) return;
    if (used == Invalid || used == Incomplete) {
      keys.push_back(RefusedKey);
      pending_.erase(0, 1);
      continue;
    }
    if (used == 0) used = 1;  // the character 0
    const KeyValue key = KeyDecoder::FromCharacter(static_cast<char32_t>(wide));
    if (key == StandInKey) standIns_.push_back(static_cast<char32_t>(wide));
    keys.push_back(key);
    pending_.erase(0, used);
  }
}

}  // namespace platform
