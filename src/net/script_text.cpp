#include "net/script_text.h"

#include <optional>

#include "base/codepage.h"

namespace pimsor {
namespace {

// The right single quotation mark stands in for apostrophes while the
// text sits inside a single-quoted literal, "{$}" for its CRLF pairs.
constexpr std::u16string_view kQuoteMark = u"\u2019";
constexpr std::u16string_view kLineMark = u"{$}";

std::u16string replaceAll(std::u16string_view text, std::u16string_view find,
                          std::u16string_view with) {
  std::u16string out;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(find, from);
    if (at == std::u16string_view::npos) break;
    out.append(text.substr(from, at - from)).append(with);
    from = at + find.size();
  }
  out.append(text.substr(from));
  return out;
}

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at `at`; nullopt when they are not all there.
std::optional<char16_t> hexAt(std::u16string_view s, size_t at, size_t digits) {
  if (at + digits > s.size()) return std::nullopt;
  int value = 0;
  for (size_t i = 0; i < digits; ++i) {
    int d = hexValue(s[at + i]);
    if (d < 0) return std::nullopt;
    value = value * 16 + d;
  }
  return static_cast<char16_t>(value);
}

bool isLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// The value of a single-quoted string literal with this body.
std::optional<std::u16string> literalValue(std::u16string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (isLineBreak(c) || c == u'\'') return std::nullopt;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (++i == s.size()) return std::nullopt;  // would escape the closing quote
    char16_t e = s[i];
    constexpr std::u16string_view kLetters = u"bfnrtv";
    constexpr std::u16string_view kControls = u"\b\f\n\r\t\v";
    if (size_t k = kLetters.find(e); k != std::u16string_view::npos) {
      out += kControls[k];
    } else if (e == u'x' || e == u'u') {
      size_t digits = e == u'x' ? 2 : 4;
      auto v = hexAt(s, i + 1, digits);
      if (!v) return std::nullopt;
      out += *v;
      i += digits;
    } else if (e >= u'0' && e <= u'7') {
      // Legacy octal escape: up to three digits, at most 0377.
      int value = e - u'0';
      size_t maxDigits = e <= u'3' ? 3 : 2;
      for (size_t used = 1;
           used < maxDigits && i + 1 < s.size() && s[i + 1] >= u'0' && s[i + 1] <= u'7'; ++used)
        value = value * 8 + (s[++i] - u'0');
      out += static_cast<char16_t>(value);
    } else if (isLineBreak(e)) {
      return std::nullopt;
    } else {
      out += e;  // "\/", "\"", "\\" and any other character stand for themselves
    }
  }
  return out;
}

// The script language's unescape(): "%uXXXX" and "%XX"; other text stays.
std::u16string unescape(std::u16string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'%') {
      if (i + 1 < s.size() && s[i + 1] == u'u') {
        if (auto v = hexAt(s, i + 2, 4)) {
          out += *v;
          i += 5;
          continue;
        }
      }
      if (auto v = hexAt(s, i + 1, 2)) {
        out += *v;
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

}  // namespace

// Works on characters, not GBK bytes: a trail byte may be a backslash.
Text unescapeScriptText(std::string_view text) {
  std::u16string prepared = replaceAll(codepage::gbkToUtf16(text), u"\r\n", kLineMark);
  if (!prepared.empty() && prepared.front() == u'\r') prepared.erase(0, 1);
  prepared = replaceAll(prepared, u"\\u", u"%u");
  prepared = replaceAll(prepared, u"'", kQuoteMark);

  auto value = literalValue(prepared);
  if (!value) return Text(text);
  std::u16string result = replaceAll(unescape(*value), kQuoteMark, u"'");
  return codepage::utf16ToGbk(replaceAll(result, kLineMark, u"\r\n"));
}

}  // namespace pimsor
