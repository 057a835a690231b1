# libFLAC with Ogg FLAC, in plain C (FLAC__NO_ASM; the intrinsics files compile to nothing).
web_package(flac)
set(fl ${flac_DIR})
web_library(FLAC DIR ${fl}/src/libFLAC
  SOURCES bitmath.c bitreader.c bitwriter.c cpu.c crc.c fixed.c fixed_intrin_sse2.c
    fixed_intrin_ssse3.c float.c format.c lpc.c lpc_intrin_neon.c lpc_intrin_sse2.c
    lpc_intrin_sse41.c lpc_intrin_avx2.c lpc_intrin_fma.c lpc_intrin_vsx.c md5.c memory.c
    metadata_iterators.c metadata_object.c stream_decoder.c stream_encoder.c
    stream_encoder_intrin_sse2.c stream_encoder_intrin_ssse3.c stream_encoder_intrin_avx2.c
    stream_encoder_framing.c window.c ogg_decoder_aspect.c ogg_encoder_aspect.c ogg_helper.c
    ogg_mapping.c
  INCLUDES ${WEB_LIBS_CONFIG}/flac ${fl}/src/libFLAC/include ${fl}/include
  DEFINES HAVE_CONFIG_H FLAC__NO_ASM FLAC__NO_DLL
  LINK ogg)
file(GLOB fl_headers ${fl}/include/FLAC/*.h)
web_headers(FLAC ${fl_headers})
web_pkgconfig(flac VERSION ${flac_VERSION} DESCRIPTION "Free Lossless Audio Codec Library"
  REQUIRES ogg LIBS -lFLAC)
