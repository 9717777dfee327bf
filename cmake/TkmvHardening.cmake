# Hardened programs: the compiler and linker flags Debian builds every package with (fortified C
# library calls, stack protector, read-only relocations bound at start, position-independent
# executables), asked from dpkg-buildflags so they follow the system's policy instead of a copy of
# it. On a system without dpkg-buildflags the build goes on without them.
#
# Only the hardening is taken: optimisation and debug information stay the build type's, and the
# file-path rewriting for reproducible packages is left out (it names the source folder, which
# would make every checkout compile differently). The sanitizer and fuzzer builds keep their own
# flags. Turn it off with -DTKMV_HARDENING=OFF when the flags come from elsewhere (a Debian source
# package passes them itself).
option(TKMV_HARDENING "Build with the hardening flags of dpkg-buildflags (where it exists)" ON)

if(NOT TKMV_HARDENING)
  return()
endif()
if(TKMV_SANITIZE OR TKMV_FUZZ)
  message(STATUS "Hardening: not in a sanitizer or fuzzer build")
  return()
endif()
find_program(TKMV_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TKMV_DPKG_BUILDFLAGS)
  message(STATUS "Hardening: dpkg-buildflags not found, built without Debian's hardening flags")
  return()
endif()

set(tkmv_flags_env
    "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
    "DEB_CXXFLAGS_MAINT_STRIP=-g -O2")
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${tkmv_flags_env} ${TKMV_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
  endif()
  separate_arguments(tkmv_${kind} UNIX_COMMAND "${flags}")
endforeach()

# Fortification needs an optimising build: at -O0 the C library turns it off (and older ones
# warn, which -Werror would make an error), so a Debug build goes without it.
set(tkmv_compile_flags)
foreach(flag IN LISTS tkmv_CPPFLAGS tkmv_CXXFLAGS)
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    list(APPEND tkmv_compile_flags "$<$<NOT:$<CONFIG:Debug>>:${flag}>")
  else()
    list(APPEND tkmv_compile_flags "${flag}")
  endif()
endforeach()
add_compile_options(${tkmv_compile_flags})
add_link_options(${tkmv_LDFLAGS})
# PIE gives no flag: dpkg-buildflags leaves it to the compiler, which builds PIE by default there.
list(JOIN tkmv_CPPFLAGS " " shown_cpp)
list(JOIN tkmv_CXXFLAGS " " shown_cxx)
list(JOIN tkmv_LDFLAGS " " shown_ld)
message(STATUS "Hardening (dpkg-buildflags): ${shown_cpp} ${shown_cxx}; linker ${shown_ld}"
               " (no fortification in a Debug build)")
