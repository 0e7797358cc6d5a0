#include "mendrel/MendrelController.h"
#include "mendrel/MendrelWindow.h"
#include "mendrel/SearchFolders.h"

#include <FL/Fl.H>

// Mendrel: rebuilds the chunk set in the current folder, or else in its own
// folder, unattended. It takes no arguments and reads no environment of its
// own.
int main()
{
    quarvel::mendrel::MendrelWindow window;
    quarvel::mendrel::MendrelController controller(window, quarvel::mendrel::searchFolders());
    window.show(controller);
    return Fl::run();
}
