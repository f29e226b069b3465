# Build rules shared by every folder.
#
# A folder's portable logic is every .cpp in it; `*_win32.cpp` enters only the
# Windows build, `*_native.cpp` only the native build, and `*_main.cpp` holds a
# program's entry point and never enters the folder's library.

option(KESTROVA_SANITIZE "Build with AddressSanitizer and UBSan" OFF)

# The 8-character key that scrambles the protocol handshake and the stored user
# list. One definition, compiled into all three programs.
set(KESTROVA_PROTOCOL_KEY "WPS8K2N5" CACHE STRING "Protocol key (8 characters)")
string(LENGTH "${KESTROVA_PROTOCOL_KEY}" _kestrova_keylen)
if(NOT _kestrova_keylen EQUAL 8)
  message(FATAL_ERROR "KESTROVA_PROTOCOL_KEY must have exactly 8 characters")
endif()

if(KESTROVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

add_compile_options(-Wall -Wextra)

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # Static linking: a clean Windows needs no extra DLL.
  add_link_options(-static -static-libgcc -static-libstdc++)
  set(KESTROVA_WIN32_LIBS
      advapi32 user32 gdi32 shell32 ole32 oleaut32 uuid comctl32 comdlg32 ws2_32 mswsock
      bcrypt version wininet gdiplus iphlpapi userenv wtsapi32 netapi32 msimg32 shlwapi mpr)
endif()

# asio from an include folder that holds only asio, so that the cross build
# never sees the host's other headers.
set(_asio_dir ${CMAKE_BINARY_DIR}/asio-include)
if(EXISTS /usr/include/asio.hpp AND NOT EXISTS ${_asio_dir}/asio.hpp)
  file(MAKE_DIRECTORY ${_asio_dir})
  file(CREATE_LINK /usr/include/asio.hpp ${_asio_dir}/asio.hpp SYMBOLIC)
  file(CREATE_LINK /usr/include/asio ${_asio_dir}/asio SYMBOLIC)
endif()
add_library(kasio INTERFACE)
target_include_directories(kasio SYSTEM INTERFACE ${_asio_dir})
target_compile_definitions(kasio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
if(WIN32)
  target_link_libraries(kasio INTERFACE ws2_32 mswsock)
else()
  find_package(Threads REQUIRED)
  target_link_libraries(kasio INTERFACE Threads::Threads)
endif()

# kestrova_module(<library> [DEPS <targets>...]) builds the current folder's
# library by the naming rule above.
function(kestrova_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_native\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(WIN32)
    target_link_libraries(${name} PUBLIC ${KESTROVA_WIN32_LIBS})
  endif()
endfunction()

# kestrova_program(<name> GUI|CONSOLE SOURCES <files>... [LIBS <targets>...]
#                  [MANIFEST asInvoker|requireAdministrator] [RC <extra .rc files>...]
#                  [DESCRIPTION <text>])
# A Windows program with its version resource, manifest and the icon given
# by its extra .rc files; installed into dist/.
function(kestrova_program name kind)
  cmake_parse_arguments(ARG "" "MANIFEST;DESCRIPTION" "SOURCES;LIBS;RC" ${ARGN})
  if(NOT ARG_MANIFEST)
    set(ARG_MANIFEST asInvoker)
  endif()
  if(NOT ARG_DESCRIPTION)
    set(ARG_DESCRIPTION "Kestrova")
  endif()
  set(KESTROVA_PROGRAM ${name})
  set(KESTROVA_EXECUTION_LEVEL ${ARG_MANIFEST})
  set(KESTROVA_DESCRIPTION "${ARG_DESCRIPTION}")
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${name}_generated)
  configure_file(${PROJECT_SOURCE_DIR}/resources/program.manifest.in ${gen}/${name}.manifest @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/version.rc.in ${gen}/${name}_version.rc @ONLY)
  add_executable(${name} ${ARG_SOURCES} ${gen}/${name}_version.rc ${ARG_RC})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(kind STREQUAL "GUI")
    target_link_options(${name} PRIVATE -mwindows -municode)
  else()
    target_link_options(${name} PRIVATE -municode)
  endif()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${gen}/${name}.manifest)
  kestrova_builtin_strings(${name} ${name})
  install(TARGETS ${name} RUNTIME DESTINATION .)
endfunction()

# kestrova_language_module(<name> <file name> <rc file>) builds a resource-only
# DLL such as kestrova.csy.
function(kestrova_language_module name filename rc)
  add_library(${name} SHARED ${rc})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${filename} SUFFIX "" LINKER_LANGUAGE C)
  # No code and no entry point: Windows loads it as data only.
  target_link_options(${name} PRIVATE -nostdlib -Wl,--entry=0 -s)
  install(TARGETS ${name} RUNTIME DESTINATION . LIBRARY DESTINATION .)
endfunction()

include(strings)

# Build-wide generated header: version and protocol key.
configure_file(${PROJECT_SOURCE_DIR}/cmake/buildconfig.h.in ${PROJECT_BINARY_DIR}/generated/buildconfig.h @ONLY)
