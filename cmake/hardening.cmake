# Hardening of the program, on by default (ZOREK_HARDEN): the stack protector, fortified C
# library calls where the flags optimise, a position-independent executable, relocations made
# read-only and bound at start. A packager who chooses any of these in CXXFLAGS (CPPFLAGS
# included, as debhelper passes them) or LDFLAGS gets that choice: ours is then left out, so
# the two never fight over the order of the command line.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

string(TOUPPER "${CMAKE_BUILD_TYPE}" _zorek_config)
set(ZOREK_GIVEN_COMPILE_FLAGS " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_zorek_config}} ")
set(ZOREK_GIVEN_LINK_FLAGS
    " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${_zorek_config}} ")

# Whether the given flags already speak of `pattern` (a regular expression).
function(zorek_flags_mention flags pattern result)
  if(flags MATCHES "${pattern}")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Appends `option` to the caller's link_options when the given link flags do not speak of
# `pattern` and the linker takes it (`found` caches the linker's answer).
macro(zorek_link_option_unless_given pattern option found)
  zorek_flags_mention("${ZOREK_GIVEN_LINK_FLAGS}" "${pattern}" _zorek_given)
  if(NOT _zorek_given)
    check_linker_flag(CXX "${option}" ${found})
    if(${found})
      list(APPEND link_options "${option}")
    endif()
  endif()
endmacro()

# Adds the hardening to each target named.
function(zorek_harden)
  set(compile_options "")
  set(link_options "")

  zorek_flags_mention("${ZOREK_GIVEN_COMPILE_FLAGS}" "-f(no-)?stack-protector" given)
  if(NOT given)
    check_cxx_compiler_flag(-fstack-protector-strong ZOREK_HAS_STACK_PROTECTOR_STRONG)
    if(ZOREK_HAS_STACK_PROTECTOR_STRONG)
      list(APPEND compile_options -fstack-protector-strong)
    endif()
  endif()

  # Some compilers set _FORTIFY_SOURCE themselves when optimising; a second definition would
  # only warn. The sanitizers check those calls themselves, and the fortified ones hide them.
  # The C library's checks need the optimiser, and warn without it: so only when the flags the
  # build is given optimise (their last -O is not -O0), whatever the build type is called (a
  # distribution's None with its own -O2 as well as Release).
  zorek_flags_mention("${ZOREK_GIVEN_COMPILE_FLAGS}" "_FORTIFY_SOURCE" given)
  string(REGEX MATCHALL " -O[^ ]*" levels "${ZOREK_GIVEN_COMPILE_FLAGS}")
  set(optimised FALSE)
  if(levels)
    list(POP_BACK levels level)
    if(NOT level STREQUAL " -O0")
      set(optimised TRUE)
    endif()
  endif()
  if(NOT given AND optimised AND NOT ZOREK_SANITIZE)
    set(CMAKE_REQUIRED_FLAGS -O2)
    check_cxx_source_compiles("
#ifdef _FORTIFY_SOURCE
#error the compiler sets it
#endif
int main() { return 0; }" ZOREK_FORTIFY_LEFT_TO_US)
    unset(CMAKE_REQUIRED_FLAGS)
    if(ZOREK_FORTIFY_LEFT_TO_US)
      list(APPEND compile_options -D_FORTIFY_SOURCE=2)
    endif()
  endif()

  zorek_flags_mention("${ZOREK_GIVEN_COMPILE_FLAGS}${ZOREK_GIVEN_LINK_FLAGS}"
                      " -(f(no-)?(pie|PIE)|no-pie|static-pie|pie) " given_pie)
  if(NOT given_pie)
    check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
  endif()

  zorek_link_option_unless_given("relro" "LINKER:-z,relro" ZOREK_LINKER_HAS_RELRO)
  zorek_link_option_unless_given("-z[, ]*(now|lazy)" "LINKER:-z,now" ZOREK_LINKER_HAS_NOW)

  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${compile_options})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      if(NOT given_pie AND CMAKE_CXX_LINK_PIE_SUPPORTED)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      endif()
      target_link_options(${target} PRIVATE ${link_options})
    elseif(NOT given_pie AND CMAKE_CXX_LINK_PIE_SUPPORTED)
      # The program's own code in a library of its own: compiled for an executable (-fPIE),
      # which -fPIC, the library default, would make slower for nothing.
      target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    endif()
  endforeach()
endfunction()
