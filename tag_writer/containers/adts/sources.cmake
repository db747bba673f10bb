# A raw AAC stream in ADTS frames: this folder's files, named one by one
# (tag_writer/containers/CMakeLists.txt takes them in).
set(folder_sources
  adts_file.cpp
  adts_file.h
  adts_row.cpp
  adts_row.h
)
