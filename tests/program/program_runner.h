// The program's tests' runner: the real Dalv2023.exe started under Wine with DALV_TEST_DIR in a
// fresh folder, its windows found, its dumps read, its message boxes answered, its screenshots
// saved, and the recent-file registry values kept around each test.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "support/child_windows_ui.h"
#include "support/mouse_move.h"
#include "support/screen_pixels_ui.h"
#include "support/typed_char.h"
#include "ui/image.h"

constexpr DWORD kWaitMs = 15000;
constexpr wchar_t kSettingsKey[] = L"Software\\QelSoft\\Dalv2023";
constexpr int kRecentValues = 8;

inline std::wstring TempFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return folder;
}

inline std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// The file is shared for writing and deletion: a read of the test never makes the program's save
// fail (it renames its new file over this one, or, where Wine refuses that for an open file, writes
// the bytes in place).
inline std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

// Registry values "lastFile0".."lastFile7": read, written, removed.
inline std::vector<std::wstring> ReadRecentValues(bool* present) {
  std::vector<std::wstring> values;
  HKEY key = nullptr;
  *present = RegOpenKeyW(HKEY_CURRENT_USER, kSettingsKey, &key) == ERROR_SUCCESS;
  for (int i = 0; i < kRecentValues; ++i) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t), type = 0;
    std::wstring name = L"lastFile" + std::to_wstring(i);
    bool ok = *present && RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                           &size) == ERROR_SUCCESS;
    values.push_back(ok ? std::wstring(buffer) : std::wstring(L"<none>"));
  }
  if (key) RegCloseKey(key);
  return values;
}

inline void WriteRecentValues(const std::vector<std::wstring>& values) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kSettingsKey, &key), ERROR_SUCCESS);
  for (int i = 0; i < kRecentValues; ++i) {
    std::wstring name = L"lastFile" + std::to_wstring(i);
    if (i < static_cast<int>(values.size()) && values[i] != L"<none>")
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(values[i].c_str()),
                     static_cast<DWORD>((values[i].size() + 1) * sizeof(wchar_t)));
    else
      RegDeleteValueW(key, name.c_str());
  }
  RegCloseKey(key);
}

// Waits until `reached()` holds, as a user waits to see a window or a field before the next key:
// on a busy machine the program may take a while, and a key sent before reaches another window.
// False when it does not hold within the wait.
template <typename Condition>
bool WaitUntil(Condition reached) {
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(20))
    if (reached()) return true;
  return reached();
}

// Whether `holds()` stays true for `milliseconds`: what the program does a moment after the input
// (its timers) is given the time to show.
template <typename Condition>
bool HoldsFor(DWORD milliseconds, Condition holds) {
  for (DWORD until = GetTickCount() + milliseconds; GetTickCount() < until; Sleep(20))
    if (!holds()) return false;
  return holds();
}

// Sends the input mark (a key no keyboard has, carrying a number of its own) after the input sent
// so far and waits until a program of the test has taken it: it has then taken all that input,
// and what that input posted. False when none did within the wait.
inline bool WaitForInputMark() {
  static unsigned marks = 0;
  const ULONG_PTR mark = (static_cast<ULONG_PTR>(GetCurrentProcessId()) << 32) | ++marks;
  INPUT keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = VK_F24;
    keys[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
    keys[i].ki.dwExtraInfo = mark;
  }
  SendInput(2, keys, sizeof(INPUT));
  const std::wstring name = L"DalvTestInputMark" + std::to_wstring(static_cast<unsigned long long>(mark));
  const bool taken = WaitUntil([&name] { return GlobalFindAtomW(name.c_str()) != 0; });
  if (ATOM atom = GlobalFindAtomW(name.c_str())) GlobalDeleteAtom(atom);
  return taken;
}

// Where the last click of UserClicks went, for the word of a test whose window did not come.
struct UserClickRecord {
  HWND window = nullptr;
  POINT client = {}, screen = {};
  HWND under = nullptr;
  DWORD time = 0;
};

inline UserClickRecord& LastUserClick() {
  static UserClickRecord record;
  return record;
}

// The last click: where it was aimed, what lay there then and now, and where the window is now.
inline std::string DescribeLastUserClick() {
  const UserClickRecord& c = LastUserClick();
  if (!c.window) return "no click was made";
  POINT now = c.client;
  ClientToScreen(c.window, &now);
  char text[320];
  std::snprintf(text, sizeof text,
                "the last click, %lu ms ago, went to (%ld, %ld) for window %p at its (%ld, %ld), with window %p "
                "there; now the point is at (%ld, %ld), window %p lies there and %p is in front",
                static_cast<unsigned long>(GetTickCount() - c.time), c.screen.x, c.screen.y,
                static_cast<void*>(c.window), c.client.x, c.client.y, static_cast<void*>(c.under), now.x, now.y,
                static_cast<void*>(WindowFromPoint(c.screen)), static_cast<void*>(GetForegroundWindow()));
  return text;
}

// The window as a failure message names it: its class, title and the program it belongs to.
inline std::string WindowOfWhom(HWND window, const std::vector<std::pair<const char*, DWORD>>& programs = {}) {
  if (!window) return "no window";
  wchar_t className[64] = {}, title[256] = {};
  GetClassNameW(window, className, 64);
  GetWindowTextW(window, title, 256);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  std::string whose = "process " + std::to_string(process);
  for (const auto& program : programs)
    if (program.second == process) whose = program.first;
  return Utf8(className) + " \"" + Utf8(title) + "\" of " + whose;
}

