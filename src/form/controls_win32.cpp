/*
 * Window procedures and helpers for the form's own controls (picture boxes, picture buttons and
 * labels) and subclass procedures for progress bars and single-line edits. Each control window
 * carries its ControlData in GWLP_USERDATA; the procedures fetch it with dataOf and raise form
 * events through raiseSafely. Painting is double-buffered. Transparent labels and picture buttons
 * draw the parent picture box's look behind themselves. A press on a box or label becomes a drag
 * of the whole window unless the form handles LeftUp, in which case it is armed and reported on
 * release. The classes must be registered, through registerControlClasses, before windows of them
 * are created.
 */
#include "form/controls_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "base/codepage.h"
#include "form/line_break.h"

namespace pimsor::form::win32form {

// Converts GBK to UTF-16 and copies it unit by unit into a wstring, relying on wchar_t holding
// UTF-16 units, as it does on Windows.
std::wstring wide(const Text& gbkText) {
  std::u16string w = codepage::gbkToUtf16(gbkText);
  return std::wstring(w.begin(), w.end());
}

Text fromWide(const std::wstring& w) {
  return codepage::utf16ToGbk(std::u16string(w.begin(), w.end()));
}

// The buffer has one extra slot for the terminating null. Resizing to the count GetWindowTextW
// actually copied drops that null and also shortens the result if fewer characters came back. An
// empty window gives an empty string.
std::wstring windowText(HWND w) {
  int n = GetWindowTextLengthW(w);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Null for a window whose user data was never set.
ControlData* dataOf(HWND w) {
  return reinterpret_cast<ControlData*>(GetWindowLongPtrW(w, GWLP_USERDATA));
}

// Null data is ignored. Any exception from a handler is discarded, so none unwinds through a
// window procedure into the system's message dispatch.
void raiseSafely(ControlData* d, Event e) {
  if (!d) return;
  try {
    d->form->raise(d->id, e);
  } catch (...) {
  }
}

// Releasing the capture and then sending a caption press to the root window makes the system run
// its own move loop, so the whole top-level window follows the mouse.
void startWindowMove(HWND control) {
  HWND top = GetAncestor(control, GA_ROOT);
  ReleaseCapture();
  SendMessageW(top, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

namespace {

int widthOf(HDC dc, std::u16string_view s) {
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(s.data()), static_cast<int>(s.size()),
                        &size);
  return size.cx;
}

}  // namespace

std::vector<LabelLine> layOutLabel(HDC dc, const std::wstring& text, const RECT& r) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The floor of 1 keeps the division below from failing on a font that reports zero height.
  const int lineHeight = std::max<int>(tm.tmHeight, 1);
  const std::u16string t(text.begin(), text.end());
  const bool ownBreaks = t.find(u'\n') != std::u16string::npos;
  if (!ownBreaks && (height < 2 * lineHeight || widthOf(dc, t) <= width)) return {{text, r, true}};
  std::vector<std::u16string> lines =
      breakLines(t, width, [dc](std::u16string_view s) { return widthOf(dc, s); });
  // What does not fit is left out whole; the label keeps its size.
  lines.resize(std::min<size_t>(lines.size(), std::max(height / lineHeight, 1)));
  const int total = static_cast<int>(lines.size()) * lineHeight;
  // A text set in lines of its own starts at the top, as it always has.
  int top = ownBreaks ? r.top : r.top + (height - total) / 2;
  std::vector<LabelLine> out;
  for (const std::u16string& line : lines) {
    out.push_back({std::wstring(line.begin(), line.end()),
                   RECT{r.left, top, r.right, top + lineHeight}, false});
    top += lineHeight;
  }
  return out;
}

// Lays out a label as its paint does, with its own client rectangle and font. It uses the
// ControlData text when there is data, otherwise the window text.
std::vector<LabelLine> labelLines(HWND label) {
  RECT r;
  GetClientRect(label, &r);
  win32::WindowDc dc(label);
  // The font comes from WM_GETFONT, which labelProc answers from ControlData::font.
  win32::SelectGuard font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  ControlData* d = dataOf(label);
  return layOutLabel(dc.get(), d ? wide(d->text) : windowText(label), r);
}

namespace {

// A null image draws nothing; otherwise the image is stretched to fill the box with bilinear
// filtering.
void drawScaled(HDC dc, Gdiplus::Bitmap* image, const RECT& box) {
  if (!image) return;
  Gdiplus::Graphics g(dc);
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  g.DrawImage(image, Gdiplus::Rect(box.left, box.top, box.right - box.left, box.bottom - box.top));
}

// Paints a picture box's own look (background and picture) at `origin`,
// also used by transparent labels to draw what lies behind them.
void paintBox(HDC dc, ControlData* d, POINT origin) {
  RECT r;
  GetClientRect(d->window, &r);
  // The origin shifts the rectangle, so a child can paint the part of this box that lies under it.
  OffsetRect(&r, origin.x, origin.y);
  // With kNoColour the fill is skipped, and only the picture is drawn.
  if (d->design->background != kNoColour) {
    win32::UniqueBrush b(CreateSolidBrush(colour(d->design->background)));
    FillRect(dc, &r, b.get());
  }
  drawScaled(dc, d->image.get(), r);
}

void paintText(HDC dc, ControlData* d, const RECT& r) {
  SetBkMode(dc, TRANSPARENT);
  // Black is used when the design gives no text colour.
  SetTextColor(dc,
               d->design->foreground == kNoColour ? RGB(0, 0, 0) : colour(d->design->foreground));
  win32::SelectGuard font(dc, reinterpret_cast<HFONT>(SendMessageW(d->window, WM_GETFONT, 0, 0)));
  // DT_NOPREFIX shows '&' literally, and the kCentred flag chooses centred over left alignment.
  const UINT align = DT_NOPREFIX | ((d->design->flags & kCentred) ? DT_CENTER : DT_LEFT);
  for (LabelLine& line : layOutLabel(dc, wide(d->text), r)) {
    // A block marked alone is centred vertically in the whole rectangle; each broken line sits in
    // its own rectangle one line high.
    const UINT place = line.alone ? (DT_SINGLELINE | DT_VCENTER) : DT_SINGLELINE;
    DrawTextW(dc, line.text.c_str(), static_cast<int>(line.text.size()), &line.box, align | place);
  }
}

// Double-buffered paint of one of our own controls.
template <typename Paint>
void bufferedPaint(HWND w, Paint paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  // Everything is painted into a memory bitmap the size of the client area and copied to the
  // screen in one BitBlt, so partial drawing is never shown.
  win32::UniqueMemDc mem(CreateCompatibleDC(dc));
  win32::UniqueBitmap bmp(CreateCompatibleBitmap(dc, r.right, r.bottom));
  {
    win32::SelectGuard sel(mem.get(), bmp.get());
    paint(mem.get(), r);
    BitBlt(dc, 0, 0, r.right, r.bottom, mem.get(), 0, 0, SRCCOPY);
  }
  EndPaint(w, &ps);
}

}  // namespace

// Handles messages that a parent receives about its child controls. It returns true with result
// set when it handled one, and false so the caller falls through to its own handling.
// pictureBoxProc calls it, since picture boxes parent other controls.
bool handleChildMessages(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND: {
      ControlData* d = dataOf(reinterpret_cast<HWND>(lp));
      if (!d) return false;
      // Only BN_CLICKED from push buttons and EN_CHANGE from edit boxes raise events. Other
      // command notifications from known controls are still consumed with result 0.
      if (d->design->kind == Kind::PushButton && HIWORD(wp) == BN_CLICKED) {
        raiseSafely(d, Event::Click);
      } else if (d->design->kind == Kind::EditBox && HIWORD(wp) == EN_CHANGE) {
        // A programmatic set raises the event itself, exactly once.
        if (!d->settingText) raiseSafely(d, Event::TextChanged);
      }
      result = 0;
      return true;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      ControlData* d = dataOf(hdr->hwndFrom);
      if (!d || d->design->kind != Kind::ListView) return false;
      // Enter and double-click both come as an activation; its item index
      // is unreliable for Enter, so handlers read the selection instead.
      if (hdr->code == LVN_ITEMACTIVATE) raiseSafely(d, Event::ItemActivated);
      result = 0;
      return true;
    }
    // Edit boxes take their design colours and their ControlData brush. Read-only or disabled
    // edits ask through WM_CTLCOLORSTATIC, so both messages are answered.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      ControlData* d = dataOf(reinterpret_cast<HWND>(lp));
      if (!d || d->design->kind != Kind::EditBox) return false;
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, colour(d->design->foreground));
      SetBkColor(dc, colour(d->design->background));
      result = reinterpret_cast<LRESULT>(d->brush.get());
      return true;
    }
  }
  return false;
}

