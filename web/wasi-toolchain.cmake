# WebAssembly with the WASI system interface, built by Debian's clang 19 with
# the wasm32 libc++ and wasi-libc: the page's module.
set(CMAKE_SYSTEM_NAME WASI)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/cmake)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# That libc++ is built without exceptions; the module needs no run-time types.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti")
# The module is measured by its size: the smallest code, optimised across
# all its sources at link time (scripts/web builds MinSizeRel). Archives of
# LLVM bitcode need LLVM's own archiver.
set(CMAKE_AR llvm-ar-19)
set(CMAKE_RANLIB llvm-ranlib-19)
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -flto -DNDEBUG" CACHE STRING "Flags of the smallest module")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL "-flto" CACHE STRING "Link flags of the smallest module")
# No program runs on the build machine's side; checks link libraries only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
