# A build for finding memory faults: AddressSanitizer and UndefinedBehaviorSanitizer
# on everything, and the fuzzing harnesses of the readers of outside files (.xlsx,
# .xls, Access) in tests/fuzz/. libFuzzer comes with clang only. The first report
# ends the program, so a fault cannot pass as a warning in a log.
option(VELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer and the fuzzing harnesses (clang)" OFF)
if(VELMORA_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_SANITIZE needs clang (libFuzzer): configure with CC=clang CXX=clang++")
  endif()
  # Fortified libc calls (_FORTIFY_SOURCE) go round AddressSanitizer's checks.
  set(VELMORA_HARDENING OFF)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
