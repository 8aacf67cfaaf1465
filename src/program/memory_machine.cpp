/*
 * Answers a Machine's questions from in-memory maps that the add and set methods fill, keyed by
 * folded paths and by folded registry keys. Every query calls wait() first. A copy made by share()
 * after hold() therefore blocks on the shared gate until the test opens it, while the machine
 * itself has no gate_ and answers at once. Adding a file or a drive also records each folder above
 * it, and driveKind, subfolders and spelling rely on those records.
 */
#include "program/memory_machine.h"

#include <chrono>

#include "base/win_path.h"

namespace pimsor {

void MemoryMachine::Gate::open() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The flag is set under the lock before the notify, so a waiter that wakes and checks it
    // cannot miss the opening.
    open_ = true;
  }
  opened_.notify_all();
}

void MemoryMachine::Gate::pass() const {
  std::unique_lock<std::mutex> guard(lock_);
  // With a predicate, wait_for returns false only when open_ is still false after ten seconds.
  if (!opened_.wait_for(guard, std::chrono::seconds(10), [this] { return open_; }))
    open_ = true;  // forgotten: every answer from now on is given at once
}

std::shared_ptr<MemoryMachine::Gate> MemoryMachine::hold() {
  // This replaces any earlier gate: shares made before keep the old one, because share() copies
  // the pointer at the time it runs.
  shareGate_ = std::make_shared<Gate>();
  return shareGate_;
}

std::shared_ptr<const Machine> MemoryMachine::share() const {
  // The copy takes this machine's entries, registry and drives. Its gate_ is then set to the
  // current share gate, which is null when hold() was never called, so such a share never waits.
  auto copy = std::make_shared<MemoryMachine>(*this);
  copy->gate_ = shareGate_;
  return copy;
}

DriveKind MemoryMachine::driveKind(const Text& path) const {
  wait();
  auto full = winpath::parseFull(path);
  if (!full) return DriveKind::Missing;
  // A root that starts with two backslashes, such as \\srv\share, is a share and counts as Network
  // before the drive list is checked.
  if (full->root.rfind("\\\\", 0) == 0) return DriveKind::Network;
  for (const Drive& d : drives_)
    if (winpath::fold(d.root) == winpath::fold(full->root)) return d.kind;
  return find(full->root) ? DriveKind::Fixed : DriveKind::Missing;
}

MemoryMachine::KeyId MemoryMachine::keyId(Hive hive, RegistryView view, const Text& key) const {
  // Current-user keys are always stored under the 32-bit view, so both views read and write the
  // same key.
  if (hive == Hive::CurrentUser) view = RegistryView::Bits32;
  return {hive, view, winpath::fold(key)};
}

void MemoryMachine::setRegistryText(Hive hive, RegistryView view, const Text& key, const Text& name,
                                    const Text& value) {
  // The key keeps the spelling of its latest set, which registrySubkeys returns. Value names are
  // folded, so lookups ignore case.
  Key& k = registry_[keyId(hive, view, key)];
  k.spelling = key;
  k.values[winpath::fold(name)] = value;
}

void MemoryMachine::addFolder(const Text& path) {
  // Walks up through each parent and stops at the first folder already recorded, because
  // everything above it was recorded along with it.
  for (std::optional<Text> at = path; at; at = winpath::parent(*at)) {
    Entry& e = entries_[winpath::fold(*at)];
    if (!e.spelling.empty()) break;
    e.spelling = *at;
    e.folder = true;
  }
}

void MemoryMachine::addFile(const Text& path, int64_t written, const Bytes& content) {
  // Overwrites any entry at the same folded path, whether it was a file or a folder.
  entries_[winpath::fold(path)] = {path, false, written, content};
  if (auto folder = winpath::parent(path)) addFolder(*folder);
}

void MemoryMachine::addDrive(const Text& root, DriveKind kind) {
  drives_.push_back({root, kind});
  addFolder(root);
}

const MemoryMachine::Entry* MemoryMachine::find(const Text& path) const {
  auto it = entries_.find(winpath::fold(path));
  return it == entries_.end() ? nullptr : &it->second;
}

std::optional<Text> MemoryMachine::registryText(Hive hive, RegistryView view, const Text& key,
                                                const Text& name) const {
  wait();
  auto k = registry_.find(keyId(hive, view, key));
  if (k == registry_.end()) return std::nullopt;
  auto v = k->second.values.find(winpath::fold(name));
  if (v == k->second.values.end()) return std::nullopt;
  return v->second;
}

std::vector<Text> MemoryMachine::registrySubkeys(Hive hive, RegistryView view, const Text& key,
                                                 size_t limit) const {
  wait();
  const auto [h, v, folded] = keyId(hive, view, key);
  std::vector<Text> names;
  for (const auto& [id, k] : registry_) {
    const auto& [idHive, idView, idKey] = id;
    // Once limit names are gathered, the rest are skipped; continue is used, so the whole map is
    // still walked.
    if (idHive != h || idView != v || names.size() == limit) continue;
    // Only direct children match, and each name comes from the stored spelling, not the folded
    // key.
    if (winpath::parent(idKey) == folded) names.push_back(winpath::lastName(k.spelling));
  }
  return names;
}

std::optional<Bytes> MemoryMachine::readSmallFile(const Text& path, size_t limit) const {
  wait();
  const Entry* e = find(path);
  // A missing path, a folder or content larger than limit gives none; content of exactly limit
  // bytes is returned.
  if (!e || e->folder || e->content.size() > limit) return std::nullopt;
  return e->content;
}

bool MemoryMachine::isFile(const Text& path) const {
  wait();
  // The path is recorded before the lookup, so every call is counted, whether it is found or not.
  fileChecks.push_back(path);
  const Entry* e = find(path);
  return e && !e->folder;
}

std::optional<int64_t> MemoryMachine::lastWritten(const Text& path) const {
  wait();
  const Entry* e = find(path);
  if (!e || e->folder) return std::nullopt;
  return e->written;
}

std::vector<Text> MemoryMachine::subfolders(const Text& folder, size_t limit) const {
  wait();
  const Text folded = winpath::fold(folder);
  std::vector<Text> names;
  for (const auto& [key, e] : entries_) {
    if (names.size() == limit) break;
    // The folder itself is excluded; each name keeps the spelling it was first recorded with.
    if (e.folder && key != folded && winpath::parent(key) == folded)
      names.push_back(winpath::lastName(e.spelling));
  }
  return names;
}

Text MemoryMachine::spelling(const Text& folder) const {
  wait();
  const Entry* e = find(folder);
  return e && e->folder ? e->spelling : Text();
}

}  // namespace pimsor