// The window in front, for the word of a test whose keys went nowhere.
inline std::string DescribeFront() { return "in front: " + WindowOfWhom(GetForegroundWindow()); }

// One run of the program in a fresh test folder.
class Program {
 public:
  // `executable` is the program to start (the built one by default); `currentFolder` the folder
  // it starts in (the test's own by default).
  Program(const std::wstring& arguments, const std::vector<std::wstring>& answers = {},
          const std::wstring& executable = DALV_PROGRAM_PATH, const wchar_t* currentFolder = nullptr) {
    static int runs = 0;
    // Wine gives a later test run the same process id: the tick count keeps its folder apart from
    // an earlier run's, whose dump files would otherwise be read as this run's.
    folder_ = TempFolder() + L"dalv_program_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
              std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(++runs);
    CreateDirectoryW(folder_.c_str(), nullptr);
    std::string text;
    for (const std::wstring& a : answers) text += Utf8(a) + "\n";
    WriteBytes(folder_ + L"\\answers.txt", text);
    SetEnvironmentVariableW(L"DALV_TEST_DIR", folder_.c_str());
    std::wstring command = L"\"" + executable + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // Once in many busy runs Wine refused a start at once; the program never ran then, so starting
    // it again is the same test. The error is printed so that such a run shows why.
    for (int attempt = 1; attempt <= 3 && !started_; ++attempt) {
      started_ = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, currentFolder,
                                &startup, &process_);
      if (!started_)
        std::fprintf(stderr, "The program did not start (error %lu, attempt %d of 3)\n",
                     static_cast<unsigned long>(GetLastError()), attempt);
    }
    SetEnvironmentVariableW(L"DALV_TEST_DIR", nullptr);
    dumpMessage_ = RegisterWindowMessageW(L"DalvTestDump");
  }
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, kWaitMs);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  bool Started() const { return started_ != FALSE; }
  DWORD ProcessId() const { return process_.dwProcessId; }

  HWND MainWindow() { return OwnWindow(L"Тавлек 2023"); }
  // The text of the program's message box (waits for it), answered with `button`.
  std::wstring AnswerMessageBox(int button = IDOK) {
    for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
      HWND box = FindBox();
      if (!box) continue;
      wchar_t text[1024] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 1024);
      PostMessageW(box, WM_COMMAND, button, 0);
      for (DWORD gone = GetTickCount() + kWaitMs; IsWindow(box) && GetTickCount() < gone;) Sleep(20);
      return text;
    }
    return L"<no message box>";
  }
  bool HasMessageBox() { return FindBox() != nullptr; }
  // The visible message box (or other dialog window) of the program, other than `except`, or null.
  HWND FindBox(HWND except = nullptr);
  // Posts a dump request after everything posted so far and returns the dump's lines; the program
  // has painted what it owed before it wrote them.
  std::vector<std::string> Dump(HWND main) {
    int n = ++dumps_;
    PostMessageW(main, dumpMessage_, n, 0);
    std::wstring path = folder_ + L"\\dump-" + std::to_wstring(n) + L".txt";
    for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
      if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      // Read as nothing while the program's rename that put it in place still holds it.
      const std::string text = ReadBytes(path);
      if (text.empty()) continue;
      std::vector<std::string> lines;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return lines;
    }
    return {"<no dump>"};
  }
  // The files dropped on the program's main window, as the system drops them (after everything
  // posted so far); returns once the drop is posted, so a dump asked next comes after it.
  void Drop(HWND main, const std::vector<std::wstring>& files) {
    int n = ++drops_;
    std::string text;
    for (const std::wstring& f : files) text += Utf8(f) + "\n";
    WriteBytes(folder_ + L"\\drop-" + std::to_wstring(n) + L".txt", text);
    PostMessageW(main, RegisterWindowMessageW(L"DalvTestDrop"), n, 0);
    Dump(main);
  }
  // A visible top-level window of the program with that title (waits for it).
  HWND FindForm(const wchar_t* title) { return OwnWindow(title); }
  // Waits until the program has taken the user's input sent so far: the system delivers it after
  // posted messages, so a message posted next would otherwise overtake it. The program answers a
  // mark sent after that input (see TakeInputMark), whichever of the test's programs has the focus.
  void TakeInput() {
    EXPECT_TRUE(WaitForInputMark()) << "no program took the input mark; " << DescribeFront();
    WaitForInputIdle(process_.hProcess, kWaitMs);
  }
  // Waits until the program has taken up all that reached it so far, the system's news of windows
  // (a keyboard that went elsewhere while it was busy) among it: once idle, it answers a dump.
  void TakeUpNews(HWND main) {
    WaitForInputIdle(process_.hProcess, kWaitMs);
    Dump(main);
  }
  // The program's file of that name in its test folder.
  std::string TestFile(const wchar_t* name) { return ReadBytes(folder_ + L"\\" + name); }
  void WriteTestFile(const wchar_t* name, const std::string& bytes) { WriteBytes(folder_ + L"\\" + name, bytes); }
  // Exit code after WM_CLOSE; STILL_ACTIVE when it did not end.
  DWORD CloseAndWait(HWND main) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    return ExitCode();
  }
  // Exit code once the program has ended; STILL_ACTIVE when it did not within the wait.
  DWORD ExitCode() {
    WaitForSingleObject(process_.hProcess, kWaitMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  // A visible top-level window of this program with that title (waits for it). Another program
  // of the test may show a window of the same title above it: every such window is looked at.
  HWND OwnWindow(const wchar_t* title) {
    for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
      for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, L"MainClass", title)) != nullptr;) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == process_.dwProcessId && IsWindowVisible(window)) return window;
      }
    }
    std::fprintf(stderr, "No window \"%s\" came; %s\n", Utf8(title).c_str(), DescribeLastUserClick().c_str());
    return nullptr;
  }

  std::wstring folder_;
  PROCESS_INFORMATION process_ = {};
  BOOL started_ = FALSE;
  UINT dumpMessage_ = 0;
  int dumps_ = 0;
  int drops_ = 0;
};

