# zeph_library(NAME DIR...): a static library of every .cpp directly inside the given folders.
# New files are picked up when the build runs; a library with no sources yet is an interface target.
function(zeph_library name)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# zeph_link(NAME PUBLIC|PRIVATE LIBS... [PUBLIC|PRIVATE LIBS...]): links a zeph_library target,
# whether it has sources yet or not.
function(zeph_link name)
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    set(libs ${ARGN})
    list(REMOVE_ITEM libs PUBLIC PRIVATE)
    target_link_libraries(${name} INTERFACE ${libs})
  else()
    target_link_libraries(${name} ${ARGN})
  endif()
endfunction()

# zeph_floor_link_check(LIBS...): for each floor library a program that links every object of it with only
# the floors it is linked to, so a call to a higher floor (declared by hand, past tools/check-layers.sh)
# fails the build as an undefined reference. Built with everything else.
function(zeph_floor_link_check)
  set(main_source ${PROJECT_BINARY_DIR}/generated/floor_link_check_main.cpp)
  file(CONFIGURE OUTPUT ${main_source} CONTENT "int main() { return 0; }\n")
  foreach(floor ${ARGN})
    add_executable(${floor}_link_check ${main_source})
    target_link_libraries(${floor}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${floor}>")
    set_target_properties(${floor}_link_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/floors)
  endforeach()
endfunction()

# zeph_content_command(OUTPUT files... [FOLDERS folders...] COMMAND generator args... DEPENDS files...
# COMMENT text): the rule that makes built-in content with one of the slow generators; FOLDERS are folders
# the generator fills with more files than OUTPUT names. With ZEPH_CONTENT_FROM (the folder of another
# build of the same sources, which made the same files) the files are copied from there instead: a
# sanitized build then spends no time running these generators sanitized on the whole data; each generator
# has a test that runs it on a small part of its data (zeph_content_test), so its code stays checked there.
set(ZEPH_CONTENT_FROM "" CACHE PATH "Build folder whose content the slow generators' files are copied from")
function(zeph_content_command)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "COMMENT" "OUTPUT;FOLDERS;COMMAND;DEPENDS")
  if(NOT ZEPH_CONTENT_FROM)
    add_custom_command(OUTPUT ${arg_OUTPUT} COMMAND ${arg_COMMAND} DEPENDS ${arg_DEPENDS} COMMENT "${arg_COMMENT}")
    return()
  endif()
  set(copies)
  set(originals)
  foreach(folder ${arg_FOLDERS})
    file(RELATIVE_PATH relative ${PROJECT_BINARY_DIR} ${folder})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}
         COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZEPH_CONTENT_FROM}/${relative} ${folder})
  endforeach()
  foreach(output ${arg_OUTPUT})
    file(RELATIVE_PATH relative ${PROJECT_BINARY_DIR} ${output})
    get_filename_component(folder ${output} DIRECTORY)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
         COMMAND ${CMAKE_COMMAND} -E copy ${ZEPH_CONTENT_FROM}/${relative} ${output})
    list(APPEND originals ${ZEPH_CONTENT_FROM}/${relative})
  endforeach()
  add_custom_command(OUTPUT ${arg_OUTPUT} ${copies} DEPENDS ${originals} COMMENT "${arg_COMMENT} (copied)")
endfunction()

# zeph_content_test(NAME shell-command): runs a generator on a small part of its data, as a test.
function(zeph_content_test name command)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_test(NAME ContentGenerator.${name}
           COMMAND sh -c "rm -rf ${folder} && mkdir -p ${folder} && cd ${folder} && ${command}")
  set_tests_properties(ContentGenerator.${name} PROPERTIES TIMEOUT 300
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()

# zeph_precompile_headers(LIBS...): with Clang each library reads the standard headers most of its files
# include, and the Qt floors the Qt widget headers, once into a precompiled header; that halves the compile
# time of many files. GCC loads its larger precompiled headers more slowly than it reads the headers, and
# its build, without them, keeps every file's own includes checked.
function(zeph_precompile_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  foreach(library ${ARGN})
    get_target_property(kind ${library} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    target_compile_options(${library} PRIVATE -Xclang -fno-pch-timestamp)
    target_precompile_headers(${library} PRIVATE
      <algorithm> <array> <atomic> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <iterator> <map>
      <memory> <mutex> <optional> <string> <string_view> <vector>)
    if(library STREQUAL "zeph_platform" OR library STREQUAL "zeph_pctools")
      target_precompile_headers(${library} PRIVATE <QApplication> <QDialog> <QImage> <QPainter> <QWidget>)
    endif()
  endforeach()
endfunction()
