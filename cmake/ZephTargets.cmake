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