inline HWND Program::FindBox(HWND except) {
  struct Search {
    DWORD pid;
    HWND except;
    HWND found;
  } search = {process_.dwProcessId, except, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t className[32] = {};
        GetClassNameW(window, className, 32);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == s->pid && window != s->except && std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline std::vector<std::string> Lines(const std::vector<std::string>& dump, const std::string& key) {
  std::vector<std::string> out;
  for (const std::string& line : dump)
    if (line.compare(0, key.size() + 1, key + "\t") == 0) out.push_back(line.substr(key.size() + 1));
  return out;
}

// The window as it shows on the screen, once still, saved as a PNG of that name in the screenshot
// folder.
inline bool SaveScreenshot(HWND window, const char16_t* fileName) {
  RECT r, shown;
  GetWindowRect(window, &r);
  // A maximised main window reaches past the screen's edges, and a copy from outside the screen
  // gives no pixels at all: only what the screen shows is taken.
  const SIZE screen = ScreenSize();
  const RECT area = {0, 0, screen.cx, screen.cy};
  if (IntersectRect(&shown, &r, &area)) r = shown;
  const std::vector<uint32_t> pixels = StillScreenPixels(r, kWaitMs);
  const int width = r.right - r.left, height = r.bottom - r.top;
  CImage shot;
  if (pixels.empty() || !shot.Create(width, height, 32)) return false;
  for (int y = 0; y < height; ++y)
    std::memcpy(shot.GetPixelAddress(0, y), &pixels[static_cast<size_t>(y) * width], static_cast<size_t>(width) * 4);
  CreateDirectoryW(DALV_SCREENSHOT_DIR, nullptr);
  return shot.SavePng((std::u16string(u"" DALV_SCREENSHOT_DIR_U "/") + fileName).c_str());
}

inline const std::string kEmptyScheme = std::string("dalv2023") + std::string(8, '\0');

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ReadRecentValues(&hadKey_);
    WriteRecentValues({});
  }
  void TearDown() override { WriteRecentValues(saved_); }
  std::vector<std::wstring> saved_;
  bool hadKey_ = false;
};

// The active document window of the program's main window (the top MDI child), or null.
inline HWND EditorWindow(HWND main) {
  HWND client = FindWindowExW(main, nullptr, L"MDICLIENT", nullptr);
  return client ? GetWindow(client, GW_CHILD) : nullptr;
}

// The document window of that title in the program's MDI client (waits for it), or null.
inline HWND DocumentTitled(HWND main, const wchar_t* title) {
  HWND client = FindWindowExW(main, nullptr, L"MDICLIENT", nullptr);
  for (DWORD until = GetTickCount() + kWaitMs; client && GetTickCount() < until; Sleep(50))
    if (HWND window = FindWindowExW(client, nullptr, nullptr, title)) return window;
  return nullptr;
}

// The active document window of the program's main window, or null.
inline HWND ActiveDocumentOf(HWND main) {
  return reinterpret_cast<HWND>(
      SendMessageW(FindWindowExW(main, nullptr, L"MDICLIENT", nullptr), WM_MDIGETACTIVE, 0, 0));
}

// The document window of the file the program was started on, once the program has opened it
// (a dump asked after the start comes after the opening); null when the program shows none.
inline HWND OpenedDocument(Program& program) {
  HWND main = program.MainWindow();
  if (!main) return nullptr;
  program.Dump(main);
  return EditorWindow(main);
}

