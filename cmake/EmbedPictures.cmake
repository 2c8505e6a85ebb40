# Turns uncompressed BMP files into C++ arrays of pixels that QImage wraps as
# they are, so the program decodes no picture when it starts:
#
#   cmake -DOUTPUT=<file.cpp> -DPICTURES="name=file.bmp;..." -P EmbedPictures.cmake
#
# Each picture becomes `const CompiledPicture <name>` (declared in
# app/Pictures.h), its rows from the top down. 24-bit pixels stay as the file
# holds them, blue, green, red, each row padded to 4 bytes as both BMP and
# QImage lay them out. 4- and 8-bit pixels, indexes into the palette, become
# their colours, 0xffRRGGBB: the format the screen is painted in, so the
# picture is drawn without converting a pixel.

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

    # The palette: blue, green, red and an unused byte per entry, each as the
    # 0xffRRGGBB value that stands for it in the image.
    set(palette "")
    if(bits LESS_EQUAL 8)
        if(colours EQUAL 0)
            math(EXPR colours "1 << ${bits}")
        endif()
        math(EXPR last "${colours} - 1")
        foreach(i RANGE ${last})
            math(EXPR pos "(14 + ${header_size} + ${i} * 4) * 2")
            string(SUBSTRING "${hex}" ${pos} 6 bgr)
            string(REGEX REPLACE "(..)(..)(..)" "0xff\\3\\2\\1u" entry "${bgr}")
            list(APPEND palette "${entry}")
        endforeach()
    endif()

    math(EXPR file_stride "((${width} * ${bits} + 31) / 32) * 4")
    math(EXPR last_row "${height} - 1")
    set(rows "")
    foreach(row RANGE ${last_row})
        math(EXPR pos "(${data_at} + (${height} - 1 - ${row}) * ${file_stride}) * 2")
        math(EXPR length "${file_stride} * 2")
        string(SUBSTRING "${hex}" ${pos} ${length} line)
        if(bits EQUAL 24)
            string(REGEX REPLACE "(..)" "0x\\1," line "${line}")
        else()
            if(bits EQUAL 4)
                string(REGEX REPLACE "(.)" "0\\1" line "${line}") # a byte for each nibble
            endif()
            math(EXPR length "${width} * 2")
            string(SUBSTRING "${line}" 0 ${length} line)
            string(REGEX REPLACE "(..)" "<\\1>" line "${line}")
        endif()
        string(APPEND rows "    ${line}\n")
    endforeach()

    get_filename_component(file_name "${file}" NAME)
    if(bits EQUAL 24)
        set(code "// ${file_name}\nalignas(4) static const unsigned char ${name}_pixels[] = {\n${rows}};\n")
        string(APPEND code "extern const CompiledPicture ${name} = {${width}, ${height}, ${file_stride}, "
                           "QImage::Format_BGR888, ${name}_pixels};\n\n")
    else()
        # Each index becomes its colour: "<0a>" stands for index 10 until then.
        set(index 0)
        foreach(colour IN LISTS palette)
            math(EXPR token "${index}" OUTPUT_FORMAT HEXADECIMAL)
            string(REGEX REPLACE "^0x" "" token "${token}")
            string(LENGTH "${token}" digits)
            if(digits EQUAL 1)
                set(token "0${token}")
            endif()
            string(REPLACE "<${token}>" "${colour}," rows "${rows}")
            math(EXPR index "${index} + 1")
        endforeach()
        if(rows MATCHES "<")
            message(FATAL_ERROR "${file}: a pixel names a colour beyond the palette")
        endif()
        math(EXPR stride "${width} * 4")
        set(code "// ${file_name}\nstatic const unsigned int ${name}_pixels[] = {\n${rows}};\n")
        string(APPEND code "extern const CompiledPicture ${name} = {${width}, ${height}, ${stride}, "
                           "QImage::Format_RGB32, reinterpret_cast<const unsigned char *>(${name}_pixels)};\n\n")
    endif()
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
