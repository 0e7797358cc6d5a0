#include "mendrel/MendrelController.h"
#include "mendrel/SearchFolders.h"
#include "mendrel/win32/MendrelWin32Window.h"

#include <windows.h>

// Mendrel.exe: rebuilds the chunk set in the current folder, or else in its
// own folder, unattended. It takes no arguments.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    quarvel::mendrel::MendrelWin32Window window(instance);
    quarvel::mendrel::MendrelController controller(window, quarvel::mendrel::searchFolders());
    window.show(controller);
    return window.run();
}
