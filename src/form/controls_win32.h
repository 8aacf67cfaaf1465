#pragma once
// Inside the Win32 form: what each control keeps, the window classes of
// the controls we draw ourselves, and what the form, the controls and the
// dialogs share.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/win32/gdiplus.h"
#include "base/win32/handles.h"
#include "form/form_win32.h"
#include "form/scaling.h"

namespace pimsor::form {

struct Win32Form::ControlData {
  Win32Form* form = nullptr;
  int id = 0;
  const ControlDesign* design = nullptr;
  Box place;  // in the parent's design units; setLeft moves it
  HWND window = nullptr;
  Text text;  // labels draw it themselves
  // The pictures as image-file bytes: the design's for the window's DPI, or
  // what the program set.
  Bytes picture, hoverPicture, pressedPicture;
  bool designPicture = false;  // `picture` is still the design's
  std::unique_ptr<Gdiplus::Bitmap> image, hoverImage, pressedImage;
  win32::UniqueBrush brush;
  HFONT font = nullptr;  // labels: the form's font, which the form owns
  std::vector<Text> items;
  bool hovered = false, pressed = false, checked = false;
  bool settingText = false;  // an edit box's text is being set by the program
  // A press on a box that wants its release: the window moves only once
  // the mouse has really been dragged, so a click still reaches LeftUp.
  bool armed = false;
  POINT pressedAt{};
};

namespace win32form {

using ControlData = Win32Form::ControlData;

inline constexpr wchar_t kPictureBoxClass[] = L"PimsorPictureBox";
inline constexpr wchar_t kPictureButtonClass[] = L"PimsorPictureButton";
inline constexpr wchar_t kLabelClass[] = L"PimsorLabel";
inline constexpr UINT_PTR kProgressSubclass = 1;
inline constexpr UINT_PTR kEditSubclass = 2;

std::wstring wide(const Text& gbkText);
Text fromWide(const std::wstring& w);
std::wstring windowText(HWND w);
inline COLORREF colour(int32_t c) {
  return static_cast<COLORREF>(c);
}

ControlData* dataOf(HWND w);
// Raises an event without letting a handler's exception unwind into Win32.
void raiseSafely(ControlData* d, Event e);
void startWindowMove(HWND control);
// What a parent does for its children: commands, notifications, colours.
bool handleChildMessages(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

// Registers a class of ours; its windows show the executable's icon with
// that resource number (0: none).
void registerClass(const wchar_t* name, WNDPROC proc, int icon = 0);
// The classes of the picture boxes, picture buttons and labels, once.
void registerControlClasses();
LRESULT CALLBACK progressProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR);
// Single-line edit boxes: Enter raises Event::Enter instead of a beep.
LRESULT CALLBACK singleLineEditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR);

POINT centredOnPrimaryScreen(int width, int height);

// One line of a label's text and the box it is drawn in. A text that fits
// on one line is `alone`: drawn centred on the label's height.
struct LabelLine {
  std::wstring text;
  RECT box;
  bool alone = false;
};
// A label's text in the lines it is drawn in, measured in the font
// selected into `dc`: broken where it is wider than `r` and `r` holds more
// than one line, the lines centred on its height.
std::vector<LabelLine> layOutLabel(HDC dc, const std::wstring& text, const RECT& r);
// What a label of ours draws, in its font.
std::vector<LabelLine> labelLines(HWND label);

}  // namespace win32form
}  // namespace pimsor::form
