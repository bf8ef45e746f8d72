# The sanitizer build (`make sanitize`): AddressSanitizer and UndefinedBehaviorSanitizer over
# every C and C++ source, SQLCipher included. Every finding ends the process, so that the
# test that ran into it fails.
option(TARNWICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TARNWICK_SANITIZE)
  # The web engine's own objects fail the vptr check: JSC::VM::~VM releases a shared_ptr
  # through the program's instrumented copy of libstdc++'s _Sp_counted_base, which takes
  # the place of the engine's. That copy may come from any of our libraries linked into a
  # window, so the check is off throughout.
  set(SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${SANITIZE_FLAGS})
  add_link_options(${SANITIZE_FLAGS})
endif()
