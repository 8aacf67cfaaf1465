/*
 * Scans INI text line by line as string_views into the caller's content, so the split lines live
 * only as long as that buffer. readValue tracks whether the latest section header matched and
 * returns the first matching key under it. withValue copies the lines, then replaces the first
 * matching key in the first matching section, or inserts the entry after that section's last
 * non-blank line, or appends a new section at the end. The output always uses CR LF line breaks.
 */
#include "base/ini.h"

#include <vector>

#include "base/files.h"

namespace pimsor::ini {
namespace {

std::vector<std::string_view> splitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t nl = content.find('\n', start);
    // A last line without a newline is kept whole, CR included; sectionOf and keyOf trim that CR
    // through kLineBlanks. Empty content gives no lines.
    if (nl == std::string_view::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    std::string_view line = content.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = nl + 1;
  }
  return lines;
}

// True for a "[name]" line, with the name trimmed.
bool sectionOf(std::string_view line, std::string_view& name) {
  line = trim(line, kLineBlanks);
  // Text after the closing bracket is ignored, so "[Skin] ;note" names Skin.
  if (line.size() < 2 || line.front() != '[') return false;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return false;
  name = trim(line.substr(1, close - 1), kLineBlanks);
  return true;
}

bool keyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  // The first '=' splits the line, so "a=b=c" gives key a and value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(line.substr(0, eq), kLineBlanks);
  value = trim(line.substr(eq + 1), kLineBlanks);
  return true;
}

}  // namespace

Text readValue(std::string_view content, std::string_view section, std::string_view key) {
  bool inSection = false;
  for (std::string_view line : splitLines(content)) {
    std::string_view name, k, v;
    if (sectionOf(line, name)) {
      // Any other header turns the flag off, so a key is found only under its own section. A later
      // repeat of the section is searched too.
      inSection = sameAnyCase(name, section);
    } else if (inSection && keyOf(line, k, v) && sameAnyCase(k, key)) {
      return Text(v);
    }
  }
  return {};
}

Bytes withValue(std::string_view content, std::string_view section, std::string_view key,
                std::string_view value) {
  std::vector<std::string_view> lines = splitLines(content);
  std::string entry = std::string(key) + "=" + std::string(value);
  std::vector<std::string> out(lines.begin(), lines.end());
  bool inSection = false, sectionSeen = false, done = false;
  size_t lastOfSection = 0;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string_view name, k, v;
    if (sectionOf(lines[i], name)) {
      // Reaching the next header after the matching section ends the search, so only the first
      // matching section is edited.
      if (inSection) break;
      inSection = sameAnyCase(name, section);
      if (inSection) sectionSeen = true;
      lastOfSection = i;
    } else if (inSection) {
      if (keyOf(lines[i], k, v) && sameAnyCase(k, key)) {
        out[i] = entry;
        done = true;
      } else if (!trim(lines[i], kLineBlanks).empty()) {
        lastOfSection = i;
      }
    }
  }
  if (!done) {
    if (sectionSeen) {
      // For example, "[A]", "x=1", "", "[B]" with key y gives "[A]", "x=1", "y=…", "", "[B]". An
      // empty section gets the entry right after its header.
      out.insert(out.begin() + static_cast<long>(lastOfSection) + 1, entry);
    } else {
      out.push_back("[" + std::string(section) + "]");
      out.push_back(entry);
    }
  }
  Bytes result;
  for (const std::string& line : out) result += line + "\r\n";
  return result;
}

Text readFileValue(const Text& path, std::string_view section, std::string_view key) {
  return readValue(files::readAll(path), section, key);
}

bool writeFileValue(const Text& path, std::string_view section, std::string_view key,
                    std::string_view value, Disk& disk) {
  const files::FileRead present = disk.read(path);
  // A missing file reads as empty bytes, so the section and key are created from nothing.
  if (present.outcome == files::ReadOutcome::unreadable) return false;
  return disk.replace(path, withValue(present.bytes, section, key, value));
}

}  // namespace pimsor::ini
