# Turns uncompressed BMP files into C++ arrays of pixels that QImage wraps as
# they are, so the program decodes no picture when it starts:
#
#   cmake -DOUTPUT=<file.cpp> -DPICTURES="name=file.bmp;..." -P EmbedPictures.cmake
#
# Each picture becomes `const CompiledPicture <name>` (declared in
# app/Pictures.h): rows from the top down, each padded to 4 bytes as
# both BMP and QImage lay them out; 24-bit pixels stay in the file's blue,
# green, red order; 4- and 8-bit pixels become one byte each, indexes into
# the palette, which is kept as 0xAARRGGBB values.

cmake_minimum_required(VERSION 3.22)

# The unsigned little-endian number of `bytes` bytes at byte `at` of `hex`.
function(read_number hex at bytes out)
    set(value 0)
    math(EXPR last "${bytes} - 1")
    foreach(i RANGE ${last} 0 -1)
        math(EXPR pos "(${at} + ${i}) * 2")
        string(SUBSTRING "${hex}" ${pos} 2 byte)
        math(EXPR value "(${value} << 8) + 0x${byte}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

function(embed_bmp name file out_code)
    file(READ "${file}" hex HEX)
    string(SUBSTRING "${hex}" 0 4 magic)
    if(NOT magic STREQUAL "424d")
        message(FATAL_ERROR "${file}: not a BMP file")
    endif()
    read_number("${hex}" 10 4 data_at)
    read_number("${hex}" 14 4 header_size)
    read_number("${hex}" 18 4 width)
    read_number("${hex}" 22 4 height)
    read_number("${hex}" 28 2 bits)
    read_number("${hex}" 30 4 compression)
    read_number("${hex}" 46 4 colours)
    if(NOT compression EQUAL 0 OR height GREATER_EQUAL 2147483648
       OR NOT (bits EQUAL 4 OR bits EQUAL 8 OR bits EQUAL 24))
        message(FATAL_ERROR "${file}: only bottom-up, uncompressed 4-, 8- and 24-bit BMP files are supported")
    endif()

    # The palette: blue, green, red and an unused byte per entry.
    set(palette "")
    if(bits LESS_EQUAL 8)
        if(colours EQUAL 0)
            math(EXPR colours "1 << ${bits}")
        endif()
        math(EXPR last "${colours} - 1")
        foreach(i RANGE ${last})
            math(EXPR pos "(14 + ${header_size} + ${i} * 4) * 2")
            string(SUBSTRING "${hex}" ${pos} 6 bgr)
            string(REGEX REPLACE "(..)(..)(..)" "0xff\\3\\2\\1u," entry "${bgr}")
            string(APPEND palette "${entry}")
        endforeach()
    endif()

    math(EXPR file_stride "((${width} * ${bits} + 31) / 32) * 4")
    if(bits EQUAL 4)
        math(EXPR stride "((${width} + 3) / 4) * 4")
    else()
        set(stride ${file_stride})
    endif()
    math(EXPR last_row "${height} - 1")
    set(rows "")
    foreach(row RANGE ${last_row})
        math(EXPR pos "(${data_at} + (${height} - 1 - ${row}) * ${file_stride}) * 2")
        math(EXPR length "${file_stride} * 2")
        string(SUBSTRING "${hex}" ${pos} ${length} line)
        if(bits EQUAL 4)
            # One nibble a pixel becomes one byte a pixel.
            string(REGEX REPLACE "(.)" "0\\1" line "${line}")
            math(EXPR length "${stride} * 2")
            string(SUBSTRING "${line}" 0 ${length} line)
        endif()
        string(REGEX REPLACE "(..)" "0x\\1," line "${line}")
        string(APPEND rows "    ${line}\n")
    endforeach()

    set(format Indexed8)
    if(bits EQUAL 24)
        set(format BGR888)
    endif()
    set(palette_name nullptr)
    get_filename_component(file_name "${file}" NAME)
    set(code "// ${file_name}\nalignas(4) static const unsigned char ${name}_pixels[] = {\n${rows}};\n")
    if(palette)
        string(APPEND code "static const unsigned int ${name}_palette[] = {${palette}};\n")
        set(palette_name ${name}_palette)
    else()
        set(colours 0)
    endif()
    string(APPEND code "extern const CompiledPicture ${name} = {${width}, ${height}, ${stride}, "
                       "QImage::Format_${format}, ${name}_pixels, ${palette_name}, ${colours}};\n\n")
    set(${out_code} "${code}" PARENT_SCOPE)
endfunction()

set(text "// Made by cmake/EmbedPictures.cmake from the BMP files named below; do not edit.\n")
string(APPEND text "#include \"Pictures.h\"\n\nnamespace CompiledPictures {\n\n")
foreach(entry IN LISTS PICTURES)
    string(REGEX MATCH "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$" matched "${entry}")
    if(NOT matched)
        message(FATAL_ERROR "EmbedPictures: \"${entry}\" is not name=file.bmp")
    endif()
    embed_bmp(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" code)
    string(APPEND text "${code}")
endforeach()
string(APPEND text "} // namespace CompiledPictures\n")
file(WRITE "${OUTPUT}" "${text}")
