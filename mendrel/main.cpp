#include "MendrelController.h"
#include "MendrelWindow.h"

#include <FL/Fl.H>

// Mendrel: rebuilds the chunk set in the current directory, unattended. It
// takes no arguments and reads no environment of its own.
int main()
{
    quarvel::mendrel::MendrelWindow window;
    quarvel::mendrel::MendrelController controller(window);
    window.show(controller);
    return Fl::run();
}
