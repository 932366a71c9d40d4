// Helpers of the caption, menu and ribbon GUI tests: a scripted driver that acts inside a nested
// loop from a thread timer, the open popup menus of the thread, mouse input and screen captures.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CQelMenuBar2;
class CImage;

// Runs `open` (which enters a nested loop) while a thread timer runs the steps one per tick; the
// steps left when `open` returns are dropped. Every popup still open afterwards is closed.
void RunScripted(const std::function<void()>& open, std::vector<std::function<void()>> steps, UINT period = 40);
// The presses, keys, activations and ends of windows the last scripted loop saw, for a failure's word.
std::string ScriptedNews();
// The popup menus of this thread, root first, then each open submenu in turn.
std::vector<CQelMenuBar2*> OpenPopups();
// The centre of an entry of a popup in screen coordinates.
POINT EntryCentre(CQelMenuBar2* popup, int entry);
// Real mouse input at a screen point.
void MoveMouse(POINT p);
void ClickMouse(POINT p);
// Copies a screen rectangle into `shot` (32 bpp) once the screen there is still, and saves it as a
// PNG in the screenshot folder.
bool CaptureScreen(const RECT& area, CImage& shot, const char16_t* fileName);
