// Mesa's EGL set-up and the shader code it generates at run time keep
// allocations until exit that the leak checker reports without a module or a
// symbol, so they cannot be suppressed by name. A GL test program therefore
// runs without leak detection; address and undefined-behaviour checks stay on.
// Every program that draws through GL links this file.
// (The hook is read by the sanitizer runtime; a build without it ignores it.)
extern "C" int __lsan_is_turned_off() { return 1; }