// A user's clicks at a point of the screen: the real mouse moved there, and `count` clicks of its
// left button through the system's input.
inline void UserClicksAtScreen(POINT screen, int count) {
  // Clicks at one place within the double-click time are a double click: a click of its own waits
  // that time out after the last one there, as a user's hand does.
  static DWORD lastTime = 0;
  static POINT lastPlace = {-1000, -1000};
  const DWORD since = GetTickCount() - lastTime, doubleClick = GetDoubleClickTime();
  if (std::abs(screen.x - lastPlace.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
      std::abs(screen.y - lastPlace.y) <= GetSystemMetrics(SM_CYDOUBLECLK) && since <= doubleClick)
    Sleep(doubleClick - since + 1);
  SendMouseMove(screen);
  // All the presses in one call: on a busy machine separate calls could fall apart in time, and a
  // double click would come as two clicks. Each press names the point: a press without one goes
  // where the system's pointer is when it arrives, and a program that takes up its display's older
  // news of the pointer (a window shown under where it rested) moves that pointer meanwhile.
  std::vector<INPUT> buttons(2 * static_cast<size_t>(count));
  for (size_t i = 0; i < buttons.size(); ++i)
    buttons[i] = AbsoluteMouseInput(screen, i % 2 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN);
  SendInput(static_cast<UINT>(buttons.size()), buttons.data(), sizeof(INPUT));
  lastTime = GetTickCount();
  lastPlace = screen;
}

// The same with the window's program in front first, at a point of the window's client area. As a
// user's eye does, it waits a while for the window itself to show at that point: a window that was
// in front a moment ago may still be going back, and a child still moving into place would leave
// the click to whatever lies there now. On a busy machine that can take seconds: a click on a
// program's close button that came first went to the close button of the program lying over it.
inline void UserClicks(HWND window, POINT client, int count) {
  const HWND root = GetAncestor(window, GA_ROOT);
  SetForegroundWindow(root);
  auto shown = [window](HWND under) { return under == window || IsChild(window, under); };
  POINT screen = client;
  ClientToScreen(window, &screen);
  constexpr DWORD kShowsWithinMs = 6000;
  for (const DWORD until = GetTickCount() + kShowsWithinMs;
       !shown(WindowFromPoint(screen)) && GetTickCount() < until;) {
    Sleep(20);
    screen = client;
    ClientToScreen(window, &screen);
  }
  LastUserClick() = {window, client, screen, WindowFromPoint(screen), GetTickCount()};
  UserClicksAtScreen(screen, count);
}

inline void UserDoubleClick(HWND window, POINT client) { UserClicks(window, client, 2); }

// A user's click at the middle of a window (a button).
inline void UserClicksMiddle(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  UserClicks(window, POINT{r.right / 2, r.bottom / 2}, 1);
}

// A user's click on the button of that id in a dialog (a message box's IDYES, IDNO …).
inline void ClickDialogButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  ASSERT_NE(button, nullptr) << id;
  UserClicksMiddle(button);
}

// A list view row's place in the list, asked of the program that owns the list: the rectangle
// must lie in that program's memory (a pointer of the test's own is not carried across, and the
// answer came back empty, so every row's click fell on the first).
inline RECT ListRowRect(HWND list, int row) {
  RECT rect = {LVIR_BOUNDS, 0, 0, 0};
  DWORD processId = 0;
  GetWindowThreadProcessId(list, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return RECT{};
  void* remote = VirtualAllocEx(process, nullptr, sizeof rect, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool asked = remote && WriteProcessMemory(process, remote, &rect, sizeof rect, nullptr) &&
                     SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote)) &&
                     ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return asked ? rect : RECT{};
}

// The user's clicks (`count` of them) on a row of a list view, where the list shows it.
inline void UserClicksListRow(HWND list, int row, int count) {
  const RECT item = ListRowRect(list, row);
  const POINT middle = {item.left + std::min<LONG>(40, (item.right - item.left) / 2), (item.top + item.bottom) / 2};
  UserClicks(list, middle, count);
}

// Waits until the program's document area has kept one place for half a second: under a window
// manager the frame is placed more than once as the program starts (by Wine, then by the manager,
// which may also take back the maximised state while the frame keeps the whole screen), and a
// picture of a document taken between two placings shows what is no longer there.
inline bool WaitForSettledFrame(HWND main) {
  HWND client = FindWindowExW(main, nullptr, L"MDICLIENT", nullptr);
  RECT last = {};
  DWORD since = GetTickCount();
  return client && WaitUntil([&] {
           RECT now = {};
           GetWindowRect(client, &now);
           if (IsIconic(main) || !EqualRect(&now, &last)) {
             last = now;
             since = GetTickCount();
             return false;
           }
           return GetTickCount() - since >= 500;
         });
}

// Waits until the program's keyboard focus is in `window` or one of its children.
inline bool WaitForFocus(HWND window) {
  return WaitUntil([window] {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus) return false;
    return info.hwndFocus == window || IsChild(window, info.hwndFocus);
  });
}

// Where a program's main window and one of its document windows are, and whether each is
// maximised: a program brought back to the front gives its windows back as they were.
struct WindowPlaces {
  bool mainZoomed = false, documentZoomed = false;
  RECT main = {}, document = {};
  bool operator==(const WindowPlaces& other) const {
    return mainZoomed == other.mainZoomed && documentZoomed == other.documentZoomed &&
           EqualRect(&main, &other.main) && EqualRect(&document, &other.document);
  }
};

inline WindowPlaces PlacesOf(HWND main, HWND document) {
  WindowPlaces places;
  places.mainZoomed = IsZoomed(main) != FALSE;
  places.documentZoomed = IsZoomed(document) != FALSE;
  GetWindowRect(main, &places.main);
  GetWindowRect(document, &places.document);
  return places;
}

// The window the user must answer, once it shows in front of the program's main window with the
// keyboard focus (a system dialog, a message box or a form of the program's); null otherwise.
inline HWND ModalShown(HWND main) {
  HWND modal = nullptr;
  WaitUntil([&] {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) || !info.hwndActive) return false;
    modal = info.hwndActive != main && IsWindowVisible(info.hwndActive) ? info.hwndActive : nullptr;
    return modal != nullptr;
  });
  return modal && WaitForFocus(modal) ? modal : nullptr;
}