namespace {

LRESULT pressForMove(HWND w, ControlData* d, LPARAM lp) {
  // LeftDown is raised first. If a handler destroyed the window, nothing more is done with it.
  raiseSafely(d, Event::LeftDown);
  if (!IsWindow(w)) return 0;
  // When the form handles LeftUp, the press is armed: the mouse is captured and the point recorded
  // so a drag can still be told apart. Otherwise the window move starts at once.
  if (d->form->handles(d->id, Event::LeftUp)) {
    d->armed = true;
    d->pressedAt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    SetCapture(w);
  } else {
    startWindowMove(w);
  }
  return 0;
}

// The release of a press that pressForMove kept for its LeftUp handler.
LRESULT releaseArmed(ControlData* d) {
  if (d && d->armed) {
    d->armed = false;
    ReleaseCapture();
    raiseSafely(d, Event::LeftUp);
  }
  return 0;
}

LRESULT CALLBACK pictureBoxProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ControlData* d = dataOf(w);
  LRESULT result = 0;
  if (d && handleChildMessages(msg, wp, lp, result)) return result;
  switch (msg) {
    // Returning 1 skips the erase; WM_PAINT covers the whole client area.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (!d) break;
      bufferedPaint(w, [d](HDC dc, const RECT&) { paintBox(dc, d, {0, 0}); });
      return 0;
    case WM_LBUTTONDOWN:
      if (!d) break;
      return pressForMove(w, d, lp);
    case WM_MOUSEMOVE:
      // Moving beyond the system drag distance turns an armed press into a window move, and no
      // LeftUp follows. For example, with a threshold of 4, a move of 5 pixels starts the drag.
      if (d && d->armed && (wp & MK_LBUTTON)) {
        int dx = GET_X_LPARAM(lp) - d->pressedAt.x, dy = GET_Y_LPARAM(lp) - d->pressedAt.y;
        if (abs(dx) > GetSystemMetrics(SM_CXDRAG) || abs(dy) > GetSystemMetrics(SM_CYDRAG)) {
          d->armed = false;
          startWindowMove(w);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      return releaseArmed(d);
    // Losing the capture, whether to startWindowMove or to another window, disarms the press, so a
    // later release raises nothing.
    case WM_CAPTURECHANGED:
      if (d) d->armed = false;
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

LRESULT CALLBACK labelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ControlData* d = dataOf(w);
  switch (msg) {
    // A label draws its text itself, in the font the form gives it for the
    // window's DPI (the form owns the font).
    case WM_SETFONT:
      if (!d) break;
      d->font = reinterpret_cast<HFONT>(wp);
      if (LOWORD(lp)) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return d ? reinterpret_cast<LRESULT>(d->font) : 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      if (!d) break;
      bufferedPaint(w, [d, w](HDC dc, const RECT& r) {
        if (d->design->kind == Kind::TransparentLabel) {
          // Draw the parent's own look behind the text.
          HWND parent = GetParent(w);
          ControlData* pd = dataOf(parent);
          RECT mine;
          GetWindowRect(w, &mine);
          // The label's rectangle in parent coordinates gives the offset at which the parent's
          // look is painted, so the part under the label lines up with what surrounds it.
          MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&mine), 2);
          if (pd && pd->design->kind == Kind::PictureBox) {
            paintBox(dc, pd, {-mine.left, -mine.top});
          } else {
            // A transparent label whose parent is not a picture box gets the system window colour.
            FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
          }
        } else {
          win32::UniqueBrush b(CreateSolidBrush(colour(d->design->background)));
          FillRect(dc, &r, b.get());
        }
        paintText(dc, d, r);
      });
      return 0;
    case WM_LBUTTONDOWN:
      if (!d) break;
      return pressForMove(w, d, lp);
    case WM_LBUTTONUP:
      return releaseArmed(d);
  }
  return DefWindowProcW(w, msg, wp, lp);
}

LRESULT CALLBACK pictureButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  ControlData* d = dataOf(w);
  // Without data the button behaves as a plain window.
  if (!d) return DefWindowProcW(w, msg, wp, lp);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      bufferedPaint(w, [d](HDC dc, const RECT& r) {
        // Behind a picture with transparent parts lies the parent's look.
        HWND parent = GetParent(d->window);
        ControlData* pd = dataOf(parent);
        RECT mine;
        GetWindowRect(d->window, &mine);
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&mine), 2);
        if (pd) paintBox(dc, pd, {-mine.left, -mine.top});
        Gdiplus::Bitmap* pic = d->image.get();
        // The pressed image wins when the button is pressed or checked, then the hover image. Each
        // falls back to the normal image when it is absent.
        if ((d->pressed || d->checked) && d->pressedImage)
          pic = d->pressedImage.get();
        else if (d->hovered && d->hoverImage)
          pic = d->hoverImage.get();
        drawScaled(dc, pic, r);
      });
      return 0;
    case WM_MOUSEMOVE:
      // Leave tracking is requested once each time the mouse enters, which is what brings
      // WM_MOUSELEAVE.
      if (!d->hovered) {
        d->hovered = true;
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, w, 0};
        TrackMouseEvent(&t);
        InvalidateRect(w, nullptr, FALSE);
      }
      return 0;
    case WM_MOUSELEAVE:
      d->hovered = false;
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case BM_SETCHECK:
      // Any value other than BST_CHECKED, the indeterminate state included, unchecks the button.
      d->checked = wp == BST_CHECKED;
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case BM_GETCHECK:
      return d->checked ? BST_CHECKED : BST_UNCHECKED;
    case WM_LBUTTONDOWN:
      d->pressed = true;
      SetCapture(w);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      bool wasPressed = d->pressed;
      d->pressed = false;
      ReleaseCapture();
      InvalidateRect(w, nullptr, FALSE);
      RECT r;
      GetClientRect(w, &r);
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // A click needs the press to have started on this button and the release to land inside it,
      // so dragging off before releasing cancels the click.
      if (wasPressed && PtInRect(&r, pt)) raiseSafely(d, Event::Click);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Only another window taking the mouse cancels a press: the button
      // animation releases the capture itself before the release arrives.
      if (lp && reinterpret_cast<HWND>(lp) != w) d->pressed = false;
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK progressProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  // A press on a progress bar raises LeftDown and then always drags the window, unless a handler
  // destroyed it. Other messages go on to the control's own procedure.
  if (msg == WM_LBUTTONDOWN) {
    raiseSafely(dataOf(w), Event::LeftDown);
    if (IsWindow(w)) startWindowMove(w);
    return 0;
  }
  return DefSubclassProc(w, msg, wp, lp);
}

