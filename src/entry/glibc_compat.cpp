// glibc 2.32 and newer tell the C++ runtime through __libc_single_threaded
// that the process has one thread, so that it may skip atomic operations. The
// statically linked runtime would make the library need glibc 2.32 for that
// alone; the link (-Wl,--wrap=__libc_single_threaded) sends its reads here
// instead. 0 says "other threads may exist": the runtime then always uses
// atomic operations, which is right in every process.

extern "C" {
__attribute__((visibility("hidden"))) char __wrap___libc_single_threaded = 0;
}