// A key pressed with modifiers held (Ctrl+Shift+F6), as a user types it into the program in front.
inline void UserChord(std::initializer_list<WORD> modifiers, WORD key) {
  std::vector<INPUT> keys;
  auto add = [&keys](WORD code, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    keys.push_back(input);
  };
  for (WORD m : modifiers) add(m, false);
  add(key, false);
  add(key, true);
  for (auto m = modifiers.end(); m != modifiers.begin();) add(*--m, true);
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// A key pressed with one modifier held (Ctrl+S).
inline void UserChord(WORD modifier, WORD key) { UserChord({modifier}, key); }

// Text typed by a user into the focused window of the program in front, a key per character.
inline void UserType(const wchar_t* text) {
  for (; *text; ++text) SendTypedChar(*text);
}

// The text a window of the program shows, asked of the window itself: GetWindowTextW reads only the
// title the system keeps for a window of another process, which an edit's typing does not change.
inline std::wstring TextShownBy(HWND window) {
  std::wstring shown(static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  shown.resize(static_cast<size_t>(SendMessageW(window, WM_GETTEXT, shown.size(), reinterpret_cast<LPARAM>(&shown[0]))));
  return shown;
}

// The user clicks into a field, selects what it shows, types `text` over it and leaves it with Tab.
inline void UserTypeOverField(Program& program, HWND field, const wchar_t* text) {
  RECT r;
  GetClientRect(field, &r);
  UserClicks(field, POINT{r.right / 2, r.bottom / 2}, 1);
  program.TakeInput();
  UserChord({}, VK_END);
  UserChord(VK_SHIFT, VK_HOME);
  UserType(text);
  UserChord({}, VK_TAB);
  program.TakeInput();
}

// The shown window under `window`, a child or deeper, whatever its class, with that text ("Отмена"
// on a panel); null when none shows.
inline HWND ShownChildWithText(HWND window, const wchar_t* text) {
  struct Search {
    const wchar_t* text;
    HWND found;
  } search{text, nullptr};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t shown[128] = {};
        GetWindowTextW(child, shown, 128);
        if (!IsWindowVisible(child) || std::wstring(shown) != s->text) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The program's child windows of that class under `parent`, in the order Windows enumerates them.
inline std::vector<HWND> Children(HWND parent, const wchar_t* className) {
  return ChildWindowsOfClass(parent, className);
}

// The first child of `parent` of that class showing the text (a button's caption), or null.
inline HWND ChildWithText(HWND parent, const wchar_t* className, const wchar_t* text) {
  for (HWND child : Children(parent, className)) {
    wchar_t shown[256] = {};
    GetWindowTextW(child, shown, 256);
    if (std::wstring(shown) == text) return child;
  }
  return nullptr;
}

// The clipboard's Unicode text as its UTF-16 bytes (no terminator).
inline std::string ClipboardUtf16() {
  std::string bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const wchar_t* text = static_cast<const wchar_t*>(GlobalLock(data));
    bytes.assign(reinterpret_cast<const char*>(text), wcslen(text) * sizeof(wchar_t));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return bytes;
}

// The same as wide text.
inline std::wstring ClipboardWideText() {
  const std::string bytes = ClipboardUtf16();
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// The clipboard emptied and given the text, as another program copies it.
inline void PutTextOnClipboard(const wchar_t* text) {
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(global), text, bytes);
  GlobalUnlock(global);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, global), nullptr);
  CloseClipboard();
}

// A copied table (UTF-16 bytes) as rows of UTF-8 cells: CR LF between rows, TAB between cells.
inline std::vector<std::vector<std::string>> Rows(const std::string& utf16) {
  std::wstring text(reinterpret_cast<const wchar_t*>(utf16.data()), utf16.size() / sizeof(wchar_t));
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    std::vector<std::string> cells;
    std::wstring line = text.substr(start, end - start);
    size_t from = 0;
    for (;;) {
      size_t tab = line.find(L'\t', from);
      cells.push_back(Utf8(line.substr(from, tab == std::wstring::npos ? std::wstring::npos : tab - from)));
      if (tab == std::wstring::npos) break;
      from = tab + 1;
    }
    rows.push_back(cells);
    start = end + 2;
  }
  return rows;
}

// A key pressed and released alone (Enter, End, Alt …), as a user presses it in the program in front.
inline void UserKey(WORD key) { UserChord({}, key); }

// "Сохранить как…" chosen by the keyboard in the application menu of the program in front: Alt
// opens the menu, its letter and Enter choose the entry.
inline void ChooseSaveAsByKeys() {
  UserKey(VK_MENU);
  ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowExW(nullptr, nullptr, L"menuBar2Class", nullptr)); }))
      << "the application menu";
  SendTypedChar(L'а');
  UserKey(VK_RETURN);
}

// The fields of a dump line, split at its tabs (an empty last field included).
inline std::vector<std::string> DumpFields(const std::string& line) {
  std::vector<std::string> fields;
  for (size_t from = 0;;) {
    const size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}

// The value of the dump's "key\t..." lines whose first field is `name`: the rest of the line
// ("<none>" without one).
inline std::string NamedDumpField(const std::vector<std::string>& dump, const std::string& key,
                                  const std::string& name) {
  for (const std::string& line : Lines(dump, key))
    if (line.compare(0, name.size() + 1, name + "\t") == 0) return line.substr(name.size() + 1);
  return "<none>";
}

// The window whose handle a dump field starts with; null for a field that starts with none.
inline HWND DumpedHandle(const std::string& field) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(std::strtoll(field.c_str(), nullptr, 10)));
}