LRESULT CALLBACK singleLineEditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  // Enter raises the Enter event and is not passed on to the edit control.
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    raiseSafely(dataOf(w), Event::Enter);
    return 0;
  }
  // The character Enter leaves behind would only beep.
  if (msg == WM_CHAR && wp == L'\r') return 0;
  return DefSubclassProc(w, msg, wp, lp);
}

namespace {

// An icon of the executable at the system's size for `metric`; shared
// icons belong to the system, nothing releases them.
HICON programIcon(int resource, int metricX, int metricY) {
  // A resource id of 0 means no icon.
  if (!resource) return nullptr;
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource),
                                       IMAGE_ICON, GetSystemMetrics(metricX),
                                       GetSystemMetrics(metricY), LR_SHARED));
}

}  // namespace

// The large and small icons are loaded at the system's sizes. Without an icon id, the class gets
// none.
void registerClass(const wchar_t* name, WNDPROC proc, int icon) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = programIcon(icon, SM_CXICON, SM_CYICON);
  wc.hIconSm = programIcon(icon, SM_CXSMICON, SM_CYSMICON);
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// A window larger than the screen gets a negative position.
POINT centredOnPrimaryScreen(int width, int height) {
  return {(GetSystemMetrics(SM_CXSCREEN) - width) / 2,
          (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
}

void registerControlClasses() {
  // After the first call, later calls return without registering again.
  static bool registered = false;
  if (registered) return;
  registerClass(kPictureBoxClass, pictureBoxProc);
  registerClass(kPictureButtonClass, pictureButtonProc);
  registerClass(kLabelClass, labelProc);
  registered = true;
}

}  // namespace pimsor::form::win32form
