# The simulation's unit tests compiled for WebAssembly and run under node (the ctest entry
# web_unit): the record kernels' rounding rules, the vector passes against the plain loops on
# every case, the fast tick against the phases' plain loop, a run and the recorded state hashes,
# from the same test sources as the desktop's, with GoogleTest built from its sources. The
# tick's teams run on threads, so these are built with -pthread (the page is not: opened from the
# disk it has no cross-origin isolation, and so no shared memory), the main function on a thread
# of its own so that the others can start while it waits.
set(BRUSVIT_GTEST_SOURCE "" CACHE PATH "GoogleTest's source folder (with googletest/src)")
if(NOT EXISTS ${BRUSVIT_GTEST_SOURCE}/googletest/src/gtest-all.cc)
    return()
endif()

set(gtest ${BRUSVIT_GTEST_SOURCE}/googletest)
set(unit ${CMAKE_CURRENT_SOURCE_DIR}/../tests/unit)
set(test_sources)
set(test_includes ${unit} ${src})
foreach(name base scene sim edit)
    file(GLOB folder_sources CONFIGURE_DEPENDS ${src}/${name}/*.cpp)
    list(FILTER folder_sources EXCLUDE REGEX "/Mpi[^/]*\\.cpp$")
    list(APPEND test_sources ${folder_sources})
    list(APPEND test_includes ${src}/${name} ${src}/${name}/include ${src}/${name}/include/${name})
endforeach()

# The fast tick's tests play the example mechanisms too.
set(examples ${CMAKE_CURRENT_SOURCE_DIR}/../tools/make-examples)
list(APPEND test_sources ${examples}/ExampleDesigns.cpp)
list(APPEND test_includes ${examples})

set(tests sim_kernels sim_tick sim_vector_kernels sim_parallel_tick sim_simulation_run
          sim_state_hash)
list(TRANSFORM tests PREPEND ${unit}/)
list(TRANSFORM tests APPEND .cpp)
add_executable(brusvit-web-unit ${test_sources} ${gtest}/src/gtest-all.cc
               ${gtest}/src/gtest_main.cc ${tests})
target_include_directories(brusvit-web-unit PRIVATE ${test_includes})
# compat/ holds the one header of the C++ library the connecting needs and the toolchain lacks.
target_include_directories(brusvit-web-unit SYSTEM PRIVATE ${gtest}/include ${gtest}
                           ${CMAKE_CURRENT_SOURCE_DIR}/compat)
set_source_files_properties(${gtest}/src/gtest-all.cc ${gtest}/src/gtest_main.cc PROPERTIES
                            COMPILE_OPTIONS -w)
target_compile_options(brusvit-web-unit PRIVATE -pthread)
target_link_options(brusvit-web-unit PRIVATE
    -pthread -sPROXY_TO_PTHREAD=1 -sPTHREAD_POOL_SIZE=8 -sENVIRONMENT=node,worker
    -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=512MB)
set_target_properties(brusvit-web-unit PROPERTIES SUFFIX ".js")
