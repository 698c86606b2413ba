# Adds a subsystem folder to the two libraries: its own files to the engine, the files of its ui/
# subfolder to the interface. New files are picked up at the next build without editing CMake.
# Adds the files of a folder's ui/ subfolder to the interface.
function(quavelon_add_ui_folder dir)
    file(GLOB ui_sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${dir}/ui/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/ui/*.h ${CMAKE_SOURCE_DIR}/${dir}/ui/*.ui)
    if(ui_sources)
        target_sources(quavelon_ui PRIVATE ${ui_sources})
    endif()
endfunction()

function(quavelon_add_subsystem dir)
    file(GLOB engine_sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(FILTER engine_sources EXCLUDE REGEX "/app/main\\.cpp$")
    file(GLOB ui_sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${dir}/ui/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/ui/*.h ${CMAKE_SOURCE_DIR}/${dir}/ui/*.ui)
    if(engine_sources)
        target_sources(quavelon_engine PRIVATE ${engine_sources})
    endif()
    if(ui_sources)
        target_sources(quavelon_ui PRIVATE ${ui_sources})
    endif()
endfunction()

file(GLOB_RECURSE QUAVELON_RESOURCE_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources
    ${CMAKE_SOURCE_DIR}/resources/icons/*.svg ${CMAKE_SOURCE_DIR}/resources/icons/*.png)
list(TRANSFORM QUAVELON_RESOURCE_FILES PREPEND resources/)
