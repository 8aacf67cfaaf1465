#pragma once
// GDI+ start-up and the "VireoLoadDialog" window class: dialogs of this
// class free their thread, picture and memory when destroyed and can be
// dragged by a press anywhere.
#include <windows.h>

namespace pimsor::ui {

inline constexpr wchar_t loadDialogClassName[] = L"VireoLoadDialog";
inline constexpr wchar_t threadProperty[] = L"Vireo_Thread";
inline constexpr wchar_t imageProperty[] = L"Vireo_Image";
inline constexpr wchar_t streamProperty[] = L"Vireo_Stream";
inline constexpr wchar_t hitMoveProperty[] = L"VireoHitMove";

// Starts GDI+ for drawing unless that start was already made.
void ensureGdiplus();
ULONG_PTR drawingToken();

// Starts GDI+ once more (the loading dialogs' own start), prepares the
// time frame dimension and registers the class.
void registerLoadDialogClass();
ULONG_PTR gdiplusToken();

// The GDI+ time frame dimension, {6AEDBD6D-3FB5-418A-83A6-7F45229DC872}.
const GUID& timeDimension();

LRESULT CALLBACK loadDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace pimsor::ui
