# How the plug-in binary is linked and finished, beyond what every target
# gets from cmake/Flags.cmake.
#
#   orvalune_plugin_binary(<target>)
#
# The C++ runtime is linked in, so that the binary needs nothing beyond the
# operating system; sanitizer builds link the shared runtime that their
# sanitizer runtime needs. With the runtime linked in, ORVALUNE_STATIC_CXX_RUNTIME
# is defined: the library then frees what that runtime keeps when it is
# unloaded (src/entry/entry.cpp).
#
# On Linux the binary loads with glibc 2.17 and newer (tests/host/linux_loading.sh):
# - The unwinder is the system's libgcc_s.so.1, which every glibc system has.
#   GCC 12's static one needs _dl_find_object (glibc 2.35) and the glibc 2.34
#   versions of pthread_once and __pthread_key_create.
# - --gc-sections drops the runtime's code that nothing calls, among it
#   std::random_device, which needs arc4random (glibc 2.36).
# - The runtime's reads of __libc_single_threaded (glibc 2.32) go to a flag of
#   the library's own (src/entry/glibc_compat.cpp).
#
# Debug information and the symbol table move out of the binary into
# <binary>.debug beside it; the binary names that file (.gnu_debuglink), so
# debuggers still find both; loading needs neither. Sanitizer builds keep
# them in place for their reports.

include_guard(GLOBAL)

function(orvalune_plugin_binary target)
  if(NOT ORVALUNE_SANITIZE STREQUAL "")
    return()
  endif()

  target_compile_definitions(${target} PRIVATE ORVALUNE_STATIC_CXX_RUNTIME=1)
  if(NOT WIN32)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src/entry/glibc_compat.cpp)
    target_link_options(${target} PRIVATE -static-libstdc++ -Wl,--no-undefined -Wl,--gc-sections
                        -Wl,--wrap=__libc_single_threaded)
  endif()

  set(binary $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${binary} ${binary}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${binary}.debug ${binary}
    COMMENT "Moving the debug information of ${target} into its .debug file"
    VERBATIM)
endfunction()
