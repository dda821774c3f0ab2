# SPDX-License-Identifier: Zlib
#
# Hardening of the player's build (QF_CONFIG release): stack canaries in functions that keep
# arrays or take addresses of locals, probes that keep a large stack frame from stepping over the
# guard page (stack clash), checked string and memory calls where the size is known
# (_FORTIFY_SOURCE, in optimised builds only: glibc ignores it without optimisation and warns),
# a read-only relocation table resolved at load (full RELRO: -z relro -z now), and control-flow
# instructions where the compiler has them (-fcf-protection; the program is marked for the
# processor to enforce them only when every object it links is, which Debian 12's C start files
# are not). Each is checked against this compiler and linker first, and a flag the builder
# already chose in CFLAGS/CXXFLAGS/LDFLAGS (or CMAKE_*_FLAGS) is left to that choice: a
# distribution's own hardening flags always apply. A _FORTIFY_SOURCE level the compiler already
# defines on its own is kept when it is 2 or more (never lowered). The sanitized build leaves all
# of this out (the sanitizers do their own checking).

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

if(NOT QF_CONFIG STREQUAL "release")
  return()
endif()

string(TOUPPER "${CMAKE_BUILD_TYPE}" QF_BUILD_TYPE_UPPER)
set(QF_GIVEN_COMPILE_FLAGS
  "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS_${QF_BUILD_TYPE_UPPER}} ${CMAKE_CXX_FLAGS_${QF_BUILD_TYPE_UPPER}}")
set(QF_GIVEN_LINK_FLAGS "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
set(QF_HARDENING "")

# Compiles with the flag when the compiler has it, unless the builder's flags already say
# something of its kind (the pattern).
function(qf_add_hardening_flag flag pattern)
  if(QF_GIVEN_COMPILE_FLAGS MATCHES "${pattern}")
    return()
  endif()
  string(MAKE_C_IDENTIFIER "QF_HAVE${flag}" have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    add_compile_options(${flag})
    set(QF_HARDENING ${QF_HARDENING} ${flag} PARENT_SCOPE)
  endif()
endfunction()

qf_add_hardening_flag(-fstack-protector-strong "stack-protector")
qf_add_hardening_flag(-fstack-clash-protection "stack-clash-protection")

if(NOT QF_GIVEN_COMPILE_FLAGS MATCHES "_FORTIFY_SOURCE" AND NOT QF_BUILD_TYPE_UPPER STREQUAL "DEBUG")
  # Some compilers define a level of their own when optimising (2, or 3 where the C library has
  # it): 2 or more is kept as it is.
  set(CMAKE_REQUIRED_FLAGS "-O2")
  check_cxx_source_compiles([=[
    #if !defined(_FORTIFY_SOURCE) || _FORTIFY_SOURCE < 2
    #error the compiler does not check calls at level 2 on its own
    #endif
    int main() { return 0; }
  ]=] QF_COMPILER_FORTIFIES)
  if(QF_COMPILER_FORTIFIES)
    list(APPEND QF_HARDENING "_FORTIFY_SOURCE(the compiler's own level)")
  else()
    # Compiles only when the C library really turns the checks on at level 2 (an -U first: a
    # lower level the compiler defines would clash).
    set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2")
    check_cxx_source_compiles([=[
      #include <cstring>
      #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 2
      #error no checked calls
      #endif
      int main(int argc, char**) { char b[4]; std::memset(b, argc, sizeof b); return b[0]; }
    ]=] QF_HAVE_FORTIFY_SOURCE)
    if(QF_HAVE_FORTIFY_SOURCE)
      add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
      list(APPEND QF_HARDENING -D_FORTIFY_SOURCE=2)
    endif()
  endif()
  unset(CMAKE_REQUIRED_FLAGS)
endif()

qf_add_hardening_flag(-fcf-protection "cf-protection")

# Full RELRO is two choices: the read-only table (relro or norelro) and binding every symbol at
# load (now or lazy); a builder's word on either stands. Debian's default LDFLAGS name relro
# only: now is still added then.
check_linker_flag(CXX "-Wl,-z,relro,-z,now" QF_HAVE_FULL_RELRO)
if(QF_HAVE_FULL_RELRO)
  if(NOT QF_GIVEN_LINK_FLAGS MATCHES "relro")
    add_link_options("-Wl,-z,relro")
    list(APPEND QF_HARDENING "-Wl,-z,relro")
  endif()
  if(NOT QF_GIVEN_LINK_FLAGS MATCHES "-z[, ]*(now|lazy)")
    add_link_options("-Wl,-z,now")
    list(APPEND QF_HARDENING "-Wl,-z,now")
  endif()
endif()

list(JOIN QF_HARDENING " " QF_HARDENING_TEXT)
message(STATUS "Hardening: ${QF_HARDENING_TEXT}")
