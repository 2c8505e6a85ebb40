/* The plain Win32 reference of the Windows start-up benchmark: what a small
 * native program pays to show the tool's window - a 695 x 408 client area
 * with the caption's Chinese text in one label, no toolkit.
 *
 * Like bench_idle_ours it writes "idle" on its standard output the first time
 * its message loop has nothing left to do after the window was painted, then
 * rests in that loop until its standard input ends, and exits 0. A windowed
 * (GUI) program, as the tool is. */
#include <windows.h>

static const wchar_t Caption[] = L"網咖介面_場地佈置";
static int painted = 0;

static DWORD WINAPI exitAtEndOfInput(LPVOID unused)
{
    char buffer[64];
    DWORD got = 0;
    (void)unused;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, NULL) && got > 0) {
    }
    ExitProcess(0);
}

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        painted = 1;
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    WNDCLASSW windowClass = {0};
    RECT frame = {0, 0, 695, 408};
    const DWORD style = WS_OVERLAPPEDWINDOW;
    HWND window, label;
    MSG msg;
    int reported = 0;
    (void)previous;
    (void)commandLine;

    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"PlainWindow";
    RegisterClassW(&windowClass);
    AdjustWindowRect(&frame, style, FALSE);
    window = CreateWindowW(L"PlainWindow", Caption, style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                           frame.bottom - frame.top, NULL, NULL, instance, NULL);
    label = CreateWindowW(L"STATIC", Caption, WS_CHILD | WS_VISIBLE, 8, 16, 200, 20, window, NULL, instance, NULL);
    SendMessageW(label, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
    ShowWindow(window, show);
    UpdateWindow(window);

    for (;;) {
        while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return 0;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (painted && !reported) {
            DWORD written = 0;
            reported = 1;
            WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "idle\n", 5, &written, NULL);
            CloseHandle(CreateThread(NULL, 0, exitAtEndOfInput, NULL, 0, NULL));
        }
        WaitMessage();
    }
}
