// Mendrel carries its own C library. A shared object loaded at run time
// would bring the system's C library in beside it, which is not safe, so the
// optional extras that FLTK and Xlib load by name (XRandR, cursor themes) are
// done without: the link sends every dlopen here.
extern "C" void* __wrap_dlopen(const char* /*file*/, int /*mode*/)
{
    return nullptr;
}