// The scheme's window in the dump (the program showing one document): whether it is marked
// changed, whether Undo is enabled, and its undo history (snapshots, the step shown, newer than all).
struct Marks {
  bool modified = false, undo = false;
  std::string history;
};
inline Marks MarksOf(Program& program, HWND main) {
  const std::vector<std::string> dump = program.Dump(main);
  Marks marks;
  const std::vector<std::string> children = Lines(dump, "child");
  if (children.size() == 1) marks.modified = DumpFields(children[0]).at(4) == "1";
  const std::vector<std::string> enabled = Lines(dump, "enabled");
  marks.undo = std::find(enabled.begin(), enabled.end(), std::to_string(CMD_UNDO)) != enabled.end();
  const std::vector<std::string> undo = Lines(dump, "undo");
  if (undo.size() == 1) marks.history = undo[0];
  return marks;
}

// The window of the transient process once it is idle, from the dump's "transient" line (child
// index, idle, curves, window handle); null when none is within the wait.
inline HWND WaitForIdleTransientWindow(Program& program, HWND main) {
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
    const std::vector<std::string> transient = Lines(program.Dump(main), "transient");
    if (transient.size() != 1) continue;
    const std::vector<std::string> fields = DumpFields(transient[0]);
    if (fields.size() == 4 && fields[1] == "1")
      return reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(fields[3])));
  }
  return nullptr;
}

// The table of the transient window in front copied by the user's Ctrl+C (UTF-16 bytes); empty
// when nothing came within the wait.
inline std::string CopyTransientTable(HWND main) {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  SetForegroundWindow(main);  // the run's window keeps the keyboard: Ctrl+C goes to it
  UserChord(VK_CONTROL, 'C');
  std::string table;
  WaitUntil([&] { return !(table = ClipboardUtf16()).empty(); });
  return table;
}

// The rectangle of a dump line "key<TAB>command<TAB>left<TAB>top<TAB>right<TAB>bottom" for that
// command; false when the dump has none.
inline bool DumpedRect(const std::vector<std::string>& dump, const char* key, int command, RECT& r) {
  const std::string prefix = std::to_string(command) + "\t";
  for (const std::string& line : Lines(dump, key)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::istringstream in(line.substr(prefix.size()));
    in >> r.left >> r.top >> r.right >> r.bottom;
    return true;
  }
  return false;
}

// A user's click on the ribbon button of that command (one the current category or the quick-access
// bar shows: its place comes from the dump). False when no such button shows.
inline bool ClickRibbonButton(Program& program, HWND main, int command) {
  RECT r;
  const std::vector<std::string> dump = program.Dump(main);
  if (!DumpedRect(dump, "button", command, r)) {
    // Say what the ribbon showed instead, so that a failure tells where the button went.
    std::string shown;
    for (const std::string& line : dump)
      if (line.compare(0, 9, "category\t") == 0 || line.compare(0, 4, "tab\t") == 0) shown += " " + line;
    std::fprintf(stderr, "No button %d on the ribbon (%zu lines):%s\n", command, dump.size(), shown.c_str());
    return false;
  }
  UserClicks(main, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
  return true;
}

// Waits until no copy or export of a table runs in the program any more (a long one lives on while
// the program answers: the dump asked after the command may come during it); false when one still
// runs after the wait.
inline bool TableTransfersEnded(Program& program, HWND main) {
  // A copy of a million rows takes its time on a loaded machine (two cores shared with other work).
  constexpr DWORD kCopyWaits = 4;
  for (DWORD wait = 0; wait < kCopyWaits; ++wait)
    if (WaitUntil([&] { return Lines(program.Dump(main), "transfer").empty(); })) return true;
  return false;
}

// The dump's "transfer" line split into its fields (window, rows written, rows, progress shown,
// stop asked), or none while no copy or export runs.
inline std::vector<std::string> TableTransferFields(Program& program, HWND main) {
  const std::vector<std::string> transfers = Lines(program.Dump(main), "transfer");
  return transfers.size() == 1 ? DumpFields(transfers[0]) : std::vector<std::string>();
}

// A user's click on the ribbon's tab of that caption (UTF-8); false when none shows.
inline bool ClickRibbonTab(Program& program, HWND main, const std::string& caption) {
  for (const std::string& line : Lines(program.Dump(main), "tab")) {
    if (line.compare(0, caption.size() + 1, caption + "\t") != 0) continue;
    std::istringstream in(line.substr(caption.size() + 1));
    RECT r;
    in >> r.left >> r.top >> r.right >> r.bottom;
    UserClicks(main, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
    return true;
  }
  return false;
}

// The shown toolbar button of that command in a document window, or null.
inline HWND ToolbarButton(HWND window, int command) {
  struct Search {
    int command;
    HWND found;
  } search = {command, nullptr};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetDlgCtrlID(child) != s->command || !IsWindowVisible(child)) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// "Фаз.портрет" clicked; in its dialog X "out" chosen (the last point) by the keyboard, Y left at
// dX/dt, OK by Enter; returns once the portrait has been computed.
inline void PhasePortraitOfOut(Program& program, HWND main) {
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_PHASE_PORTRAIT));
  HWND dialog = program.FindForm(L"Настройка фазового портрета");
  ASSERT_NE(dialog, nullptr);
  std::vector<HWND> lists = Children(dialog, L"SysListView32");
  ASSERT_EQ(lists.size(), 3u);  // X, Y, variables
  RECT r;
  GetClientRect(lists[0], &r);
  UserClicks(lists[0], POINT{r.right / 2, r.bottom - 4}, 1);  // below the entries: the list takes the keys
  program.TakeInput();  // the list follows the press until the release: the key comes after
  UserKey(VK_END);
  program.TakeInput();
  std::vector<std::string> setup = Lines(program.Dump(main), "ppsetup");
  ASSERT_EQ(setup.size(), 1u);
  ASSERT_EQ(setup[0], "in|out\tdX/dt|in|out\tK\t1\t0\t-1\t1") << "X out, Y dX/dt, OK enabled";
  UserKey(VK_RETURN);
  for (DWORD until = GetTickCount() + 2 * kWaitMs; GetTickCount() < until; Sleep(100)) {
    std::vector<std::string> portrait = Lines(program.Dump(main), "portrait");
    if (portrait.size() == 1 && portrait[0].find("\t0\t") != std::string::npos) return;
  }
  FAIL() << "the phase portrait was not computed";
}

