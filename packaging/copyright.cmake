# Writes the machine-readable Debian copyright file from LICENSE, so the
# package always carries the licence text of the sources.
#   cmake -DLICENSE=... -DOUTPUT=... -P copyright.cmake
cmake_minimum_required(VERSION 3.25)

# LICENSE is the MIT licence: its title, the copyright line, then the text.
file(READ "${LICENSE}" text ENCODING UTF-8)
string(REPLACE "\r" "" text "${text}")
if(NOT text MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "${LICENSE}: not the MIT licence with one copyright line")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" body)

# In the file every line of the text is indented by one space and an empty
# line is written as " ." (twice, for runs of empty lines).
string(REPLACE "\n\n" "\n.\n" body "${body}")
string(REPLACE "\n\n" "\n.\n" body "${body}")
string(REPLACE "\n" "\n " body " ${body}")

file(WRITE "${OUTPUT}" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tavrin

Files: *
Copyright: ${holder}
License: Expat

License: Expat
${body}
")
