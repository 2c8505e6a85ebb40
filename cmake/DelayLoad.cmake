# delay_load(TARGET DLL FUNCTION...): TARGET, and every program linked with
# it, imports FUNCTIONs from DLL lazily: the DLL is loaded when one of them is
# first called, not when the program starts. MinGW's dlltool makes a
# delay-import library of the functions; it is linked in whole ahead of the
# libraries, so its entries take the place of the plain import library's. A
# function of DLL left out of the list is imported as before, and the DLL
# loaded at start again (the import table shows it).
function(delay_load target dll)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/delayload/${dll}.def)
    set(lib ${CMAKE_CURRENT_BINARY_DIR}/delayload/lib${dll}_delay.a)
    list(JOIN ARGN "\n" functions)
    file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${dll}.dll\nEXPORTS\n${functions}\n")
    add_custom_command(OUTPUT ${lib}
        COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll}.dll --output-delaylib ${lib}
        DEPENDS ${def}
        COMMENT "Delay-import library of ${dll}.dll"
        VERBATIM)
    add_custom_target(${target}_delay_${dll} DEPENDS ${lib})
    add_dependencies(${target} ${target}_delay_${dll})
    # A link option, so that it comes before the libraries on the link line.
    target_link_options(${target} INTERFACE "LINKER:--whole-archive,${lib},--no-whole-archive")
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${lib})
endfunction()