// A transient run as a user starts it: a click on the ribbon's "Переходный процесс", Enter in the
// setup dialog (OK, the default step and period); the window once the run is idle, or null.
inline HWND RunTransientByUser(Program& program, HWND main) {
  constexpr int kTransientCommand = 16288;
  if (!ClickRibbonButton(program, main, kTransientCommand)) return nullptr;
  HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
  if (!setup) return nullptr;
  SetForegroundWindow(setup);
  UserKey(VK_RETURN);
  return WaitForIdleTransientWindow(program, main);
}

constexpr wchar_t kLfrContourCaption[] = L"Контур для построения ЛАЧХ/ФЧХ";
constexpr wchar_t kHodographContourCaption[] = L"Контур для построения годографа";

// The contour dialog of the ribbon's command, its points chosen by the user's keys: "in" first in
// "От точки:" (Home), "out" last in "К точке:" (End), then Enter for OK. False when the dialog
// did not come or stays.
inline bool ContourInToOutByUser(Program& program, HWND main, int command, const wchar_t* caption) {
  if (!ClickRibbonButton(program, main, command)) return false;
  HWND dialog = program.FindForm(caption);
  if (!dialog) return false;
  const std::vector<HWND> lists = Children(dialog, L"SysListView32");
  if (lists.size() < 2) return false;
  const WORD keys[] = {VK_HOME, VK_END};
  for (size_t i = 0; i < 2; ++i) {
    RECT r;
    GetClientRect(lists[i], &r);
    UserClicks(lists[i], POINT{r.right / 2, r.bottom - 4}, 1);  // below the entries: the list takes the keys
    program.TakeInput();
    UserKey(keys[i]);
  }
  program.TakeInput();
  UserKey(VK_RETURN);
  return WaitUntil([dialog] { return !IsWindow(dialog); });
}

// A point of the window's caption bar that the window itself shows (no other window lies over it),
// in screen coordinates; false when none is found.
inline bool VisibleCaptionPoint(HWND window, POINT& screen) {
  RECT r;
  GetWindowRect(window, &r);
  for (LONG y = r.top + 2; y < r.top + 30; y += 3)
    for (LONG x = r.left + 30; x < r.right - 80; x += 10) {
      const POINT p = {x, y};
      if (WindowFromPoint(p) == window && SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCAPTION) {
        screen = p;
        return true;
      }
    }
  return false;
}

// A user's click on the caption of a document window: it comes to the front.
inline bool ClickCaption(HWND window) {
  POINT p;
  if (!VisibleCaptionPoint(window, p)) return false;
  ScreenToClient(window, &p);
  UserClicks(window, p, 1);
  return true;
}

// The program's window in front of the other program's, as its task bar button brings it (the
// test display has no task bar); then a click on the caption of its document window.
// The other program may still be coming forward from a file handed to it (or from its start):
// the window is brought forward again until its document's caption shows where it is clicked.
inline bool ClickCaptionInFront(HWND main, HWND document) {
  return WaitUntil([&] {
    if (GetForegroundWindow() != main) SetForegroundWindow(main);
    SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return ClickCaption(document);
  });
}

constexpr int kCaptionBarHeight = 26;  // the ribbon form's caption bar

// The columns of the main window's caption bar where it draws its title: right of the
// quick-access bar (its buttons' places from the dump) and left of the caption buttons. The
// quick-access buttons change their look on their own time (a command enabled later).
struct CaptionTitleArea {
  int left = 0, right = 0;
};

inline CaptionTitleArea CaptionTitleAreaOf(Program& program, HWND main) {
  CaptionTitleArea area;
  RECT client;
  GetClientRect(main, &client);
  area.right = client.right;
  for (const std::string& line : Lines(program.Dump(main), "button")) {
    std::istringstream in(line);
    int command = 0;
    RECT r;
    in >> command >> r.left >> r.top >> r.right >> r.bottom;
    if (r.bottom <= kCaptionBarHeight) area.left = std::max<int>(area.left, r.right);
  }
  POINT origin = {0, 0};
  ClientToScreen(main, &origin);
  for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    if (IsWindowVisible(child) && r.bottom <= origin.y + kCaptionBarHeight)
      area.right = std::min<int>(area.right, r.left - origin.x);
  }
  return area;
}

