web_package(libvorbis)
set(vb ${libvorbis_DIR})
web_library(vorbis DIR ${vb}/lib
  SOURCES mdct.c smallft.c block.c envelope.c window.c lsp.c lpc.c analysis.c synthesis.c psy.c
    info.c floor1.c floor0.c res0.c mapping0.c registry.c codebook.c sharedbook.c lookup.c
    bitrate.c
  INCLUDES ${vb}/lib
  LINK ogg)
web_library(vorbisfile DIR ${vb}/lib SOURCES vorbisfile.c INCLUDES ${vb}/lib LINK vorbis)
web_library(vorbisenc DIR ${vb}/lib SOURCES vorbisenc.c INCLUDES ${vb}/lib LINK vorbis)
web_headers(vorbis ${vb}/include/vorbis/codec.h ${vb}/include/vorbis/vorbisenc.h
  ${vb}/include/vorbis/vorbisfile.h)
web_pkgconfig(vorbis VERSION ${libvorbis_VERSION} DESCRIPTION "vorbis is the primary Ogg Vorbis library"
  REQUIRES ogg LIBS -lvorbis)
web_pkgconfig(vorbisfile VERSION ${libvorbis_VERSION} DESCRIPTION "vorbisfile is a library that provides a convenient high-level API for decoding and basic manipulation of all Vorbis I audio streams"
  REQUIRES vorbis LIBS -lvorbisfile)
web_pkgconfig(vorbisenc VERSION ${libvorbis_VERSION} DESCRIPTION "vorbisenc is a library that provides a convenient API for setting up an encoding environment using libvorbis"
  REQUIRES vorbis LIBS -lvorbisenc)
