// The form adapter: the main window, its controls' properties and the
// layout at the window's DPI. The controls' own window procedures are in
// controls_win32.cpp, the dialogs in dialogs_win32.cpp.
#include "form/form_win32.h"

#include <commctrl.h>

#include <string>

#include "base/codepage.h"
#include "base/win32/dpi.h"
#include "form/controls_win32.h"

namespace pimsor::form {

using namespace win32form;

namespace {

constexpr UINT kGiveFocusBack = WM_APP + 0x52;  // posted to the main window
// Point sizes of the window's text and of the page headers: 12 and 16
// pixels at 96 DPI.
constexpr int kTextPoints = 9;
constexpr int kHeaderPoints = 12;

// Where the window goes on `monitor` of `monitorDpi`: inside its work area,
// at the largest scale up to the monitor's that fits there.
Placement placeOn(const WindowDesign& design, HMONITOR monitor, int monitorDpi,
                  std::optional<Point> corner = std::nullopt) {
  Box work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcWork;
    work = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  return placeWindow(work, monitorDpi, design.width, design.height, corner);
}

RECT rectOf(const Box& b) {
  return {b.x, b.y, b.x + b.width, b.y + b.height};
}

}  // namespace

struct Win32Form::Resources {
  win32::UniqueFont font;
  win32::UniqueFont headerFont;
  HIMAGELIST images = nullptr;
  Bytes iconStrip;  // the list's icons at 100 %, for another DPI
  ~Resources() {
    if (images) ImageList_Destroy(images);
  }
};

LRESULT CALLBACK Win32Form::windowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  LRESULT result = 0;
  if (self && handleChildMessages(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(w, &r);
      win32::UniqueBrush b(CreateSolidBrush(colour(self ? self->design_.background : 0)));
      FillRect(reinterpret_cast<HDC>(wp), &r, b.get());
      return 1;
    }
    case WM_LBUTTONDOWN:
      startWindowMove(w);
      return 0;
    case WM_ACTIVATE:
      if (!self) break;
      if (LOWORD(wp) == WA_INACTIVE) {
        // Comes before the control loses the focus, so it can still be read.
        HWND f = GetFocus();
        self->focusOnActivation_ = f && IsChild(w, f) ? f : nullptr;
      } else if (!HIWORD(wp) && self->giveFocusBack()) {
        return 0;  // DefWindowProc would put the focus on the window itself
      }
      break;
    case WM_SETFOCUS:
      // A restore from the taskbar hands the focus to the window itself; it
      // passes it on to the control that is owed it.
      if (self && self->giveFocusBack()) return 0;
      break;
    case WM_SIZE:
      if (!self) break;
      if (wp == SIZE_MINIMIZED) {
        // Windows takes the focus from a minimised window; Wine without a
        // window manager leaves it on the control, which would then take
        // keys that the user cannot see going anywhere.
        HWND f = GetFocus();
        if (f && IsChild(w, f)) {
          self->focusOnActivation_ = f;
          SetFocus(nullptr);
        }
      } else {
        // A restore may set the focus while the window is still minimised.
        PostMessageW(w, kGiveFocusBack, 0, 0);
      }
      break;
    case kGiveFocusBack:
      if (self) {
        HWND f = GetFocus();
        if (!f || f == w) self->giveFocusBack();
      }
      return 0;
    case WM_DPICHANGED:
      // Moved to a monitor of another scale, or the scale was changed.
      if (self) {
        try {
          self->followMonitor(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        } catch (...) {
        }
      }
      return 0;
    case WM_EXITSIZEMOVE:
      // Dropped on another monitor of the same scale: its work area may be
      // smaller.
      if (self) {
        try {
          self->keepOnMonitor(false);
        } catch (...) {
        }
      }
      break;
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
      // Another resolution, or the taskbar moved or grew.
      if (self && (msg == WM_DISPLAYCHANGE || wp == SPI_SETWORKAREA)) {
        try {
          self->keepOnMonitor(true);
        } catch (...) {
        }
      }
      break;
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case WM_DESTROY:
      if (self) self->window_ = nullptr;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

Win32Form::Win32Form(const WindowDesign& design, PictureSource pictures, const wchar_t* className,
                     int iconResource)
    : design_(design), pictures_(pictures), res_(std::make_unique<Resources>()) {
  registerControlClasses();
  registerClass(className, windowProc, iconResource);

  // On the monitor under the pointer, where the player has just started
  // the program, at the system's DPI; the window's own is known once it
  // exists.
  POINT pointer{};
  GetCursorPos(&pointer);
  monitor_ = MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
  Placement at = placeOn(design, monitor_, win32::systemDpi());
  dpi_ = at.dpi;
  window_ = CreateWindowExW(WS_EX_APPWINDOW, className, wide(gbk(design.title)).c_str(),
                            WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX | WS_SYSMENU, at.window.x,
                            at.window.y, at.window.width, at.window.height, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (!window_) return;
  monitor_ = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
  if (const Placement own = placeOn(design, monitor_, win32::windowDpi(window_)); own != at) {
    at = own;
    dpi_ = at.dpi;
    SetWindowPos(window_, nullptr, at.window.x, at.window.y, at.window.width, at.window.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  makeFonts();
  createControls();
}

Win32Form::~Win32Form() {
  if (window_) DestroyWindow(window_);
}

int Win32Form::scaled(int designUnits) const {
  return scale(designUnits, dpi_);
}

void Win32Form::makeFonts() {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcscpy(lf.lfFaceName, L"微软雅黑");
  lf.lfHeight = -MulDiv(kTextPoints, dpi_, 72);
  res_->font.reset(CreateFontIndirectW(&lf));
  lf.lfHeight = -MulDiv(kHeaderPoints, dpi_, 72);
  res_->headerFont.reset(CreateFontIndirectW(&lf));
}

// The page headers are the tall labels.
HFONT Win32Form::fontOf(const ControlDesign& cd) const {
  const bool header = (cd.kind == Kind::Label && cd.height >= 39) || (cd.flags & kLargeText);
  return header ? res_->headerFont.get() : res_->font.get();
}

// The design's pictures of a control, chosen for the window's DPI; the
// 100 % ones where a larger one is missing.
void Win32Form::loadDesignPictures(ControlData& d) {
  const ControlDesign& cd = *d.design;
  auto load = [this](const char* name, Bytes& bytes, std::unique_ptr<Gdiplus::Bitmap>& image) {
    if (!name) return;
    bytes = pictures_(pictureForDpi(name, dpi_).c_str());
    if (bytes.empty()) bytes = pictures_(name);
    image = win32::decodeImage(bytes);
  };
  load(cd.picture, d.picture, d.image);
  load(cd.hoverPicture, d.hoverPicture, d.hoverImage);
  load(cd.pressedPicture, d.pressedPicture, d.pressedImage);
  d.designPicture = cd.picture != nullptr;
}

// Where a control stands at the window's DPI, in its parent's pixels.
Box Win32Form::scaledPlace(const ControlData& d) const {
  Point origin;
  for (int p = d.design->parent; p >= 0; p = design_.controls[static_cast<size_t>(p)].parent) {
    origin.x += data(p).place.x;
    origin.y += data(p).place.y;
  }
  return scaleBox(d.place, origin, dpi_);
}

void Win32Form::place(int id) {
  const Box box = scaledPlace(data(id));
  SetWindowPos(data(id).window, nullptr, box.x, box.y, box.width, box.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Form::createControls() {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  for (size_t i = 0; i < design_.controls.size(); ++i) {
    const ControlDesign& cd = design_.controls[i];
    auto d = std::make_unique<ControlData>();
    d->form = this;
    d->id = static_cast<int>(i);
    d->design = &cd;
    d->place = {cd.x, cd.y, cd.width, cd.height};
    d->text = gbk(cd.text);
    HWND parent = cd.parent < 0 ? window_ : controls_[static_cast<size_t>(cd.parent)]->window;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (cd.visible ? WS_VISIBLE : 0) |
                  (cd.enabled ? 0 : WS_DISABLED);
    const wchar_t* cls = kPictureBoxClass;
    switch (cd.kind) {
      case Kind::PictureBox:
        style |= WS_CLIPCHILDREN;
        break;
      case Kind::PictureButton:
        cls = kPictureButtonClass;
        break;
      case Kind::PushButton:
        cls = L"BUTTON";
        style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
      case Kind::EditBox:
        cls = L"EDIT";
        style |= WS_BORDER | WS_TABSTOP | ((cd.flags & kCentred) ? ES_CENTER : 0);
        style |= (cd.flags & kMultiLine) ? (ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN)
                                         : ES_AUTOHSCROLL;
        break;
      case Kind::Label:
      case Kind::TransparentLabel:
        cls = kLabelClass;
        break;
      case Kind::ListView:
        cls = WC_LISTVIEWW;
        style |= LVS_ICON | LVS_SINGLESEL | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS | WS_TABSTOP;
        break;
      case Kind::ProgressBar:
        cls = PROGRESS_CLASSW;
        break;
    }
    const Box box = scaledPlace(*d);
    HWND w = CreateWindowExW(0, cls, wide(d->text).c_str(), style, box.x, box.y, box.width,
                             box.height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 100)), inst, nullptr);
    d->window = w;
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d.get()));
    if (cd.background != kNoColour) d->brush.reset(CreateSolidBrush(colour(cd.background)));
    loadDesignPictures(*d);
    if (cd.kind == Kind::ListView) {
      ListView_SetExtendedListViewStyle(w, LVS_EX_FLATSB | LVS_EX_DOUBLEBUFFER);
      ListView_SetBkColor(w, colour(cd.background));
      ListView_SetTextBkColor(w, colour(cd.background));
      ListView_SetTextColor(w, colour(cd.foreground));
    }
    if (cd.kind == Kind::EditBox && !(cd.flags & kMultiLine))
      SetWindowSubclass(w, singleLineEditProc, kEditSubclass, 0);
    if (cd.kind == Kind::ProgressBar) {
      SendMessageW(w, PBM_SETRANGE32, 0, 100);
      SetWindowSubclass(w, progressProc, kProgressSubclass, 0);
    }
    controls_.push_back(std::move(d));
    // Later rows lie above earlier ones, so the overlay covers everything.
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(cd)), FALSE);
  }
}

void Win32Form::changeDpi(int dpi, const RECT& bounds) {
  if (!window_ || dpi <= 0) return;
  dpi_ = dpi;
  // The controls hold the old fonts until they have the new ones.
  const win32::UniqueFont oldFont = std::move(res_->font),
                          oldHeaderFont = std::move(res_->headerFont);
  makeFonts();
  SetWindowPos(window_, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
  for (auto& d : controls_) {
    place(d->id);
    SendMessageW(d->window, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(*d->design)), TRUE);
    if (d->designPicture) loadDesignPictures(*d);
    if (d->design->kind == Kind::ListView && !d->items.empty()) fillImageList(d->id);
  }
  RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
  if (dpiChanged_) dpiChanged_();
}

void Win32Form::followMonitor(int monitorDpi, const RECT& suggested) {
  if (!window_ || monitorDpi <= 0) return;
  monitor_ = MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST);
  const Placement p = placeOn(design_, monitor_, monitorDpi, Point{suggested.left, suggested.top});
  changeDpi(p.dpi, rectOf(p.window));
}

void Win32Form::keepOnMonitor(bool evenOnTheSameMonitor) {
  if (!window_ || IsIconic(window_)) return;
  HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
  if (monitor == monitor_ && !evenOnTheSameMonitor) return;
  monitor_ = monitor;
  RECT r;
  if (!GetWindowRect(window_, &r)) return;
  const Placement p = placeOn(design_, monitor, win32::windowDpi(window_), Point{r.left, r.top});
  if (p.dpi != dpi_) {
    changeDpi(p.dpi, rectOf(p.window));
  } else if (p.window.x != r.left || p.window.y != r.top) {
    SetWindowPos(window_, nullptr, p.window.x, p.window.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

Win32Form::ControlData& Win32Form::data(int id) const { return *controls_.at(static_cast<size_t>(id)); }

bool Win32Form::visible(int id) const {
  return (GetWindowLongW(data(id).window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32Form::setVisible(int id, bool visible) {
  ShowWindow(data(id).window, visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32Form::enabled(int id) const { return IsWindowEnabled(data(id).window) != FALSE; }
void Win32Form::setEnabled(int id, bool enabled) { EnableWindow(data(id).window, enabled); }

int Win32Form::left(int id) const {
  return data(id).place.x;
}

void Win32Form::setLeft(int id, int x) {
  data(id).place.x = x;
  place(id);
}

Text Win32Form::text(int id) const {
  ControlData& d = data(id);
  if (d.design->kind == Kind::Label || d.design->kind == Kind::TransparentLabel) return d.text;
  return fromWide(windowText(d.window));
}

void Win32Form::setText(int id, const Text& text) {
  ControlData& d = data(id);
  d.text = text;
  if (d.design->kind == Kind::EditBox) {
    // Suppress the control's own notification and raise one ourselves, so
    // the event comes exactly once, also for the same text.
    d.settingText = true;
    SetWindowTextW(d.window, wide(text).c_str());
    d.settingText = false;
    raise(id, Event::TextChanged);
    return;
  }
  SetWindowTextW(d.window, wide(text).c_str());
  if (d.design->kind == Kind::TransparentLabel || d.design->kind == Kind::Label)
    InvalidateRect(d.window, nullptr, FALSE);
}

Bytes Win32Form::picture(int id) const { return data(id).picture; }

void Win32Form::setPicture(int id, Bytes imageFile) {
  ControlData& d = data(id);
  d.designPicture = false;
  d.image = win32::decodeImage(imageFile);
  d.picture = std::move(imageFile);
  InvalidateRect(d.window, nullptr, FALSE);
  // Transparent labels on this box show the new picture behind them.
  for (HWND child = GetWindow(d.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    InvalidateRect(child, nullptr, FALSE);
}

// Sent, not only stored: a picture button dressed with fades draws its
// check itself.
void Win32Form::setChecked(int id, bool checked) {
  SendMessageW(data(id).window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A cue banner: drawn by the edit control of Common Controls 6, which the
// program's manifest asks for; an older one ignores the message.
void Win32Form::setHint(int id, const Text& hint) {
  const ControlData& d = data(id);
  if (d.design->kind != Kind::EditBox) return;
  SendMessageW(d.window, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(wide(hint).c_str()));
}

void Win32Form::setProgress(int id, int position) {
  SendMessageW(data(id).window, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

namespace {

bool enabledWithParents(HWND w, HWND top) {
  for (; w && w != top; w = GetParent(w))
    if (!IsWindowEnabled(w)) return false;
  return true;
}

}  // namespace

// SetFocus fails for a child of a minimised window, so the control waits
// for the activation that restores it.
void Win32Form::setFocus(int id) {
  HWND target = data(id).window;
  if (!enabledWithParents(target, window_)) return;
  if (IsIconic(window_)) {
    focusOnActivation_ = target;
    return;
  }
  focusOnActivation_ = nullptr;
  SetFocus(target);
}

// The control stays owed the focus until the window is deactivated again
// or the program moves the focus: a restore hands the focus to the window
// more than once.
bool Win32Form::giveFocusBack() {
  if (IsIconic(window_)) return false;
  HWND target = focusOnActivation_;
  if (!target || !IsChild(window_, target) || !IsWindowVisible(target) ||
      !enabledWithParents(target, window_))
    return false;
  SetFocus(target);
  return true;
}

int Win32Form::focus() const {
  HWND f = GetFocus();
  for (const auto& d : controls_)
    if (d->window == f) return d->id;
  return -1;
}

void* Win32Form::handle(int id) const { return data(id).window; }

void Win32Form::setListItems(int id, const std::vector<Text>& captions, const Bytes& iconStrip) {
  ControlData& d = data(id);
  d.items = captions;
  res_->iconStrip = iconStrip;
  HWND lv = d.window;
  ListView_DeleteAllItems(lv);
  fillImageList(id);
  for (size_t i = 0; i < captions.size(); ++i) {
    std::wstring w = wide(captions[i]);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    item.pszText = w.data();
    item.iImage = static_cast<int>(i);
    SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
}

// The list's icons at the window's DPI: a strip of square icons as high
// as the strip, each scaled on its own so that no icon bleeds into the
// next.
void Win32Form::fillImageList(int id) {
  HWND lv = data(id).window;
  if (res_->images) ImageList_Destroy(res_->images);
  res_->images = nullptr;
  auto strip = win32::decodeImage(res_->iconStrip);
  if (!strip) return;
  const int side = static_cast<int>(strip->GetHeight());
  const int count = side > 0 ? static_cast<int>(strip->GetWidth()) / side : 0;
  const int scaledSide = scaled(side);
  if (scaledSide != side) {
    auto icons =
        std::make_unique<Gdiplus::Bitmap>(count * scaledSide, scaledSide, PixelFormat32bppARGB);
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<Gdiplus::Bitmap> icon(
          strip->Clone(i * side, 0, side, side, PixelFormat32bppARGB));
      auto big = icon ? win32::scaleImage(*icon, scaledSide, scaledSide) : nullptr;
      if (!big) continue;
      Gdiplus::Graphics g(icons.get());
      g.DrawImage(big.get(), i * scaledSide, 0, scaledSide, scaledSide);
    }
    strip = std::move(icons);
  }
  res_->images = ImageList_Create(scaledSide, scaledSide, ILC_COLOR32 | ILC_MASK, count, 0);
  // The strip's pixels go in as a 32-bit DIB so their alpha is kept.
  HBITMAP hbm = nullptr;
  strip->GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &hbm);
  win32::UniqueBitmap owned(hbm);
  ImageList_Add(res_->images, owned.get(), nullptr);
  ListView_SetImageList(lv, res_->images, LVSIL_NORMAL);
}

int Win32Form::selectedIndex(int id) const {
  return ListView_GetNextItem(data(id).window, -1, LVNI_SELECTED);
}

Text Win32Form::itemCaption(int id, int index) const { return captionAt(data(id).items, index); }

void Win32Form::selectItem(int id, int index) {
  HWND lv = data(id).window;
  ListView_SetItemState(lv, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(lv, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void Win32Form::makeItemVisible(int id, int index) { ListView_EnsureVisible(data(id).window, index, FALSE); }

void Win32Form::showWindow() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
}

bool Win32Form::windowVisible() const { return window_ && IsWindowVisible(window_); }
void Win32Form::minimise() { ShowWindow(window_, SW_MINIMIZE); }

void Win32Form::requestDestroy() {
  destroyRequested_ = true;
  if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
}

Win32Form::ButtonPictures Win32Form::buttonPictures(int id) const {
  const ControlData& d = data(id);
  RECT r{};
  GetClientRect(d.window, &r);
  return {d.picture, d.hoverPicture, d.pressedPicture, r.right, r.bottom};
}

}  // namespace pimsor::form