// That part of the main window's caption bar on the screen.
inline RECT CaptionTitleRect(HWND main, const CaptionTitleArea& area) {
  POINT origin = {area.left, 0};
  ClientToScreen(main, &origin);
  return RECT{origin.x, origin.y, origin.x + std::max(area.right - area.left, 1), origin.y + kCaptionBarHeight};
}

// The pixels of that part of the caption bar as the screen shows them.
inline std::vector<uint32_t> CaptionTitlePixels(HWND main, const CaptionTitleArea& area) {
  return ScreenPixels(CaptionTitleRect(main, area));
}

// The caption's title pixels once the program has taken what was sent to it and the screen has
// stopped changing.
inline std::vector<uint32_t> SettledCaptionTitle(HWND main, const CaptionTitleArea& area) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_BLOCK, kWaitMs, &ignored);
  return StillScreenPixels(CaptionTitleRect(main, area), kWaitMs);
}

// Whether the caption shows the title a fresh paint of it shows: the paints the program has
// pending come first (UpdateWindow paints only what is already invalid), then the bar is painted
// whole again.
inline bool CaptionTitleIsCurrent(HWND main, const CaptionTitleArea& area) {
  UpdateWindow(main);
  const std::vector<uint32_t> shown = SettledCaptionTitle(main, area);
  RECT client;
  GetClientRect(main, &client);
  const RECT bar = {0, 0, client.right, kCaptionBarHeight};
  RedrawWindow(main, &bar, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return shown == SettledCaptionTitle(main, area);
}

// The buttons of the program's own caption bar, from the right: close, maximise (or restore),
// minimise.
inline std::vector<HWND> MainCaptionButtons(HWND main) {
  POINT origin = {0, 0};
  ClientToScreen(main, &origin);
  std::vector<std::pair<LONG, HWND>> found;
  for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (std::wstring(className) == L"MainClass" && IsWindowVisible(child) && r.bottom <= origin.y + kCaptionBarHeight)
      found.push_back({r.right, child});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<HWND> buttons;
  for (const auto& f : found) buttons.push_back(f.second);
  return buttons;
}

// A user's click on the close button of the program's own caption bar; false when it is not found.
inline bool ClickCloseButton(HWND main) {
  const std::vector<HWND> buttons = MainCaptionButtons(main);
  if (buttons.empty()) return false;
  RECT r;
  GetClientRect(buttons[0], &r);
  UserClicks(buttons[0], POINT{r.right / 2, r.bottom / 2}, 1);
  return true;
}

// Where a button of a document window's caption shows (HTREDUCE: minimise, HTCLOSE: close,
// HTSYSMENU: the window menu's icon), in screen coordinates; false when none shows. It asks the
// window at many points: a program busy meanwhile answers slowly.
inline bool CaptionButtonPoint(HWND document, LRESULT button, POINT& screen) {
  RECT r;
  GetWindowRect(document, &r);
  for (LONG y = r.top + 2; y < r.top + 30; y += 2)
    for (LONG x = r.right - 2; x > r.left; x -= 2) {
      const POINT p = {x, y};
      if (WindowFromPoint(p) != document || SendMessageW(document, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != button)
        continue;
      screen = p;
      return true;
    }
  return false;
}

// A user's click on a button of a document window's caption; false when none shows.
inline bool ClickCaptionButton(HWND document, LRESULT button) {
  POINT p;
  if (!CaptionButtonPoint(document, button, p)) return false;
  ScreenToClient(document, &p);
  UserClicks(document, p, 1);
  return true;
}

inline bool ClickMinimiseButton(HWND document) { return ClickCaptionButton(document, HTREDUCE); }

// A user's click on the main window's minimise button; true once the window is minimised to its
// box (the style changes before the window takes its new place).
inline bool MinimiseByCaptionButton(HWND main) {
  const std::vector<HWND> buttons = MainCaptionButtons(main);
  if (buttons.size() < 3) return false;
  RECT r;
  GetClientRect(buttons[2], &r);
  UserClicks(buttons[2], POINT{r.right / 2, r.bottom / 2}, 1);
  return WaitUntil([main] {
    RECT box;
    GetWindowRect(main, &box);
    return IsIconic(main) && box.right - box.left < GetSystemMetrics(SM_CXSCREEN) / 2;
  });
}

// The program's main window once it shows its scheme and the user has minimised it to its box;
// null when it did not come so far.
inline HWND MinimisedByUser(Program& program) {
  HWND main = program.MainWindow();
  if (!main || !OpenedDocument(program) || !MinimiseByCaptionButton(main)) return nullptr;
  program.TakeInput();
  return main;
}

// The button of that title among the form's buttons, or null.
inline HWND ButtonTitled(HWND form, const wchar_t* title) {
  for (HWND button : Children(form, L"Button")) {
    wchar_t text[64] = {};
    GetWindowTextW(button, text, 64);
    if (std::wstring(text) == title) return button;
  }
  return nullptr;
}

// A user's click on the entry of that command in a popup menu on the screen (the application
// menu's recent files among them: their place comes from the dump). False when none shows.
inline bool ClickMenuEntry(Program& program, HWND main, int command) {
  RECT r;
  if (!DumpedRect(program.Dump(main), "menuentry", command, r)) return false;
  // The popup never takes the activation: the click goes where it shows, nothing brought forward.
  UserClicksAtScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
  return true;
}
