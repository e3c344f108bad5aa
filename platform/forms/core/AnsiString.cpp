/*
 * Converts between 8-bit text and UTF-16 around one strict UTF-8 decoder. AnsiToUnicode and
 * MultiByteToWideChar both step through the bytes with DecodeOne but differ on bad input: the
 * first escapes each byte so that UnicodeToAnsi can restore it, the second puts U+FFFD in its
 * place and the bytes are lost.
 */
#include "forms/AnsiString.h"

#include <cstdint>

namespace forms {
namespace {

struct Decoded {
  char32_t cp;
  std::size_t length;  // bytes taken; for an invalid sequence, its maximal subpart
  bool valid;
};

// One step of a strict UTF-8 decoder (well-formed sequences only).
Decoded DecodeOne(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need;
  // These bounds hold for the second byte only. The narrowed cases refuse overlong forms (after E0
  // and F0), surrogates (after ED) and values above U+10FFFF (after F4).
  std::uint8_t lo = 0x80, hi = 0xBF;
  char32_t cp;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1; cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2; cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3; cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {0, 1, false};
  }
  std::size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) return {0, k, false};
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    const std::uint8_t l = (k == 1) ? lo : 0x80, h = (k == 1) ? hi : 0xBF;
    // The offending byte is not counted, so decoding resumes at it: E2 41 gives an invalid step of
    // length 1, then "A".
    if (b < l || b > h) return {0, k, false};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, k, true};
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600, which splits into D83D and DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr char32_t kEscapeBase = 0xF700;
// Bytes below 0x80 always decode as themselves, so escapes are needed only for 0x80 to 0xFF.
constexpr bool IsEscape(char32_t cp) { return cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF; }

}  // namespace

std::u16string AnsiToUnicode(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = DecodeOne(bytes, i);
    if (d.valid && !IsEscape(d.cp)) {
      AppendUtf16(out, d.cp);
      i += d.length;
      continue;
    }
    // An invalid sequence gives up one byte at a time; its remaining continuation bytes cannot
    // start a character and are escaped in turn. A valid U+F780 (EF 9E 80) is escaped whole, as
    // F7EF F79E F780; kept as one character, it would come back as the single byte 80.
    const std::size_t n = d.valid ? d.length : 1;
    for (std::size_t k = 0; k < n; ++k)
      out.push_back(static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(bytes[i + k])));
    i += n;
  }
  return out;
}

AnsiString UnicodeToAnsi(std::u16string_view units) {
  AnsiString out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (IsEscape(cp))
      out.push_back(static_cast<char>(cp - kEscapeBase));
    else
      AppendUtf8(out, cp);
  }
  return out;
}

int MultiByteToWideChar(std::string_view bytes, char16_t* out, int room) {
  if (bytes.empty() || room <= 0) return 0;
  std::u16string units;
  units.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = DecodeOne(bytes, i);
    AppendUtf16(units, d.valid ? d.cp : U'\uFFFD');
    i += d.length;
  }
  // Checked before the copy, so `out` is untouched when the text does not fit. An exact fit is
  // accepted, as no terminating zero is written.
  if (units.size() > static_cast<std::size_t>(room)) return 0;
  units.copy(out, units.size());
  return static_cast<int>(units.size());
}

}  // namespace forms
