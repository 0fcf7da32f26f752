# Included by the top CMakeLists.txt: builds the browser player in a build folder of its own with
# emscripten (emcmake on web/) and embeds its page in the program as brusvit_player_page. Without
# emcc the library holds no page, and the page export says so.
set(BRUSVIT_PLAYER_PAGE "")
find_program(BRUSVIT_EMCMAKE emcmake)
if(BRUSVIT_WEB AND BRUSVIT_EMCMAKE)
    include(ExternalProject)
    set(web_build ${CMAKE_BINARY_DIR}/web)
    # emscripten builds its system libraries into this cache on first use; Debian's setup freezes
    # its own cache, so the variable below is empty (false) on purpose. Debian's emcc finds its
    # JavaScript packages (acorn) through NODE_PATH.
    set(em_env ${CMAKE_COMMAND} -E env EM_CACHE=${CMAKE_BINARY_DIR}/emscripten-cache
               EM_FROZEN_CACHE= NODE_PATH=/usr/share/nodejs)
    # GoogleTest's sources, for the tick tests the web build compiles when it finds them.
    find_path(BRUSVIT_GTEST_SOURCE googletest/src/gtest-all.cc PATHS /usr/src/googletest)
    ExternalProject_Add(brusvit_web
        SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
        BINARY_DIR ${web_build}
        CONFIGURE_COMMAND ${em_env} ${BRUSVIT_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR>
                          -B <BINARY_DIR> -G Ninja -DCMAKE_BUILD_TYPE=Release
                          -DBRUSVIT_RAPIDJSON_ONLY=${CMAKE_BINARY_DIR}/rapidjson-include
                          -DBRUSVIT_GTEST_SOURCE=${BRUSVIT_GTEST_SOURCE}
        BUILD_COMMAND ${em_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${web_build}/brusvit-player.html ${web_build}/brusvit-player.js
                         ${web_build}/brusvit-web-unit.js
        USES_TERMINAL_BUILD ON)
    set(BRUSVIT_PLAYER_PAGE ${web_build}/brusvit-player.html)
    set(BRUSVIT_PLAYER_MODULE ${web_build}/brusvit-player.js)
    if(BRUSVIT_GTEST_SOURCE)
        set(BRUSVIT_WEB_UNIT_TESTS ${web_build}/brusvit-web-unit.js)
    endif()
    configure_file(${CMAKE_CURRENT_LIST_DIR}/embed/PlayerPageData.cpp.in
                   ${CMAKE_BINARY_DIR}/generated/PlayerPageData.cpp @ONLY)
    add_library(brusvit_player_page STATIC ${CMAKE_BINARY_DIR}/generated/PlayerPageData.cpp)
    # The assembler reads the page, so the object is made again whenever the page changes.
    set_source_files_properties(${CMAKE_BINARY_DIR}/generated/PlayerPageData.cpp PROPERTIES
                                OBJECT_DEPENDS ${BRUSVIT_PLAYER_PAGE})
    add_dependencies(brusvit_player_page brusvit_web)
else()
    if(BRUSVIT_WEB)
        message(WARNING "emcmake not found: the browser player and the page export are left out")
    endif()
    add_library(brusvit_player_page STATIC ${CMAKE_CURRENT_LIST_DIR}/embed/NoPlayerPage.cpp)
endif()
target_include_directories(brusvit_player_page PUBLIC ${CMAKE_CURRENT_LIST_DIR}/embed)
