# MPEG audio: this folder's files, named one by one
# (tag_writer/containers/CMakeLists.txt takes them in).
set(folder_sources
  mpeg_file.cpp
  mpeg_file.h
  mpeg_row.cpp
  mpeg_row.h
  mpeg_writer.cpp
  mpeg_writer.h
)
