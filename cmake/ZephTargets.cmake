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
