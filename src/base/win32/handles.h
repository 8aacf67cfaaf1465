#pragma once
// One owner per Win32 handle, GDI object and DC. Non-copyable, movable.
#include <windows.h>
#include <wininet.h>

#include <functional>
#include <memory>
#include <utility>

namespace pimsor::win32 {

template <typename T, typename Traits>
class Unique {
 public:
  Unique() = default;
  explicit Unique(T h) : h_(h) {}
  ~Unique() { reset(); }
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  Unique(Unique&& o) noexcept : h_(std::exchange(o.h_, Traits::invalid())) {}
  Unique& operator=(Unique&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, Traits::invalid());
    }
    return *this;
  }
  T get() const { return h_; }
  T release() { return std::exchange(h_, Traits::invalid()); }
  void reset(T h = Traits::invalid()) {
    if (h_ != Traits::invalid()) Traits::close(h_);
    h_ = h;
  }
  explicit operator bool() const { return h_ != Traits::invalid(); }

 private:
  T h_ = Traits::invalid();
};

struct HandleTraits {
  static HANDLE invalid() { return nullptr; }
  static void close(HANDLE h) { CloseHandle(h); }
};
struct FileTraits {
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) { CloseHandle(h); }
};
template <typename G>
struct GdiTraits {
  static G invalid() { return nullptr; }
  static void close(G h) { DeleteObject(h); }
};
struct MemDcTraits {
  static HDC invalid() { return nullptr; }
  static void close(HDC h) { DeleteDC(h); }
};
struct IconTraits {
  static HICON invalid() { return nullptr; }
  static void close(HICON h) { DestroyIcon(h); }
};
struct WindowTraits {
  static HWND invalid() { return nullptr; }
  static void close(HWND h) { DestroyWindow(h); }
};
struct FindTraits {
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) { FindClose(h); }
};
struct RegistryKeyTraits {
  static HKEY invalid() { return nullptr; }
  static void close(HKEY h) { RegCloseKey(h); }
};
struct InternetTraits {
  static HINTERNET invalid() { return nullptr; }
  static void close(HINTERNET h) { InternetCloseHandle(h); }
};

using UniqueHandle = Unique<HANDLE, HandleTraits>;    // events, threads, timers, mappings
using UniqueFile = Unique<HANDLE, FileTraits>;        // CreateFileW results
using UniqueFind = Unique<HANDLE, FindTraits>;        // FindFirstFileW searches
using UniqueBitmap = Unique<HBITMAP, GdiTraits<HBITMAP>>;
using UniqueFont = Unique<HFONT, GdiTraits<HFONT>>;
using UniqueBrush = Unique<HBRUSH, GdiTraits<HBRUSH>>;
using UniqueRegion = Unique<HRGN, GdiTraits<HRGN>>;
using UniqueMemDc = Unique<HDC, MemDcTraits>;
using UniqueIcon = Unique<HICON, IconTraits>;
using UniqueWindow = Unique<HWND, WindowTraits>;
using UniqueInternet = Unique<HINTERNET, InternetTraits>;  // WinInet handles
using UniqueRegistryKey = Unique<HKEY, RegistryKeyTraits>;

// A DC borrowed with GetDC, released to its window.
class WindowDc {
 public:
  explicit WindowDc(HWND w) : WindowDc(w, GetDC(w)) {}
  // The DC of the whole window, frame included (GetWindowDC).
  static WindowDc whole(HWND w) { return WindowDc(w, GetWindowDC(w)); }
  ~WindowDc() {
    if (dc_) ReleaseDC(w_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  WindowDc(HWND w, HDC dc) : w_(w), dc_(dc) {}
  HWND w_;
  HDC dc_;
};

// Puts back the object that SelectObject replaced.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
  ~SelectGuard() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Runs `work` on a new thread, which owns it from then on and lets no
// exception out. Returns the thread's handle; none when no thread could be
// started, and `work` is then dropped unrun.
inline UniqueHandle startThread(std::function<void()> work) {
  struct Start {
    static DWORD WINAPI main(void* parameter) {
      std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(parameter));
      try {
        (*owned)();
      } catch (...) {
      }
      return 0;
    }
  };
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  UniqueHandle thread(CreateThread(nullptr, 0, &Start::main, owned.get(), 0, nullptr));
  if (thread) owned.release();  // the thread's now
  return thread;
}

}  // namespace pimsor::win32
